// What the window behaviour needs of the bar window that hosts it: its window and controls, its
// state, and the commands that belong to the bar itself. FormMain implements it; the routines of
// this folder work through it and never reach into the bar otherwise.
#pragma once
#include <windows.h>

#include "components/image_list_win.h"
#include "components/toolbar_win.h"
#include "components/tray_icon_win.h"
#include "window/bar_geometry.h"

namespace pelmora {

class BarMenus;

class BarHost {
 public:
  virtual HWND hwnd() const = 0;
  virtual Toolbar& tl1() = 0;
  virtual ImageList& ImageList1() = 0;
  virtual TrayIcon& Tray1() = 0;
  virtual BarMenus& Menus() = 0;
  virtual BarState& State() = 0;
  // Whether the bar may be half transparent (the NT family from major version 5 on).
  virtual bool TransparencyGate() const = 0;
  virtual COLORREF BackColor() const = 0;
  virtual double Label1Height() const = 0;
  virtual void SetLabel1Caption(const std::string& caption) = 0;
  // Places the toolbar under the title strip, as wide as the bar.
  virtual void LayoutToolbar() = 0;
  virtual void PlayCue(int cue) = 0;
  // True once the bar has saved and ended (a close may arrive while pending events run).
  virtual bool Unloaded() const = 0;

  // The bar's own commands.
  virtual void AddEntry() = 0;
  virtual void CustomizeEntry() = 0;
  virtual void DeleteEntry() = 0;
  // The options dialog, modal, owned by the bar; its "OK" stores the options and rebuilds the bar
  // at the chosen image size.
  virtual void ShowOptions() = 0;
  virtual void Unload() = 0;

 protected:
  ~BarHost() = default;
};

}  // namespace pelmora
