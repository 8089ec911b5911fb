#include "options/page_view_win.h"

#include <commctrl.h>
#include <exdisp.h>
#include <mshtml.h>
#include <ole2.h>

#include <optional>
#include <string_view>
#include <utility>

#include "options/page_text.h"

namespace pelmora {
namespace {

constexpr UINT_PTR kTextSubclass = 1;
constexpr UINT_PTR kBrowserSubclass = 2;
constexpr UINT_PTR kPollTimer = 0x5056;  // far from the ids an EDIT uses for its own timers

// Larger page files show their first 4 MiB: the text view is for reading, not for archives.
constexpr DWORD kMaxPageBytes = 4u << 20;

// ---------------------------------------------------------------------------------------------
// Text conversions. The text view is a Unicode window, so that a UTF-8 page shows every
// character it has, not only those of the ANSI code page.

std::wstring Widen(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The page's bytes as UTF-8, whichever way the file is written.
std::string PageUtf8(std::string_view bytes) {
  const PageCharset charset = PageCharsetOf(bytes);
  const std::string_view body = WithoutByteOrderMark(bytes, charset);
  switch (charset) {
    case PageCharset::kUtf8:
      return std::string(body);
    case PageCharset::kUtf16Le:
      return Utf8(
          std::wstring_view(reinterpret_cast<const wchar_t*>(body.data()), body.size() / 2));
    case PageCharset::kAnsi:
      break;
  }
  return Utf8(Widen(CP_ACP, body));
}

// The lines of a text as an EDIT control separates them.
std::wstring WithCrLf(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (const wchar_t c : text) {
    if (c == L'\n') out.push_back(L'\r');
    out.push_back(c);
  }
  return out;
}

// The file's bytes (at most kMaxPageBytes), or nothing when it cannot be opened or read.
std::optional<std::string> ReadPageFile(const std::string& path) {
  UniqueFileHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return std::nullopt;
  const DWORD wanted =
      size.QuadPart > kMaxPageBytes ? kMaxPageBytes : static_cast<DWORD>(size.QuadPart);
  std::string bytes(wanted, '\0');
  DWORD total = 0;
  while (total < wanted) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + total, wanted - total, &read, nullptr))
      return std::nullopt;
    if (read == 0) break;  // the file got shorter meanwhile
    total += read;
  }
  bytes.resize(total);
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// COM: the browser control, its document, and OLE for the thread.

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~ComRef() { reset(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

template <typename T>
ComRef<T> Query(IUnknown* from, REFIID iid) {
  ComRef<T> to;
  if (from) {
    if (FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(to.put())))) to.reset();
  }
  return to;
}

// OLE's functions, loaded the first time a page view tries the browser rather than at start-up:
// the program links no OLE library, so a run that never opens the options dialog loads none (under
// Wine that saves several megabytes and some start-up time).
struct OleLibraries {
  decltype(&::OleInitialize) initialize = nullptr;
  decltype(&::OleUninitialize) uninitialize = nullptr;
  decltype(&::SysFreeString) free_string = nullptr;
  decltype(&::SysStringLen) string_length = nullptr;
  bool ready() const { return initialize && uninitialize && free_string && string_length; }
};

template <typename F>
F ProcOf(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// Loaded once and kept for the rest of the run (COM objects live in them).
const OleLibraries& Ole() {
  static const OleLibraries libraries = [] {
    OleLibraries l;
    const HMODULE ole32 = ::LoadLibraryA("ole32.dll");
    const HMODULE oleaut32 = ::LoadLibraryA("oleaut32.dll");
    l.initialize = ProcOf<decltype(l.initialize)>(ole32, "OleInitialize");
    l.uninitialize = ProcOf<decltype(l.uninitialize)>(ole32, "OleUninitialize");
    l.free_string = ProcOf<decltype(l.free_string)>(oleaut32, "SysFreeString");
    l.string_length = ProcOf<decltype(l.string_length)>(oleaut32, "SysStringLen");
    return l;
  }();
  return libraries;
}

// A string the browser hands over; only a browser, and so OLE, can have made one.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() {
    if (b_) Ole().free_string(b_);
  }
  BSTR* put() { return &b_; }
  std::wstring_view view() const {
    return b_ ? std::wstring_view(b_, Ole().string_length(b_)) : std::wstring_view();
  }

 private:
  BSTR b_ = nullptr;
};

