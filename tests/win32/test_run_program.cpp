// RunEntryProgram starting the fixture program recorder_prog.exe through the real shell: the
// program writes the show command and working folder it was given into recorder.log beside itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "launch/run_program_win.h"

namespace pelmora {
namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

// The fixture program of this build: <build>\fixtures\recorder_prog.exe, two folders above the
// test programs in <build>\tests\win32.
std::string BuiltRecorder() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return FolderOf(self) + "..\\..\\fixtures\\recorder_prog.exe";
}

std::string ReadFileText(const std::string& path) {
  const HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string text(64 * 1024, '\0');
  DWORD read = 0;
  ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(f);
  text.resize(read);
  return text;
}

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy on drive C:, in a folder of its own, so that the log is this test's alone.
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "pelmora-run-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
    program_ = folder_ + "\\recorder_prog.exe";
    log_ = folder_ + "\\recorder.log";
    ASSERT_TRUE(CopyFileA(BuiltRecorder().c_str(), program_.c_str(), FALSE))
        << "build the fixture program first: " << BuiltRecorder();
  }
  void TearDown() override {
    DeleteFileA(log_.c_str());
    DeleteFileA(program_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // Waits until the log holds `lines` lines (the start is asynchronous) and gives it.
  std::string WaitForLines(int lines) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text = ReadFileText(log_);
      int n = 0;
      for (char c : text) n += c == '\n';
      if (n >= lines) break;
      Sleep(50);
    }
    return text;
  }

  std::string folder_, program_, log_;
};

TEST_F(RunProgramTest, StartsWithTheShowCommandOfItsModeInTheDriveRoot) {
  ASSERT_EQ(program_.substr(1, 2), ":\\");
  const std::string root = program_.substr(0, 3);
  struct Case {
    std::int16_t smd;
    int show;
  };
  int lines = 0;
  std::string expected;
  for (const Case c : {Case{0, SW_HIDE}, Case{2, SW_MINIMIZE}, Case{3, SW_SHOWMAXIMIZED}, Case{7, SW_SHOWNORMAL}}) {
    RunEntryProgram(nullptr, program_, c.smd);
    expected += "cwd=" + root + "|show=" + std::to_string(c.show) + "|flag=1\r\n";
    // One start at a time, so the lines come in order.
    EXPECT_EQ(WaitForLines(++lines), expected) << "Smd " << c.smd;
  }
}

TEST_F(RunProgramTest, AMissingProgramStartsNothingAndReportsNothing) {
  RunEntryProgram(nullptr, folder_ + "\\no such program.exe", 1);
  RunEntryProgram(nullptr, program_, 1);
  EXPECT_EQ(WaitForLines(1), "cwd=" + program_.substr(0, 3) + "|show=10|flag=1\r\n");
}

}  // namespace
}  // namespace pelmora
