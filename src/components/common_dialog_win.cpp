#include "components/common_dialog_win.h"

#include <commdlg.h>

#include <vector>

namespace pelmora {

std::optional<std::string> CommonDialog::ShowOpen(HWND owner) {
  // Room for long paths; the initial name is cut to fit.
  std::vector<char> file(32768, '\0');
  FileName.copy(file.data(), file.size() - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = InitDir.empty() ? nullptr : InitDir.c_str();
  ofn.lpstrTitle = DialogTitle.c_str();
  if (!::GetOpenFileNameA(&ofn)) return std::nullopt;  // cancelled, or the dialog failed
  FileName = file.data();
  return FileName;
}

}  // namespace pelmora