// OLE for the thread, for as long as a view may host the browser. S_FALSE ("already
// initialised") is a success and needs the matching OleUninitialize too.
class OleSession {
 public:
  OleSession() : ok_(Ole().ready() && SUCCEEDED(Ole().initialize(nullptr))) {}
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() {
    if (ok_) Ole().uninitialize();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// The control-hosting window class of the system's ATL library. The library is loaded once, from
// the system folder, and stays loaded: the "AtlAxWin" class it registers points into it for the
// rest of the process.
struct AtlHost {
  using WinInit = BOOL(WINAPI*)();
  using GetControl = HRESULT(WINAPI*)(HWND, IUnknown**);
  GetControl get_control = nullptr;
  bool ready = false;
};

const AtlHost& Atl() {
  static const AtlHost host = [] {
    AtlHost h;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 9) return h;
    const HMODULE atl = ::LoadLibraryW((std::wstring(folder, length) + L"\\atl.dll").c_str());
    if (!atl) return h;
    const auto init = ProcOf<AtlHost::WinInit>(atl, "AtlAxWinInit");
    h.get_control = ProcOf<AtlHost::GetControl>(atl, "AtlAxGetControl");
    h.ready = init && h.get_control && init();
    return h;
  }();
  return host;
}

// Whether the browser shows the page: its document is complete and its body's text begins as
// the page's text does. A browser without an HTML engine may report a finished navigation and
// show an empty document, so the state alone does not tell.
bool BrowserShowsPage(IWebBrowser2* web, const std::string& page_text) {
  READYSTATE state = READYSTATE_UNINITIALIZED;
  if (FAILED(web->get_ReadyState(&state)) || state != READYSTATE_COMPLETE) return false;
  ComRef<IDispatch> document;
  if (FAILED(web->get_Document(document.put())) || !document) return false;
  const auto html = Query<IHTMLDocument2>(document.get(), IID_IHTMLDocument2);
  if (!html) return false;
  ComRef<IHTMLElement> body;
  if (FAILED(html->get_body(body.put())) || !body) return false;
  Bstr text;
  if (FAILED(body->get_innerText(text.put()))) return false;
  return ShowsPageText(Utf8(text.view()), page_text);
}

}  // namespace

struct PageView::BrowserControl {
  OleSession ole;
  ComRef<IWebBrowser2> web;
};

PageView::PageView() = default;

PageView::~PageView() {
  // The control goes before its window, and both before OLE ends for the thread.
  if (text_) ::KillTimer(text_.get(), kPollTimer);
  if (control_) control_->web.reset();
  browser_window_.reset();
  text_.reset();
  control_.reset();
}

bool PageView::Create(HWND parent, const RECT& rect, int control_id, const std::string& page_path) {
  if (text_ || !parent) return false;
  page_path_ = page_path;
  control_id_ = control_id;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  text_.reset(::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), instance, nullptr));
  if (!text_) return false;
  auto font = reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SendMessageW(text_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(text_.get(), EM_SETLIMITTEXT, 0, 0);
  // The subclass reloads the page on the focus and runs the browser's timer: without it the
  // text view still shows the page, and no browser is tried.
  const bool subclassed =
      ::SetWindowSubclass(text_.get(), TextProc, kTextSubclass, reinterpret_cast<DWORD_PTR>(this));
  ShowPageText();
  if (subclassed) {
    StartBrowser(rect);
  } else {
    browser_state_ = Browser::kFailed;
  }
  return true;
}

