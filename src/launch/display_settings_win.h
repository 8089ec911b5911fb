// DisplaySettings: reads and changes the display mode of the primary display.
#pragma once
#include <windows.h>

#include <cstdint>

namespace pelmora {

// Fills the record with mode number mode_number of the primary display (0, 1, 2 ... in the
// driver's order; ENUM_CURRENT_SETTINGS = -1 for the mode in use). True when the system filled it.
bool GetDisplayMode(std::int32_t mode_number, DEVMODEA& record);

// Switches the display for good (stored as the display's mode) to the mode in use with each of
// the four numbers that reaches its threshold (640, 480, 45, 8) put in. Gives the status of
// ChangeDisplaySettingsA.
LONG ApplyDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth);

// Shows the mode in use with each number that reaches its threshold (300, 200, 10, 4) put in,
// without storing it, lets the waiting window events run once, waits three seconds and switches
// back to the mode that was in use. Gives the status of the switch back.
LONG TestDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth);

// The desktop window's rectangle in screen pixels.
RECT GetDesktopRect();

}  // namespace pelmora
