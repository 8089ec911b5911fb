// The operating-system tests: version, platform family, whether the bar can be a layered window,
// and the system's button-face colour that serves as the layered window's colour key.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace pelmora {

// The major version from GetVersionExA, or 0 when the call fails.
std::int32_t GetOsMajorVersion();
// The platform id from GetVersionExA (1 for the Windows 95 family, 2 for the NT family), or 0
// when the call fails.
std::int32_t GetOsPlatformId();
// True when the platform id has bit 1 (VER_PLATFORM_WIN32_NT) set.
bool IsNtPlatform();
// The bar is made layered (half transparent) only on the NT family from major version 5 on.
bool IsLayeredSystem();

// The registry text of HKEY_CURRENT_USER "Control Panel\Colors" "ButtonFace", or "err".
std::string ReadButtonFaceColor();
// The colour key of the layered bar: the registry's button-face colour, or the system's
// COLOR_BTNFACE when that value cannot be read.
COLORREF ButtonFaceColorKey();

}  // namespace pelmora
