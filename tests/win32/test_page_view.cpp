// The options dialog's page view in a plain window under Wine: the text view shows the page's text
// and nothing of its markup, in the page's character set; a file that cannot be read gives one
// clear line; the page is read again when the view gets the focus; the view moves and resizes;
// the focus passes through it with Tab; and the web browser control, which Wine here cannot render
// with, leaves the text view in place within the view's polling time.
//
// The second ctest entry of this program runs with Wine's HTML library enabled
// (PELMORA_EXPECT_BROWSER=1): the browser control is then created and must be given up.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "options/page_view_win.h"
#include "support/files.h"

namespace pelmora {
namespace {

using test::PutFile;

constexpr int kPageId = 1234;

std::wstring TextOfW(HWND w) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring FromAnsi(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(static_cast<size_t>(::MultiByteToWideChar(CP_ACP, 0, ansi.data(),
                                                        static_cast<int>(ansi.size()), wide.data(),
                                                        static_cast<int>(wide.size()))));
  return wide;
}

RECT RectInParent(HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Dispatches the thread's messages until `done` holds or `limit` has passed; whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

void Pump() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

// A plain top-level window, shared by the tests (destroying a top-level window costs Wine about
// 2 s); each test puts a button before and after the view's place, and has a folder of its own
// for the page file.
HWND MakeTopWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"PelmoraPageViewTest";
  ::RegisterClassW(&wc);  // already registered by an earlier call: fine
  const HWND window = ::CreateWindowExW(WS_EX_CONTROLPARENT, wc.lpszClassName, L"Option",
                                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 520, 420,
                                        nullptr, nullptr, wc.hInstance, nullptr);
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  return window;
}

class PageViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { parent_ = MakeTopWindow(); }
  static void TearDownTestSuite() { ::DestroyWindow(parent_); }

  void SetUp() override {
    ASSERT_NE(parent_, nullptr);
    before_ = ::CreateWindowExW(0, L"BUTTON", L"Before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8,
                                90, 24, parent_, reinterpret_cast<HMENU>(1),
                                ::GetModuleHandleW(nullptr), nullptr);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "pelmora_page_view_" + std::to_string(::GetCurrentProcessId()) +
              "_" + std::to_string(++counter_);
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    page_ = folder_ + "\\title.htm";
  }

  void TearDown() override {
    view_.reset();
    ::DestroyWindow(before_);
    if (after_) ::DestroyWindow(after_);
    ::DeleteFileA(page_.c_str());
    ::RemoveDirectoryA(page_.c_str());  // one test makes the page path a folder
    ::RemoveDirectoryA(folder_.c_str());
  }

  // Creates the view for the page file, followed by a second button in the tab order.
  PageView& MakeView(const std::string& path) {
    view_ = std::make_unique<PageView>();
    EXPECT_TRUE(view_->Create(parent_, kViewRect, kPageId, path));
    after_ = ::CreateWindowExW(0, L"BUTTON", L"After", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 400, 8,
                               90, 24, parent_, reinterpret_cast<HMENU>(2),
                               ::GetModuleHandleW(nullptr), nullptr);
    return *view_;
  }

