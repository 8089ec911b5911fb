// The program's own icon: one 32 x 32 image with 256 colours, drawn in code so that the repository
// holds no hand-made binaries. It shows a small bar: the title band and three buttons.
#pragma once
#include <cstdint>
#include <vector>

namespace pelmora {

// A complete .ico file (ICONDIR, one entry, a 256-colour DIB with its AND mask).
std::vector<std::uint8_t> MakeAppIconFile();

}  // namespace pelmora
