// The options dialog's window, a DialogWindow built from one control table like the entry dialogs:
// places in twips, converted to pixels when each control is made.
#include "options/options_dialog_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "components/dialog_window_win.h"
#include "options/page_view_win.h"
#include "options/startup_win.h"
#include "platform/handles_win.h"
#include "platform/program_folder_win.h"
#include "platform/twips_win.h"
#include "platform/window_bounds_win.h"
#include "storage/main_keys.h"
#include "storage/number_rule.h"
#include "storage/settings_file_win.h"

namespace pelmora {
namespace {

constexpr const char* kCaption = "Option";
// The window's size, in twips: as high as designed with the return key's rows added above the
// page (the page keeps its designed height), and as wide as its client area needs to show the
// buttons at the right whole, with the margin the boxes keep on the left (the designed width of
// 5100 includes the frame, which would cut the buttons off by a few pixels).
constexpr double kDesignPageTop = 1080;
constexpr double kDesignHeight = 4485 + (kOptionsPageTop - kDesignPageTop);
constexpr double kClientWidth = 4200 + 852 + 120;
// A sizable frame with a close box, no minimise or maximise button.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

enum class Kind { kLabel, kCheck, kButton, kSlider, kHotkey, kPage };

struct ControlRow {
  OptionsDialogControl id;
  Kind kind;
  const char* text;
  double left, top, width, height;  // twips, in the dialog's client area
};

// In tab order: the three boxes, the slider, OK, Cancel, the return key, the page. "AutoRun(StartUp)"
// is 300 twips wider than designed, so that its text is whole in the system's dialog font; it still
// ends before the slider. The return key's row lies below the boxes and the slider: its label in
// the boxes' column, the key from just after it to the buttons' right edge (wide enough for
// "Ctrl + Shift + Alt + Page Down" and Wine's longer key names), the state below the key; the page
// follows below.
constexpr ControlRow kControls[] = {
    {kOptCheckStart, Kind::kCheck, "AutoRun(StartUp)", 120, 120, 1992, 252},
    {kOptZordercheck, Kind::kCheck, "Always OnTop", 120, 360, 1812, 372},
    {kOptSound, Kind::kCheck, "Sound", 120, 720, 1572, 288},
    {kOptLabel1, Kind::kLabel, "IconSize", 2160, 120, 732, 252},
    {kOptIcons, Kind::kLabel, "32", 3000, 120, 372, 252},
    {kOptSlider1, Kind::kSlider, "", 2160, 360, 1812, 612},
    {kOptCommand1, Kind::kButton, "OK", 4200, 600, 852, 372},
    {kOptCommand2, Kind::kButton, "Cancel", 4200, 120, 852, 372},
    {kOptLabelReturnKey, Kind::kLabel, "Return key", 120, 1155, 1000, 252},
    {kOptReturnKey, Kind::kHotkey, "", 1200, 1110, 3852, 312},
    {kOptReturnKeyState, Kind::kLabel, "", 1200, 1470, 3852, 252},
    {kOptBrow, Kind::kPage, "", 0, kOptionsPageTop, 5052, 2172},
};

constexpr const ControlRow& BrowRow() {
  for (const ControlRow& row : kControls)
    if (row.id == kOptBrow) return row;
  return kControls[0];  // never: the table has the page
}
static_assert(BrowRow().top == kOptionsPageTop);

HFONT DialogFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

RECT PixelRect(double left, double top, double width, double height) {
  const int x = TwipsToPixelsX(left);
  const int y = TwipsToPixelsY(top);
  return RECT{x, y, x + TwipsToPixelsX(width), y + TwipsToPixelsY(height)};
}

class OptionsDialog final : public DialogWindow {
 public:
  explicit OptionsDialog(const OptionsDialogRequest& request) : request_(request) {}

  std::optional<OptionChoices> ShowModal();

 private:
  bool CreateWindowAndControls();
  void CreateControl(const ControlRow& row);
  void PlaceAtBar();
  void Load();
  OptionChoices ReadControls() const;
  void ShowSliderValue();
  std::uint16_t ReturnKeyChosen() const;
  void ShowReturnKeyState();
  void ApplyLayoutRule();
  void OkClick();

  LRESULT WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept override;

