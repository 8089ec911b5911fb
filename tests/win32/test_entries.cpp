// Adding, customising and removing entries in-process under Wine: the file dialog and what "Open"
// adds (the entry, its image, its button, the bar's width), the NewSetting dialog that sets the new
// entry up or, closed without "OK", takes it back; the section names new entries get; files dropped
// on the bar and on its toolbar; "DEL" and the rebuild that moves later entries down; "Customize".
//
// AddEntry, DropFiles and CustomizeEntry run modal loops (the file dialog, the entry dialogs), so a
// test drives them from inside those loops: a hidden window's timer runs the test's steps one at a
// time, each acting through messages or waiting for the window it needs.
//
// Sizes are worked out by hand for 96 dots per inch (15 twips a pixel) and 32-pixel images, which
// make a button 40 x 38 pixels, 600 twips wide. After an addition the bar is as wide as the hidden
// "Add" button (492 twips) plus 600 twips per button:
//   2 buttons: 1692 twips = 112.8 px, 113 px;    3 buttons: 2292 twips = 152.8 px, 153 px;
//   10 buttons: 6492 twips = 432.8 px, 433 px.
// The bars start collapsed (as a bar is a moment after start-up): one cell under the title strip,
// 600 + 80 = 680 twips = 45.3 px, 45 px wide, and 252 + 570 + 50 = 872 twips = 58.1 px, 58 px high.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bar/form_main_win.h"
#include "dialogs/entry_dialog_win.h"
#include "platform/handles_win.h"
#include "platform/program_folder_win.h"
#include "storage/ini_document.h"
#include "storage/settings_file_win.h"
#include "support/modal_driver.h"
#include "support/files.h"
#include "support/toolbar_tips.h"
#include "window/collapse_win.h"

