/*
 * Starts a launch's program so that its end can be seen, and reports that end to a window as
 * posted messages that carry the launch key. Start puts the suspended process into a job whose
 * completion port is drained by one worker thread, which posts each job notification. When the job
 * cannot take it, a registered wait on the process handle posts kFollowedProcessEnded instead, and
 * Adopt adds such waits for other processes, posting kAdoptedProcessEnded. A file that is not an
 * .exe is opened by a second copy of this program, placed in the job and started with
 * kOpenInJobSwitch; RunOpenInJobHelper decodes its hex arguments. SetNotify must come before the
 * first Start, because the worker and each wait copy the window and message when they are made.
 */
#include "launch/program_follower_win.h"

#include <shellapi.h>

#include <cctype>
#include <cstring>

#include "platform/program_folder_win.h"

namespace pelmora {

namespace {

constexpr ULONG_PTR kStopWorker = 0;  // the port's key that ends the worker; launch keys are > 0
constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED, which older headers lack

// Runs on a thread-pool thread; `context` is the Wait, which StopWaits keeps alive until no
// callback is running.
void CALLBACK ProcessEnded(void* context, BOOLEAN) {
  const auto* wait = static_cast<const ProgramFollower::Wait*>(context);
  ::PostMessageA(wait->window, wait->message, wait->key, wait->what);
}

bool IsExecutable(const std::string& path) {
  // The last dot, backslash or slash decides: "C:\a.b\run" ends at a backslash and is not
  // executable, while "C:\Games\RUN.EXE" lowercases to ".exe" and is.
  const size_t dot = path.find_last_of(".\\/");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".exe";
}

// Two upper-case hex digits per byte, so a field with blanks or quotes crosses the helper's
// command line as one token; empty text becomes "-" so that the field still exists.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (bytes.empty()) return "-";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// "-" decodes back to empty text; an odd length or a non-hex digit gives nullopt; "4A" gives the
// one byte 4*16+10.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex == "-") return std::string();
  if (hex.empty() || hex.size() % 2) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = value(hex[i]);
    const int low = value(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

// Starts `application` with `command_line` suspended, in `folder` (none: the bar's own) and with
// the show command, as the shell would start an executable. The caller resumes it.
bool CreateSuspended(const std::string& application, std::string command_line, int show_command,
                     const std::string& folder, PROCESS_INFORMATION& started) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_command);
  // The main thread starts suspended so the process can be put into the job before it runs.
  return ::CreateProcessA(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started) != FALSE;
}

}  // namespace

ProgramFollower::~ProgramFollower() {
  DropAll();
  if (worker_.joinable()) {
    ::PostQueuedCompletionStatus(port_.get(), 0, kStopWorker, nullptr);
    worker_.join();
  }
}

void ProgramFollower::SetNotify(HWND window, UINT message) {
  window_ = window;
  message_ = message;
}

bool ProgramFollower::EnsureWorker() {
  if (worker_.joinable()) return true;
  // Created on first use and shared by every job; the jobs are told apart by completion key.
  port_.reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!port_) return false;
  const HANDLE port = port_.get();
  const HWND window = window_;
  const UINT message = message_;
  // The worker blocks on the port and only ever posts: all decisions are the window thread's.
  worker_ = std::thread([port, window, message] {
    for (;;) {
      DWORD job_message = 0;
      ULONG_PTR key = 0;
      LPOVERLAPPED detail = nullptr;
      // A failed dequeue also ends the worker; the `detail` pointer is never used.
      if (!::GetQueuedCompletionStatus(port, &job_message, &key, &detail, INFINITE)) return;
      if (key == kStopWorker) return;
      ::PostMessageA(window, message, static_cast<WPARAM>(key), static_cast<LPARAM>(job_message));
    }
  });
  return true;
}

UniqueKernelHandle ProgramFollower::NewJob(int key) {
  // Without the worker no job is made, and Start then follows the process through its handle.
  if (!EnsureWorker()) return {};
  UniqueKernelHandle job(::CreateJobObjectA(nullptr, nullptr));
  if (!job) return {};
  // Children may leave the job when they ask to; closing the job ends nobody.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT port{};
  // The worker posts this key back as WPARAM, so the window can find the launch.
  port.CompletionKey = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(key));
  port.CompletionPort = port_.get();
  // If either setting fails, the job handle closes as it leaves scope and the caller gets no job.
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !::SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &port, sizeof port))
    return {};
  return job;
}

