// Build-time generator: writes PMR101.wav .. PMR103.wav and pelmora.ico into the folder given as
// its one argument, for the resource compiler to embed.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bar/sound_synth.h"
#include "resources/app_icon.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (int cue = pelmora::kCueFirst; cue <= pelmora::kCueLast; ++cue) {
    const std::string path = folder + "/PMR" + std::to_string(cue) + ".wav";
    if (!WriteFile(path, pelmora::SynthesizeCue(cue))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!WriteFile(folder + "/pelmora.ico", pelmora::MakeAppIconFile())) {
    std::fprintf(stderr, "cannot write %s/pelmora.ico\n", folder.c_str());
    return 1;
  }
  return 0;
}