  const OptionsDialogRequest& request_;
  PageView brow_;
  bool in_layout_ = false;
  bool controls_made_ = false;  // WM_SIZE comes while the window is made, before its controls
  std::optional<OptionChoices> result_;
};

std::optional<OptionChoices> OptionsDialog::ShowModal() {
  if (!CreateWindowAndControls()) return std::nullopt;
  PlaceAtBar();
  Load();
  ApplyLayoutRule();
  RunModal(request_.owner);  // the page's windows go with the dialog
  return result_;
}

bool OptionsDialog::CreateWindowAndControls() {
  // The slider's class and the hotkey control's.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_HOTKEY_CLASS};
  ::InitCommonControlsEx(&controls);
  RECT outer{0, 0, TwipsToPixelsX(kClientWidth), 0};
  ::AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  if (!MakeWindow(kOptionsDialogClass, kCaption, kStyle, outer.right - outer.left, TwipsToPixelsY(kDesignHeight),
                  request_.owner))
    return false;
  for (const ControlRow& row : kControls) CreateControl(row);
  controls_made_ = true;
  return true;
}

void OptionsDialog::CreateControl(const ControlRow& row) {
  const RECT at = PixelRect(row.left, row.top, row.width, row.height);
  if (row.kind == Kind::kPage) {
    brow_.Create(hwnd(), at, row.id, request_.page_path);
    return;
  }
  const char* cls = "STATIC";
  DWORD style = 0;
  switch (row.kind) {
    case Kind::kLabel: style = SS_LEFT | SS_NOPREFIX; break;
    case Kind::kCheck: cls = "BUTTON"; style = BS_AUTOCHECKBOX | WS_TABSTOP; break;
    case Kind::kButton: cls = "BUTTON"; style = BS_PUSHBUTTON | WS_TABSTOP; break;
    case Kind::kSlider: cls = TRACKBAR_CLASSA; style = TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP; break;
    case Kind::kHotkey: cls = HOTKEY_CLASSA; style = WS_TABSTOP; break;
    case Kind::kPage: break;
  }
  const HWND control =
      ::CreateWindowExA(0, cls, row.text, WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                        at.bottom - at.top, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                        ::GetModuleHandleA(nullptr), nullptr);
  if (!control) return;
  ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  if (row.kind == Kind::kSlider) {
    ::SendMessageA(control, TBM_SETRANGE, FALSE, MAKELPARAM(kIconSizeMin, kIconSizeMax));
    ::SendMessageA(control, TBM_SETTICFREQ, 4, 0);
    ::SendMessageA(control, TBM_SETPAGESIZE, 0, 4);
    ::SendMessageA(control, TBM_SETLINESIZE, 0, 1);
    // Before Load: the value the label's design text shows.
    ::SendMessageA(control, TBM_SETPOS, TRUE, kIconSizeDefault);
  }
  if (row.kind == Kind::kHotkey) {
    // A key without Ctrl or Alt would take the key away from every program (a letter, or Shift
    // and a letter): the control adds Ctrl+Alt to it.
    ::SendMessageA(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
  }
}

// The dialog opens where the bar is, moved only as far as needed to lie on the bar's screen.
void OptionsDialog::PlaceAtBar() {
  RECT dialog{};
  ::GetWindowRect(hwnd(), &dialog);
  const HMONITOR monitor =
      ::MonitorFromWindow(request_.owner ? request_.owner : hwnd(), MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoA(monitor, &info);
  const RECT& work = info.rcWork;
  const int width = dialog.right - dialog.left;
  const int height = dialog.bottom - dialog.top;
  const int x = std::max<int>(work.left, std::min<int>(TwipsToPixelsX(std::abs(request_.left)), work.right - width));
  const int y = std::max<int>(work.top, std::min<int>(TwipsToPixelsY(std::abs(request_.top)), work.bottom - height));
  ::SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OptionsDialog::Load() {
  const OptionChoices& opening = request_.opening;
  ::SendMessageA(Control(kOptSlider1), TBM_SETPOS, TRUE, opening.icon_size);
  ShowSliderValue();
  if (request_.icon) {
    ::SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(request_.icon));
    ::SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(request_.icon));
  }
  SetChecked(kOptCheckStart, opening.start_with_windows);
  SetChecked(kOptZordercheck, opening.always_on_top);
  SetChecked(kOptSound, opening.sound);
  ::SendMessageA(Control(kOptReturnKey), HKM_SETHOTKEY, ReturnKeyForControl(opening.return_key), 0);
  ShowReturnKeyState();
}

OptionChoices OptionsDialog::ReadControls() const {
  OptionChoices choices;
  choices.start_with_windows = Checked(kOptCheckStart);
  choices.always_on_top = Checked(kOptZordercheck);
  choices.sound = Checked(kOptSound);
  choices.icon_size = static_cast<int>(::SendMessageA(Control(kOptSlider1), TBM_GETPOS, 0, 0));
  choices.return_key = ReturnKeyChosen();
  return choices;
}

std::uint16_t OptionsDialog::ReturnKeyChosen() const {
  return ReturnKeyFromControl(LOWORD(::SendMessageA(Control(kOptReturnKey), HKM_GETHOTKEY, 0, 0)));
}

// The state below the return key: shown while the control holds the key that is not in force, so
// that it is gone once the user chooses another key (whether that one is free shows after OK).
void OptionsDialog::ShowReturnKeyState() {
  const HWND state = Control(kOptReturnKeyState);
  const bool show = !request_.return_key_active && ReturnKeyChosen() == request_.opening.return_key;
  ::SetWindowTextA(state, show ? kReturnKeyNotActiveText : "");
  ::ShowWindow(state, show ? SW_SHOWNA : SW_HIDE);
}

// `icons` shows the slider's value.
void OptionsDialog::ShowSliderValue() {
  const auto value = static_cast<long long>(::SendMessageA(Control(kOptSlider1), TBM_GETPOS, 0, 0));
  ::SetWindowTextA(Control(kOptIcons), FormatInt(value).c_str());
}

// The page fills the dialog's width and the space below the controls; the dialog is never lower
// than 1400 twips (a lower size snaps back, which raises this rule once more).
void OptionsDialog::ApplyLayoutRule() {
  if (in_layout_ || !controls_made_) return;
  in_layout_ = true;
  const WindowTwips dialog = GetWindowTwips(hwnd());
  const PageArea area = OptionsPageArea(dialog.width, dialog.height);
  if (area.dialog_height != dialog.height)
    ::SetWindowPos(hwnd(), nullptr, 0, 0, TwipsToPixelsX(dialog.width), TwipsToPixelsY(area.dialog_height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  brow_.Move(PixelRect(BrowRow().left, BrowRow().top, area.width, area.height));
  in_layout_ = false;
}

// "OK": the bar stores and shows the choices while the dialog is still open, then it goes.
void OptionsDialog::OkClick() {
  const OptionChoices chosen = ReadControls();
  if (request_.on_ok) request_.on_ok(chosen);
  if (Close()) result_ = chosen;
}

LRESULT OptionsDialog::WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept {
  switch (m) {
    case WM_COMMAND:
      // Only the buttons' own clicks: Enter and Escape reach here as IDOK and IDCANCEL, which no
      // control of this dialog has (and DM_GETDEFID names no default button).
      if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kOptCommand1) OkClick();
      if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kOptCommand2) Close();
      if (HIWORD(wp) == EN_CHANGE && LOWORD(wp) == kOptReturnKey) ShowReturnKeyState();
      return 0;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lp) == Control(kOptSlider1)) ShowSliderValue();
      return 0;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED) ApplyLayoutRule();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, TwipsToPixelsY(kOptionsMinHeight));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // The labels lie on the dialog's own background.
      switch (::GetDlgCtrlID(reinterpret_cast<HWND>(lp))) {
        case kOptLabel1:
        case kOptIcons:
        case kOptLabelReturnKey:
        case kOptReturnKeyState:
          return TransparentLabel(wp);
        default:
          break;
      }
      break;
    default:
      break;
  }
  return DialogWindow::WndProc(m, wp, lp);
}

}  // namespace