namespace pelmora {
namespace {

constexpr const char* kFileDialogTitle = "Select  You Need File";
// Where the pointer rests: far from every bar of these tests (on Xvfb's 1024 x 768 screen).
constexpr POINT kPointerAway{1010, 10};

using test::ClassOf;
using test::TextOf;

RECT WindowRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}
int WidthPx(HWND w) {
  const RECT r = WindowRect(w);
  return r.right - r.left;
}
int HeightPx(HWND w) {
  const RECT r = WindowRect(w);
  return r.bottom - r.top;
}

// A window of this thread with this class and caption (any caption when `caption` is null).
HWND FindThreadWindow(const std::string& cls, const char* caption) {
  struct Search {
    const std::string& cls;
    const char* caption;
    HWND found;
  } search{cls, caption, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (ClassOf(w) != s->cls || (s->caption && TextOf(w) != s->caption)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
// The file dialog (the class of the system's dialogs and the title AddEntry gives it), or the
// entry dialog with this caption.
HWND FindFileDialog() { return FindThreadWindow("#32770", kFileDialogTitle); }
HWND FindEntryDialog(const std::string& caption) { return FindThreadWindow(kEntryDialogClass, caption.c_str()); }

// ---------------------------------------------------------------------------------------------
// Driving the modal windows

using Step = test::ModalDriver::Step;

// The steps of one call must be done, and its windows closed, within 2000 ticks of 10 ms.
struct Driver : test::ModalDriver {
  explicit Driver(std::vector<Step> steps) : test::ModalDriver(std::move(steps), 2000) {}
};

// Runs `call` while the driver runs the steps; every step must have run.
void Drive(const std::function<void()>& call, std::vector<Step> steps) {
  Driver driver(std::move(steps));
  call();
  EXPECT_TRUE(driver.finished()) << "the steps stopped at step " << driver.stopped_at();
  EXPECT_FALSE(driver.timed_out()) << "a dialog was still open when the time was up";
}

// Runs `call`, which is to open no window: one that opens anyway is noted (its title) and closed.
std::vector<std::string> WindowsOpenedBy(const std::function<void()>& call) {
  std::vector<std::string> opened;
  Driver driver({[&opened] {
    for (const HWND w : {FindFileDialog(), FindThreadWindow(kEntryDialogClass, nullptr)}) {
      if (!w || !::IsWindowVisible(w)) continue;
      opened.push_back(TextOf(w));
      ::PostMessageA(w, WM_CLOSE, 0, 0);
    }
    return false;
  }});
  call();
  return opened;
}

Step Do(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}
// Waits until the file dialog is shown and takes input; notes it in `dialog`.
Step FileDialogOpened(HWND& dialog) {
  return [&dialog] {
    dialog = FindFileDialog();
    return dialog && ::IsWindowVisible(dialog) && ::IsWindowEnabled(dialog);
  };
}
Step EntryDialogOpened(HWND& dialog, std::string caption) {
  return [&dialog, caption] {
    dialog = FindEntryDialog(caption);
    return dialog && ::IsWindowVisible(dialog) && ::IsWindowEnabled(dialog);
  };
}
Step Press(HWND& dialog, int id) {
  return Do([&dialog, id] { ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); });
}
Step CloseBox(HWND& dialog) {
  return Do([&dialog] { ::PostMessageA(dialog, WM_CLOSE, 0, 0); });
}
Step SetText(HWND& dialog, int id, std::string text) {
  return Do([&dialog, id, text] { ::SetWindowTextA(::GetDlgItem(dialog, id), text.c_str()); });
}
Step SetChecked(HWND& dialog, int id, bool on) {
  return Do([&dialog, id, on] {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  });
}

// What the file dialog shows: the folder it is in and the text of its name box, and its owner.
struct FileDialogSeen {
  std::string folder;
  std::string name;
  HWND owner = nullptr;
};
Step ReadFileDialog(HWND& dialog, FileDialogSeen& seen) {
  return Do([&dialog, &seen] {
    char text[MAX_PATH] = {};
    ::SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
    seen.folder = text;
    seen.name = TextOf(::GetDlgItem(dialog, cmb13));
    seen.owner = ::GetWindow(dialog, GW_OWNER);
  });
}
// Types a name into the file dialog's name box.
Step TypeName(HWND& dialog, std::string name) {
  return Do([&dialog, name] {
    const auto edit = reinterpret_cast<HWND>(::SendMessageA(::GetDlgItem(dialog, cmb13), CBEM_GETEDITCONTROL, 0, 0));
    ::SetWindowTextA(edit, name.c_str());
  });
}

// ---------------------------------------------------------------------------------------------
// What the bar shows and holds

// The toolbar and image list as the controls hold them, and the bar's width.
struct BarLook {
  int entries = 0;
  std::vector<std::string> keys;          // each button's key
  std::vector<std::string> tips;          // each button's tool tip, as the tool-tip control shows it
  std::vector<std::string> button_image;  // the key of the image each button shows
  int buttons_in_control = 0;             // the common control's own count
  int images_in_control = 0;
  int image_size = 0;
  int width_px = 0;
  bool operator==(const BarLook&) const = default;
};
std::ostream& operator<<(std::ostream& o, const BarLook& l) {
  o << "entries " << l.entries << ", buttons " << l.buttons_in_control << ", images " << l.images_in_control << " of "
    << l.image_size << " px, width " << l.width_px << " px;";
  for (size_t i = 0; i < l.keys.size(); ++i)
    o << " [" << l.keys[i] << " \"" << l.tips[i] << "\" " << (i < l.button_image.size() ? l.button_image[i] : "?")
      << "]";
  return o;
}

BarLook LookOf(FormMain& bar) {
  BarLook l;
  l.entries = bar.Entries().Count();
  const HWND toolbar = bar.tl1().Handle();
  l.buttons_in_control = static_cast<int>(::SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 1; i <= bar.tl1().Count(); ++i) {
    l.keys.push_back(bar.tl1().Key(i));
    l.tips.push_back(test::ControlTip(toolbar, i));
    TBBUTTON b{};
    const bool got = ::SendMessageA(toolbar, TB_GETBUTTON, i - 1, reinterpret_cast<LPARAM>(&b)) != FALSE;
    const bool valid = got && b.iBitmap >= 0 && b.iBitmap < bar.ImageList1().Count();
    l.button_image.push_back(valid ? bar.ImageList1().KeyAt(b.iBitmap + 1) : "none");
  }
  l.images_in_control = ::ImageList_GetImageCount(bar.ImageList1().Handle());
  l.image_size = bar.ImageList1().ImageWidth();
  l.width_px = WidthPx(bar.hwnd());
  return l;
}

// The toolbar of buttons 1..n as each build leaves it, with the given tips of buttons 2..n.
BarLook ExpectedLook(int entries, const std::vector<std::string>& entry_tips, int width_px, int image_size = 32) {
  BarLook l;
  l.entries = entries;
  l.tips.push_back("Return Dfault");
  for (const std::string& tip : entry_tips) l.tips.push_back(tip);
  for (int i = 1; i <= static_cast<int>(l.tips.size()); ++i) {
    l.keys.push_back("tag" + std::to_string(i));
    l.button_image.push_back("tag" + std::to_string(i));
  }
  l.buttons_in_control = l.images_in_control = static_cast<int>(l.tips.size());
  l.image_size = image_size;
  l.width_px = width_px;
  return l;
}

// Every field of an entry as one text, so that a difference shows which field.
std::string Describe(const LaunchEntry& e) {
  const auto text = [](const OptText& t) { return t ? "\"" + *t + "\"" : std::string("(unset)"); };
  return "Srcpath=" + text(e.Srcpath) + " Smd=" + std::to_string(e.Smd) + " ResX=" + std::to_string(e.ResX) +
         " ResY=" + std::to_string(e.ResY) + " ColorD=" + std::to_string(e.ColorD) + " Refr=" + std::to_string(e.Refr) +
         " ScreenSaver=" + std::to_string(e.ScreenSaver) + " CDaudio=" + std::to_string(e.CDaudio) +
         " CDdata=" + std::to_string(e.CDdata) + " CommandLine=" + text(e.CommandLine) +
         " ButtonNum=" + std::to_string(e.ButtonNum) + " buttonCap=" + text(e.buttonCap) +
         " Section=" + text(e.Section);
}

// An entry just added for `path`, before any dialog set it up.
LaunchEntry Added(const std::string& path, int n, const std::string& section) {
  LaunchEntry e;
  e.Srcpath = path;
  e.ButtonNum = n;
  e.Section = section;
  return e;
}

bool SameFolder(const std::string& a, const std::string& b) {
  const auto trimmed = [](std::string s) {
    while (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
  };
  return ::lstrcmpiA(trimmed(a).c_str(), trimmed(b).c_str()) == 0;
}

// A drop from the shell: the HDROP that WM_DROPFILES carries (the receiver frees it).
HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  list += '\0';
  if (paths.empty()) list += '\0';
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// ---------------------------------------------------------------------------------------------
// The fixture: a bar started from a settings file the test writes, shown without activation and
// collapsed by a tick of Timer1 with the pointer away (which also stops Timer1, so no tick changes
// the bar's size while a dialog is open); and a folder of files to add.

class EntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      const WindowDc screen(nullptr);
      ASSERT_EQ(::GetDeviceCaps(screen.get(), LOGPIXELSX), 96) << "the sizes are worked out for 96 dpi";
      ASSERT_EQ(::GetDeviceCaps(screen.get(), LOGPIXELSY), 96);
    }
    folder_ = ProgramFolder();
    files_ = folder_ + "\\entry files";
    RemoveWhatTheTestsWrite();
    ASSERT_TRUE(::CreateDirectoryA(files_.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((files_ + "\\sub").c_str(), nullptr));
    for (const char* name : kFiles)
      ASSERT_TRUE(::CopyFileA("C:\\windows\\notepad.exe", File(name).c_str(), FALSE)) << name;
    ::SetCursorPos(kPointerAway.x, kPointerAway.y);
  }
  void TearDown() override {
    form_.reset();
    DropQuit();
    RemoveWhatTheTestsWrite();
  }
  void RemoveWhatTheTestsWrite() {
    // "Open" makes the chosen file's folder the current one, which then could not be removed.
    ::SetCurrentDirectoryA(folder_.c_str());
    ::DeleteFileA(IniPath().c_str());
    for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"}) ::DeleteFileA((folder_ + cue).c_str());
    for (const char* name : kFiles) ::DeleteFileA(File(name).c_str());
    ::RemoveDirectoryA((files_ + "\\sub").c_str());
    ::RemoveDirectoryA(files_.c_str());
  }
  // A bar that ends posts the end of the message loop; these tests run no loop that waits for it.
  static void DropQuit() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  std::string File(const std::string& name) const { return files_ + "\\" + name; }

  // Starts a bar; an empty `ini` starts from the settings file as it is.
  FormMain& Start(const std::string& ini) {
    if (!ini.empty()) test::PutFile(IniPath(), ini);
    form_ = FormMain::Create(::GetModuleHandleA(nullptr));
    if (!form_) throw std::runtime_error("FormMain::Create failed");
    form_->Show(SW_SHOWNOACTIVATE);
    ::SetCursorPos(kPointerAway.x, kPointerAway.y);
    ::SendMessageA(form_->hwnd(), WM_TIMER, kTimer1, 0);
    EXPECT_FALSE(form_->BarExpanded());
    return *form_;
  }

  // The settings file of a bar with the given entries (section name, then the section's lines).
  static std::string Ini(const std::vector<std::pair<std::string, std::string>>& entries,
                         const std::string& extra_main = "") {
    std::string ini = "[main]\r\nentry=" + std::to_string(entries.size() + 1) + "\r\n" + extra_main;
    for (size_t i = 0; i < entries.size(); ++i) ini += std::to_string(i + 2) + "=" + entries[i].first + "\r\n";
    for (const auto& [section, lines] : entries) ini += "[" + section + "]\r\n" + lines;
    return ini;
  }

  static constexpr const char* kFiles[] = {
      "VeryLongProgramName.exe", "VeryLongProgrammer.exe", "verylongprogXY.exe", "a]b.exe", "main", "other.exe"};
  static constexpr int kCollapsedWidthPx = 45;
  static constexpr int kCollapsedHeightPx = 58;

  std::string folder_;
  std::string files_;
  std::unique_ptr<FormMain> form_;
};

const std::string kNotepad = "C:\\windows\\notepad.exe";

// ---------------------------------------------------------------------------------------------
// AddEntry

TEST_F(EntriesTest, CancelInTheFileDialogChangesNothing) {
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\nResX=1024\r\n"}}));
  const BarLook before = LookOf(bar);
  ASSERT_EQ(before, ExpectedLook(2, {"notepad.exe"}, kCollapsedWidthPx));
  const std::string entry2 = Describe(bar.Entries()[2]);
  HWND dialog = nullptr;
  FileDialogSeen seen;
  Drive([&] { bar.AddEntry(); }, {FileDialogOpened(dialog), ReadFileDialog(dialog, seen), Press(dialog, IDCANCEL)});
  EXPECT_EQ(seen.owner, bar.hwnd());
  EXPECT_EQ(LookOf(bar), before);
  EXPECT_EQ(Describe(bar.Entries()[2]), entry2);
}

// "Open" adds entry n = buttons + 1 with its image and button and widens the bar; the NewSetting
// dialog then opens for it, and "OK" stores its values into that entry.
TEST_F(EntriesTest, OpenAddsEntryNAndNewSettingOkSetsItUp) {
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\nResX=1024\r\nButtonNum=2\r\n"}}));
  const std::string entry2 = Describe(bar.Entries()[2]);
  const std::string path = File("VeryLongProgramName.exe");
  bar.dl1().InitDir = files_;
  bar.dl1().FileName = "VeryLongProgramName.exe";

  HWND file_dialog = nullptr;
  HWND dialog = nullptr;
  FileDialogSeen seen;
  BarLook while_open;
  std::string entry3_while_open;
  bool bar_enabled_while_open = true;
  Drive([&] { bar.AddEntry(); },
        {FileDialogOpened(file_dialog), ReadFileDialog(file_dialog, seen), Press(file_dialog, IDOK),
         EntryDialogOpened(dialog, "NewSetting"), Do([&] {
           while_open = LookOf(bar);
           entry3_while_open = bar.Entries().Has(3) ? Describe(bar.Entries()[3]) : "(none)";
           bar_enabled_while_open = ::IsWindowEnabled(bar.hwnd()) != FALSE;
         }),
         SetText(dialog, kRescombo, "800*600"), SetText(dialog, kColcombo, "16Bit"), SetText(dialog, kRefcombo, "75"),
         SetChecked(dialog, kScrcheck, true), SetChecked(dialog, kCDDcheck, true), Press(dialog, kSwmod3),
         Press(dialog, kCommand1)});

  EXPECT_TRUE(SameFolder(seen.folder, files_)) << seen.folder;
  EXPECT_EQ(seen.name, "VeryLongProgramName.exe");
  EXPECT_EQ(seen.owner, bar.hwnd());
  // Before the dialog changed anything: the path, the button number and the label as section name.
  EXPECT_EQ(while_open, ExpectedLook(3, {"notepad.exe", "VeryLongProg"}, 153));
  EXPECT_EQ(entry3_while_open, Describe(Added(path, 3, "VeryLongProg")));
  EXPECT_FALSE(bar_enabled_while_open) << "the bar takes no input while NewSetting is open";

  LaunchEntry want = Added(path, 3, "VeryLongProg");
  want.ResX = 800;
  want.ResY = 600;
  want.ColorD = 16;
  want.Refr = 75;
  want.ScreenSaver = 1;
  want.CDdata = 1;
  want.Smd = 3;
  ASSERT_EQ(bar.Entries().Count(), 3);
  EXPECT_EQ(Describe(bar.Entries()[3]), Describe(want));
  EXPECT_EQ(Describe(bar.Entries()[2]), entry2);
  EXPECT_EQ(LookOf(bar), ExpectedLook(3, {"notepad.exe", "VeryLongProg"}, 153));
  EXPECT_TRUE(::IsWindowEnabled(bar.hwnd()));
}

// A name typed into the dialog's name box is taken as the user wrote it; the tip and the section
// name are the name the file system lists. Closing NewSetting without "OK" takes the entry, its
// button and its image back, and the bar has its width again.
TEST_F(EntriesTest, NewSettingClosedWithoutOkTakesTheAdditionBack) {
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\n"}}));
  const BarLook before = LookOf(bar);
  const std::string entry2 = Describe(bar.Entries()[2]);
  bar.dl1().InitDir = files_;
  bar.dl1().FileName.clear();

  HWND file_dialog = nullptr;
  HWND dialog = nullptr;
  BarLook while_open;
  LaunchEntry entry3_while_open;
  Drive([&] { bar.AddEntry(); }, {FileDialogOpened(file_dialog), TypeName(file_dialog, "verylongprogramname.exe"),
                                  Press(file_dialog, IDOK), EntryDialogOpened(dialog, "NewSetting"), Do([&] {
                                    while_open = LookOf(bar);
                                    if (bar.Entries().Has(3)) entry3_while_open = bar.Entries()[3];
                                  }),
                                  CloseBox(dialog)});

  EXPECT_EQ(while_open, ExpectedLook(3, {"notepad.exe", "VeryLongProg"}, 153));
  EXPECT_EQ(::lstrcmpiA(entry3_while_open.Srcpath.value_or("").c_str(), File("VeryLongProgramName.exe").c_str()), 0)
      << entry3_while_open.Srcpath.value_or("(unset)");
  EXPECT_EQ(entry3_while_open.Section, "VeryLongProg");

  EXPECT_EQ(LookOf(bar), before);
  EXPECT_EQ(Describe(bar.Entries()[2]), entry2);
  EXPECT_EQ(HeightPx(bar.hwnd()), kCollapsedHeightPx);
  // The dialog keeps the path chosen for the next time.
  EXPECT_EQ(::lstrcmpiA(bar.dl1().FileName.c_str(), File("VeryLongProgramName.exe").c_str()), 0) << bar.dl1().FileName;
}

// The bar was expanded when the file was chosen and collapses while NewSetting is open (the
// pointer has left it for a tick of Timer1). Closing the dialog without "OK" takes the entry back
// and leaves the collapsed tile as the tick made it, not at the width the expanded bar had.
TEST_F(EntriesTest, TakingTheAdditionBackLeavesABarThatCollapsedMeanwhileCollapsed) {
  FormMain& bar =
      Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\n"}}, "Width=2500\r\nleft=4500\r\ntop=3000\r\n"));
  ::SendMessageA(bar.tl1().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 19));  // the pointer over button 1
  ASSERT_TRUE(bar.BarExpanded());
  const RECT expanded = WindowRect(bar.hwnd());
  ASSERT_NE(expanded.right - expanded.left, kCollapsedWidthPx);
  // The pointer stays on the bar while the file is chosen, so Timer1 keeps it expanded.
  ::SetCursorPos((expanded.left + expanded.right) / 2, (expanded.top + expanded.bottom) / 2);
  bar.dl1().InitDir = files_;
  bar.dl1().FileName = "other.exe";

  HWND file_dialog = nullptr;
  HWND dialog = nullptr;
  bool expanded_when_added = false;
  Drive([&] { bar.AddEntry(); },
        {FileDialogOpened(file_dialog), Press(file_dialog, IDOK), EntryDialogOpened(dialog, "NewSetting"), Do([&] {
           expanded_when_added = bar.BarExpanded();
           ::SetCursorPos(kPointerAway.x, kPointerAway.y);
         }),
         [&] { return !bar.BarExpanded(); },  // Timer1's next tick collapses the bar
         CloseBox(dialog)});

  ASSERT_TRUE(expanded_when_added) << "Timer1 collapsed the bar before the addition";
  EXPECT_EQ(LookOf(bar), ExpectedLook(2, {"notepad.exe"}, kCollapsedWidthPx));
  EXPECT_EQ(HeightPx(bar.hwnd()), kCollapsedHeightPx);
}

// ---------------------------------------------------------------------------------------------
// Section names of new entries

// Each new entry gets a section of its own: names that agree in their first 12 characters (also
// with an entry from the settings file, and without regard to case), the bar's own "main", a path
// that names no file and a "]" would otherwise share a section or break the header. The tip stays
// the button label. After a save and a new start every entry has its own path and values again.
TEST_F(EntriesTest, NewEntriesGetSectionsOfTheirOwnThatReadBackAsThemselves) {
  FormMain& bar = Start(Ini({{"VeryLongProg", "Srcpath=" + File("VeryLongProgramName.exe") + "\r\nResX=1024\r\n"}}));
  struct Case {
    std::string path;
    std::string tip;
    std::string section;
  };
  const Case cases[] = {
      {File("VeryLongProgrammer.exe"), "VeryLongProg", "VeryLongProg (2)"},
      {File("verylongprogXY.exe"), "verylongprog", "verylongprog (3)"},
      {File("VeryLongProgrammer.exe"), "VeryLongProg", "VeryLongProg (4)"},  // the same file again
      {File("main"), "main", "main (2)"},
      {"C:\\no\\such\\folder\\NotThereAtAll.exe", "", "NotThereAtAl"},
      {"C:\\no\\such\\folder\\", "", "entry"},
      {"C:\\elsewhere\\", "", "entry (2)"},
      {File("a]b.exe"), "a]b.exe", "a_b.exe"},
  };
  std::vector<std::string> tips = {"VeryLongProg"};
  int n = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ++n;
    EXPECT_EQ(bar.AppendEntry(c.path), n);
    ASSERT_EQ(bar.Entries().Count(), n);
    EXPECT_EQ(Describe(bar.Entries()[n]), Describe(Added(c.path, n, c.section)));
    tips.push_back(c.tip);
    bar.Entries()[n].ResX = 1000 + n;  // a value of its own, to find after the new start
  }
  EXPECT_EQ(LookOf(bar), ExpectedLook(10, tips, 433));

