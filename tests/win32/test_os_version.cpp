// The operating-system tests and the colour key of the layered bar.
#include <windows.h>

#include <gtest/gtest.h>

#include "bar/os_version_win.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

TEST(OsVersion, AgreesWithGetVersionOnTheNtFamily) {
  // GetVersion is an independent report: the major version in its low byte, bit 31 clear on NT.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  const DWORD v = ::GetVersion();
  EXPECT_EQ(GetOsMajorVersion(), static_cast<std::int32_t>(LOBYTE(LOWORD(v))));
  EXPECT_EQ(GetOsPlatformId(), VER_PLATFORM_WIN32_NT);
  EXPECT_EQ((v & 0x80000000u) == 0, IsNtPlatform());
  EXPECT_GE(GetOsMajorVersion(), 5);
  EXPECT_TRUE(IsLayeredSystem());
}

const char kColors[] = "Control Panel\\Colors";

TEST(ButtonFace, TheColourKeyComesFromTheRegistryOrTheSystemColour) {
  test::RegistryKeyGuard key(HKEY_CURRENT_USER, kColors);
  test::RegistryValueGuard value(HKEY_CURRENT_USER, kColors, "ButtonFace");
  const auto set = [](const char* text) {
    HKEY k = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kColors, 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
    ::RegSetValueExA(k, "ButtonFace", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(strlen(text) + 1));
    ::RegCloseKey(k);
  };

  set("212 208 200");
  EXPECT_EQ(ReadButtonFaceColor(), "212 208 200");
  EXPECT_EQ(ButtonFaceColorKey(), RGB(212, 208, 200));

  set("0 0 0");  // a real black face gives a black key
  EXPECT_EQ(ButtonFaceColorKey(), RGB(0, 0, 0));

  // Unreadable: the system's own button-face colour, never black.
  HKEY k = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kColors, 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
  ::RegDeleteValueA(k, "ButtonFace");
  ::RegCloseKey(k);
  EXPECT_EQ(ReadButtonFaceColor(), "err");
  EXPECT_EQ(ButtonFaceColorKey(), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(ButtonFaceColorKey(), RGB(0, 0, 0));
}

}  // namespace
}  // namespace pelmora
