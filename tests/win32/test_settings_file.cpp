// The settings file on disk: its path, loading whatever is there, saving without ever leaving a
// half-written or lost file, ReadIni and WriteIni, and numbers under a comma locale.
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "entries/launch_entry.h"
#include "platform/handles_win.h"
#include "storage/code_page_win.h"
#include "storage/number_rule.h"
#include "storage/settings_file_win.h"
#include "storage/settings_store.h"
#include "support/files.h"

namespace pelmora {
namespace {

using namespace std::string_literals;
using test::FileBytes;
using test::PutFile;

// The INVALID_FILE_ATTRIBUTES check comes first because that value has every bit set, the
// directory bit included, so a missing path would otherwise count as a folder.
bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True for a folder as well as a file, so it tells whether anything at all stands at a path.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each test works in its own folder under the temporary path, named with the process id so that
// concurrent runs of the test program do not share files.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "pelmora_settings_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir_.c_str(), nullptr);
    path_ = dir_ + "\\pelmora.ini";
  }
  // Clears the read-only attribute first because DeleteFileA refuses read-only files, and tries
  // both a folder and a file at the settings path, since tests leave either; the folder goes last
  // and is removed only once empty.
  void TearDown() override {
    ::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryA(path_.c_str());
    ::DeleteFileA(path_.c_str());
    ::DeleteFileA(SaveTemporaryPath(path_).c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }

  // Nothing but the settings file (or what stands in its place) is left in the folder.
  void ExpectNoStrayFiles() {
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA((dir_ + "\\*").c_str(), &found);
    // An ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
      const std::string name = found.cFileName;
      EXPECT_TRUE(name == "." || name == ".." || name == "pelmora.ini") << "left behind: " << name;
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }

  std::string dir_;
  std::string path_;
};

// Old content, used to see that a failed save left the file untouched.
const char kOldFile[] = "[main]\r\nentry=2\r\n2=old\r\n";

// Differs from kOldFile, so a successful save shows in the file's bytes.
IniDocument NewContent() { return IniDocument::Parse("[main]\r\nentry=3\r\n"); }

// The settings path is expected to be the test executable's own folder and base name, with .ini in
// place of .exe.
TEST(IniPath, IsTheExecutablesNameBesideIt) {
  const std::string path = IniPath();
  const std::string tail = "\\win32_test_settings_file.ini";
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  EXPECT_TRUE(Exists(path.substr(0, path.size() - tail.size()) + "\\win32_test_settings_file.exe"));
}

// Works on the real file beside the executable, so it deletes the file first and last; a missing
// key reads as "no ent".
TEST(IniPath, ReadIniAndWriteIniUseTheFileThere) {
  const std::string path = IniPath();
  ::DeleteFileA(path.c_str());
  EXPECT_EQ(ReadIni("main", "entry"), "no ent");
  WriteIni("main", "1", std::nullopt);
  EXPECT_FALSE(Exists(path)) << "removing a key of a missing file creates no file";
  WriteIni("main", "entry", "1");
  EXPECT_EQ(ReadIni("MAIN", "Entry"), "1");
  const std::string long_path = "C:\\" + std::string(300, 'x') + ".exe";
  WriteIni("game", "Srcpath", long_path);
  EXPECT_EQ(ReadIni("game", "Srcpath"), long_path);  // whole, not cut to 255 bytes
  WriteIni("main", "entry", std::nullopt);
  EXPECT_EQ(ReadIni("main", "entry"), "no ent");
  // Removing the last key of [main] keeps its section line, and sections keep the order in which
  // they were first written.
  EXPECT_EQ(FileBytes(path), "[main]\r\n[game]\r\nSrcpath=" + long_path + "\r\n");
  ::DeleteFileA(path.c_str());
}

TEST_F(SettingsFile, MissingFileIsAnEmptyDocument) {
  const std::optional<IniDocument> doc = TryLoadIniFile(path_);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Serialize(), "");
  // A path whose folder is missing also loads as an empty document rather than failing.
  EXPECT_EQ(LoadIniFile(dir_ + "\\no such folder\\x.ini").Serialize(), "");
  EXPECT_EQ(ReadIniFile(path_, "main", "entry"), "no ent");
}

TEST_F(SettingsFile, UnreadableFileIsNeverReplaced) {
  // With a folder at the path, TryLoadIniFile reports failure while LoadIniFile still gives an
  // empty document, and the write must refuse rather than replace contents it could not read.
  ASSERT_TRUE(::CreateDirectoryA(path_.c_str(), nullptr));  // a folder where the file should be
  EXPECT_FALSE(TryLoadIniFile(path_));
  EXPECT_EQ(LoadIniFile(path_).Serialize(), "");
  EXPECT_FALSE(WriteIniFile(path_, "main", "entry", "1"));
  EXPECT_TRUE(IsFolder(path_));
  ExpectNoStrayFiles();
}

