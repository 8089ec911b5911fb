#include "launch/launch_rules.h"

namespace pelmora {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The position just past the path component that starts at `from` (at its separator, or the end).
size_t EndOfComponent(std::string_view path, size_t from) {
  while (from < path.size() && !IsSeparator(path[from])) ++from;
  return from;
}

// "server\share[\...]" starting at `from`: the root "\\server\share\" written with backslashes, or
// empty text when the share is missing.
std::string ShareRoot(std::string_view path, size_t from) {
  const size_t server_end = EndOfComponent(path, from);
  if (server_end == from || server_end >= path.size()) return {};
  const size_t share_end = EndOfComponent(path, server_end + 1);
  if (share_end == server_end + 1) return {};
  return "\\\\" + std::string(path.substr(from, server_end - from)) + "\\" +
         std::string(path.substr(server_end + 1, share_end - server_end - 1)) + "\\";
}

// What follows a "\\?\" or "\\.\" prefix, from `from` on.
std::string DevicePathRoot(std::string_view path, size_t from) {
  const std::string_view rest = path.substr(from);
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') return std::string(rest.substr(0, 2)) + "\\";
  if (rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
      (rest[2] == 'C' || rest[2] == 'c') && IsSeparator(rest[3]))
    return ShareRoot(path, from + 4);
  const size_t end = EndOfComponent(path, from);
  if (end == from) return {};
  return std::string(path.substr(0, end)) + "\\";
}

}  // namespace

int ShowCommandFor(std::int16_t smd) {
  switch (smd) {
    case 0: return 0;   // SW_HIDE
    case 1: return 10;  // SW_SHOWDEFAULT
    case 2: return 6;   // SW_MINIMIZE
    case 3: return 3;   // SW_SHOWMAXIMIZED
    default: return 1;  // SW_SHOWNORMAL
  }
}

std::string WorkingFolderFor(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]))
      return DevicePathRoot(path, 4);
    return ShareRoot(path, 2);
  }
  return std::string(path.substr(0, 3));
}

std::string StartFolderFor(const std::optional<std::string>& start_in, bool start_in_exists, std::string_view path) {
  if (start_in && !start_in->empty() && start_in_exists) return *start_in;
  return WorkingFolderFor(path);
}

std::string FolderOf(std::string_view path, const CodePage& code_page) {
  const size_t name = FileNameStart(path, code_page);
  if (name == 0) return {};
  // A drive's root keeps its separator: "C:" alone names the drive's current folder, not its root.
  if (name == 3 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, name - 1));
}

}  // namespace pelmora
