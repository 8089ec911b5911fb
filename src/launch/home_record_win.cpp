/*
 * Reads, writes and removes the home record file beside the settings file, and gives process
 * creation times so a reader can tell whether the record's writer still runs. ReadHomeRecordText
 * tells an absent file (nullopt) from one that exists but cannot be read whole (empty text).
 * ProcessStartTime gives nullopt for an ended or unopenable process.
 */
#include "launch/home_record_win.h"

#include <windows.h>

#include "platform/handles_win.h"
#include "storage/settings_file_win.h"

namespace pelmora {
namespace {

// Any larger file reads as the empty text instead of being loaded.
constexpr DWORD kLargestRecord = 4096;  // a real record is a few hundred bytes

std::uint64_t Ticks(const FILETIME& t) {
  // FILETIME splits one 64-bit count of 100-ns ticks into two 32-bit halves: the high half is
  // shifted up and the low half ORed in.
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::optional<std::uint64_t> StartTimeOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return Ticks(created);
}

}  // namespace

std::string HomeRecordPath() {
  std::string path = IniPath();
  const std::string ini = ".ini";
  // Only a trailing ".ini" is cut: "C:\x\pelmora.ini" gives "C:\x\pelmora.home", while
  // "C:\x\settings" gives "C:\x\settings.home".
  if (path.size() >= ini.size() && path.compare(path.size() - ini.size(), ini.size(), ini) == 0)
    path.resize(path.size() - ini.size());
  return path + ".home";
}

bool WriteHomeRecord(const std::string& path, const HomeRecord& record) {
  return ReplaceFileWith(path, FormatHomeRecord(record));
}

std::optional<std::string> ReadHomeRecordText(const std::string& path) {
  UniqueFileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return std::string();  // there, but unreadable: treated as torn, so it is removed
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestRecord) return std::string();
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD done = 0;
  // A zero-length file skips the read and comes back as empty text; a short read also gives empty
  // text.
  if (!text.empty() && (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) ||
                        done != text.size()))
    return std::string();
  return text;
}

void RemoveHomeRecord(const std::string& path) { ::DeleteFileA(path.c_str()); }

// Zero when this process's own times cannot be read.
std::uint64_t OwnProcessStartTime() { return StartTimeOf(::GetCurrentProcess()).value_or(0); }

std::optional<std::uint64_t> ProcessStartTime(std::uint32_t pid) {
  UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  // A process that has ended but whose handle someone still holds is not running.
  DWORD code = 0;
  // If GetExitCodeProcess itself fails, the start-time query is still tried rather than the
  // process counting as ended.
  if (::GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return std::nullopt;
  return StartTimeOf(process.get());
}

}  // namespace pelmora