  static constexpr RECT kViewRect{0, 40, 500, 300};
  static inline int counter_ = 0;
  static inline HWND parent_ = nullptr;
  HWND before_ = nullptr;
  HWND after_ = nullptr;
  std::string folder_;
  std::string page_;
  std::unique_ptr<PageView> view_;
};

const char kPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Not shown</title>\n"
    "<style>body { color: red }</style><script>document.write('<b>no</b>');</script></head>\n"
    "<body>\n<h1>Pelmora page</h1>\n<p>Buttons &amp; <i>tiles</i>,\n   collapsed.</p>\n"
    "<!-- a comment -->\n<ul><li>Add</li><li>DEL</li></ul>\n</body></html>\n";
const wchar_t kPageText[] =
    L"Pelmora page\r\n\r\nButtons & tiles, collapsed.\r\n\r\n- Add\r\n- DEL";

TEST_F(PageViewTest, TextViewShowsThePageTextAtOnce) {
  PutFile(page_, kPage);
  PageView& view = MakeView(page_);
  const HWND text = view.text_window();
  ASSERT_NE(text, nullptr);
  // Before any message is dispatched: the text is there and showing.
  EXPECT_EQ(TextOfW(text), kPageText);
  EXPECT_TRUE(::IsWindowVisible(text));
  EXPECT_EQ(view.showing(), PageView::Showing::kText);
  EXPECT_EQ(::GetDlgItem(parent_, kPageId), text);
  const LONG style = ::GetWindowLongW(text, GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL) << "long lines wrap";
  // A browser still being checked on stays hidden, next to the text view in the tab order.
  if (view.browser() == PageView::Browser::kWaiting) {
    ASSERT_NE(view.browser_window(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(view.browser_window()));
    EXPECT_EQ(::GetWindow(text, GW_HWNDNEXT), view.browser_window());
  }
}

TEST_F(PageViewTest, PageFilesInEachCharacterSet) {
  const struct {
    const char* what;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<p>caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC</p>",
       L"caf\u00E9 \u65E5\u672C"},
      {"UTF-8 declared by meta", "<meta charset=utf-8><p>\xE2\x82\xAC &#x263A;", L"\u20AC \u263A"},
      {"UTF-16 with a byte-order mark", std::string("\xFF\xFE<\0p\0>\0\xAC\x20!\0", 12),
       L"\u20AC!"},
      {"ANSI code page", "<p>caf\xE9 &eacute; &#233;</p>",
       FromAnsi("caf\xE9") + L" &eacute; \u00E9"},
      {"empty file", "", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(page_, c.bytes);
    PageView& view = MakeView(page_);
    EXPECT_EQ(TextOfW(view.text_window()), c.text);
    view_.reset();
    ::DestroyWindow(after_);
  }
}

TEST_F(PageViewTest, PageThatCannotBeReadGivesOneClearLine) {
  const std::string missing = folder_ + "\\no such page.htm";
  const std::wstring expected_missing = L"The page cannot be read: " + FromAnsi(missing);
  PageView& view = MakeView(missing);
  EXPECT_EQ(TextOfW(view.text_window()), expected_missing);
  EXPECT_EQ(view.showing(), PageView::Showing::kText);
  view_.reset();

  // A folder where the page should be.
  ASSERT_TRUE(::CreateDirectoryA(page_.c_str(), nullptr));
  PageView& on_folder = MakeView(page_);
  EXPECT_EQ(TextOfW(on_folder.text_window()), L"The page cannot be read: " + FromAnsi(page_));
}

TEST_F(PageViewTest, GettingTheFocusReadsThePageAgain) {
  PutFile(page_, "<p>first</p>");
  PageView& view = MakeView(page_);
  const HWND text = view.text_window();
  ::SetFocus(before_);
  PutFile(page_, "<h1>second</h1><p>version</p>");
  Pump();
  EXPECT_EQ(TextOfW(text), L"first") << "read only when the view gets the focus";

  ::SetFocus(text);
  EXPECT_EQ(::GetFocus(), text);
  EXPECT_EQ(TextOfW(text), L"second\r\n\r\nversion");

  // A page deleted meanwhile says so; back again, it shows again.
  ::SetFocus(before_);
  ::DeleteFileA(page_.c_str());
  ::SetFocus(text);
  EXPECT_EQ(TextOfW(text), L"The page cannot be read: " + FromAnsi(page_));
  ::SetFocus(before_);
  PutFile(page_, "<p>third</p>");
  ::SetFocus(text);
  EXPECT_EQ(TextOfW(text), L"third");
}

TEST_F(PageViewTest, UnchangedPageKeepsItsPlaceWhenTheFocusComesBack) {
  std::string long_page;
  for (int i = 0; i < 200; ++i) long_page += "<p>line " + std::to_string(i) + "</p>";
  PutFile(page_, long_page);
  PageView& view = MakeView(page_);
  const HWND text = view.text_window();
  ::SendMessageW(text, EM_LINESCROLL, 0, 40);
  const LRESULT first_line = ::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_GT(first_line, 0);
  ::SetFocus(text);
  ::SetFocus(before_);
  ::SetFocus(text);
  EXPECT_EQ(::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0), first_line);
}

TEST_F(PageViewTest, TabPassesThroughTheView) {
  PutFile(page_, kPage);
  PageView& view = MakeView(page_);
  const HWND text = view.text_window();
  EXPECT_EQ(::GetNextDlgTabItem(parent_, before_, FALSE), text);
  EXPECT_EQ(::GetNextDlgTabItem(parent_, text, FALSE), after_);
  // The view leaves Tab and the dialog's keys to the dialog and selects nothing on the way in.
  const LRESULT code = ::SendMessageW(text, WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(code & (DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL), 0);

  // Tab from the view, through the dialog manager, reaches the next control.
  ::SetFocus(text);
  MSG tab{text, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(::IsDialogMessageW(parent_, &tab));
  EXPECT_EQ(::GetFocus(), after_);
}

TEST_F(PageViewTest, MoveResizesTheView) {
  PutFile(page_, kPage);
  PageView& view = MakeView(page_);
  const RECT r = RectInParent(view.text_window());
  EXPECT_EQ(r.left, kViewRect.left);
  EXPECT_EQ(r.top, kViewRect.top);
  EXPECT_EQ(r.right, kViewRect.right);
  EXPECT_EQ(r.bottom, kViewRect.bottom);

  const RECT moved{10, 60, 410, 360};
  view.Move(moved);
  for (const HWND w : {view.text_window(), view.browser_window()}) {
    if (!w) continue;
    const RECT m = RectInParent(w);
    EXPECT_EQ(m.left, moved.left);
    EXPECT_EQ(m.top, moved.top);
    EXPECT_EQ(m.right, moved.right);
    EXPECT_EQ(m.bottom, moved.bottom);
  }
  EXPECT_EQ(TextOfW(view.text_window()), kPageText);
}

// Wine has no engine to render pages with: whether the browser control is not created at all or
// created and never done loading, the view ends on its text view, with the shipped page, within
// its polling time.
TEST_F(PageViewTest, BrowserThatShowsNoPageLeavesTheTextView) {
  const auto shipped = test::FileBytes(PELMORA_FIXTURES "/../../src/resources/title.htm");
  ASSERT_TRUE(shipped) << "the shipped title.htm";
  PutFile(page_, *shipped);
  const auto start = std::chrono::steady_clock::now();
  PageView& view = MakeView(page_);
  const bool expect_browser = std::getenv("PELMORA_EXPECT_BROWSER") &&
                              std::string(std::getenv("PELMORA_EXPECT_BROWSER")) == "1";
  if (expect_browser) {
    ASSERT_EQ(view.browser(), PageView::Browser::kWaiting) << "the browser control was not created";
  }
  const auto limit =
      std::chrono::milliseconds(PageView::kPollTicks * PageView::kPollMilliseconds + 10000);
  ASSERT_TRUE(PumpUntil([&] { return view.browser() != PageView::Browser::kWaiting; }, limit));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const bool gave_up = view.browser() == PageView::Browser::kGaveUp;
  std::printf("browser %s after %lld ms\n",
              gave_up ? "created, showed no page, given up" : "not created",
              static_cast<long long>(took.count()));

  if (expect_browser) {
    EXPECT_TRUE(gave_up);
  } else {
    EXPECT_TRUE(gave_up || view.browser() == PageView::Browser::kFailed);
  }
  EXPECT_EQ(view.showing(), PageView::Showing::kText);
  EXPECT_EQ(view.browser_window(), nullptr);
  const HWND text = view.text_window();
  EXPECT_TRUE(::IsWindowVisible(text));
  EXPECT_EQ(::GetDlgItem(parent_, kPageId), text);
  const std::wstring shown = TextOfW(text);
  EXPECT_EQ(shown.find_first_of(L"<>"), std::wstring::npos);
  EXPECT_EQ(shown.rfind(L"Pelmora\r\n\r\nPelmora is a small bar of buttons", 0), 0u)
      << "starts with the heading";
  for (const wchar_t* heading : {L"\r\nOptions\r\n", L"\r\nWhere the settings are kept\r\n"}) {
    EXPECT_NE(shown.find(heading), std::wstring::npos) << heading;
  }
  // The view still works: it reads the page again on the focus.
  PutFile(page_, "<p>changed</p>");
  ::SetFocus(text);
  EXPECT_EQ(TextOfW(text), L"changed");
}

TEST_F(PageViewTest, ParentDestroyedFirst) {
  PutFile(page_, kPage);
  const HWND parent = MakeTopWindow();
  PageView view;
  ASSERT_TRUE(view.Create(parent, kViewRect, kPageId, page_));
  ::DestroyWindow(parent);
  EXPECT_EQ(view.text_window(), nullptr);
  EXPECT_EQ(view.browser_window(), nullptr);
  view.Reload();  // nothing to show it in: no crash
}

}  // namespace
}  // namespace pelmora
