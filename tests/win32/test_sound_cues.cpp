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

// What a WAVE file says of itself, read chunk by chunk.
struct WaveInfo {
  bool riff = false;           // "RIFF" ... "WAVE", with the RIFF size matching the file
  int format = -1, channels = -1, rate = -1, byte_rate = -1, block_align = -1, bits = -1;
  long long fact_samples = -1;  // the "fact" chunk's sample count
  long long data_bytes = -1;    // the "data" chunk's size
  int distinct_samples = 0;     // how many different sample values the data holds
};
WaveInfo ReadWave(const std::vector<std::uint8_t>& b) {
  const auto u32 = [&b](size_t at) {
    return static_cast<long long>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  const auto u16 = [&b](size_t at) { return b[at] | b[at + 1] << 8; };
  const auto tag = [&b](size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); };
  WaveInfo w;
  if (b.size() < 12 || tag(0) != "RIFF" || tag(8) != "WAVE" || u32(4) != static_cast<long long>(b.size()) - 8) return w;
  w.riff = true;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = tag(at);
    const long long size = u32(at + 4);
    const size_t body = at + 8;
    if (body + size > b.size()) break;
    if (id == "fmt " && size >= 16) {
      w.format = u16(body);
      w.channels = u16(body + 2);
      w.rate = static_cast<int>(u32(body + 4));
      w.byte_rate = static_cast<int>(u32(body + 8));
      w.block_align = u16(body + 12);
      w.bits = u16(body + 14);
    } else if (id == "fact" && size >= 4) {
      w.fact_samples = u32(body);
    } else if (id == "data") {
      w.data_bytes = size;
      std::vector<bool> seen(256);
      for (long long i = 0; i < size; ++i) seen[b[body + i]] = true;
      for (const bool s : seen) w.distinct_samples += s;
    }
    at = body + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
  }
  return w;
}

// The files are the resources byte for byte, and each is what a player needs: a PCM WAVE of one
// channel, 8,000 samples of 8 bits a second, with as many samples as the cue lasts and a sound
// in them (not one value throughout).
TEST_F(SoundFolderTest, WritesTheThreeResourcesByteForByte) {
  ExtractSoundFilesTo(folder_);
  const struct {
    int cue;
    const char* name;
    size_t size;
    int samples;
  } cases[] = {{101, "PMR101.wav", 632, 575}, {102, "PMR102.wav", 632, 575}, {103, "PMR103.wav", 472, 415}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cue);
    const std::string path = folder_ + "\\" + c.name;
    EXPECT_EQ(Cue(c.cue), path);
    const auto bytes = FileBytes(path);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes, ResourceBytes(c.cue));
    const WaveInfo wave = ReadWave(bytes);
    EXPECT_TRUE(wave.riff);
    EXPECT_EQ(wave.format, 1);  // PCM
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.rate, 8000);
    EXPECT_EQ(wave.byte_rate, 8000);
    EXPECT_EQ(wave.block_align, 1);
    EXPECT_EQ(wave.bits, 8);
    EXPECT_EQ(wave.fact_samples, c.samples);
    EXPECT_EQ(wave.data_bytes, c.samples);
    EXPECT_GT(wave.distinct_samples, 8);
  }
  // Three cues, three sounds.
  EXPECT_NE(FileBytes(Cue(101)), FileBytes(Cue(102)));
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