TEST_F(SettingsFile, FileTooLargeForASettingsFileIsNeitherReadNorReplaced) {
  {
    // The handle closes at the end of this block, before the routines open the file.
    UniqueFileHandle file(::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
    ASSERT_TRUE(file.valid());
    LARGE_INTEGER size;
    // 300 MiB fits in 32 bits, so nFileSizeLow below holds the whole size.
    size.QuadPart = 300LL * 1024 * 1024;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
  }
  EXPECT_FALSE(TryLoadIniFile(path_));
  EXPECT_FALSE(WriteIniFile(path_, "main", "entry", "1"));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(::GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 300u * 1024 * 1024);
}

TEST_F(SettingsFile, JunkAndNulBytesLoadAndTheReadableKeysReadRight) {
  // The s suffix makes std::string literals, so the embedded NUL bytes stay in the data instead of
  // ending it.
  std::string junk = "\0\x01\xFF[\0]\r\n=\r\n"s;
  // Fifty thousand lines of about twenty bytes each make the file roughly a megabyte, with the
  // readable section only at its end.
  for (int i = 0; i < 50000; ++i) junk += "line " + std::to_string(i) + "\0 junk ]]]\r\n"s;
  junk += "[main]\r\nentry=3\r\n\0\0\0\r\n2=game\r\n"s;
  PutFile(path_, junk);
  const IniDocument doc = LoadIniFile(path_);
  // Loading and serialising give the file back byte for byte, NULs and junk included.
  EXPECT_EQ(doc.Serialize(), junk);
  EXPECT_EQ(ReadIni(doc, "main", "entry"), "3");
  EXPECT_EQ(ReadIni(doc, "main", "2"), "game");
  // The rewrite changes only that key: the other key after the junk still reads back.
  ASSERT_TRUE(WriteIniFile(path_, "main", "entry", "4"));
  EXPECT_EQ(ReadIniFile(path_, "main", "entry"), "4");
  EXPECT_EQ(ReadIniFile(path_, "main", "2"), "game");
}

TEST_F(SettingsFile, SaveReplacesTheFileWhole) {
  PutFile(path_, kOldFile);
  ASSERT_TRUE(SaveIniFile(path_, NewContent()));
  EXPECT_EQ(FileBytes(path_), "[main]\r\nentry=3\r\n");
  ExpectNoStrayFiles();
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  // The target is a folder.
  ASSERT_TRUE(::CreateDirectoryA(path_.c_str(), nullptr));
  EXPECT_FALSE(SaveIniFile(path_, NewContent()));
  EXPECT_TRUE(IsFolder(path_));
  ExpectNoStrayFiles();
  ASSERT_TRUE(::RemoveDirectoryA(path_.c_str()));

  // The target is read-only.
  PutFile(path_, kOldFile);
  ASSERT_TRUE(::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SaveIniFile(path_, NewContent()));
  EXPECT_EQ(FileBytes(path_), kOldFile);
  ExpectNoStrayFiles();
  ASSERT_TRUE(::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL));

  // The target is held open by someone who shares nothing.
  {
    // Share mode 0 makes every other open of the file fail while this handle lives, so the save
    // cannot replace it.
    UniqueFileHandle holder(::CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
    ASSERT_TRUE(holder.valid());
    EXPECT_FALSE(SaveIniFile(path_, NewContent()));
  }
  EXPECT_EQ(FileBytes(path_), kOldFile);
  ExpectNoStrayFiles();

  // The temporary file cannot be made.
  ASSERT_TRUE(::CreateDirectoryA(SaveTemporaryPath(path_).c_str(), nullptr));
  EXPECT_FALSE(SaveIniFile(path_, NewContent()));
  EXPECT_EQ(FileBytes(path_), kOldFile);
  ASSERT_TRUE(::RemoveDirectoryA(SaveTemporaryPath(path_).c_str()));

  // The folder does not exist.
  const std::string nowhere = dir_ + "\\missing\\pelmora.ini";
  EXPECT_FALSE(SaveIniFile(nowhere, NewContent()));
  EXPECT_FALSE(Exists(dir_ + "\\missing"));
}

TEST_F(SettingsFile, StaleTemporaryFileFromAnInterruptedSaveIsReplaced) {
  PutFile(path_, kOldFile);
  // Stands for a save cut off mid-write; loading ignores it and reads only the settings file.
  PutFile(SaveTemporaryPath(path_), "[main]\r\nentry=half writ");
  EXPECT_EQ(LoadIniFile(path_).Serialize(), kOldFile);
  ASSERT_TRUE(SaveIniFile(path_, NewContent()));
  EXPECT_EQ(FileBytes(path_), "[main]\r\nentry=3\r\n");
  ExpectNoStrayFiles();
}

// A process made suspended, so that it stays as it is until the test ends it.
class SuspendedProcess {
 public:
  // The process is started suspended and never resumed, so its thread handle is closed at once and
  // only the process handle is kept.
  SuspendedProcess() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    char command[] = "C:\\windows\\system32\\notepad.exe";
    if (::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                         &info_)) {
      ::CloseHandle(info_.hThread);
      info_.hThread = nullptr;
    }
  }
  ~SuspendedProcess() { End(); }
  SuspendedProcess(const SuspendedProcess&) = delete;
  SuspendedProcess& operator=(const SuspendedProcess&) = delete;
  // info_ starts zeroed, so a nonzero id means CreateProcessA succeeded.
  bool started() const { return info_.dwProcessId != 0; }
  std::string Id() const { return std::to_string(info_.dwProcessId); }
  // Ends the process and lets go of it, so that its id names no process.
  void End() {
    // Clearing the handle below makes a second call, such as the destructor's after an explicit
    // End, do nothing.
    if (!info_.hProcess) return;
    ::TerminateProcess(info_.hProcess, 0);
    ::WaitForSingleObject(info_.hProcess, 10000);
    ::CloseHandle(info_.hProcess);
    info_.hProcess = nullptr;
  }

 private:
  PROCESS_INFORMATION info_{};
};

