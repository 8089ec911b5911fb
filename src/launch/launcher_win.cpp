#include "launch/launcher_win.h"

#include <tlhelp32.h>

#include <algorithm>

#include "launch/display_settings_win.h"
#include "launch/entry_actions_win.h"
#include "launch/home_record_win.h"
#include "launch/launch_rules.h"
#include "launch/run_program_win.h"
#include "platform/handles_win.h"
#include "platform/pending_events_win.h"
#include "resources/resource_ids.h"
#include "storage/code_page_win.h"
#include "storage/number_rule.h"
#include "storage/registry_win.h"

namespace pelmora {
namespace {

constexpr const char* kCdromKey = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// The launcher whose window hook is installed (one bar per process follows at a time).
Launcher* g_hooked = nullptr;

std::int64_t Now() { return static_cast<std::int64_t>(::GetTickCount64()); }

std::string FileNameOf(const std::string& path) {
  return path.substr(FileNameStart(path, *SystemCodePage()));
}

bool SameText(const std::string& a, const std::string& b) { return ::lstrcmpiA(a.c_str(), b.c_str()) == 0; }

std::string ImagePathOf(DWORD pid) {
  UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  if (!::QueryFullProcessImageNameA(process.get(), 0, path, &size)) return {};
  return std::string(path, size);
}

void CALLBACK WindowEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (!g_hooked || !window || object != OBJID_WINDOW || child != CHILDID_SELF) return;
  if (::GetAncestor(window, GA_ROOT) != window) return;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid) g_hooked->WindowAppeared(pid);
}

// The screen-saver and CD-autorun values as they were before a launch.
void RestoreSwitches(const HomeRecord& home) {
  if (home.cd_autorun)
    static_cast<void>(WriteRegNumber(kHkeyLocalMachine, kCdromKey, "AutoRun", static_cast<std::int32_t>(*home.cd_autorun)));
  else
    static_cast<void>(DeleteRegValue(kHkeyLocalMachine, kCdromKey, "AutoRun"));
  if (home.screen_save_active) {
    static_cast<void>(WriteRegString(kHkeyCurrentUser, kDesktopKey, "ScreenSaveActive", *home.screen_save_active));
    const bool active = RoundToInt16(ParseNumber(*home.screen_save_active)).value_or(0) != 0;
    static_cast<void>(::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE));
  } else {
    static_cast<void>(DeleteRegValue(kHkeyCurrentUser, kDesktopKey, "ScreenSaveActive"));
  }
}

void PutBack(const HomeRecord& home) {
  static_cast<void>(ReturnToDisplayMode(home.width, home.height, home.bits_per_pel, home.frequency));
  RestoreSwitches(home);
}

// What a return home puts back: the mode in use now and the two values about to be overwritten.
HomeRecord CaptureHome() {
  HomeRecord home;
  home.writer_pid = ::GetCurrentProcessId();
  home.writer_started = OwnProcessStartTime();
  DEVMODEA mode{};
  if (GetDisplayMode(-1, mode)) {
    home.width = mode.dmPelsWidth;
    home.height = mode.dmPelsHeight;
    home.bits_per_pel = mode.dmBitsPerPel;
    home.frequency = mode.dmDisplayFrequency;
  }
  home.screen_save_active = TryReadRegString(kHkeyCurrentUser, kDesktopKey, "ScreenSaveActive");
  home.cd_autorun = TryReadRegNumber(kHkeyLocalMachine, kCdromKey, "AutoRun");
  return home;
}

}  // namespace

Launcher::~Launcher() {
  if (g_hooked == this) g_hooked = nullptr;
  for (HWINEVENTHOOK hook : window_hooks_)
    if (hook) ::UnhookWinEvent(hook);
}

void Launcher::Attach(LaunchHost& bar) {
  bar_ = &bar;
  follower_.SetNotify(bar.hwnd(), kFollowMessage);
}

