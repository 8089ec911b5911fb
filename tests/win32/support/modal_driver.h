// Drives modal windows from inside a test: a message-only window's timer runs one step after the
// other while the call under test sits in its modal loop (the loop dispatches the timer). A step
// returns true when it is done; a step that waits returns false until what it waits for is there.
// When the steps run out of time, every dialog and message box of the thread is closed, so that
// the call under test returns and the test fails instead of hanging.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/entry_dialog_win.h"
#include "options/options_dialog_win.h"

namespace pelmora::test {

inline std::string ClassOf(HWND w) {
  char cls[64] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  return cls;
}

inline std::string TextOf(HWND w) {
  char text[512] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

// The first window of this thread with this class: a dialog of the code under test, never one of
// another program that shares the display.
inline HWND ThreadWindowOfClass(const char* cls) {
  struct Search {
    const char* cls;
    HWND found;
  } search{cls, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (ClassOf(w) != s->cls) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ModalDriver {
 public:
  using Step = std::function<bool()>;
  static constexpr UINT kTickMs = 10;
  // A message posted to window() runs `on_probe` when the loop that is running dispatches it.
  static constexpr UINT kProbe = WM_APP + 7;

  // The steps must be done, and the windows closed, within `tick_limit` ticks (waits inside
  // Windows calls do not count).
  explicit ModalDriver(std::vector<Step> steps, int tick_limit = 2000)
      : steps_(std::move(steps)), tick_limit_(tick_limit) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraModalDriver";
    ::RegisterClassA(&wc);
    window_ = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetTimer(window_, 1, kTickMs, nullptr);
  }
  ~ModalDriver() { ::DestroyWindow(window_); }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  bool finished() const { return next_ == steps_.size(); }
  bool timed_out() const { return timed_out_; }
  size_t stopped_at() const { return next_; }
  HWND window() const { return window_; }
  std::function<void()> on_probe;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ModalDriver*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && m == WM_TIMER) {
      self->Tick();
      return 0;
    }
    if (self && m == kProbe) {
      if (self->on_probe) self->on_probe();
      return 0;
    }
    return ::DefWindowProcA(w, m, wp, lp);
  }

  void Tick() {
    if (busy_) return;  // a step's action is still running (a nested loop dispatched this tick)
    busy_ = true;
    if (!finished() && steps_[next_]()) ++next_;
    // Out of time, whether the steps are done or a window did not close after the last one.
    if (++ticks_ > tick_limit_) {
      timed_out_ = true;
      CloseEverything();
    }
    busy_ = false;
  }

  static void CloseEverything() {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          const std::string cls = ClassOf(w);
          if (cls == "#32770" || cls == kEntryDialogClass || cls == kOptionsDialogClass)
            ::PostMessageA(w, WM_CLOSE, 0, 0);
          return TRUE;
        },
        0);
  }

  std::vector<Step> steps_;
  int tick_limit_;
  size_t next_ = 0;
  int ticks_ = 0;
  bool busy_ = false;
  bool timed_out_ = false;
  HWND window_ = nullptr;
};

}  // namespace pelmora::test