bool ProgramFollower::WatchHandle(Launch& launch, int key, UniqueKernelHandle process, LPARAM what) {
  // Kept on the heap so its address stays fixed for the callback while `launch.waits` grows.
  auto wait = std::make_unique<Wait>();
  wait->process = std::move(process);
  wait->window = window_;
  wait->message = message_;
  wait->key = static_cast<WPARAM>(key);
  wait->what = what;
  // One message per process end; on failure the Wait and its process handle are freed here.
  if (!::RegisterWaitForSingleObject(&wait->registration, wait->process.get(), ProcessEnded, wait.get(), INFINITE,
                                     WT_EXECUTEONLYONCE))
    return false;
  launch.waits.push_back(std::move(wait));
  return true;
}

ProgramFollower::How ProgramFollower::Start(int key, const std::string& path, int show_command,
                                            const std::string& folder, HWND owner) {
  Launch launch;
  launch.job = NewJob(key);
  PROCESS_INFORMATION started{};
  bool created = false;
  if (IsExecutable(path)) {
    created = CreateSuspended(path, "\"" + path + "\"", show_command, folder, started);
    // Only a start refused for elevation retries through ShellExecuteEx; any other failure falls
    // through to the unfollowed shell start below.
    if (!created && ::GetLastError() == kElevationRequired) {
      // Elevation goes through the shell; its process handle is what can be followed.
      SHELLEXECUTEINFOA run{};
      run.cbSize = sizeof run;
      run.fMask = SEE_MASK_NOCLOSEPROCESS;
      run.hwnd = owner;
      run.lpFile = path.c_str();
      run.lpDirectory = folder.empty() ? nullptr : folder.c_str();
      run.nShow = show_command;
      if (!::ShellExecuteExA(&run) || !run.hProcess) return How::kNone;
      UniqueKernelHandle process(run.hProcess);
      // The elevated process is already running when it joins the job, so children it made before
      // this point are outside it.
      if (launch.job && ::AssignProcessToJobObject(launch.job.get(), process.get())) {
        launches_[key] = std::move(launch);
        return How::kJob;
      }
      launch.job.reset();
      if (!WatchHandle(launch, key, std::move(process), kFollowedProcessEnded)) return How::kNone;
      launches_[key] = std::move(launch);
      return How::kProcess;
    }
  } else {
    // A document, a shortcut, a batch file: the bar's helper opens it from inside the job.
    const std::string self = ProgramPath();
    // The switch, the show command in decimal, then the owner handle's value as decimal text, the
    // folder and the path, each of the last three hex-encoded.
    const std::string command = "\"" + self + "\" " + kOpenInJobSwitch + " " + std::to_string(show_command) + " " +
                                Hex(std::to_string(reinterpret_cast<UINT_PTR>(owner))) + " " + Hex(folder) + " " +
                                Hex(path);
    created = !self.empty() && CreateSuspended(self, command, SW_SHOWNORMAL, folder, started);
  }
  if (!created) {
    // Anything the bar cannot start itself goes to the shell as a launch always did, unfollowed.
    static_cast<void>(::ShellExecuteA(owner, nullptr, path.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(),
                                      show_command));
    return How::kNone;
  }
  UniqueKernelHandle process(started.hProcess);
  UniqueKernelHandle thread(started.hThread);
  How how = How::kNone;
  // If the job fails, the handle is watched; if both fail, the program still runs, but Start
  // returns kNone and keeps no record.
  if (launch.job && ::AssignProcessToJobObject(launch.job.get(), process.get())) {
    how = How::kJob;
  } else {
    launch.job.reset();
    if (WatchHandle(launch, key, std::move(process), kFollowedProcessEnded)) how = How::kProcess;
  }
  ::ResumeThread(thread.get());
  if (how != How::kNone) launches_[key] = std::move(launch);
  return how;
}