std::optional<HomeRecord> Launcher::RecoverHome() {
  const std::string path = HomeRecordPath();
  const std::optional<std::string> text = ReadHomeRecordText(path);
  if (!text) return std::nullopt;
  const std::optional<HomeRecord> record = ParseHomeRecord(*text);
  const std::optional<std::uint64_t> live = record ? ProcessStartTime(record->writer_pid) : std::nullopt;
  switch (JudgeHomeRecord(record, live)) {
    case HomeRecordAction::kLeaveAlone:
      return std::nullopt;
    case HomeRecordAction::kDiscard:
      RemoveHomeRecord(path);
      return std::nullopt;
    case HomeRecordAction::kRestore:
      break;
  }
  PutBack(*record);
  RemoveHomeRecord(path);
  return record;
}

void Launcher::Click(int index) {
  LaunchHost& bar = *bar_;
  EntryTable& entries = bar.Entries();
  if (!entries.Has(index)) return;
  bar.PlayCue(IDR_CUE_CLICK);
  if (index > 1 && entries[index].ReturnHome != 0) {
    ClickReturning(index);
    return;
  }
  ApplyEntryDisplay(entries[index]);
  ApplyEntrySwitches(entries[index]);
  // "Return Dfault", or an entry that switches for good: the mode now in force is the one to keep,
  // so nothing returns to the home mode any more.
  ForgetHome();
  if (index > 1) {
    ProcessPendingEvents();
    if (bar.Unloaded()) return;  // the bar was closed meanwhile: it has saved and ended
    // The entry is looked up again: the events that just ran may have changed the table.
    if (entries.Has(index))
      RunEntryProgram(bar.hwnd(), entries[index].Srcpath.value_or(""), entries[index].Smd, StartFolderOf(entries[index]));
  }
  bar.RefreshButtons();
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  bar.CheckMePos();
}

void Launcher::ClickReturning(int index) {
  LaunchHost& bar = *bar_;
  EntryTable& entries = bar.Entries();
  // The first launch records home; a second one while the first is followed keeps that record.
  if (!home_) {
    home_ = CaptureHome();
    // Without a record on disk the return still happens; only a crash of the bar would then leave
    // the display switched until the next "Return Dfault".
    static_cast<void>(WriteHomeRecord(HomeRecordPath(), *home_));
  }
  const LaunchEntry& entry = entries[index];
  static_cast<void>(SwitchDisplayForNow(entry.ResX, entry.ResY, entry.Refr, entry.ColorD));
  ApplyEntrySwitches(entry);
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  if (entries.Has(index)) {
    const LaunchEntry& now = entries[index];
    const std::string path = now.Srcpath.value_or("");
    const int key = next_key_++;
    const ProgramFollower::How how =
        follower_.Start(key, path, ShowCommandFor(now.Smd), StartFolderOf(now), bar.hwnd());
    Followed launch;
    launch.book_id = how == ProgramFollower::How::kNone ? book_.BeginUnfollowable() : book_.Begin(Now());
    launch.wait_for = FileNameOf(now.WaitFor.value_or(""));
    launch.folder = FolderOf(path, *SystemCodePage());
    launches_[key] = std::move(launch);
  }
  bar.RefreshButtons();
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  bar.CheckMePos();
}

void Launcher::ReturnDfault() {
  LaunchHost& bar = *bar_;
  EntryTable& entries = bar.Entries();
  if (!entries.Has(1)) return;
  ApplyEntryDisplay(entries[1]);
  ApplyEntrySwitches(entries[1]);
  ForgetHome();
  bar.RefreshButtons();
  bar.CheckMePos();
}

bool Launcher::HandleMessage(UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_TIMER && wp == kHandOffTimer) {
    ::KillTimer(bar_->hwnd(), kHandOffTimer);
    book_.Tick(Now());
    Settle();
    return true;
  }
  if (message != kFollowMessage) return false;
  const auto found = launches_.find(static_cast<int>(wp));
  if (found == launches_.end()) return true;  // a launch let go of already
  const int id = found->second.book_id;
  if (lp == kAdoptedProcessEnded)
    book_.AdoptedEnded(id, Now());
  else if (lp == kFollowedProcessEnded)
    book_.JobCount(id, 0, Now());
  else
    book_.JobCount(id, follower_.ActiveCount(found->first), Now());
  Settle();
  return true;
}

