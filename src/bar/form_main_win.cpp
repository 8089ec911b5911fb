#include "bar/form_main_win.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bar/bar_rules.h"
#include "bar/os_version_win.h"
#include "bar/sound_cues_win.h"
#include "bar/toolbar_build_win.h"
#include "dialogs/entry_dialog_win.h"
#include "launch/display_settings_win.h"
#include "options/options_dialog_win.h"
#include "options/return_key_rules.h"
#include "platform/dropped_files_win.h"
#include "platform/handles_win.h"
#include "platform/pending_events_win.h"
#include "platform/phase_trace_win.h"
#include "platform/program_folder_win.h"
#include "platform/twips_win.h"
#include "resources/resource_ids.h"
#include "storage/code_page_win.h"
#include "storage/ini_document.h"
#include "storage/main_keys.h"
#include "storage/number_rule.h"
#include "storage/registry_win.h"
#include "storage/settings_file_win.h"
#include "window/collapse_win.h"
#include "window/on_screen_win.h"
#include "window/title_strip_win.h"
#include "window/tray_mode_win.h"
#include "window/zorder_win.h"

namespace pelmora {
namespace {

constexpr int kToolbarId = 100;
constexpr UINT kTrayMessage = WM_APP + 1;
// Posted at start-up when the return key is taken, so that the message shows once the bar does.
constexpr UINT kReportReturnKeyMessage = WM_APP + 3;
static_assert(Launcher::kFollowMessage != kTrayMessage && Launcher::kFollowMessage != kReportReturnKeyMessage);
static_assert(Launcher::kHandOffTimer != kTimer1);

UniqueFont CreateLabelFont() {
  // "MS UI Gothic" 7.5 points with the Japanese character set; where that face is not installed,
  // the system's message font stands in.
  const WindowDc screen(nullptr);
  const int height = -static_cast<int>(std::lround(7.5 * ::GetDeviceCaps(screen.get(), LOGPIXELSY) / 72.0));
  LOGFONTA probe{};
  probe.lfCharSet = SHIFTJIS_CHARSET;
  lstrcpynA(probe.lfFaceName, "MS UI Gothic", LF_FACESIZE);
  bool installed = false;
  ::EnumFontFamiliesExA(
      screen.get(), &probe,
      [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&installed), 0);
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfQuality = DEFAULT_QUALITY;
  if (installed) {
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynA(font.lfFaceName, "MS UI Gothic", LF_FACESIZE);
  } else {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
  }
  return UniqueFont(::CreateFontIndirectA(&font));
}

}  // namespace

FormMain::FormMain(HINSTANCE instance) : instance_(instance) {}

FormMain::~FormMain() {
  tray1_.set_intray(false);  // while the window the icon reports to still exists
  if (hwnd_) {
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

std::unique_ptr<FormMain> FormMain::Create(HINSTANCE instance) {
  std::unique_ptr<FormMain> form(new FormMain(instance));
  if (!form->CreateWindowAndControls()) return nullptr;
  TracePhase("window created");
  form->Load();
  return form;
}

bool FormMain::CreateWindowAndControls() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  icon_ = static_cast<HICON>(
      ::LoadImageA(instance_, MAKEINTRESOURCEA(IDI_PELMORA), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR | LR_SHARED));

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = StaticWndProc;
  wc.hInstance = instance_;
  wc.hIcon = icon_;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // the window paints its own background colour
  wc.lpszClassName = kWindowClass;
  ::RegisterClassExA(&wc);  // fails harmlessly when an earlier FormMain of this process registered it

  back_color_ = ::GetSysColor(COLOR_BTNFACE);
  // A sizing frame without caption or control box gives no title bar; a tool window has no taskbar
  // button.
  hwnd_ = ::CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, kWindowTitle,
                            WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, TwipsToPixelsX(kDesignWidth),
                            TwipsToPixelsY(kDesignHeight), nullptr, nullptr, instance_, this);
  if (!hwnd_) return false;
  ::SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  ::SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  label_font_ = CreateLabelFont();
  launcher_.Attach(*this);
  if (!buttons_.Create(hwnd_, kToolbarId, icon_)) return false;
  Toolbar& toolbar = buttons_.tl1();
  tray1_.Init(hwnd_, kTrayMessage, icon_, "Pelmor");
  tray1_.on_pointer_move = [this](int) { TrayPointerEvent(*this); };
  tray1_.on_button = [this](std::int16_t button, int) { TrayButtonEvent(*this, button); };
  toolbar.on_pointer_move = [this](POINT) { ToolbarPointerMove(*this); };
  toolbar.on_files_dropped = [this](const std::vector<std::string>& files) { DropFiles(files); };
  ::DragAcceptFiles(hwnd_, TRUE);
  toolbar.on_button_down = [this](int button, POINT at) {
    if (button == 2) ToolbarRightClick(*this, at);
  };
  return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void FormMain::Load() {
  // The settings file's path is computed again by each routine that uses it (IniPath()).
  const IniDocument settings = LoadIniFile(IniPath());

  // Sound: an absent key (or the text "no ent") means on.
  const std::string sound = ReadIni(settings, kMainSection, kMainSound.name);
  sound_on_ = sound == "no ent" ? 1 : ParseNumber(sound);
  if (!std::isfinite(sound_on_)) sound_on_ = 1;  // "1e999" is not 0: on, and saved as "1"

  // Half transparency on the NT family from version 5 on, keyed on the button-face colour.
  if (IsLayeredSystem()) {
    back_color_ = ButtonFaceColorKey();
    tl1().SetBackColor(back_color_);
    const LONG style = ::GetWindowLongA(hwnd_, GWL_EXSTYLE);
    ::SetWindowLongA(hwnd_, GWL_EXSTYLE, style | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(hwnd_, back_color_, 128, LWA_COLORKEY | LWA_ALPHA);
    layered_ = true;
  }

  // The remembered width.
  const double width = ParseNumber(ReadIni(settings, kMainSection, kMainWidth.name));
  if (width != 0 && std::isfinite(width)) {
    state_.BarWidth = FormatNumber(width);
    SetWidth(width);
  }

  // The image size, and the fixed first button.
  buttons_.ResetToFirst(StartupImageSize(ReadIni(settings, kMainSection, kMainIconSize.name)));

  // A bar that ended without returning home (a crash) may have left the display switched: its home
  // mode comes back first, and is "Return Dfault"'s mode rather than the switched one.
  const std::optional<HomeRecord> home = launcher_.RecoverHome();

  // Entry 1: the display mode in use now (the recovered home mode), and the screen-saver switch.
  EntryTable& entries = Entries();
  entries.Clear();
  entries.Append(LaunchEntry{});
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  GetDisplayMode(-1, mode);  // a failed query leaves the zeroed record: the entry then keeps the mode in use
  if (home) {
    mode.dmPelsWidth = home->width;
    mode.dmPelsHeight = home->height;
    mode.dmBitsPerPel = home->bits_per_pel;
    mode.dmDisplayFrequency = home->frequency;
  }
  LaunchEntry& first = entries[1];
  first.ResX = static_cast<std::int32_t>(mode.dmPelsWidth);
  first.ResY = static_cast<std::int32_t>(mode.dmPelsHeight);
  first.ColorD = static_cast<std::int32_t>(mode.dmBitsPerPel);
  first.Refr = static_cast<std::int32_t>(mode.dmDisplayFrequency);
  if (const auto saver = RoundToInt16(
          ParseNumber(ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive"))))
    first.ScreenSaver = *saver;

  // The return key; a key another program holds is reported once the bar shows.
  RegisterReturnKey(ReturnKeyFromText(ReadIni(settings, kMainSection, kMainReturnKey.name)), true);

  // Z order: -1 always on top, 0 only to the top of the ordinary windows.
  ApplyStoredZorder(hwnd_, ReadIni(settings, kMainSection, kMainZorder.name));

  // Entries 2 and up, and their buttons.
  SetLoad();

  // The stored place. It is taken before the waiting events run: a close among them saves the
  // window's place, which must then be the stored one rather than the corner it was created in.
  const StartPosition at =
      PlaceAtStart(ParseNumber(ReadIni(settings, kMainSection, kMainTop.name)), ParseNumber(ReadIni(settings, kMainSection, kMainLeft.name)),
                   ScreenHeightTwips(), ScreenWidthTwips(), Height(), Width());
  SetBounds(at.left, at.top, Width(), Height());  // Top, then Left, in one move
  state_.HomeTop = at.top;
  state_.HomeLeft = at.left;
  // A place on a monitor that has gone is off every screen: the bar comes onto the primary one,
  // and that is its home.
  KeepBarOnAMonitor();

  TracePhase("pending events");
  ProcessPendingEvents();
  if (unloaded_) return;  // the events that ran closed the bar: it has saved and ended

  // The toolbar overlaps the title label's lower 40 twips.
  tl1_top_ = kLabel1Height - 40;
  LayoutToolbar();

  // The title band is painted by WM_PAINT from PaintTitleGradient, so it survives repaints.
  ::InvalidateRect(hwnd_, nullptr, TRUE);

  // The first settings file, and the sound files.
  if (!FileExists(IniPath())) WriteSetting();
  ExtractSoundFiles();

  // Timer1 runs from start-up: its first tick collapses the bar unless the pointer is over it.
  StartTimer1(*this);
}

// ---------------------------------------------------------------------------------------------
// The toolbar build

void FormMain::SetLoad() {
  // The settings file, read once for the whole build.
  const IniDocument settings = LoadIniFile(IniPath());
  if (!buttons_.LoadEntries(settings)) return;
  // The toolbar at the stored image size, the bar as wide as one row of all buttons.
  RebuildToolbar(ToolbarImageSize(ReadIni(settings, kMainSection, kMainIconSize.name)));
}

// ---------------------------------------------------------------------------------------------
// Adding, customising and removing entries

// An entry dialog owned by the bar, with its icon.
EntryDialogRequest FormMain::DialogRequest(EntryDialogKind kind) const {
  EntryDialogRequest request;
  request.kind = kind;
  request.owner = hwnd_;
  request.icon = icon_;
  request.nt_family = IsNtPlatform();
  return request;
}

void FormMain::AddEntry() {
  // The file dialog; cancel changes nothing.
  dl1_.DialogTitle = "Select  You Need File";
  const std::optional<std::string> chosen = dl1_.ShowOpen(hwnd_);
  if (!chosen || unloaded_) return;
  const double width_before = Width();
  const int n = AppendEntry(*chosen);
  const double width_added = Width();

  // The New-entry dialog for entry n.
  EntryDialogRequest request = DialogRequest(EntryDialogKind::kNewSetting);
  request.entry = DialogValuesOf(Entries()[n]);  // all 0, and the program's folder to start in
  const std::optional<EntryDialogValues> values = ShowEntryDialog(request);
  if (unloaded_) return;
  if (values) {
    if (Entries().Has(n)) StoreDialogValues(*values, Entries()[n]);
    return;
  }
  // Closed without "OK": the entry, its button and its image go again, and the bar is as it was
  // (an entry left with show mode 0 would start its program hidden).
  if (!buttons_.TakeBackLast(n)) return;
  // The width the addition gave goes back; a bar resized meanwhile (collapsed by its pointer
  // poll while the dialog was open) keeps its size.
  if (Width() == width_added) SetWidth(width_before);
  command1_left_ = ScaleWidth() - kCommand1Width;
  LayoutToolbar();
  tl1().Refresh();
}

int FormMain::AppendEntry(const std::string& path) {
  const int n = buttons_.Append(path);
  SetWidth(buttons_.RowWidth());
  command1_left_ = ScaleWidth() - kCommand1Width;
  return n;
}

void FormMain::DropFiles(const std::vector<std::string>& files) {
  // A drop without files adds nothing; of several files, the first is offered.
  if (files.empty()) return;
  const std::string& path = files.front();
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    dl1_.InitDir = path;  // a folder: the dialog opens in it, with no name
    dl1_.FileName.clear();
  } else {
    // A file: the dialog opens in its folder with its name, so that "Open" takes the file dropped.
    const size_t name_at = FileNameStart(path, *SystemCodePage());
    dl1_.InitDir = path.substr(0, name_at);
    dl1_.FileName = ListedName(path).value_or(path.substr(name_at));
  }
  AddEntry();
}

void FormMain::CustomizeEntry() {
  const int index = state_.MenuButtonIndex;
  EntryTable& entries = Entries();
  if (index < 2 || !entries.Has(index)) return;
  EntryDialogRequest request = DialogRequest(EntryDialogKind::kCustomize);
  request.caption = "Customize " + entries[index].Section.value_or("");
  request.entry = DialogValuesOf(entries[index]);
  const std::optional<EntryDialogValues> values = ShowEntryDialog(request);
  if (!values || unloaded_ || !entries.Has(index)) return;
  StoreDialogValues(*values, entries[index]);
}

void FormMain::DeleteEntry() {
  RemoveEntry(state_.MenuButtonIndex);
  ProcessPendingEvents();
  if (unloaded_) return;
  RepaintBar(*this);
  ProcessPendingEvents();
  if (unloaded_) return;
  OnResize();
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::UpdateWindow(hwnd_);
}

void FormMain::RemoveEntry(int d) {
  if (!buttons_.Remove(d, ToolbarImageSize(ReadIni(kMainSection, kMainIconSize.name)))) return;
  LayoutToolbar();
  tl1().Refresh();
}

void FormMain::RebuildToolbar(int image_size) {
  buttons_.Rebuild(image_size);
  // One row of all buttons. (Set once after the build: the intermediate widths would show nothing
  // else.)
  SetWidth(buttons_.RowWidth());
  command1_left_ = ScaleWidth() - kCommand1Width;
  LayoutToolbar();
}

// ---------------------------------------------------------------------------------------------
// The options

void FormMain::ShowOptions() {
  OptionsDialogRequest request;
  request.owner = hwnd_;
  request.icon = icon_;
  request.left = Left();
  request.top = Top();
  request.page_path = OptionsPagePath();
  request.opening = ReadOptions();
  request.return_key_active = return_key_.active();
  request.on_ok = [this](const OptionChoices& chosen) { StoreOptions(chosen); };
  static_cast<void>(ShowOptionsDialog(request));
}

void FormMain::StoreOptions(const OptionChoices& chosen) {
  if (unloaded_) return;
  const OptionSettings stored = ApplyOptions(chosen);
  StackBarOnTop(hwnd_, chosen.always_on_top);
  sound_on_ = stored.SoundOn;
  // The whole table is saved before the rebuild, so entries added, changed or removed since the
  // start are kept; the rebuild then shows the table at the new image size, even with no entry
  // besides the fixed first one.
  WriteSetting();
  RebuildToolbar(ToolbarImageSize(stored.IconSize));
  RepaintBar(*this);
  // A new key is registered, and reported when another program holds it; the same key the dialog
  // showed as not active is tried again without a second message.
  if (chosen.return_key != return_key_.key())
    RegisterReturnKey(chosen.return_key, false);
  else if (!return_key_.active())
    static_cast<void>(return_key_.Register(hwnd_, chosen.return_key));
}

void FormMain::RegisterReturnKey(std::uint16_t key, bool report_later) {
  if (return_key_.Register(hwnd_, key)) return;
  if (report_later)
    ::PostMessageA(hwnd_, kReportReturnKeyMessage, 0, 0);
  else
    ReportReturnKeyTaken(hwnd_, key);
}

// ---------------------------------------------------------------------------------------------
// Saving and ending

void FormMain::WriteSetting() {
  const std::string path = IniPath();
  // A settings file that exists but cannot be read is left as it is rather than replaced by a
  // file that lacks what it held.
  std::optional<IniDocument> loaded = TryLoadIniFile(path);
  if (!loaded) return;
  IniDocument& settings = *loaded;
  BarWindowState state;
  state.top = static_cast<float>(Top());
  state.left = static_cast<float>(Left());
  state.bar_width = state_.BarWidth;
  state.sound_on = sound_on_;
  StoreSettings(settings, Entries(), state, buttons_.Unloaded());
  SaveIniFile(path, settings);  // a failed save leaves the old file whole; nothing to tell the user
}

void FormMain::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  // A temporary switch goes home as it would when the process ends; the programs keep running.
  launcher_.End();
  WriteSetting();
  TracePhase("saved");
  tray1_.set_intray(false);
  ::DestroyWindow(hwnd_);
}

// ---------------------------------------------------------------------------------------------
// The launch

void FormMain::ButtonClick(int index) { launcher_.Click(index); }

void FormMain::CheckMePos() { pelmora::CheckMePos(*this); }

void FormMain::KeepBarOnAMonitor() {
  if (!KeepOnAMonitor(hwnd_) || tray1_.intray()) return;
  state_.HomeTop = Top();
  state_.HomeLeft = Left();
}

void FormMain::PlayCue(int cue) { PlaySoundCue(cue, sound_on_); }

// ---------------------------------------------------------------------------------------------
// Geometry

namespace {
RECT WindowRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}
}  // namespace

double FormMain::Left() const { return PixelsToTwipsX(WindowRect(hwnd_).left); }
double FormMain::Top() const { return PixelsToTwipsY(WindowRect(hwnd_).top); }
double FormMain::Width() const {
  const RECT r = WindowRect(hwnd_);
  return PixelsToTwipsX(r.right - r.left);
}
double FormMain::Height() const {
  const RECT r = WindowRect(hwnd_);
  return PixelsToTwipsY(r.bottom - r.top);
}
double FormMain::ScaleWidth() const {
  RECT r{};
  ::GetClientRect(hwnd_, &r);
  return PixelsToTwipsX(r.right - r.left);
}

void FormMain::SetBounds(double left, double top, double width, double height) {
  ::SetWindowPos(hwnd_, nullptr, TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                 TwipsToPixelsY(height), SWP_NOZORDER | SWP_NOACTIVATE);
}
void FormMain::SetLeft(double twips) { SetBounds(twips, Top(), Width(), Height()); }
void FormMain::SetTop(double twips) { SetBounds(Left(), twips, Width(), Height()); }
void FormMain::SetWidth(double twips) { SetBounds(Left(), Top(), twips, Height()); }
void FormMain::SetHeight(double twips) { SetBounds(Left(), Top(), Width(), twips); }

void FormMain::LayoutToolbar() {
  Toolbar& toolbar = tl1();
  if (!toolbar.Handle()) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  // Laid out at the bar's width first, so that the toolbar wraps its rows; then as high as they
  // are, so that the bar's surface below the last row stays the bar's own.
  const int top = TwipsToPixelsY(tl1_top_);
  const SIZE button = toolbar.ButtonSizePx();
  toolbar.Move(0, top, client.right, std::max<int>(button.cy, client.bottom - top));
  toolbar.Move(0, top, client.right, std::max<int>(button.cy, toolbar.RowsHeightPx()));
}

// The resize handling: the strip's text follows the width, the width of the expanded bar is
// remembered, and the window keeps a minimum size of 500 x 500 twips.
void FormMain::OnResize() {
  if (!hwnd_ || !tl1().Handle()) return;
  ApplyResizeRule(*this);
}

// ---------------------------------------------------------------------------------------------
// Painting

void FormMain::PaintTitleGradient(HDC dc) const {
  const double tx = TwipsPerPixelX();
  const double ty = TwipsPerPixelY();
  for (int i = 0; i < kTitleGradientBoxes; ++i) {
    const Rgb8 c = TitleGradientColor(i);
    UniqueBrush brush(::CreateSolidBrush(RGB(c.r, c.g, c.b)));
    const RECT box{static_cast<LONG>(std::lround(kTitleGradientBoxWidthTwips * i / tx)), 0,
                   static_cast<LONG>(std::lround(kTitleGradientBoxWidthTwips * (i + 1) / tx)),
                   static_cast<LONG>(std::lround(kTitleGradientHeightTwips / ty))};
    ::FillRect(dc, &box, brush.get());
  }
}

void FormMain::PaintWindow() {
  PAINTSTRUCT ps;
  const HDC dc = ::BeginPaint(hwnd_, &ps);
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  {
    UniqueBrush back(::CreateSolidBrush(back_color_));
    ::FillRect(dc, &client, back.get());
  }
  PaintTitleGradient(dc);
  // Shape1: a small red circle on the strip's left end.
  {
    UniqueBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    SelectedObject brush(dc, red.get());
    SelectedObject pen(dc, ::GetStockObject(NULL_PEN));
    ::Ellipse(dc, TwipsToPixelsX(30), TwipsToPixelsY(20), TwipsToPixelsX(130) + 1, TwipsToPixelsY(120) + 1);
  }
  // Label1: transparent text over the band.
  {
    SelectedObject font(dc, label_font_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    RECT label{0, 0, TwipsToPixelsX(kLabel1Width), TwipsToPixelsY(kLabel1Height)};
    ::DrawTextA(dc, label1_caption_.c_str(), static_cast<int>(label1_caption_.size()), &label,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  ::EndPaint(hwnd_, &ps);
}

// ---------------------------------------------------------------------------------------------
// Window procedure

LRESULT CALLBACK FormMain::StaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
  if (m == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
    auto* self = static_cast<FormMain*>(create->lpCreateParams);
    self->hwnd_ = w;
    ::SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormMain*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
  return self ? self->WndProc(m, wp, lp) : ::DefWindowProcA(w, m, wp, lp);
}

LRESULT FormMain::WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept {
  Toolbar& toolbar = tl1();
  if (tray1_.HandleMessage(m, wp, lp)) return 0;
  if (launcher_.HandleMessage(m, wp, lp)) return 0;
  switch (m) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the background
    case WM_PAINT:
      PaintWindow();
      return 0;
    case WM_SIZE:
      if (toolbar.Handle()) OnResize();
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == toolbar.Handle() && HIWORD(wp) == BN_CLICKED) {
        if (const int index = toolbar.IndexFromCommand(LOWORD(wp))) ButtonClick(index);
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (toolbar.HandleNotify(reinterpret_cast<const NMHDR*>(lp))) return 0;
      break;
    case WM_TIMER:
      if (wp == kTimer1) PointerPollTick(*this);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CAPTURECHANGED:
      OnMouse(m, wp, lp);
      return 0;
    case WM_HOTKEY:
      if (wp == ReturnKey::kHotkeyId && !unloaded_) launcher_.ReturnDfault();
      return 0;
    case kReportReturnKeyMessage:
      if (!unloaded_ && !return_key_.active()) ReportReturnKeyTaken(hwnd_, return_key_.key());
      return 0;
    case WM_DISPLAYCHANGE:
      // A monitor unplugged or a mode changed: the bar must still be on one.
      KeepBarOnAMonitor();
      return 0;
    case WM_DROPFILES:
      DropFiles(TakeDroppedFiles(reinterpret_cast<HDROP>(wp)));
      return 0;
    case WM_CLOSE:
      TracePhase("close request");
      Unload();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Windows is ending the session: save now, as closing would.
      if (wp) Unload();
      return 0;
    case WM_DESTROY:
      TracePhase("window destroyed");
      hwnd_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(hwnd_, m, wp, lp);
}

namespace {
// The buttons held, as the strip reports them: 1 left, 2 right, 4 middle.
int MouseButtons(WPARAM wp) {
  return (wp & MK_LBUTTON ? 1 : 0) | (wp & MK_RBUTTON ? 2 : 0) | (wp & MK_MBUTTON ? 4 : 0);
}
}  // namespace

void FormMain::OnMouse(UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CAPTURECHANGED) {
    dragging_ = false;
    return;
  }
  const double x = PixelsToTwipsX(GET_X_LPARAM(lp));
  const double y = PixelsToTwipsY(GET_Y_LPARAM(lp));
  RECT toolbar{};
  ::GetWindowRect(tl1().Handle(), &toolbar);
  ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&toolbar), 2);
  const TwipsRect toolbar_rect{PixelsToTwipsX(toolbar.left), PixelsToTwipsY(toolbar.top),
                               PixelsToTwipsX(toolbar.right - toolbar.left), PixelsToTwipsY(toolbar.bottom - toolbar.top)};
  const TwipsRect label_rect{0, 0, kLabel1Width, kLabel1Height};
  const BarPart part = PartAt(x, y, toolbar_rect, label_rect);
  const bool on_label = dragging_ || part == BarPart::kTitleStrip;
  switch (m) {
    case WM_MOUSEMOVE:
      if (on_label)
        Label1MouseMove(*this, MouseButtons(wp));
      else if (part == BarPart::kSurface)
        SurfacePointerMove(*this);
      break;
    case WM_LBUTTONDOWN:
      if (!on_label) break;
      // The strip keeps the pointer while the button is down, so a drag goes on wherever the
      // pointer moves.
      dragging_ = true;
      ::SetCapture(hwnd_);
      Label1MouseDown(*this, 1);
      break;
    case WM_LBUTTONUP:
      if (!dragging_) break;
      ::ReleaseCapture();
      dragging_ = false;
      Label1MouseUp(*this, 1);
      break;
    case WM_LBUTTONDBLCLK:
      if (on_label) Label1DblClick(*this);
      break;
    case WM_RBUTTONDOWN:
      if (on_label) Label1MouseDown(*this, 2);
      break;
    case WM_MBUTTONDOWN:
      if (on_label) Label1MouseDown(*this, 4);
      break;
    default:
      break;
  }
}

void FormMain::Show(int show_command) {
  // A window runs its resize handling when it is first shown, whether or not its size changed:
  // the strip's text follows the width from the start.
  OnResize();
  ::ShowWindow(hwnd_, show_command);
  ::UpdateWindow(hwnd_);
}

int RunBar(HINSTANCE instance, int show) {
  ::SetProcessDPIAware();
  std::unique_ptr<FormMain> form = FormMain::Create(instance);
  if (!form) return 1;
  if (!form->hwnd()) return 0;  // closed during its start-up: already saved
  TracePhase("loaded");
  form->Show(show == SW_HIDE ? SW_SHOWNORMAL : show);
  TracePhase("message loop");
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  TracePhase("message loop ended");
  return 0;
}

}  // namespace pelmora