  bar.WriteSetting();
  form_.reset();
  FormMain& again = Start("");
  ASSERT_EQ(again.Entries().Count(), 10);
  EXPECT_EQ(again.Entries()[2].Srcpath, File("VeryLongProgramName.exe"));
  EXPECT_EQ(again.Entries()[2].ResX, 1024);
  for (int i = 3; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i - 3];
    EXPECT_EQ(again.Entries()[i].Section, c.section);
    EXPECT_EQ(again.Entries()[i].Srcpath, c.path);
    EXPECT_EQ(again.Entries()[i].ResX, 1000 + i);
    EXPECT_EQ(again.Entries()[i].ButtonNum, i);
    EXPECT_EQ(test::ControlTip(again.tl1().Handle(), i), c.tip);
  }
}

// ---------------------------------------------------------------------------------------------
// Drops

// A drop without files offers nothing, whether it reaches the bar as an empty list or as a drop
// of the shell's: DragQueryFile counts the empty list of a drop as one file with an empty name.
TEST_F(EntriesTest, ADropWithoutFilesAddsNothing) {
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\n"}}));
  const BarLook before = LookOf(bar);
  EXPECT_EQ(WindowsOpenedBy([&] { bar.DropFiles({}); }), std::vector<std::string>{});
  for (const HWND target : {bar.hwnd(), bar.tl1().Handle()}) {
    EXPECT_EQ(WindowsOpenedBy([&] { ::SendMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({})), 0); }),
              std::vector<std::string>{});
  }
  EXPECT_EQ(LookOf(bar), before);
}

