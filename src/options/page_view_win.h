// The options dialog's page view: shows the page file (title.htm beside the program) below the
// dialog's controls, and reloads it whenever the view gets the keyboard focus.
//
// Usage, from the dialog's window:
//
//   PageView page_;                                      // a member of the dialog's state
//   page_.Create(dialog, rect, IDC_PAGE, ProgramFolder() + "\\title.htm");   // on creation
//   page_.Move(rect);                                    // on every resize
//
// The view is two windows at the same place, both children of `parent`:
//  - the text view, a read-only EDIT with the page read as plain text. It shows at once, and it
//    stays when no browser shows the page; a file that cannot be read gives one line that says so.
//  - the system's web browser control, hosted in a window of the ATL library. It is created
//    hidden and takes the text view's place only once it really shows the page (its document
//    complete and its text the page's text); a browser that cannot be created, or that shows no
//    page within about five seconds, is destroyed again. Nothing ever waits: the view checks on
//    the browser from a timer while the dialog's message loop runs.
// The window shown carries `control_id` and a tab stop, in the z-order place of the text view.
// Destroying the PageView destroys its windows; so does destroying the parent first.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/handles_win.h"

namespace pelmora {

class PageView {
 public:
  enum class Showing { kText, kBrowser };

  // What became of the web browser control, for the tests.
  enum class Browser {
    kNotTried,  // no view created yet
    kFailed,    // it could not be created: the text view stays
    kWaiting,   // created and hidden; the timer checks whether it shows the page
    kShown,     // it shows the page, in place of the text view
    kGaveUp,    // it showed no page in time and was destroyed: the text view stays
  };

  // How often and how long the view checks whether the browser shows the page.
  static constexpr UINT kPollMilliseconds = 100;
  static constexpr int kPollTicks = 50;

  PageView();
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // Creates the view at `rect` (pixels, in the parent's client area) for the page file at
  // `page_path` (an ANSI path). False only when not even the text view could be created. A view
  // is created once.
  bool Create(HWND parent, const RECT& rect, int control_id, const std::string& page_path);

  // Puts both windows at `rect`.
  void Move(const RECT& rect);

  // Reads the page file again into the text view, and lets the browser reload the page.
  void Reload();

  Showing showing() const;
  Browser browser() const { return browser_state_; }
  HWND text_window() const { return text_.get(); }
  HWND browser_window() const { return browser_window_.get(); }

 private:
  struct BrowserControl;  // the COM side, all in the .cpp file

  static LRESULT CALLBACK TextProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id,
                                   DWORD_PTR self) noexcept;
  static LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id,
                                      DWORD_PTR self) noexcept;

  void ShowPageText();
  void StartBrowser(const RECT& rect);
  void OnPollTimer();
  void ShowBrowser();
  void DropBrowser(Browser outcome);

  std::string page_path_;
  int control_id_ = 0;
  std::string page_text_;    // the page as PageText reads it (UTF-8), what the browser must show
  std::wstring shown_text_;  // what the text view shows
  int poll_ticks_ = 0;
  Browser browser_state_ = Browser::kNotTried;
  bool moving_focus_ = false;  // the view itself moves the focus to the browser: no reload

  // The destructor ends them in order: the control, its window, the text view, then OLE.
  std::unique_ptr<BrowserControl> control_;
  UniqueWindow text_;
  UniqueWindow browser_window_;
};

}  // namespace pelmora
