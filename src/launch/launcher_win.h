// The launch: what a click on a button of the bar does, from the click to the program started.
#pragma once
#include <windows.h>

#include "entries/launch_entry.h"

namespace pelmora {

// What a launch needs of the bar that hosts it. FormMain implements it.
class LaunchHost {
 public:
  virtual HWND hwnd() const = 0;
  virtual EntryTable& Entries() = 0;
  // True once the bar has saved and ended (a close may arrive while pending events run).
  virtual bool Unloaded() const = 0;
  virtual void PlayCue(int cue) = 0;
  // Redraws the toolbar.
  virtual void RefreshButtons() = 0;
  // Pulls the bar back inside a screen that the new display mode may have made smaller.
  virtual void CheckMePos() = 0;

 protected:
  ~LaunchHost() = default;
};

class Launcher {
 public:
  // A click on button `index` (1-based): the click cue, the entry's display mode and switches,
  // then (for every button but "Return Dfault") its program; the toolbar redrawn and the bar
  // pulled back inside the screen.
  void Click(LaunchHost& bar, int index);
};

}  // namespace pelmora