// A drop on the bar or on its toolbar offers the first of the files dropped: the dialog opens in
// its folder with its name (a folder: in it, with no name). Cancel adds nothing.
TEST_F(EntriesTest, ADropOffersTheFirstFileInTheFileDialog) {
  struct Case {
    const char* what;
    bool on_toolbar;
    std::vector<std::string> dropped;
    std::string folder;
    std::string name;
  };
  const Case cases[] = {
      {"two files on the bar",
       false,
       {File("VeryLongProgramName.exe"), File("other.exe")},
       files_,
       "VeryLongProgramName.exe"},
      {"a folder and a file on the toolbar", true, {files_ + "\\sub", File("other.exe")}, files_ + "\\sub", ""},
  };
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad + "\r\n"}}));
  const BarLook before = LookOf(bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    FileDialogSeen seen;
    const HWND target = c.on_toolbar ? bar.tl1().Handle() : bar.hwnd();
    Drive([&] { ::SendMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(c.dropped)), 0); },
          {FileDialogOpened(dialog), ReadFileDialog(dialog, seen), Press(dialog, IDCANCEL)});
    EXPECT_TRUE(SameFolder(seen.folder, c.folder)) << seen.folder;
    EXPECT_EQ(seen.name, c.name);
    EXPECT_EQ(seen.owner, bar.hwnd());
    EXPECT_EQ(LookOf(bar), before);
    // The dialog keeps what the drop gave it.
    EXPECT_TRUE(SameFolder(bar.dl1().InitDir, c.folder)) << bar.dl1().InitDir;
    EXPECT_EQ(bar.dl1().FileName, c.name);
  }
}

