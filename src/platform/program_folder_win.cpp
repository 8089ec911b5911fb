#include "platform/program_folder_win.h"

#include <windows.h>

#include <vector>

namespace pelmora {

std::string ProgramPath() {
  // GetModuleFileNameA truncates silently when the buffer is too small: grow it until the name
  // fits.
  std::vector<char> buffer(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) break;
    if (buffer.size() >= 32768) break;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data(), length);
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  // The last "\" that is a character of its own: in a double-byte code page a trail byte can be
  // "\" (the second byte of a Japanese character in a folder's name), so walk by characters.
  const char* const start = path.c_str();
  const char* slash = nullptr;
  for (const char* at = start; *at; at = ::CharNextA(at))
    if (*at == '\\') slash = at;
  return slash ? path.substr(0, static_cast<size_t>(slash - start)) : std::string();
}

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace pelmora