void PageView::Move(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  for (const HWND window : {text_.get(), browser_window_.get()}) {
    if (window) {
      ::SetWindowPos(window, nullptr, rect.left, rect.top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void PageView::Reload() {
  ShowPageText();
  if (control_ && control_->web &&
      (browser_state_ == Browser::kShown || browser_state_ == Browser::kWaiting)) {
    // The result does not matter: a page that fails to reload stays as it was.
    (void)control_->web->Refresh();
  }
}

PageView::Showing PageView::showing() const {
  return browser_state_ == Browser::kShown && browser_window_ ? Showing::kBrowser : Showing::kText;
}

// Reads the page file into the text view. The text is set only when it changed, so that a view
// that gets the focus again keeps its place in an unchanged page.
void PageView::ShowPageText() {
  if (!text_) return;
  std::wstring text;
  if (const auto bytes = ReadPageFile(page_path_)) {
    page_text_ = PageText(PageUtf8(*bytes));
    text = WithCrLf(Widen(CP_UTF8, page_text_));
  } else {
    page_text_.clear();
    text = L"The page cannot be read: " + Widen(CP_ACP, page_path_);
  }
  if (text != shown_text_ || ::GetWindowTextLengthW(text_.get()) != static_cast<int>(text.size())) {
    ::SetWindowTextW(text_.get(), text.c_str());
    shown_text_ = std::move(text);
  }
}

void PageView::StartBrowser(const RECT& rect) {
  browser_state_ = Browser::kFailed;
  if (!Atl().ready) return;
  control_ = std::make_unique<BrowserControl>();
  if (!control_->ole.ok()) return;
  // The host window creates the control named by its text; a URL gives the web browser control,
  // which goes to that page.
  const std::wstring url = Widen(CP_UTF8, FileUrl(Utf8(Widen(CP_ACP, page_path_))));
  browser_window_.reset(::CreateWindowExW(
      0, L"AtlAxWin", url.c_str(), WS_CHILD | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, ::GetParent(text_.get()),
      nullptr, ::GetModuleHandleW(nullptr), nullptr));
  if (!browser_window_) return;
  ComRef<IUnknown> unknown;
  if (FAILED(Atl().get_control(browser_window_.get(), unknown.put())) || !unknown) {
    DropBrowser(Browser::kFailed);
    return;
  }
  control_->web = Query<IWebBrowser2>(unknown.get(), IID_IWebBrowser2);
  if (!control_->web) {
    DropBrowser(Browser::kFailed);
    return;
  }
  (void)control_->web->put_Silent(VARIANT_TRUE);  // no script error boxes over the dialog
  // Next to the text view in the tab order, so that whichever of the two shows takes its turn.
  ::SetWindowPos(browser_window_.get(), text_.get(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Without the subclass the browser only misses its reload on the focus.
  (void)::SetWindowSubclass(browser_window_.get(), BrowserProc, kBrowserSubclass,
                            reinterpret_cast<DWORD_PTR>(this));
  if (!::SetTimer(text_.get(), kPollTimer, kPollMilliseconds, nullptr)) {
    DropBrowser(Browser::kFailed);  // nothing would ever check on it
    return;
  }
  poll_ticks_ = 0;
  browser_state_ = Browser::kWaiting;
}

void PageView::OnPollTimer() {
  if (browser_state_ != Browser::kWaiting || !control_ || !control_->web) {
    ::KillTimer(text_.get(), kPollTimer);
    return;
  }
  if (BrowserShowsPage(control_->web.get(), page_text_)) {
    ShowBrowser();
  } else if (++poll_ticks_ >= kPollTicks) {
    DropBrowser(Browser::kGaveUp);
  }
}

// The browser takes the text view's place, its control id and, if the text view had it, the focus.
void PageView::ShowBrowser() {
  ::KillTimer(text_.get(), kPollTimer);
  browser_state_ = Browser::kShown;
  const bool had_focus = ::GetFocus() == text_.get();
  ::SetWindowLongPtrW(text_.get(), GWLP_ID, 0);
  ::SetWindowLongPtrW(browser_window_.get(), GWLP_ID, control_id_);
  ::ShowWindow(browser_window_.get(), SW_SHOWNA);
  ::ShowWindow(text_.get(), SW_HIDE);
  if (had_focus) {
    moving_focus_ = true;  // the page was just loaded: no reload for this focus
    ::SetFocus(browser_window_.get());
    moving_focus_ = false;
  }
}

void PageView::DropBrowser(Browser outcome) {
  if (text_) ::KillTimer(text_.get(), kPollTimer);
  if (control_) control_->web.reset();
  browser_window_.reset();
  browser_state_ = outcome;
}

LRESULT CALLBACK PageView::TextProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR self_data) noexcept {
  auto* self = reinterpret_cast<PageView*>(self_data);
  try {
    switch (message) {
      case WM_SETFOCUS:
        self->ShowPageText();
        break;
      case WM_TIMER:
        if (wp == kPollTimer) {
          self->OnPollTimer();
          return 0;
        }
        break;
      case WM_GETDLGCODE:
        // Tab and the dialog's keys go on to the dialog, and nothing is selected on the way in:
        // the view is for reading.
        return ::DefSubclassProc(window, message, wp, lp) &
               ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL);
      case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, TextProc, kTextSubclass);
        self->text_.release();  // destroyed with its parent: nothing left to destroy
        break;
      default:
        break;
    }
  } catch (...) {
    // Out of memory while reading the page: the view keeps what it shows.
  }
  return ::DefSubclassProc(window, message, wp, lp);
}

LRESULT CALLBACK PageView::BrowserProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR self_data) noexcept {
  auto* self = reinterpret_cast<PageView*>(self_data);
  try {
    switch (message) {
      case WM_SETFOCUS:
        if (!self->moving_focus_) self->Reload();
        break;
      case WM_MOUSEACTIVATE: {
        // A click into the page gives the focus to the browser's inner window, not to this host:
        // the focus comes into the view when it was elsewhere before.
        const HWND focus = ::GetFocus();
        if (focus != window && !::IsChild(window, focus)) self->Reload();
        break;
      }
      case WM_DESTROY:
        // The ATL host puts its own window procedure back while it is destroyed, so this is the
        // last message the subclass sees.
        ::RemoveWindowSubclass(window, BrowserProc, kBrowserSubclass);
        self->browser_window_.release();
        break;
      default:
        break;
    }
  } catch (...) {
    // Out of memory while reading the page: the view keeps what it shows.
  }
  return ::DefSubclassProc(window, message, wp, lp);
}

}  // namespace pelmora
