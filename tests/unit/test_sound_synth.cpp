/*
 * Checks the WAV files that SynthesizeCue builds for cues 101 to 103: the first test walks the
 * RIFF, fmt, fact and data chunks at fixed offsets, and the second checks that the cues differ,
 * are not silent, and that cue 104 gives an empty vector.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bar/sound_synth.h"

namespace pelmora {
namespace {

// Reads four bytes low byte first; the top byte is widened to unsigned before its shift.
std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<std::uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(SoundSynth, CueFilesHaveTheExactRiffLayout) {
  struct Case {
    int cue;
    std::uint32_t samples;
    size_t bytes;
  };
  // Sizes are 56 header bytes, the samples and one pad byte: 56 + 575 + 1 = 632, 56 + 415 + 1 =
  // 472.
  for (const Case c : {Case{101, 575, 632}, Case{102, 575, 632}, Case{103, 415, 472}}) {
    SCOPED_TRACE(c.cue);
    const auto wav = SynthesizeCue(c.cue);
    ASSERT_EQ(wav.size(), c.bytes);
    EXPECT_EQ(Tag(wav, 0), "RIFF");
    EXPECT_EQ(U32(wav, 4), c.bytes - 8);
    EXPECT_EQ(Tag(wav, 8), "WAVE");
    EXPECT_EQ(Tag(wav, 12), "fmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1);  // PCM
    EXPECT_EQ(U16(wav, 22), 1);  // one channel
    EXPECT_EQ(U32(wav, 24), 8000u);
    // With one channel of one byte per sample, the byte rate equals the 8000 sample rate.
    EXPECT_EQ(U32(wav, 28), 8000u);
    EXPECT_EQ(U16(wav, 32), 1);
    EXPECT_EQ(U16(wav, 34), 8);
    EXPECT_EQ(Tag(wav, 36), "fact");
    EXPECT_EQ(U32(wav, 40), 4u);
    EXPECT_EQ(U32(wav, 44), c.samples);
    EXPECT_EQ(Tag(wav, 48), "data");
    EXPECT_EQ(U32(wav, 52), c.samples);
    // The odd data chunk is followed by its RIFF pad byte, the file's last.
    EXPECT_EQ(56 + c.samples + 1, c.bytes);
  }
}

TEST(SoundSynth, CuesAreAudibleAndDistinct) {
  const auto a = SynthesizeCue(101), b = SynthesizeCue(102), c = SynthesizeCue(103);
  EXPECT_NE(a, b);
  EXPECT_NE(b.size(), c.size());
  int peak = 0;
  // 8-bit PCM centres silence at 128, so the distance from 128 is the amplitude.
  for (size_t i = 56; i < 56 + 575; ++i) peak = std::max(peak, std::abs(int{a[i]} - 128));
  EXPECT_GT(peak, 40);  // not silence
  EXPECT_TRUE(SynthesizeCue(104).empty());
}

}  // namespace
}  // namespace pelmora
