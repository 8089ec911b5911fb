// Wine's virtual desktop, for the tests of temporary display modes. On bare Xvfb Wine changes only
// the colour depth, and only the switching process sees it; in the virtual desktop a size switch
// made by one program is seen by every program of the Wine session, as on Windows.
//
// The desktop is a setting of the Wine prefix (HKCU\Software\Wine\Explorer "Desktop"="Default",
// HKCU\Software\Wine\Explorer\Desktops "Default"="1024x768"), read when a session starts. The other
// end-to-end tests keep the bare display they were written for, so a test program that needs the
// desktop moves to a prefix of its own beside the usual one (<usual prefix>-desktop, made once like
// it, about 15 s) before it starts any Wine program. The prefix being its own, a test may end its
// whole Wine session at will: the next Wine program starts a new session at the desktop's mode.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace pelmora::e2e {

// The size of the virtual desktop (the display's mode when a session starts).
inline constexpr int kDesktopWidth = 1024;
inline constexpr int kDesktopHeight = 768;

// Makes every Wine program this test program starts from now on use the desktop prefix (it sets
// PELMORA_WINEPREFIX for this process): makes the prefix when needed, sets the desktop keys when
// they are not set and then ends the session, so that the next one starts in the desktop. Call it
// before any other Wine use of the test program (a global test environment's SetUp).
testing::AssertionResult UseVirtualDesktopPrefix();

// Ends every program of the prefix's Wine session (`wineserver -k`) and waits until the session
// has ended; the display mode of the next session is the desktop's again.
testing::AssertionResult EndWineSession();

// Whether Wine's desktop window ("Default - Wine desktop") is on the display now: it is while a
// session of the desktop prefix runs.
bool VirtualDesktopShown();

}  // namespace pelmora::e2e
