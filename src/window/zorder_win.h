// The bar's stacking as the settings file's "Zorder" asks for it: -1 always on top, 0 only at
// the top of the ordinary windows. Start-up, the return from the notification area and the
// options command all apply it through this one routine; the options' "OK" puts the bar on top
// through the other.
#pragma once
#include <windows.h>

#include <string_view>

namespace pelmora {

// Leaves the topmost band, then stacks the bar behind the handle the stored number names (the
// number rule, rounded to 32 bits; "no ent" is 0). The outcome is not looked at.
void ApplyStoredZorder(HWND bar, std::string_view zorder_text);

// The options' "OK": the bar on top at once, always on top when so chosen, else above the ordinary
// windows. The activation stays where it is.
void StackBarOnTop(HWND bar, bool always_on_top);

}  // namespace pelmora
