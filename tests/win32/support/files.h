// Whole-file reads and writes for the tests.
#pragma once
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace pelmora::test {

// The file's bytes, or nullopt when it cannot be opened.
inline std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace pelmora::test
