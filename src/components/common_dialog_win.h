// dl1: the system's file-open dialog with a title, an initial folder and an initial file name,
// both kept between uses (the name becomes the path chosen).
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace pelmora {

class CommonDialog {
 public:
  std::string DialogTitle;
  std::string InitDir;
  std::string FileName;

  // Shows the dialog modally over `owner`; the full path chosen (also kept as FileName), or
  // nullopt when the dialog was cancelled (or could not be shown).
  std::optional<std::string> ShowOpen(HWND owner);
};

}  // namespace pelmora
