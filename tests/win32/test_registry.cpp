// The registry routines against the real registry, in a scratch key below HKEY_CURRENT_USER that
// the fixture creates before each test and removes afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/registry_win.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

// Path below HKEY_CURRENT_USER; SetUp and TearDown delete its whole tree, so every test starts
// with an empty key and leaves none behind.
const std::string kScratch = "Software\\PelmoraTest\\Registry";

// The fixture keeps its own open handle for raw writes, while the routines under test get the root
// and path as strings and open the key themselves.
class RegistryTest : public ::testing::Test {
 protected:
  // The tree is deleted before it is created so that values left by an interrupted earlier run
  // cannot leak into this test; if creation fails, the ASSERT ends the test before any case runs.
  void SetUp() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratch.c_str());
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kScratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                nullptr),
              ERROR_SUCCESS);
  }
  // The handle is closed before the tree goes; RegDeleteKeyA removes only a key without subkeys,
  // so the parent stays if anything else lives below it.
  void TearDown() override {
    // key_ stays nullptr when SetUp could not create the key.
    if (key_) ::RegCloseKey(key_);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratch.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PelmoraTest");
  }

  // Writes bytes of any type straight through the API, so reads can be tried on data the routines
  // never write, such as REG_BINARY or REG_SZ without its zero.
  void Put(const std::string& name, DWORD type, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::RegSetValueExA(key_, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  // Gives status, type and raw bytes, so writes are checked byte for byte instead of through
  // ReadRegString.
  static test::RawRegValue Get(const std::string& key_path, const std::string& name) {
    return test::ReadRawValue(HKEY_CURRENT_USER, key_path, name);
  }

  HKEY key_ = nullptr;
};

// Least significant byte first, as REG_DWORD data is stored: 0x01020304 gives {04, 03, 02, 01}.
std::vector<std::uint8_t> Dword(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 24)};
}
// Adds the terminating zero that stored REG_SZ data carries: Sz("") is the single byte 0, Sz("ab")
// is {'a', 'b', 0}.
std::vector<std::uint8_t> Sz(const std::string& s) {
  std::vector<std::uint8_t> b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

TEST_F(RegistryTest, ReadGivesTheBytesUpToTheFirstZeroWhateverTheType) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<std::uint8_t> data;
    std::string expected;
  };
  // The last four cases probe the buffer's edge: 1024 bytes without a zero and 1023 characters
  // plus a zero both fill 1024 bytes and read whole, while 1025 bytes give "err". A DWORD of 0 has
  // a zero first byte and so reads empty.
  const Case cases[] = {
      {"text", REG_SZ, Sz("212 208 200"), "212 208 200"},
      {"empty text", REG_SZ, Sz(""), ""},
      {"dword 0 reads empty", REG_DWORD, Dword(0), ""},
      {"dword 1 reads as character 1", REG_DWORD, Dword(1), std::string(1, '\x01')},
      {"dword bytes, least significant first", REG_DWORD, Dword(0x00434241), "ABC"},
      {"dword -1 reads its four bytes", REG_DWORD, Dword(0xFFFFFFFF), std::string(4, '\xFF')},
      {"text stops at an inner zero", REG_BINARY, {'a', 'b', 0, 'c', 0}, "ab"},
      {"text stored without its zero", REG_SZ, {'x', 'y'}, "xy"},
      {"1024 bytes fill the buffer", REG_BINARY, std::vector<std::uint8_t>(1024, 'q'), std::string(1024, 'q')},
      {"1023 characters and a zero", REG_SZ, Sz(std::string(1023, 'w')), std::string(1023, 'w')},
      {"1025 bytes are too long", REG_BINARY, std::vector<std::uint8_t>(1025, 'q'), "err"},
      {"a long text is too long", REG_SZ, Sz(std::string(2000, 'z')), "err"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own value name (v0, v1, ...) so no case reads what an earlier one wrote.
    const std::string name = "v" + std::to_string(n++);
    Put(name, c.type, c.data);
    EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kScratch, name), c.expected);
  }
}

TEST_F(RegistryTest, ReadOfWhatIsNotThereGivesErr) {
  // The empty name sets the key's default value, which the case with an empty value name reads
  // back.
  Put("", REG_SZ, Sz("unnamed"));
  Put("There", REG_SZ, Sz("here"));
  struct Case {
    std::string key;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {kScratch, "There", "here"},
      {kScratch, "THERE", "here"},  // value names match without regard to case
      {kScratch, "", "unnamed"},    // the empty name is the default value
      {kScratch, "Missing", "err"},
      {kScratch + "\\NoSuchKey", "There", "err"},
      {"Software\\PelmoraTestNoSuchKey\\Deeper", "", "err"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.value);
    EXPECT_EQ(ReadRegString(kHkeyCurrentUser, c.key, c.value), c.expected);
  }
}