// Temporary files that saves cut off between writing and renaming left beside the settings file:
// the next save that succeeds removes those of processes that no longer run (or whose id a later
// process took), and nothing else: not the file of a copy that may be saving at this moment, not
// a name of another pattern, not a folder.
TEST_F(SettingsFile, ASaveRemovesTheTemporaryFilesThatCutOffSavesLeft) {
  // running and reused stay suspended until the test ends; ended is terminated before its id goes
  // into the file names below.
  SuspendedProcess running, reused, ended;
  ASSERT_TRUE(running.started());
  ASSERT_TRUE(reused.started());
  ASSERT_TRUE(ended.started());
  ended.End();
  struct Case {
    std::string name;
    bool removed;
    const char* why;
    // Both flags default to false, so most cases give only name, outcome and reason.
    bool written_long_ago = false;
    bool folder = false;
  };
  // The numeric ids run from one that fits in a DWORD to one beyond 32 bits, while the malformed
  // names carry no plain decimal id.
  const Case cases[] = {
      {"pelmora.ini." + ended.Id() + ".tmp", true, "its process has ended"},
      {"pelmora.ini.4000000000.tmp", true, "no process has that id"},
      {"PELMORA.INI.4000000004.TMP", true, "names compare without regard to case"},
      {"pelmora.ini." + reused.Id() + ".tmp", true, "written before its id's process started", true},
      {"pelmora.ini." + running.Id() + ".TMP", false, "that copy may be saving now"},
      {"pelmora.ini.4000000008.tmp", false, "a folder", false, true},
      {"pelmora.ini.12a4.tmp", false, "no process id"},
      {"pelmora.ini..tmp", false, "no process id"},
      {"pelmora.ini.-4.tmp", false, "no process id"},
      {"pelmora.ini.99999999999.tmp", false, "beyond any process id"},
      {"pelmora.ini." + ended.Id() + ".tmp.keep", false, "another ending"},
      {"pelmora.ini.bak", false, "another name"},
      {"other.ini." + ended.Id() + ".tmp", false, "another settings file's"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "\\" + c.name;
    if (c.folder) {
      ASSERT_TRUE(::CreateDirectoryA(path.c_str(), nullptr)) << c.name;
      continue;
    }
    PutFile(path, "[main]\r\nentry=half writ");
    // Only the reused case gets a last-write time earlier than its process's start.
    if (!c.written_long_ago) continue;
    UniqueFileHandle file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The fields run year, month, day of week, day, then the time, all zero; the time only has to
    // lie well before any process in the test started.
    SYSTEMTIME y2k{2000, 1, 6, 1, 0, 0, 0, 0};
    FILETIME long_ago{};
    ASSERT_TRUE(::SystemTimeToFileTime(&y2k, &long_ago));
    // Null pointers leave the creation and access times as they are; only the last-write time
    // changes.
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &long_ago)) << c.name;
  }
  // Before a successful save every file must exist; after it, exactly those marked removed must be
  // gone.
  const auto expect_files = [&](bool after_a_save) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + ": " + c.why);
      EXPECT_EQ(Exists(dir_ + "\\" + c.name), !(after_a_save && c.removed));
    }
  };

  // A save that fails leaves every file as it was.
  PutFile(path_, kOldFile);
  // A read-only target makes the save fail, and a failed save must remove no temporary file.
  ASSERT_TRUE(::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SaveIniFile(path_, NewContent()));
  expect_files(false);
  ASSERT_TRUE(::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL));

  ASSERT_TRUE(SaveIniFile(path_, NewContent()));
  EXPECT_EQ(FileBytes(path_), "[main]\r\nentry=3\r\n");
  expect_files(true);

  // Removes what the save kept, so the stray-file check passes and TearDown can remove the folder.
  for (const Case& c : cases) {
    const std::string path = dir_ + "\\" + c.name;
    if (c.folder)
      ::RemoveDirectoryA(path.c_str());
    else
      ::DeleteFileA(path.c_str());
  }
  ExpectNoStrayFiles();
}

