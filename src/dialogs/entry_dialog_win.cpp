// The entry dialogs' window: one class for Nset95 and FormCustom, built from one control table.
//
// A DialogWindow: each place in twips is converted to pixels when the control is made, and the
// modal loop gives it the keyboard of a dialog: Tab, the arrow keys in the option group, Enter for
// the default button, Escape.
#include "dialogs/entry_dialog_win.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "components/dialog_window_win.h"
#include "launch/display_settings_win.h"
#include "platform/handles_win.h"
#include "platform/twips_win.h"
#include "platform/window_bounds_win.h"
#include "storage/registry_win.h"

namespace pelmora {
namespace {

constexpr const char* kMessageTitle = "Pelmora";  // the title of the check messages' boxes

// ---------------------------------------------------------------------------------------------
// The two layouts

struct Place {  // twips
  double left;
  double top;
  double width;
  double height;
};

enum class Kind { kLabel, kCombo, kCheck, kButton, kDefaultButton, kFrame, kOption, kEdit };

constexpr std::array<const char*, 6> kResolutionList = {"  640*480", "  800*600", " 1024*768",
                                                        " 1152*864", "1280*1024", "1600*1200"};
constexpr std::array<const char*, 4> kColorList = {" 8Bit", "16Bit", "24Bit", "32Bit"};
constexpr std::array<const char*, 9> kRefreshList = {"60", "65", "70", "75", "80", "85", "90", "95", "100"};

struct ControlRow {
  EntryDialogControl id;
  Kind kind;
  const char* text;  // caption, or a combo box's design text
  Place place;       // Nset95's place (inside Frame1 for the option buttons)
  std::optional<Place> custom_place = std::nullopt;  // FormCustom's, where it differs
  std::span<const char* const> list = {};
  DWORD style = 0;  // beyond what the kind gives
};

// The controls in their tab order. The option buttons lie inside Frame1: their places are
// counted from the frame's. Below the display-mode controls, three rows for the end of a launch:
// labels in the left column like the combo boxes' labels, text boxes reaching the right edge of
// the ShowMode frame.
const ControlRow kControls[] = {
    {kLabel1_2, Kind::kLabel, "Resolution", {0, 0, 975, 255}},
    {kRescombo, Kind::kCombo, "Resolution", {0, 240, 1695, 264}, {}, kResolutionList},
    {kLabel1_4, Kind::kLabel, "Color", {0, 600, 972, 252}},
    {kColcombo, Kind::kCombo, "Color", {0, 840, 1695, 264}, {}, kColorList},
    {kLabel1_1, Kind::kLabel, "RefreshRate", {0, 1200, 972, 252}},
    {kRefcombo, Kind::kCombo, "Refresh", {0, 1440, 1695, 264}, {}, kRefreshList},
    {kScrcheck, Kind::kCheck, "ScreenSarver", {1800, 120, 1452, 372}},
    {kCDDcheck, Kind::kCheck, "CD AutoRun", {1800, 480, 1572, 372}, Place{1800, 480, 1692, 372}},
    {kCDAcheck, Kind::kCheck, "CD Audio AutoRun", {1800, 840, 1572, 372}, Place{1800, 840, 1812, 372}, {},
     WS_DISABLED},
    {kCommand3, Kind::kButton, "Test", {1920, 1440, 972, 372}, Place{1800, 1440, 852, 372}},
    {kFrame1, Kind::kFrame, "ShowMode", {3360, 0, 1335, 1332}, Place{3480, 0, 1335, 1332}},
    {kSwmod1, Kind::kOption, "Default", {120, 240, 1095, 252}, {}, {}, WS_GROUP | WS_TABSTOP},
    {kSwmod2, Kind::kOption, "Minimize", {120, 600, 1095, 252}},
    {kSwmod3, Kind::kOption, "Maximize", {120, 960, 1140, 252}},
    {kCommand1, Kind::kDefaultButton, "OK", {3720, 1440, 972, 375}, Place{3960, 1440, 852, 375}},
    {kReturnHome, Kind::kCheck, "Return when closed", {0, 1860, 2400, 372}},
    {kLabelWaitFor, Kind::kLabel, "Wait for", {0, 2385, 915, 252}},
    {kWaitFor, Kind::kEdit, "", {975, 2340, 3720, 264}, Place{975, 2340, 3840, 264}},
    {kLabelStartIn, Kind::kLabel, "Start in", {0, 2745, 915, 252}},
    {kStartIn, Kind::kEdit, "", {975, 2700, 3720, 264}, Place{975, 2700, 3840, 264}},
};
constexpr EntryDialogControl kShowModeOptions[] = {kSwmod1, kSwmod2, kSwmod3};

// The window itself. The option selected at first comes with the opening values: Default for
// Nset95 (its design), the entry's show mode for FormCustom (none in its design).
struct DialogLayout {
  const char* caption;
  DWORD style;
  double client_width;  // twips
  double client_height;
  bool custom_places;  // the controls take their FormCustom places
};
// A fixed single border without minimise and maximise buttons.
// Both are 1155 twips taller than the display-mode controls alone, for the three rows below them.
constexpr DialogLayout kNset95{"NewSetting", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 4785, 3060, false};
// A sizable border with minimise and maximise buttons.
constexpr DialogLayout kFormCustom{"Customize", WS_OVERLAPPEDWINDOW, 4875, 3045, true};

const DialogLayout& LayoutOf(EntryDialogKind kind) {
  return kind == EntryDialogKind::kCustomize ? kFormCustom : kNset95;
}

Place PlaceIn(const ControlRow& row, const DialogLayout& layout) {
  return layout.custom_places && row.custom_place ? *row.custom_place : row.place;
}

const ControlRow& RowOf(EntryDialogControl id) {
  for (const ControlRow& row : kControls)
    if (row.id == id) return row;
  return kControls[0];
}

// A combo box drops down over this many times its own height.
constexpr double kDroppedListRows = 10;

struct ControlClass {
  const char* name;
  DWORD style;
  DWORD ex_style = 0;
};
ControlClass ClassOf(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
      return {"STATIC", SS_LEFT | SS_NOPREFIX};
    case Kind::kCombo:
      return {"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP};
    case Kind::kCheck:
      return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP};
    case Kind::kButton:
      return {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP};
    case Kind::kDefaultButton:
      return {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP};
    case Kind::kFrame:
      return {"BUTTON", BS_GROUPBOX | WS_GROUP};
    case Kind::kOption:
      return {"BUTTON", BS_AUTORADIOBUTTON};
    case Kind::kEdit:  // sunken like the combo boxes' text fields
      return {"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
  }
  return {"STATIC", 0};
}

// The dialogs' font: the system's default font for controls (MS Sans Serif 8 points; MS UI Gothic
// 9 points on Japanese systems), narrow enough for the texts at their places' widths. A stock
// object: it is not deleted.
HFONT DialogFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

std::string WindowText(HWND w) {
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(w)) + 1, '\0');
  text.resize(static_cast<size_t>(::GetWindowTextA(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

DialogPixelRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// ---------------------------------------------------------------------------------------------
// The dialog

class EntryDialog final : public DialogWindow {
 public:
  explicit EntryDialog(const EntryDialogRequest& request)
      : request_(request), layout_(LayoutOf(request.kind)) {}

  std::optional<EntryDialogValues> ShowModal();

 private:
  bool CreateWindowAndControls();
  void CreateControl(const ControlRow& row);
  void CentreOverOwner();
  void Load();
  EntryDialogState NewEntryOpening() const;
  void FillControls(const EntryDialogState& state);
  void SelectShowMode(int show_mode);
  EntryDialogState ReadControls() const;
  void Command3Click();
  void Command1Click();

  LRESULT WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept override;
  void OnCommand(int id, int code);

  const EntryDialogRequest& request_;
  const DialogLayout& layout_;
  std::optional<EntryDialogValues> result_;
};

std::optional<EntryDialogValues> EntryDialog::ShowModal() {
  if (!CreateWindowAndControls()) return std::nullopt;
  CentreOverOwner();
  Load();
  // FormCustom shows the entry when it is shown.
  if (request_.kind == EntryDialogKind::kCustomize) FillControls(CustomizeDialogOpening(request_.entry));

  // Modal: the bar takes no input until the dialog is closed.
  RunModal(request_.owner);
  return result_;
}

bool EntryDialog::CreateWindowAndControls() {
  // The outer size that gives the layout's client area.
  RECT outer{0, 0, TwipsToPixelsX(layout_.client_width), TwipsToPixelsY(layout_.client_height)};
  ::AdjustWindowRectEx(&outer, layout_.style, FALSE, 0);
  const std::string caption =
      request_.kind == EntryDialogKind::kCustomize && !request_.caption.empty() ? request_.caption : layout_.caption;
  if (!MakeWindow(kEntryDialogClass, caption.c_str(), layout_.style, outer.right - outer.left,
                  outer.bottom - outer.top, request_.owner))
    return false;

  for (const ControlRow& row : kControls) CreateControl(row);
  return true;
}

void EntryDialog::CreateControl(const ControlRow& row) {
  Place at = PlaceIn(row, layout_);
  if (row.kind == Kind::kOption) {
    const Place frame = PlaceIn(RowOf(kFrame1), layout_);
    at.left += frame.left;
    at.top += frame.top;
  }
  const ControlClass cls = ClassOf(row.kind);
  const int height = TwipsToPixelsY(at.height);
  // A combo box's window reaches down over its list; it shows only its text field until dropped.
  const int window_height = row.kind == Kind::kCombo ? TwipsToPixelsY(at.height * kDroppedListRows) : height;
  const HWND control = ::CreateWindowExA(
      cls.ex_style, cls.name, row.text, WS_CHILD | WS_VISIBLE | cls.style | row.style, TwipsToPixelsX(at.left),
      TwipsToPixelsY(at.top), TwipsToPixelsX(at.width), window_height, hwnd(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), ::GetModuleHandleA(nullptr), nullptr);
  if (!control) return;
  ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  if (row.kind != Kind::kCombo) return;

  for (const char* item : row.list) ::SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ::SetWindowTextA(control, row.text);
  // The text field is as high as the place. CB_SETITEMHEIGHT sets the field's inner height, and
  // what the frame adds to it differs between systems (Wine's CB_GETITEMHEIGHT does not even give
  // back what was set): one try, then the difference corrected once.
  LRESULT field = ::SendMessageA(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 2 && field != CB_ERR; ++attempt) {
    RECT shown{};
    ::GetWindowRect(control, &shown);
    const int off_by = height - (shown.bottom - shown.top);
    if (off_by == 0 || field + off_by < 1) break;
    field += off_by;
    ::SendMessageA(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

void EntryDialog::CentreOverOwner() {
  RECT dialog{};
  ::GetWindowRect(hwnd(), &dialog);
  const HMONITOR monitor =
      ::MonitorFromWindow(request_.owner ? request_.owner : hwnd(), MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoA(monitor, &info);
  RECT owner = info.rcWork;  // without an owner: centred on the screen
  if (request_.owner) ::GetWindowRect(request_.owner, &owner);
  const DialogPixelPoint at =
      CenteredOver(RectOf(owner), dialog.right - dialog.left, dialog.bottom - dialog.top, RectOf(info.rcWork));
  ::SetWindowPos(hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EntryDialog::Load() {
  // The bar's icon.
  if (request_.icon) {
    ::SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(request_.icon));
    ::SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(request_.icon));
  }
  // Nset95 shows the display mode in use and the registry's two switches.
  if (request_.kind == EntryDialogKind::kNewSetting) FillControls(NewEntryOpening());
  // Above all other windows, where it is.
  const WindowTwips at = GetWindowTwips(hwnd());
  ::SetWindowPos(hwnd(), HWND_TOPMOST, TwipsToPixelsX(at.left), TwipsToPixelsY(at.top), 0, 0, SWP_NOSIZE);
  // The refresh rate can be chosen on the NT family only; disabled, it still shows the rate.
  ::EnableWindow(Control(kRefcombo), request_.nt_family ? TRUE : FALSE);
}

EntryDialogState EntryDialog::NewEntryOpening() const {
  DEVMODEA mode{};
  static_cast<void>(GetDisplayMode(-1, mode));  // a failed query shows the zeros of the empty record
  const std::string screen_saver = ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive");
  const std::string cd_autorun =
      ReadRegString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "Autorun");
  return NewEntryDialogOpening(static_cast<long>(mode.dmPelsWidth), static_cast<long>(mode.dmPelsHeight),
                               static_cast<long>(mode.dmBitsPerPel), static_cast<long>(mode.dmDisplayFrequency),
                               screen_saver, cd_autorun, request_.entry.StartIn);
}

void EntryDialog::FillControls(const EntryDialogState& state) {
  ::SetWindowTextA(Control(kRefcombo), state.refresh.c_str());
  ::SetWindowTextA(Control(kColcombo), state.color.c_str());
  SetChecked(kCDAcheck, state.cd_audio != 0);
  SetChecked(kCDDcheck, state.cd_data != 0);
  SetChecked(kScrcheck, state.screen_saver != 0);
  ::SetWindowTextA(Control(kRescombo), state.resolution.c_str());
  SelectShowMode(state.show_mode);
  SetChecked(kReturnHome, state.return_home != 0);
  ::SetWindowTextA(Control(kWaitFor), state.wait_for.c_str());
  ::SetWindowTextA(Control(kStartIn), state.start_in.c_str());
}

void EntryDialog::SelectShowMode(int show_mode) {
  for (int i = 1; i <= 3; ++i) SetChecked(kShowModeOptions[i - 1], i == show_mode);
  // Tab reaches the group at its selected option, or at its first when none is selected.
  const int tab_stop = show_mode >= 1 && show_mode <= 3 ? show_mode : 1;
  for (int i = 1; i <= 3; ++i) {
    const HWND option = Control(kShowModeOptions[i - 1]);
    const LONG style = ::GetWindowLongA(option, GWL_STYLE);
    ::SetWindowLongA(option, GWL_STYLE, i == tab_stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

EntryDialogState EntryDialog::ReadControls() const {
  EntryDialogState state;
  state.resolution = WindowText(Control(kRescombo));
  state.color = WindowText(Control(kColcombo));
  state.refresh = WindowText(Control(kRefcombo));
  state.screen_saver = Checked(kScrcheck) ? 1 : 0;
  state.cd_data = Checked(kCDDcheck) ? 1 : 0;
  state.cd_audio = Checked(kCDAcheck) ? 1 : 0;
  state.show_mode = 0;
  for (int i = 1; i <= 3; ++i)
    if (Checked(kShowModeOptions[i - 1])) state.show_mode = i;
  state.return_home = Checked(kReturnHome) ? 1 : 0;
  state.wait_for = WindowText(Control(kWaitFor));
  state.start_in = WindowText(Control(kStartIn));
  return state;
}

// "Test": tries the mode for three seconds, or beeps when it is incomplete.
void EntryDialog::Command3Click() {
  const std::optional<TestMode> mode = ModeToTest(ReadControls());
  if (!mode) {
    ::MessageBeep(MB_OK);
    return;
  }
  static_cast<void>(TestDisplayMode(mode->width, mode->height, mode->refresh, mode->color));  // not looked at
}

// "OK": every failed check shows its message; when all pass, the fields are stored and the dialog
// closes.
void EntryDialog::Command1Click() {
  const EntryDialogState state = ReadControls();
  const std::vector<std::string> failed = CheckEntryValues(state, request_.nt_family);
  for (const std::string& message : failed) ::MessageBoxA(hwnd(), message.c_str(), kMessageTitle, MB_OK);
  if (!failed.empty()) return;
  const EntryDialogValues stored = StoredValues(state, request_.entry);
  if (Close()) result_ = stored;
}

// ---------------------------------------------------------------------------------------------
// Window procedure

LRESULT EntryDialog::WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept {
  switch (m) {
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case DM_GETDEFID:  // asked by IsDialogMessage when Enter is pressed
      return MAKELRESULT(kCommand1, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
      // The labels are transparent: their text lies on the dialog's own background.
      if (const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lp));
          id == kLabel1_2 || id == kLabel1_4 || id == kLabel1_1 || id == kLabelWaitFor || id == kLabelStartIn)
        return TransparentLabel(wp);
      break;
    default:
      break;
  }
  return DialogWindow::WndProc(m, wp, lp);
}

void EntryDialog::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kCommand1:
      Command1Click();
      break;
    case kCommand3:
      Command3Click();
      break;
    case IDCANCEL:  // Escape
      Close();
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<EntryDialogValues> ShowEntryDialog(const EntryDialogRequest& request) {
  EntryDialog dialog(request);
  return dialog.ShowModal();
}

}  // namespace pelmora
