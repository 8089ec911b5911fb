/*
 * Runs the dlgprobe_prog.exe fixture under Wine and turns its tab-separated report into DialogView
 * records, then polls that report to wait for a dialog to appear or go. A report is a run of lines
 * opened by a "window" line and closed by an "end" line; lines between them fill in the open view,
 * and lines outside any open view are ignored. ProbeDialogs treats exit code 1 as "no window"
 * rather than an error. WaitForDialog and WaitForNoDialog probe again every 200 ms until their
 * condition holds or the limit passes, and on failure they report what was last seen.
 */
#include "dialog_probe.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Splits on every tab and keeps empty fields, so "a\t\tb" gives "a", "" and "b", and an empty line
// still gives one empty field; callers can therefore read f[0] without checking the size.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// Reads f[at]..f[at+3] as left, top, right and bottom and turns them into origin and size: "10 20
// 110 70" gives x 10, y 20, width 100, height 50. Callers check the field count first; a
// non-numeric field reads as 0 through atoi.
Rect RectFrom(const std::vector<std::string>& f, size_t at) {
  const int l = std::atoi(f[at].c_str()), t = std::atoi(f[at + 1].c_str());
  return Rect{l, t, std::atoi(f[at + 2].c_str()) - l, std::atoi(f[at + 3].c_str()) - t};
}

}  // namespace

// Scans in report order, so with duplicate ids the first match wins; an empty class accepts any
// class.
const DialogControl* DialogView::Control(int id, const std::string& want_cls) const {
  for (const DialogControl& c : controls)
    if (c.id == id && (want_cls.empty() || c.cls == want_cls)) return &c;
  return nullptr;
}

const DialogControl* DialogView::ControlWithText(const std::string& text) const {
  for (const DialogControl& c : controls)
    if (c.text == text) return &c;
  return nullptr;
}

std::string DialogView::Describe() const {
  std::ostringstream s;
  s << "\"" << caption << "\" (" << cls << ") at " << window.Describe() << (enabled ? "" : ", disabled")
    << (foreground ? ", foreground" : "");
  // Only visible controls are listed, and a check state is added only for buttons (check not -1),
  // which keeps failure messages short.
  for (const DialogControl& c : controls) {
    if (!c.visible) continue;
    s << "; " << c.id << " " << c.cls << " \"" << c.text << "\"";
    if (c.check >= 0) s << " check " << c.check;
  }
  return s.str();
}

std::vector<DialogView> ParseDialogProbeOutput(const std::string& out) {
  std::vector<DialogView> views;
  std::optional<DialogView> view;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Drops a trailing carriage return, since the Windows probe may end lines with CRLF and the
    // last field, a caption or control text, would otherwise carry it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = SplitTabs(line);
    const std::string& what = f[0];
    // A "window" line starts a new view and discards any view left open without an "end", so only
    // views closed by "end" reach the result.
    if (what == "window" && f.size() >= 6) {
      view = DialogView{};
      view->handle = f[1];
      view->window = RectFrom(f, 2);
    } else if (!view) {
      continue;
    } else if (what == "client" && f.size() >= 5) {
      view->client = RectFrom(f, 1);
    } else if (what == "class" && f.size() >= 2) {
      view->cls = f[1];
    } else if (what == "caption" && f.size() >= 2) {
      view->caption = f[1];
    } else if (what == "state" && f.size() >= 4) {
      view->enabled = f[1] == "1";
      view->foreground = f[2] == "1";
      view->owner = f[3];
    } else if (what == "control" && f.size() >= 11) {
      DialogControl c;
      c.id = std::atoi(f[1].c_str());
      c.cls = f[2];
      c.rect = RectFrom(f, 3);
      c.visible = f[7] == "1";
      c.enabled = f[8] == "1";
      c.check = std::atoi(f[9].c_str());
      c.text = f[10];
      view->controls.push_back(c);
    } else if (what == "end") {
      views.push_back(*view);
      view.reset();
    }
  }
  return views;
}

std::vector<DialogView> ProbeDialogs(const std::string& cls, const std::string& caption, std::string* error) {
  const std::string probe = WinBuildDir() + "/fixtures/dlgprobe_prog.exe";
  RunResult r = RunWine({probe, cls, caption}, Millis(30000));
  // Exit 1: no such window, which is an answer; anything else is the probe failing.
  if (r.exit_code != 0 && r.exit_code != 1 && error != nullptr) *error = probe + ": " + r.Describe();
  // Any non-zero exit, including the "no window" answer 1, gives an empty list; only codes other
  // than 0 and 1 also set *error, which the wait loops treat as fatal.
  if (r.exit_code != 0) return {};
  return ParseDialogProbeOutput(r.out);
}

testing::AssertionResult WaitForDialog(const std::string& cls, const std::string& caption, Millis limit,
                                       DialogView* out, const std::function<bool(const DialogView&)>& accept) {
  const auto start = Clock::now();
  std::vector<DialogView> seen;
  std::string error;
  for (;;) {
    seen = ProbeDialogs(cls, caption, &error);
    if (!error.empty()) return testing::AssertionFailure() << error;
    // Exactly one match is required: two dialogs of the same class and caption keep the loop
    // waiting, and the failure message then lists both.
    if (seen.size() == 1 && (!accept || accept(seen[0]))) {
      *out = seen[0];
      return testing::AssertionSuccess();
    }
    // The limit is checked after a probe, so even a zero limit makes one attempt.
    if (Clock::now() - start >= limit) break;
    std::this_thread::sleep_for(Millis(200));
  }
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "no window of class \"" << cls << "\" titled \"" << caption << "\" as expected within " << limit.count()
          << " ms; " << seen.size() << " shown";
  for (const DialogView& v : seen) failure << "; " << v.Describe();
  return failure;
}

testing::AssertionResult WaitForNoDialog(const std::string& cls, const std::string& caption, Millis limit) {
  const auto start = Clock::now();
  std::vector<DialogView> seen;
  std::string error;
  for (;;) {
    seen = ProbeDialogs(cls, caption, &error);
    if (!error.empty()) return testing::AssertionFailure() << error;
    // Succeeds as soon as one probe finds none; a probe that fails ends the wait at once with its
    // error instead of being read as "none".
    if (seen.empty()) return testing::AssertionSuccess();
    if (Clock::now() - start >= limit) break;
    std::this_thread::sleep_for(Millis(200));
  }
  // seen is not empty here, because an empty result would have returned success inside the loop.
  return testing::AssertionFailure() << "\"" << caption << "\" is still shown " << limit.count()
                                     << " ms later: " << seen[0].Describe();
}

}  // namespace pelmora::e2e