void Launcher::Settle() {
  for (auto it = launches_.begin(); it != launches_.end();) {
    if (book_.Ended(it->second.book_id)) {
      follower_.Drop(it->first);
      it = launches_.erase(it);
      continue;
    }
    Followed& launch = it->second;
    if (!book_.AwaitingHandOff(launch.book_id)) {
      launch.searched = false;
    } else if (!launch.searched) {
      // The program the launcher handed over to may be running already.
      launch.searched = true;
      AdoptRunning(it->first, launch);
    }
    ++it;
  }
  UpdateWindowHook();
  const HWND window = bar_->hwnd();
  if (const std::optional<std::int64_t> deadline = book_.NextDeadline())
    ::SetTimer(window, kHandOffTimer, static_cast<UINT>(std::clamp<std::int64_t>(*deadline - Now(), 1, 0x7FFFFFFF)),
               nullptr);
  else
    ::KillTimer(window, kHandOffTimer);
  if (home_ && !book_.ModeHeld()) ReturnHome(true);
}

bool Launcher::IsHandOff(const Followed& launch, const std::string& image_path) const {
  if (image_path.empty()) return false;
  if (!launch.wait_for.empty() && SameText(FileNameOf(image_path), launch.wait_for)) return true;
  if (launch.folder.empty()) return false;
  std::string folder = launch.folder;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return image_path.size() > folder.size() && SameText(image_path.substr(0, folder.size()), folder);
}

void Launcher::AdoptRunning(int key, Followed& launch) {
  if (launch.wait_for.empty()) return;
  UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry)) {
    if (!SameText(FileNameOf(entry.szExeFile), launch.wait_for)) continue;
    if (follower_.Adopt(key, entry.th32ProcessID)) book_.Adopt(launch.book_id, Now());
  }
}

void Launcher::WindowAppeared(DWORD pid) {
  if (pid == ::GetCurrentProcessId() || !book_.AnyAwaitingHandOff()) return;
  const std::string image = ImagePathOf(pid);
  bool adopted = false;
  for (auto& [key, launch] : launches_) {
    if (!book_.AwaitingHandOff(launch.book_id) || !IsHandOff(launch, image)) continue;
    if (follower_.Adopt(key, pid)) {
      book_.Adopt(launch.book_id, Now());
      adopted = true;
    }
  }
  if (adopted) Settle();
}

void Launcher::UpdateWindowHook() {
  const bool wanted = book_.AnyAwaitingHandOff();
  if (wanted && !window_hooks_[0]) {
    // Out of context: the events come to this thread through its message loop, no code of the bar
    // runs in other programs. A window is seen when it is made and when it is shown (Wine reports
    // the making); the destruction of windows in between would wake the bar for nothing.
    for (int i = 0; i < 2; ++i) {
      const DWORD event = i == 0 ? EVENT_OBJECT_CREATE : EVENT_OBJECT_SHOW;
      window_hooks_[i] =
          ::SetWinEventHook(event, event, nullptr, WindowEvent, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    }
    g_hooked = this;
  } else if (!wanted && window_hooks_[0]) {
    for (HWINEVENTHOOK& hook : window_hooks_) {
      if (hook) ::UnhookWinEvent(hook);
      hook = nullptr;
    }
    if (g_hooked == this) g_hooked = nullptr;
  }
}

void Launcher::StopFollowing() {
  follower_.DropAll();
  launches_.clear();
  book_.Clear();
  UpdateWindowHook();
  if (bar_ && bar_->hwnd()) ::KillTimer(bar_->hwnd(), kHandOffTimer);
}

void Launcher::ForgetHome() {
  if (!home_) return;
  StopFollowing();
  RemoveHomeRecord(HomeRecordPath());
  home_.reset();
}

void Launcher::ReturnHome(bool check_position) {
  if (!home_) return;
  StopFollowing();
  // The record goes only once home is back, so that a crash in between still finds it.
  PutBack(*home_);
  ForgetHome();
  if (check_position && bar_ && !bar_->Unloaded()) bar_->CheckMePos();
}

void Launcher::End() { ReturnHome(false); }

}  // namespace pelmora
