#include "platform/program_folder_win.h"

#include <windows.h>

#include <vector>

namespace pelmora {

std::string ProgramFolder() {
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
  std::string path(buffer.data(), length);
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace pelmora