// ---------------------------------------------------------------------------------------------
// Removing

// Buttons 1 to 4: the notepad entry, the long-named program and a path that names no file.
std::string FourButtons(const std::string& very_long, const std::string& extra_main = "") {
  return "[main]\r\nentry=4\r\n" + extra_main +
         "2=e2\r\n3=e3\r\n4=e4\r\n"
         "[e2]\r\nSrcpath=" +
         kNotepad +
         "\r\nButtonNum=2\r\nResX=802\r\n"
         "[e3]\r\nSrcpath=" +
         very_long +
         "\r\nButtonNum=7\r\nResX=803\r\nSmd=3\r\n"
         "[e4]\r\nSrcpath=C:\\no\\such\\missing.exe\r\nButtonNum=9\r\nResX=804\r\n";
}

// Deleting button d rebuilds the toolbar from the table: the entries after d move down one place
// with all their fields (ButtonNum is not renumbered), the keys are tag1..tagN without gaps, each
// button shows its own image, and the bar keeps its width. Each case starts from the four buttons
// the settings file lists (a build from the file sets the bar to one row of them, 193 px).
TEST_F(EntriesTest, DelRemovesTheEntryAndMovesTheLaterOnesDown) {
  struct Case {
    int d;
    std::vector<std::string> sections_left;
    std::vector<std::string> tips_left;
  };
  const Case cases[] = {
      {2, {"e3", "e4"}, {"VeryLongProg", ""}},
      {3, {"e2", "e4"}, {"notepad.exe", ""}},
      {4, {"e2", "e3"}, {"notepad.exe", "VeryLongProg"}},
  };
  const std::string four_buttons = FourButtons(File("VeryLongProgramName.exe"));
  FormMain& bar = Start(four_buttons);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    test::PutFile(IniPath(), four_buttons);
    bar.SetLoad();
    ASSERT_EQ(WidthPx(bar.hwnd()), 193);
    std::vector<std::string> entries;
    for (int i = 1; i <= 4; ++i) entries.push_back(Describe(bar.Entries()[i]));
    ASSERT_EQ(bar.Entries()[3].ButtonNum, 7);
    bar.State().MenuButtonIndex = c.d;
    bar.DeleteEntry();

    EXPECT_EQ(LookOf(bar), ExpectedLook(3, c.tips_left, 193));
    EXPECT_EQ(Describe(bar.Entries()[1]), entries[0]);
    for (int i = 2; i <= 3; ++i) EXPECT_EQ(Describe(bar.Entries()[i]), entries[i < c.d ? i - 1 : i]) << i;
    EXPECT_EQ(bar.Entries()[2].Section, c.sections_left[0]);
    EXPECT_EQ(bar.Entries()[3].Section, c.sections_left[1]);

    // The next save lists the entries left in their new order.
    bar.WriteSetting();
    const IniDocument saved = IniDocument::Parse(test::FileBytes(IniPath()).value_or(""));
    EXPECT_EQ(saved.Get("main", "entry"), "3");
    EXPECT_EQ(saved.Get("main", "2"), c.sections_left[0]);
    EXPECT_EQ(saved.Get("main", "3"), c.sections_left[1]);
  }
}

