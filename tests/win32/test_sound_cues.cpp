// Writing the cue files from the program's WAVE resources, and the play call of a cue.
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bar/sound_cues_win.h"
#include "bar/sound_synth.h"
#include "platform/program_folder_win.h"

namespace pelmora {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::uint8_t> ResourceBytes(int id) {
  const HMODULE m = ::GetModuleHandleA(nullptr);
  const HRSRC r = ::FindResourceA(m, MAKEINTRESOURCEA(id), "WAVE");
  if (!r) return {};
  const auto* p = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(m, r)));
  return {p, p + ::SizeofResource(m, r)};
}

// A fresh empty folder in the temporary folder, removed with its files afterwards.
class SoundFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
    folder_ = std::string(temp) + "pelmora_cues_" + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    for (int n = 101; n <= 103; ++n) ::DeleteFileA(SoundFilePath(folder_, static_cast<std::int16_t>(n)).c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  std::string Cue(int n) const { return SoundFilePath(folder_, static_cast<std::int16_t>(n)); }

  std::string folder_;
};

TEST_F(SoundFolderTest, WritesTheThreeResourcesByteForByte) {
  ExtractSoundFilesTo(folder_);
  const struct {
    int cue;
    const char* name;
    size_t size;
  } cases[] = {{101, "PMR101.wav", 632}, {102, "PMR102.wav", 632}, {103, "PMR103.wav", 472}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cue);
    const std::string path = folder_ + "\\" + c.name;
    EXPECT_EQ(Cue(c.cue), path);
    const auto bytes = FileBytes(path);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes, ResourceBytes(c.cue));
    EXPECT_EQ(bytes, SynthesizeCue(c.cue));
  }
}

TEST_F(SoundFolderTest, AnExistingFileIsNeitherComparedNorReplaced) {
  WriteBytes(Cue(102), "not a sound");
  ExtractSoundFilesTo(folder_);
  EXPECT_EQ(FileBytes(Cue(102)), std::vector<std::uint8_t>({'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}));
  EXPECT_EQ(FileBytes(Cue(101)), ResourceBytes(101));
  EXPECT_EQ(FileBytes(Cue(103)), ResourceBytes(103));

  // A later start finds the files and writes nothing, not even over a shortened one.
  WriteBytes(Cue(101), "");
  ExtractSoundFilesTo(folder_);
  EXPECT_TRUE(FileBytes(Cue(101)).empty());
}

TEST(SoundFiles, AFolderThatCannotTakeThemIsPassedOverQuietly) {
  char temp[MAX_PATH];
  ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
  const std::string missing = std::string(temp) + "pelmora_no_such_folder\\deeper";
  const std::string a_file = std::string(temp) + "pelmora_cues_a_file_" + std::to_string(::GetCurrentProcessId());
  WriteBytes(a_file, "x");

  std::vector<std::string> folders = {missing, a_file};
  // Wine maps the Unix root to Z:, and no one can create files in /proc.
  if (Exists("Z:\\proc")) folders.push_back("Z:\\proc");
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    ExtractSoundFilesTo(folder);
    for (int n = 101; n <= 103; ++n) EXPECT_FALSE(Exists(SoundFilePath(folder, static_cast<std::int16_t>(n))));
  }
  EXPECT_FALSE(Exists(std::string(temp) + "pelmora_no_such_folder"));
  ::DeleteFileA(a_file.c_str());
}

TEST(SoundFiles, ExtractSoundFilesWritesBesideTheProgram) {
  // Files left beside the test program by other tests would make this pass without a write.
  const std::string folder = ProgramFolder();
  for (int n = 101; n <= 103; ++n) ::DeleteFileA(SoundFilePath(folder, static_cast<std::int16_t>(n)).c_str());
  ExtractSoundFiles();
  for (int n = 101; n <= 103; ++n) {
    const std::string path = SoundFilePath(folder, static_cast<std::int16_t>(n));
    EXPECT_EQ(FileBytes(path), ResourceBytes(n));
    ::DeleteFileA(path.c_str());
  }
}

TEST(ProgramFolder, IsTheExecutablesFolderWithoutTrailingSeparator) {
  char module[MAX_PATH];
  ASSERT_NE(::GetModuleFileNameA(nullptr, module, MAX_PATH), 0u);
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(folder + "\\win32_test_sound_cues.exe", std::string(module));
}

struct PlayCall {
  std::string sound;
  HMODULE module;
  DWORD flags;
};
std::vector<PlayCall> g_calls;

BOOL WINAPI RecordPlay(LPCSTR sound, HMODULE module, DWORD flags) {
  g_calls.push_back({sound ? sound : "(null)", module, flags});
  return TRUE;
}

TEST(PlaySoundCue, PlaysTheCueFileAsynchronouslyOnlyWhileSoundIsOn) {
  const PlaySoundFunction previous = SetPlaySoundFunction(RecordPlay);
  g_calls.clear();
  struct Case {
    std::int16_t cue;
    double sound_on;
    bool plays;
  };
  const Case cases[] = {{101, 0, false}, {102, -0.0, false}, {101, 1, true},
                        {102, -1, true}, {103, 0.5, true},   {103, 0, false}};
  const std::string folder = ProgramFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cue << " sound " << c.sound_on);
    g_calls.clear();
    PlaySoundCue(c.cue, c.sound_on);
    if (!c.plays) {
      EXPECT_TRUE(g_calls.empty());
      continue;
    }
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].sound, folder + "\\PMR" + std::to_string(c.cue) + ".wav");
    EXPECT_EQ(g_calls[0].module, reinterpret_cast<HMODULE>(1));
    EXPECT_EQ(g_calls[0].flags, static_cast<DWORD>(SND_ASYNC));
  }
  EXPECT_EQ(SetPlaySoundFunction(previous), &RecordPlay);
}

}  // namespace
}  // namespace pelmora
