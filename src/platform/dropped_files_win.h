// The paths of a drop from the shell (WM_DROPFILES), in the order given, without empty names; the
// drop is finished.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace pelmora {

inline std::vector<std::string> TakeDroppedFiles(HDROP drop) {
  std::vector<std::string> files;
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileA(drop, i, nullptr, 0);
    std::string path(length + 1, '\0');
    path.resize(::DragQueryFileA(drop, i, path.data(), length + 1));
    // A drop without a file list can still report one file with no name.
    if (!path.empty()) files.push_back(std::move(path));
  }
  ::DragFinish(drop);
  return files;
}

}  // namespace pelmora