TEST_F(RegistryTest, WritesStoreTheExactTypeAndBytes) {
  struct Case {
    const char* what;
    // A plain function pointer: the lambdas capture nothing, since kScratch is at namespace scope,
    // so each converts to it.
    LONG (*write)(const std::string& name);
    DWORD type;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"text 1 is two bytes", [](const std::string& n) { return WriteRegString(kHkeyCurrentUser, kScratch, n, "1"); },
       REG_SZ, {'1', 0}},
      {"empty text is one zero byte",
       [](const std::string& n) { return WriteRegString(kHkeyCurrentUser, kScratch, n, ""); }, REG_SZ, {0}},
      {"-1 is FF FF FF FF", [](const std::string& n) { return WriteRegNumber(kHkeyCurrentUser, kScratch, n, -1); },
       REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"little-endian", [](const std::string& n) { return WriteRegNumber(kHkeyCurrentUser, kScratch, n, 0x01020304); },
       REG_DWORD, {0x04, 0x03, 0x02, 0x01}},
      {"0", [](const std::string& n) { return WriteRegNumber(kHkeyCurrentUser, kScratch, n, 0); }, REG_DWORD,
       {0, 0, 0, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "w" + std::to_string(n++);
    // ASSERT, so a failed write stops the loop before its missing value is read back.
    ASSERT_EQ(c.write(name), ERROR_SUCCESS);
    const test::RawRegValue v = Get(kScratch, name);
    ASSERT_EQ(v.status, ERROR_SUCCESS);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.bytes, c.bytes);
  }

  // A write replaces a value of another type in place.
  Put("Switch", REG_SZ, Sz("old text"));
  // Put stored text under this name, so the write must change both type and size, from nine bytes
  // of text to the four of a DWORD.
  ASSERT_EQ(WriteRegNumber(kHkeyCurrentUser, kScratch, "Switch", 1), ERROR_SUCCESS);
  const test::RawRegValue v = Get(kScratch, "Switch");
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(v.bytes, Dword(1));
}

TEST_F(RegistryTest, NoRoutineCreatesAKeyAndMissingThingsGiveNonZero) {
  const std::string missing = kScratch + "\\Missing";
  const std::string deeper = missing + "\\Deeper";
  struct Case {
    const char* what;
    LONG status;
  };
  // Every call runs while the array is initialised, in order, before the loop checks any status;
  // the fixture never creates missing or deeper.
  const Case cases[] = {
      {"number below a missing key", WriteRegNumber(kHkeyCurrentUser, missing, "N", 5)},
      {"text below a missing key", WriteRegString(kHkeyCurrentUser, missing, "S", "x")},
      {"number two levels down", WriteRegNumber(kHkeyCurrentUser, deeper, "N", 5)},
      {"delete below a missing key", DeleteRegValue(kHkeyCurrentUser, missing, "N")},
      {"delete of a missing value", DeleteRegValue(kHkeyCurrentUser, kScratch, "NoSuchValue")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.status, ERROR_SUCCESS);
  }
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_CURRENT_USER, missing));
  // Nothing was stored in the scratch key either.
  EXPECT_EQ(Get(kScratch, "N").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get(kScratch, "S").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteRemovesOnlyTheNamedValue) {
  Put("Gone", REG_SZ, Sz("a"));
  Put("Stays", REG_SZ, Sz("b"));
  // The lowercase name removes "Gone", as value names match without regard to case.
  EXPECT_EQ(DeleteRegValue(kHkeyCurrentUser, kScratch, "gone"), ERROR_SUCCESS);
  EXPECT_EQ(Get(kScratch, "Gone").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kScratch, "Stays"), "b");
  EXPECT_NE(DeleteRegValue(kHkeyCurrentUser, kScratch, "Gone"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TextsCrossInTheAnsiCodePage) {
  const std::string text = "caf\xE9 \xA3";  // bytes above 127 pass unchanged through the narrow routines
  ASSERT_EQ(WriteRegString(kHkeyCurrentUser, kScratch, "Ansi", text), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kScratch, "Ansi"), text);
}

}  // namespace
}  // namespace pelmora
