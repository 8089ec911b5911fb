#include "storage/settings_file_win.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/handles_win.h"
#include "storage/code_page_win.h"
#include "platform/program_folder_win.h"

namespace pelmora {
namespace {

// A settings file is a few hundred kilobytes at most; anything far larger is not read (and so
// never replaced by a save).
constexpr LONGLONG kLargestFile = 256LL * 1024 * 1024;
constexpr DWORD kChunk = 1 << 20;

bool ReadWhole(HANDLE file, std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(kChunk, bytes.size() - done));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr)) return false;
    if (got == 0) break;  // the file became shorter while being read
    done += got;
  }
  bytes.resize(done);
  return true;
}

bool WriteWhole(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(kChunk, bytes.size() - done));
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data() + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

// Whether the process with this id may be writing a temporary file last written at `written`:
// it is running and started before that moment. A process that no longer runs, or one that started
// later (a new process that took the id of an ended one), is not writing it. A process that exists
// but may not be asked about counts as writing.
bool MayBeSaving(DWORD process_id, const FILETIME& written) {
  const UniqueHandle<HANDLE, CloseFile> process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // that error: no such process
  DWORD exit_code = 0;
  if (::GetExitCodeProcess(process.get(), &exit_code) && exit_code != STILL_ACTIVE) return false;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return true;
  return ::CompareFileTime(&created, &written) <= 0;
}

// The process id in the name of a temporary file of a save of the settings file named `ini_name`
// ("<ini_name>.<process id>.tmp", as SaveTemporaryPath names it); nullopt for any other name.
std::optional<DWORD> TemporaryFileProcess(const std::string& name, const std::string& ini_name) {
  const std::string_view suffix = ".tmp";
  const size_t digits_at = ini_name.size() + 1;
  if (name.size() <= digits_at + suffix.size() || name[ini_name.size()] != '.') return std::nullopt;
  if (::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(ini_name.size()),
                       ini_name.data(), static_cast<int>(ini_name.size())) != CSTR_EQUAL)
    return std::nullopt;
  if (::lstrcmpiA(name.c_str() + name.size() - suffix.size(), suffix.data()) != 0) return std::nullopt;
  const std::string_view digits(name.data() + digits_at, name.size() - digits_at - suffix.size());
  if (digits.size() > 10) return std::nullopt;
  unsigned long long id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<unsigned>(c - '0');
  }
  if (id > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(id);
}

// Removes the temporary files that earlier saves of the settings file at `path` left beside it
// when they were cut off between writing and renaming (the process was killed, the power failed):
// each is named after its process, so they would gather over the years. A file of a process that
// may still be saving (another copy of the bar closing at this moment) stays.
void RemoveLeftoverTemporaryFiles(const std::string& path) {
  // By characters: in a double-byte code page a trail byte of a folder's name can be "\\".
  const size_t name_at = FileNameStart(path, *SystemCodePage());
  const std::string folder = path.substr(0, name_at);
  const std::string ini_name = path.substr(name_at);
  WIN32_FIND_DATAA found{};
  const UniqueFindHandle search(::FindFirstFileA((path + ".*.tmp").c_str(), &found));
  if (!search.valid()) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::optional<DWORD> process = TemporaryFileProcess(found.cFileName, ini_name);
    if (!process || MayBeSaving(*process, found.ftLastWriteTime)) continue;
    ::DeleteFileA((folder + found.cFileName).c_str());  // one that cannot go stays for a later save
  } while (::FindNextFileA(search.get(), &found));
}

}  // namespace

std::string IniPath() {
  const std::string module = ProgramPath();
  // By characters: in a double-byte code page a trail byte of a folder's name can be "\\".
  const size_t name_at = FileNameStart(module, *SystemCodePage());
  const std::string folder = name_at == 0 ? std::string(".") : module.substr(0, name_at - 1);
  std::string name = module.substr(name_at);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return folder + "\\" + name + ".ini";
}

std::optional<IniDocument> TryLoadIniFile(const std::string& path) {
  UniqueFileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return IniDocument(SystemCodePage());
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > kLargestFile) return std::nullopt;
  try {
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    if (!ReadWhole(file.get(), bytes)) return std::nullopt;
    return IniDocument::Parse(bytes, SystemCodePage());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

IniDocument LoadIniFile(const std::string& path) {
  std::optional<IniDocument> doc = TryLoadIniFile(path);
  return doc ? std::move(*doc) : IniDocument(SystemCodePage());
}

std::string SaveTemporaryPath(const std::string& path) {
  return path + "." + std::to_string(::GetCurrentProcessId()) + ".tmp";
}

bool ReplaceFileWith(const std::string& path, const std::string& bytes) {
  const std::string temp = SaveTemporaryPath(path);
  bool written = false;
  {
    UniqueFileHandle file(
        ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;  // nothing was created
    // The data must be on the disk before the rename makes them the file.
    written = WriteWhole(file.get(), bytes) && ::FlushFileBuffers(file.get());
  }
  if (written && ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  ::DeleteFileA(temp.c_str());  // the old file stays as it was
  return false;
}

bool SaveIniFile(const std::string& path, const IniDocument& doc) {
  // A read-only settings file stays as it is, as it does for the profile functions. Windows'
  // rename refuses to replace it anyway; Wine's would not.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  bool saved = false;
  try {
    saved = ReplaceFileWith(path, doc.Serialize());
  } catch (const std::bad_alloc&) {
    saved = false;
  }
  if (saved) RemoveLeftoverTemporaryFiles(path);
  return saved;
}

std::string ReadIniFile(const std::string& path, const std::string& section, const std::string& key) {
  return ReadIni(LoadIniFile(path), section, key);
}

bool WriteIniFile(const std::string& path, const std::string& section, const std::string& key,
                  const std::optional<std::string>& value) {
  std::optional<IniDocument> doc = TryLoadIniFile(path);
  if (!doc) return false;
  try {
    const std::string before = doc->Serialize();
    doc->Set(section, key, value);
    // Removing a key that is not there changes nothing and, as with the profile functions,
    // creates no file.
    if (doc->Serialize() == before) return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return SaveIniFile(path, *doc);
}

std::string ReadIni(const std::string& section, const std::string& key) {
  return ReadIniFile(IniPath(), section, key);
}

void WriteIni(const std::string& section, const std::string& key, const std::optional<std::string>& value) {
  // The outcome is not looked at: a failed write is not reported.
  (void)WriteIniFile(IniPath(), section, key, value);
}

}  // namespace pelmora
