// Starting the bar at logon against the real Run key of HKEY_CURRENT_USER: the value this test
// program writes is named after its own executable, and each test removes it again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/startup_rules.h"
#include "options/startup_win.h"
#include "platform/program_folder_win.h"
#include "storage/registry_win.h"

namespace pelmora {
namespace {

// Every value of the Run key, name and data, to see that nothing else changes.
std::vector<std::string> RunKeyValues() {
  std::vector<std::string> values;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[256] = {};
    BYTE data[1024] = {};
    DWORD name_size = sizeof name;
    DWORD data_size = sizeof data;
    DWORD type = 0;
    if (::RegEnumValueA(key, i, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS) break;
    values.push_back(std::string(name) + "=" + std::to_string(type) + ":" +
                     std::string(reinterpret_cast<char*>(data), data_size));
  }
  ::RegCloseKey(key);
  return values;
}

class StartupRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Run key exists in every Windows profile; a fresh Wine prefix has it too.
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKeyPath, name_.c_str());
  }
  void TearDown() override { ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKeyPath, name_.c_str()); }

  const std::string name_ = "win32_test_startup_registry";  // this program's base name
};

TEST_F(StartupRegistryTest, RegisterReadBackAndUnregister) {
  const std::string others_before = [] {
    std::string all;
    for (const std::string& v : RunKeyValues()) all += v + "\n";
    return all;
  }();
  EXPECT_FALSE(IsStartupRegistered());

  RegisterStartup("");
  DWORD type = 0;
  char data[1024] = {};
  DWORD size = sizeof data;
  ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, kRunKeyPath, name_.c_str(), RRF_RT_ANY, &type, data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The full path of this executable in quotation marks, then one blank.
  EXPECT_EQ(std::string(data), "\"" + ProgramPath() + "\" ");
  EXPECT_NE(ProgramPath().find(".exe"), std::string::npos);
  EXPECT_TRUE(IsStartupRegistered());

  // Registering again replaces the value; arguments follow the blank.
  RegisterStartup("/tray");
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kRunKeyPath, name_), "\"" + ProgramPath() + "\" /tray");

  UnregisterStartup();
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kRunKeyPath, name_), "err");
  EXPECT_FALSE(IsStartupRegistered());
  std::string others_after;
  for (const std::string& v : RunKeyValues()) others_after += v + "\n";
  EXPECT_EQ(others_after, others_before);
}

TEST_F(StartupRegistryTest, UnregisterWithoutAValueChangesNothing) {
  ::RegSetKeyValueA(HKEY_CURRENT_USER, kRunKeyPath, "PelmoraTestNeighbour", REG_SZ, "C:\\x.exe", 9);
  const std::vector<std::string> before = RunKeyValues();
  UnregisterStartup();
  EXPECT_EQ(RunKeyValues(), before);
  ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKeyPath, "PelmoraTestNeighbour");
}

TEST_F(StartupRegistryTest, WhatCountsAsRegistered) {
  struct Case {
    const char* data;
    bool registered;
  };
  const Case cases[] = {
      // An older bar's value: the folder and the base name, no quotation marks, no extension.
      {"C:\\Tools\\win32_test_startup_registry ", true},
      // A copy in another folder.
      {"\"D:\\Other Folder\\win32_test_startup_registry.exe\" ", true},
      // The name in other letters' case is another program.
      {"C:\\Tools\\WIN32_TEST_STARTUP_REGISTRY.EXE ", false},
      {"C:\\Tools\\someone_else.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ASSERT_EQ(WriteRegString(kHkeyCurrentUser, kRunKeyPath, name_, c.data), ERROR_SUCCESS);
    EXPECT_EQ(IsStartupRegistered(), c.registered);
  }
}

}  // namespace
}  // namespace pelmora
