// The tips of a toolbar's buttons as its tool-tip control gives them: the control asks the
// toolbar's owner for the text of each button's tool, so this is what the user sees on hovering,
// not what the toolbar wrapper keeps.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace pelmora::test {

// The tip of button i (1-based) of `toolbar`.
inline std::string ControlTip(HWND toolbar, int i) {
  const auto tips = reinterpret_cast<HWND>(::SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
  if (!tips) return "(no tool-tip control)";
  TBBUTTON button{};
  if (!::SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i - 1), reinterpret_cast<LPARAM>(&button)))
    return "(no button " + std::to_string(i) + ")";
  char text[256] = {};  // the control copies at most 80 characters
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = toolbar;
  tool.uId = static_cast<UINT_PTR>(button.idCommand);
  tool.lpszText = text;
  ::SendMessageA(tips, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// The tips of every button, in order.
inline std::vector<std::string> ControlTips(HWND toolbar) {
  std::vector<std::string> tips;
  const int count = static_cast<int>(::SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 1; i <= count; ++i) tips.push_back(ControlTip(toolbar, i));
  return tips;
}

}  // namespace pelmora::test
