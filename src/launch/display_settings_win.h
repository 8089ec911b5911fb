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

// The same switch as ApplyDisplayMode, for now only: nothing is stored as the display's mode, and
// the system may put its stored mode back when this process ends (a full-screen switch). Gives the
// status of ChangeDisplaySettingsA.
LONG SwitchDisplayForNow(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth);

// Puts a recorded mode back for now: the mode in use with the width, height, colour depth and
// refresh rate given (a 0, or a refresh rate of 0 or 1 meaning the driver's default, keeps what
// the display has). Gives the status of ChangeDisplaySettingsA.
LONG ReturnToDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits_per_pel,
                         std::uint32_t frequency);

// Shows the mode in use with each number that reaches its threshold (300, 200, 10, 4) put in,
// without storing it, lets the waiting window events run once, waits three seconds and switches
// back to the mode that was in use. Gives the status of the switch back.
LONG TestDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth);

// The desktop window's rectangle in screen pixels.
RECT GetDesktopRect();

}  // namespace pelmora
