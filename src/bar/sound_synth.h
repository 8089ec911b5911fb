// The three cue sounds as complete RIFF/WAVE files: PCM, 1 channel, 8,000 samples per second,
// 8 bits per sample, with "fmt ", "fact" and "data" chunks.
#pragma once
#include <cstdint>
#include <vector>

namespace pelmora {

constexpr int kCueFirst = 101;
constexpr int kCueLast = 103;

// Number of samples of a cue's data chunk: 575, 575 and 415.
int CueSampleCount(int cue);

// A whole WAVE file around the given 8-bit unsigned PCM samples (a pad byte follows an odd data
// chunk, as RIFF requires).
std::vector<std::uint8_t> MakeWaveFile(const std::vector<std::uint8_t>& samples);

// The synthesised file of cue 101, 102 or 103: three distinct short tones; empty for other ids.
std::vector<std::uint8_t> SynthesizeCue(int cue);

}  // namespace pelmora
