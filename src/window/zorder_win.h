// The bar's stacking as the settings file's "Zorder" asks for it: -1 always on top, 0 only at
// the top of the ordinary windows. Start-up, the return from the notification area and the
// options command all apply it through this one routine.
#pragma once
#include <windows.h>

#include <string_view>

namespace pelmora {

// Leaves the topmost band, then stacks the bar behind the handle the stored number names (the
// number rule, rounded to 32 bits; "no ent" is 0). The outcome is not looked at.
void ApplyStoredZorder(HWND bar, std::string_view zorder_text);

}  // namespace pelmora