TEST_F(SettingsFile, PositionsKeepTheirFractionUnderACommaLocale) {
  if (!std::setlocale(LC_ALL, "German_Germany.1252")) GTEST_SKIP() << "no German locale";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 12.5);
  // The probe shows whether printf really writes a comma here; the locale is reset before skipping
  // because it is process-wide and would reach later tests.
  if (std::string(probe) != "12,5") {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "the locale does not use a comma";
  }
  EntryTable table;
  table.Append(LaunchEntry{});
  IniDocument doc;
  // 1234.5 and -7.25 are exact in float, so the text and the parsed doubles can be compared
  // exactly.
  StoreSettings(doc, table, BarWindowState{1234.5f, -7.25f, "", 1});
  ASSERT_TRUE(SaveIniFile(path_, doc));
  const std::string top = ReadIniFile(path_, "main", "top");
  const std::string left = ReadIniFile(path_, "main", "left");
  // Parsed while the comma locale is still in force, so ParseNumber must not depend on it.
  const double top_read = ParseNumber(top);
  const double left_read = ParseNumber(left);
  // Back to "C" before any expectation, so failure messages and later tests run under it.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(top, "1234.5");
  EXPECT_EQ(left, "-7.25");
  EXPECT_EQ(top_read, 1234.5);
  EXPECT_EQ(left_read, -7.25);
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// The code page the settings engine works in is the one the system converts text with, whatever
// code page this run has (the test runs in 1252 and in 932).
TEST(SystemCodePage, IsTheSystemsAnsiCodePage) {
  const CodePage& cp = *SystemCodePage();
  // The run is for this code page (Wine takes it from LC_ALL).
  if (const char* expected = std::getenv("PELMORA_EXPECT_ACP")) {
    ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
  }
  EXPECT_EQ(cp.Id(), ::GetACP());
  // The engine's lead-byte test must agree with the system's for each of the 256 byte values.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(cp.IsLead(static_cast<unsigned char>(b)), ::IsDBCSLeadByte(static_cast<BYTE>(b)) != 0) << b;

  // Every character of the code page converts as the system converts it.
  auto system_to_utf16 = [](const std::string& ansi) {
    std::wstring wide(ansi.size() + 1, L'\0');
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                        static_cast<int>(wide.size()));
    // The raw bytes of the n UTF-16 units written, two per unit, the form in which ToUtf16's
    // result is compared.
    return std::string(reinterpret_cast<const char*>(wide.data()), static_cast<size_t>(n) * 2);
  };
  int compared = 0;
  // Byte 0 is skipped; a byte that is not a lead byte is compared alone, and each lead byte is
  // paired with every trail byte in the range below.
  for (int first = 1; first < 256; ++first) {
    if (!cp.IsLead(static_cast<unsigned char>(first))) {
      const std::string one(1, static_cast<char>(first));
      EXPECT_EQ(cp.ToUtf16(one), system_to_utf16(one)) << first;
      ++compared;
      continue;
    }
    for (int trail = 0x40; trail < 0xFD; ++trail) {
      const std::string two{static_cast<char>(first), static_cast<char>(trail)};
      wchar_t unit = 0;
      // Pairs the system rejects as invalid are skipped, so only real characters are compared and
      // counted.
      if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, two.data(), 2, &unit, 1) != 1) continue;
      EXPECT_EQ(cp.ToUtf16(two), system_to_utf16(two)) << first << " " << trail;
      // And back: a character that has one code converts back to it.
      EXPECT_EQ(cp.FromUtf16(cp.ToUtf16(two)).size(), 2u) << first << " " << trail;
      ++compared;
    }
  }
  // The floor makes the test fail if the loops compared far fewer characters than expected, as
  // when most pairs were skipped.
  EXPECT_GT(compared, cp.IsDoubleByte() ? 7000 : 250);
}

}  // namespace
}  // namespace pelmora
