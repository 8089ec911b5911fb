/*
 * Builds each cue's sound in memory. ToneOf picks a start and an end pitch, SynthesizeCue sweeps a
 * sine wave across CueSampleCount samples with faded ends, and MakeWaveFile wraps the bytes in a
 * RIFF header whose fields are little-endian. Nothing is kept between calls.
 */
#include "bar/sound_synth.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string_view>

namespace pelmora {
namespace {

// With one channel and one byte per sample, this is also the byte rate, and it sets each cue's
// length: 575 samples last about 72 ms.
constexpr std::uint32_t kSampleRate = 8000;

// Writes v least significant byte first, as RIFF fields are little-endian: 8000 (0x1F40) becomes
// 40 1F 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

struct Tone {
  double start_hz;
  double end_hz;  // the pitch glides linearly from start to end
};

// Every id other than 101 and 102 gets the falling tone, but SynthesizeCue only reaches here for
// 103, since other ids have no samples.
Tone ToneOf(int cue) {
  switch (cue) {
    case 101: return {1320.0, 1320.0};  // a short click-like blip
    case 102: return {660.0, 990.0};    // rising: the bar opens
    default: return {880.0, 587.0};     // falling: to the tray and back
  }
}

}  // namespace

int CueSampleCount(int cue) {
  switch (cue) {
    case 101:
    case 102: return 575;
    case 103: return 415;
    default: return 0;
  }
}

std::vector<std::uint8_t> MakeWaveFile(const std::vector<std::uint8_t>& samples) {
  const auto n = static_cast<std::uint32_t>(samples.size());
  const std::uint32_t pad = n % 2;
  std::vector<std::uint8_t> out;
  out.reserve(12 + 24 + 12 + 8 + n + pad);
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own 8-byte header: "WAVE" (4), the fmt chunk (24),
  // the fact chunk (12), the data header (8), the samples and the pad. For 575 samples that is 48
  // + 575 + 1 = 624.
  Put32(out, 4 + 24 + 12 + 8 + n + pad);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);            // PCM
  Put16(out, 1);            // mono
  Put32(out, kSampleRate);  // samples per second
  Put32(out, kSampleRate);  // bytes per second
  Put16(out, 1);            // block align
  Put16(out, 8);            // bits per sample
  PutTag(out, "fact");
  Put32(out, 4);
  Put32(out, n);
  PutTag(out, "data");
  Put32(out, n);
  out.insert(out.end(), samples.begin(), samples.end());
  if (pad) out.push_back(0);
  return out;
}

std::vector<std::uint8_t> SynthesizeCue(int cue) {
  const int n = CueSampleCount(cue);
  if (n == 0) return {};
  const Tone tone = ToneOf(cue);
  std::vector<std::uint8_t> samples(static_cast<size_t>(n));
  double phase = 0.0;
  // 575 samples give a 71-sample fade and 415 samples give a 51-sample fade.
  const int fade = n / 8;  // short ramps keep the ends free of clicks
  for (int i = 0; i < n; ++i) {
    // t runs from 0 to 1, so the last sample reaches end_hz. n is at least 415 here, so n - 1 is
    // never zero.
    const double t = static_cast<double>(i) / (n - 1);
    const double hz = tone.start_hz + (tone.end_hz - tone.start_hz) * t;
    // The phase accumulates sample by sample rather than being computed as hz times time, so the
    // gliding pitch leaves no jumps in the wave.
    phase += 2.0 * std::numbers::pi * hz / kSampleRate;
    double envelope = 1.0;
    if (i < fade) envelope = static_cast<double>(i) / fade;
    if (n - 1 - i < fade) envelope = static_cast<double>(n - 1 - i) / fade;
    // The wave is centred on 128, the 8-bit unsigned silence level. An amplitude of 90 keeps
    // values between 38 and 218, so the cast never wraps.
    const double v = 128.0 + 90.0 * envelope * std::sin(phase);
    samples[static_cast<size_t>(i)] = static_cast<std::uint8_t>(std::lround(v));
  }
  return MakeWaveFile(samples);
}

}  // namespace pelmora
