// FormMain: the launcher bar's one main window. A sizing frame without title bar or taskbar
// button, the title strip Label1 over a painted gradient band, the toolbar tl1 with one button per
// entry, and the hidden drawing surface Picture1 on which each entry's icon is drawn.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bar/bar_buttons_win.h"
#include "bar/return_key_win.h"
#include "components/common_dialog_win.h"
#include "components/tray_icon_win.h"
#include "dialogs/entry_dialog_win.h"
#include "launch/launcher_win.h"
#include "options/options_rules.h"
#include "platform/handles_win.h"
#include "window/bar_geometry.h"
#include "window/bar_host_win.h"
#include "window/menus_win.h"

namespace pelmora {

class FormMain final : public BarHost, public LaunchHost {
 public:
  // Design sizes, in twips.
  static constexpr double kLabel1Width = 6372;
  static constexpr double kLabel1Height = 252;
  static constexpr double kCommand1Width = BarButtons::kCommand1Width;
  static constexpr double kDesignWidth = 1260;
  static constexpr double kDesignHeight = 900;
  static constexpr double kMinSize = 500;  // the smallest width and height the resize handling allows
  static constexpr const char* kWindowClass = "PelmoraBar";
  static constexpr const char* kWindowTitle = "Pelmora";

  // Creates the window and runs the start-up (the Load handler); the window is not shown yet.
  static std::unique_ptr<FormMain> Create(HINSTANCE instance);
  ~FormMain();
  FormMain(const FormMain&) = delete;
  FormMain& operator=(const FormMain&) = delete;

  void Show(int show_command);
  HWND hwnd() const override { return hwnd_; }

  // Rebuilds entries 2 and up and the whole toolbar from the settings file.
  void SetLoad();
  // Saves the entry table and the window state into the settings file.
  void WriteSetting();
  // Pulls the bar back inside the screen's right and bottom edges.
  void CheckMePos() override;
  // Brings a bar that meets no monitor onto the primary monitor's work area, and makes that home.
  void KeepBarOnAMonitor();
  // Places the toolbar under the title strip: as wide as the bar, as high as its rows of buttons.
  void LayoutToolbar() override;
  // A click on toolbar button `index` (1-based): launches that entry.
  void ButtonClick(int index);
  // The launches and the following of their programs.
  Launcher& Launches() { return launcher_; }
  // The return key: registered at start-up and after the options' "OK".
  const ReturnKey& ReturnKeyState() const { return return_key_; }
  // The Unload handler: saves and ends (the window is destroyed, the message loop ends).
  void Unload() override;
  bool Unloaded() const override { return unloaded_; }

  // Adds an entry for a file chosen in the file dialog, then sets it up in the New-entry dialog;
  // closing that dialog without "OK" takes the addition back.
  void AddEntry() override;
  // "Customize" and "DEL" of the button menu, for the button of the last right click.
  void CustomizeEntry() override;
  void DeleteEntry() override;
  // "Setting": the options dialog; its "OK" saves the whole table, then rebuilds the toolbar from
  // it at the new image size.
  void ShowOptions() override;
  // Steps of the addition without the dialogs: entry n for the file at `path` with its image and
  // button, and the bar widened to one row of all buttons. Gives n.
  int AppendEntry(const std::string& path);
  // Removes entry d and rebuilds the toolbar from the table; the bar keeps its width.
  void RemoveEntry(int d);
  // Files dropped on the bar or its toolbar: the first one is offered in the file dialog.
  void DropFiles(const std::vector<std::string>& files);
  CommonDialog& dl1() { return dl1_; }

  // The bar's state, for the routines of the other windows and for tests.
  EntryTable& Entries() override { return buttons_.Entries(); }
  Toolbar& tl1() override { return buttons_.tl1(); }
  ImageList& ImageList1() override { return buttons_.ImageList1(); }
  TrayIcon& Tray1() override { return tray1_; }
  BarMenus& Menus() override { return menus_; }
  BarState& State() override { return state_; }
  bool TransparencyGate() const override { return layered_; }
  COLORREF BackColor() const override { return back_color_; }
  double Label1Height() const override { return kLabel1Height; }
  void SetLabel1Caption(const std::string& caption) override { label1_caption_ = caption; }
  void PlayCue(int cue) override;
  void RefreshButtons() override { buttons_.tl1().Refresh(); }
  PictureBox& Picture1() { return buttons_.Picture1(); }
  double SoundOn() const { return sound_on_; }
  bool IsLayered() const { return layered_; }
  const std::string& BarWidth() const { return state_.BarWidth; }
  bool BarExpanded() const { return state_.BarExpanded; }
  double HomeLeft() const { return state_.HomeLeft; }
  double HomeTop() const { return state_.HomeTop; }
  double Command1Left() const { return command1_left_; }
  const std::string& Label1Caption() const { return label1_caption_; }

  // The window's place and size in twips (outer rectangle), and its inner width.
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  double ScaleWidth() const;
  void SetLeft(double twips);
  void SetTop(double twips);
  void SetWidth(double twips);
  void SetHeight(double twips);

 private:
  explicit FormMain(HINSTANCE instance);
  bool CreateWindowAndControls();
  void Load();
  void PaintTitleGradient(HDC dc) const;
  void PaintWindow();
  void OnResize();
  EntryDialogRequest DialogRequest(EntryDialogKind kind) const;
  // Mouse messages of the bar's own client area: the title strip's events, or the surface's.
  void OnMouse(UINT message, WPARAM wp, LPARAM lp);
  void SetBounds(double left, double top, double width, double height);
  // Rebuilds the toolbar from the table in memory at `image_size`, the bar as wide as one row of
  // all buttons.
  void RebuildToolbar(int image_size);
  // The options dialog's "OK": the options stored, the whole table saved, the toolbar rebuilt.
  void StoreOptions(const OptionChoices& chosen);
  // Registers the return key; a key another program holds is reported once.
  void RegisterReturnKey(std::uint16_t key, bool report_later);

  static LRESULT CALLBACK StaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept;
  LRESULT WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept;

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;  // Image1: the program's own icon (a shared resource icon)
  UniqueFont label_font_;
  BarButtons buttons_;
  TrayIcon tray1_;
  Launcher launcher_;
  ReturnKey return_key_;
  double sound_on_ = 1;
  COLORREF back_color_ = 0;
  bool layered_ = false;
  bool unloaded_ = false;
  BarState state_;
  BarMenus menus_;
  CommonDialog dl1_;
  bool dragging_ = false;  // the left button went down on the title strip and is still down
  double command1_left_ = 0;
  double tl1_top_ = 0;
  std::string label1_caption_ = "   Pelmor";
};

// Creates FormMain, runs its start-up, shows it and runs the message loop until the bar ends.
int RunBar(HINSTANCE instance, int show);

}  // namespace pelmora
