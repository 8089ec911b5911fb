#include "bar/os_version_win.h"

#include "bar/button_face.h"
#include "storage/registry_win.h"

namespace pelmora {
namespace {

// The record size the bar passes: the narrow OSVERSIONINFOA, 148 bytes.
constexpr DWORD kOsVersionInfoSize = 148;
static_assert(sizeof(OSVERSIONINFOA) == kOsVersionInfoSize);

bool QueryVersion(OSVERSIONINFOA& info) {
  info = OSVERSIONINFOA{};
  info.dwOSVersionInfoSize = kOsVersionInfoSize;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  return ::GetVersionExA(&info) != FALSE;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace

std::int32_t GetOsMajorVersion() {
  OSVERSIONINFOA info;
  return QueryVersion(info) ? static_cast<std::int32_t>(info.dwMajorVersion) : 0;
}

std::int32_t GetOsPlatformId() {
  OSVERSIONINFOA info;
  return QueryVersion(info) ? static_cast<std::int32_t>(info.dwPlatformId) : 0;
}

bool IsNtPlatform() { return (GetOsPlatformId() & 2) != 0; }

bool IsLayeredSystem() {
  // Both tests run, one after the other, whatever the first gives.
  const bool from_version_5 = GetOsMajorVersion() > 4;
  const bool nt_family = IsNtPlatform();
  return from_version_5 && nt_family;
}

std::string ReadButtonFaceColor() { return ReadRegString(kHkeyCurrentUser, "Control Panel\\Colors", "ButtonFace"); }

COLORREF ButtonFaceColorKey() {
  // An unreadable value must not turn into black: black as the key would make every black pixel
  // of every icon see-through and click-through.
  if (const auto rgb = SplitButtonFace(ReadButtonFaceColor())) return static_cast<COLORREF>(ButtonFaceColorRef(*rgb));
  return ::GetSysColor(COLOR_BTNFACE);
}

}  // namespace pelmora