int ProgramFollower::ActiveCount(int key) const {
  const auto found = launches_.find(key);
  if (found == launches_.end()) return 0;
  const Launch& launch = found->second;
  // The job's live process count, which includes the helper and anything started from it; a
  // program with one running child gives 2.
  if (launch.job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!::QueryInformationJobObject(launch.job.get(), JobObjectBasicAccountingInformation, &info, sizeof info,
                                     nullptr))
      return 1;  // cannot be asked: taken as still running rather than ended
    return static_cast<int>(info.ActiveProcesses);
  }
  // Without a job only the started process's own wait counts: 1 while it runs, 0 once it is
  // signaled; adopted processes are not counted.
  if (!launch.waits.empty() && launch.waits.front()->what == kFollowedProcessEnded)
    return ::WaitForSingleObject(launch.waits.front()->process.get(), 0) == WAIT_TIMEOUT ? 1 : 0;
  return 0;
}

bool ProgramFollower::Adopt(int key, DWORD pid) {
  const auto found = launches_.find(key);
  if (found == launches_.end()) return false;
  Launch& launch = found->second;
  // A window event and a process search that find the same pid add one wait, not two.
  for (DWORD known : launch.adopted)
    if (known == pid) return false;
  UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process || !WatchHandle(launch, key, std::move(process), kAdoptedProcessEnded)) return false;
  launch.adopted.push_back(pid);
  return true;
}

void ProgramFollower::StopWaits(Launch& launch) {
  // INVALID_HANDLE_VALUE: returns once a callback that is running has finished, so none outlives
  // its wait.
  for (const std::unique_ptr<Wait>& wait : launch.waits)
    if (wait->registration) ::UnregisterWaitEx(wait->registration, INVALID_HANDLE_VALUE);
  // Clearing frees each Wait and closes its handle, which happens only after all of them are
  // unregistered.
  launch.waits.clear();
}

void ProgramFollower::Drop(int key) {
  const auto found = launches_.find(key);
  if (found == launches_.end()) return;
  StopWaits(found->second);
  launches_.erase(found);
}

void ProgramFollower::DropAll() {
  for (auto& [key, launch] : launches_) StopWaits(launch);
  launches_.clear();
}

// Runs in the helper process. It gives nullopt when the line lacks the switch, otherwise an exit
// code: 0 opened, 1 refused by the shell, 2 bad arguments.
std::optional<int> RunOpenInJobHelper(const char* command_line) {
  if (!command_line) return std::nullopt;
  std::string_view rest(command_line);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::string_view flag = kOpenInJobSwitch;
  if (rest.substr(0, flag.size()) != flag) return std::nullopt;
  rest.remove_prefix(flag.size());
  // show, owner, folder, path, separated by single blanks; a missing or damaged field opens nothing.
  std::vector<std::string_view> fields;
  // Runs of blanks between fields are skipped, but a trailing blank adds an empty fifth field,
  // which fails the count.
  while (!rest.empty()) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t end = rest.find(' ');
    fields.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (fields.size() != 4) return 2;
  const std::optional<std::string> owner = FromHex(fields[1]);
  const std::optional<std::string> folder = FromHex(fields[2]);
  const std::optional<std::string> path = FromHex(fields[3]);
  if (!owner || !folder || !path || path->empty()) return 2;
  int show = SW_SHOWNORMAL;
  // A show value that is not a number rejects the line; stoi takes a leading number, so "5x" gives
  // 5.
  try {
    show = std::stoi(std::string(fields[0]));
  } catch (...) {
    return 2;
  }
  HWND owner_window = nullptr;
  try {
    // An owner that does not parse leaves no owner instead of failing.
    owner_window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(*owner)));
  } catch (...) {
  }
  // A handle that no longer names a window is dropped, so the shell gets no owner.
  if (owner_window && !::IsWindow(owner_window)) owner_window = nullptr;
  SHELLEXECUTEINFOA run{};
  run.cbSize = sizeof run;
  // The shell may start the program asynchronously: this process must wait for it, or it would
  // leave the job before the program is in it.
  run.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_DDEWAIT;
  run.hwnd = owner_window;
  run.lpFile = path->c_str();
  run.lpDirectory = folder->empty() ? nullptr : folder->c_str();
  run.nShow = show;
  return ::ShellExecuteExA(&run) ? 0 : 1;
}

}  // namespace pelmora