std::optional<OptionChoices> ShowOptionsDialog(const OptionsDialogRequest& request) {
  OptionsDialog dialog(request);
  return dialog.ShowModal();
}

OptionChoices ReadOptions() {
  const IniDocument settings = LoadIniFile(IniPath());
  auto main_key = [&settings](const char* key) { return ReadIni(settings, kMainSection, key); };
  return OptionsOpening(main_key(kMainIconSize.name), main_key(kMainZorder.name), main_key(kMainSound.name),
                        main_key(kMainReturnKey.name), IsStartupRegistered());
}

OptionSettings ApplyOptions(const OptionChoices& choices) {
  const OptionSettings settings = OptionsToStore(choices);
  if (choices.start_with_windows)
    RegisterStartup("");
  else
    UnregisterStartup();
  // The four keys in one save; a file that cannot be read is left as it is.
  const std::string path = IniPath();
  if (std::optional<IniDocument> doc = TryLoadIniFile(path)) {
    doc->Set(kMainSection, kMainIconSize.name, settings.IconSize);
    doc->Set(kMainSection, kMainZorder.name, settings.Zorder);
    doc->Set(kMainSection, kMainSound.name, settings.Sound);
    doc->Set(kMainSection, kMainReturnKey.name, settings.ReturnKey);
    static_cast<void>(SaveIniFile(path, *doc));  // a failed save leaves the old file whole
  }
  return settings;
}

std::string OptionsPagePath() { return ProgramFolder() + "\\title.htm"; }

}  // namespace pelmora
