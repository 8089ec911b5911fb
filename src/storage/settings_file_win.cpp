#include "storage/settings_file_win.h"

#include <windows.h>

#include <algorithm>
#include <new>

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

}  // namespace

std::string IniPath() {
  const std::string module = ProgramPath();
  const size_t slash = module.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string(".") : module.substr(0, slash);
  std::string name = slash == std::string::npos ? module : module.substr(slash + 1);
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

bool SaveIniFile(const std::string& path, const IniDocument& doc) {
  // A read-only settings file stays as it is, as it does for the profile functions. Windows'
  // rename refuses to replace it anyway; Wine's would not.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  const std::string temp = SaveTemporaryPath(path);
  bool written = false;
  try {
    const std::string bytes = doc.Serialize();
    UniqueFileHandle file(
        ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;  // nothing was created
    // The data must be on the disk before the rename makes them the settings file.
    written = WriteWhole(file.get(), bytes) && ::FlushFileBuffers(file.get());
  } catch (const std::bad_alloc&) {
    written = false;
  }
  if (written && ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  ::DeleteFileA(temp.c_str());  // the old file stays as it was
  return false;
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