TEST_F(EntriesTest, DeletingTheOnlyAddedEntryLeavesTheFixedButton) {
  FormMain& bar = Start("[main]\r\n");
  ASSERT_EQ(bar.AppendEntry(kNotepad), 2);
  const int width = WidthPx(bar.hwnd());
  EXPECT_EQ(width, 113);
  bar.State().MenuButtonIndex = 2;
  bar.DeleteEntry();
  EXPECT_EQ(LookOf(bar), ExpectedLook(1, {}, width));
}

// A bar of more buttons than a clear deletes one by one gets a new toolbar control on a rebuild:
// it must be the old one again in all but its handle (place, id, drop target, one tips window,
// the tips, and the events that expand the bar), and the old one must be gone.
TEST_F(EntriesTest, ARebuildOfManyButtonsMakesTheToolbarAnewWithEverythingItHad) {
  std::string ini = "[main]\r\nentry=13\r\n";
  for (int i = 2; i <= 13; ++i) ini += std::to_string(i) + "=e" + std::to_string(i) + "\r\n";
  for (int i = 2; i <= 13; ++i) ini += "[e" + std::to_string(i) + "]\r\nSrcpath=" + kNotepad + "\r\n";
  FormMain& bar = Start(ini);
  auto tips_windows = [] {
    int n = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
          if (ClassOf(w) == TOOLTIPS_CLASSA) ++*reinterpret_cast<int*>(lp);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
  };
  const HWND old = bar.tl1().Handle();
  const RECT old_place = WindowRect(old);
  const int old_id = ::GetDlgCtrlID(old);
  const int tips_before = tips_windows();
  ASSERT_GT(bar.tl1().Count(), Toolbar::kRemakeAbove);

  bar.State().MenuButtonIndex = 5;
  bar.DeleteEntry();

  const HWND made = bar.tl1().Handle();
  ASSERT_NE(made, old);
  EXPECT_FALSE(::IsWindow(old));
  EXPECT_EQ(::GetParent(made), bar.hwnd());
  EXPECT_EQ(::GetDlgCtrlID(made), old_id);
  EXPECT_TRUE(::IsWindowVisible(made));
  const RECT place = WindowRect(made);
  EXPECT_EQ(place.left, old_place.left);
  EXPECT_EQ(place.top, old_place.top);
  EXPECT_TRUE(::GetWindowLongA(made, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(tips_windows(), tips_before);
  std::vector<std::string> tips(12, "notepad.exe");
  tips[0] = "Return Dfault";
  EXPECT_EQ(test::ControlTips(made), tips);
  EXPECT_EQ(::SendMessageA(made, TB_BUTTONCOUNT, 0, 0), 12);

  // The toolbar's own events reach the bar: the pointer on it expands the collapsed bar.
  CollapseBar(bar);
  ASSERT_FALSE(bar.BarExpanded());
  ::SendMessageA(made, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(bar.BarExpanded());
}

// "DEL" on "Return Dfault" or beyond the last button changes nothing.
TEST_F(EntriesTest, OnlyEntriesCanBeRemoved) {
  FormMain& bar = Start(FourButtons(File("VeryLongProgramName.exe")));
  const BarLook before = LookOf(bar);
  for (const int index : {1, 0, 5}) {
    SCOPED_TRACE(index);
    bar.State().MenuButtonIndex = index;
    bar.DeleteEntry();
    EXPECT_EQ(LookOf(bar), before);
    bar.RemoveEntry(index);
    EXPECT_EQ(LookOf(bar), before);
  }
}

// The rebuild reads "IconSize" from the settings file as it is then (each case starts from a
// build at 48 pixels): without a number the images are 32 pixels, a number below 8 gives 8.
TEST_F(EntriesTest, TheRebuildTakesTheImageSizeFromTheSettingsFile) {
  struct Case {
    std::optional<std::string> icon_size;
    int image_size;
  };
  const Case cases[] = {{std::nullopt, 32}, {"abc", 32}, {"4", 8}, {"20", 20}};
  const std::string four_buttons = FourButtons(File("VeryLongProgramName.exe"), "IconSize=48\r\n");
  FormMain& bar = Start(four_buttons);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon_size.value_or("(absent)"));
    test::PutFile(IniPath(), four_buttons);
    bar.SetLoad();
    ASSERT_EQ(bar.ImageList1().ImageWidth(), 48);
    const int width = WidthPx(bar.hwnd());
    ASSERT_TRUE(WriteIniFile(IniPath(), "main", "IconSize", c.icon_size));
    bar.RemoveEntry(2);
    EXPECT_EQ(bar.ImageList1().ImageHeight(), c.image_size);
    EXPECT_EQ(bar.tl1().ButtonSizePx().cx, c.image_size + 8);
    EXPECT_EQ(bar.tl1().ButtonSizePx().cy, c.image_size + 6);
    EXPECT_EQ(LookOf(bar), ExpectedLook(3, {"VeryLongProg", ""}, width, c.image_size));
  }
}

// ---------------------------------------------------------------------------------------------
// Customising

TEST_F(EntriesTest, CustomizeOkStoresIntoThatEntryAndTheCloseBoxChangesNothing) {
  FormMain& bar = Start(Ini({{"notepad.exe", "Srcpath=" + kNotepad +
                                                 "\r\nResX=1024\r\nResY=768\r\nColorD=16\r\nRefr=60\r\nSmd=1\r\n"
                                                 "CDdata=1\r\nButtonNum=2\r\nCommandLine=-x\r\n"},
                             {"", "Srcpath=" + kNotepad + "\r\n"},
                             {"third", "Srcpath=" + kNotepad + "\r\nResX=640\r\n"}}));
  ASSERT_EQ(bar.Entries().Count(), 4);
  ASSERT_EQ(bar.Entries()[3].Section, "");
  std::vector<std::string> entries;
  for (int i = 1; i <= 4; ++i) entries.push_back(Describe(bar.Entries()[i]));
  const BarLook look = LookOf(bar);

  // "OK" stores the dialog's values into entry 2 only.
  HWND dialog = nullptr;
  std::string resolution_shown;
  bar.State().MenuButtonIndex = 2;
  Drive([&] { bar.CustomizeEntry(); },
        {EntryDialogOpened(dialog, "Customize notepad.exe"),
         Do([&] { resolution_shown = TextOf(::GetDlgItem(dialog, kRescombo)); }), SetText(dialog, kRescombo, "800*600"),
         SetText(dialog, kColcombo, "32Bit"), SetText(dialog, kRefcombo, "75"), SetChecked(dialog, kCDDcheck, false),
         SetChecked(dialog, kScrcheck, true), Press(dialog, kSwmod2), Press(dialog, kCommand1)});
  EXPECT_EQ(resolution_shown, "1024*768");
  LaunchEntry want;
  want.Srcpath = kNotepad;
  want.ResX = 800;
  want.ResY = 600;
  want.ColorD = 32;
  want.Refr = 75;
  want.Smd = 2;
  want.ScreenSaver = 1;
  want.CDdata = 0;
  want.ButtonNum = 2;
  want.CommandLine = "-x";
  want.buttonCap = "no ent";
  want.Section = "notepad.exe";
  EXPECT_EQ(Describe(bar.Entries()[2]), Describe(want));
  for (const int i : {1, 3, 4}) EXPECT_EQ(Describe(bar.Entries()[i]), entries[i - 1]) << i;

  // An entry whose section name is empty: the caption is "Customize " alone; the close box stores
  // nothing.
  bar.State().MenuButtonIndex = 3;
  Drive([&] { bar.CustomizeEntry(); }, {EntryDialogOpened(dialog, "Customize "), SetText(dialog, kRescombo, "800*600"),
                                        Press(dialog, kSwmod3), CloseBox(dialog)});
  EXPECT_EQ(Describe(bar.Entries()[3]), entries[2]);
  EXPECT_EQ(LookOf(bar), look);

  // "Return Dfault" and a place beyond the last button open nothing.
  for (const int index : {1, 5}) {
    bar.State().MenuButtonIndex = index;
    EXPECT_EQ(WindowsOpenedBy([&] { bar.CustomizeEntry(); }), std::vector<std::string>{}) << index;
  }
}

}  // namespace
}  // namespace pelmora
