/*
 * Each guard takes its snapshot in the constructor and puts it back in the destructor. The display
 * guard keeps the mode in use and, at its end, applies it again with CDS_UPDATEREGISTRY, so the
 * stored mode changes as well. The value guard reads the value's type and raw bytes through
 * ReadRawValue, then writes them back, or deletes the value if none was read. The key guard
 * creates a missing key and deletes its whole tree only when it made that key.
 */
#include "support/system_guards.h"

#include <utility>

namespace pelmora::test {

namespace {
DEVMODEA Enumerated(DWORD which) {
  DEVMODEA mode{};
  // dmSize has to be set before EnumDisplaySettingsA fills the structure; if the call fails, the
  // zeroed mode comes back.
  mode.dmSize = sizeof mode;
  ::EnumDisplaySettingsA(nullptr, which, &mode);
  return mode;
}
}  // namespace

DEVMODEA CurrentMode() { return Enumerated(ENUM_CURRENT_SETTINGS); }
DEVMODEA StoredMode() { return Enumerated(ENUM_REGISTRY_SETTINGS); }

DisplayModeGuard::DisplayModeGuard() : saved_(CurrentMode()) {}

DisplayModeGuard::~DisplayModeGuard() {
  DEVMODEA mode = saved_;
  // Only bits per pixel, width and height are applied; the saved frequency and the other fields
  // are ignored.
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  ::ChangeDisplaySettingsA(&mode, CDS_UPDATEREGISTRY);
}

RawRegValue ReadRawValue(HKEY root, const std::string& key_path, const std::string& value_name) {
  RawRegValue v;
  HKEY k = nullptr;
  v.status = ::RegOpenKeyExA(root, key_path.c_str(), 0, KEY_QUERY_VALUE, &k);
  if (v.status != ERROR_SUCCESS) return v;
  DWORD size = 0;
  // The first query passes no buffer and gets only the type and size; after the second read, the
  // bytes are cut to the size it reports.
  v.status = ::RegQueryValueExA(k, value_name.c_str(), nullptr, &v.type, nullptr, &size);
  if (v.status == ERROR_SUCCESS) {
    v.bytes.resize(size);
    v.status = ::RegQueryValueExA(k, value_name.c_str(), nullptr, &v.type, v.bytes.data(), &size);
    v.bytes.resize(size);
  }
  ::RegCloseKey(k);
  return v;
}

bool RegistryKeyExists(HKEY root, const std::string& key_path) {
  HKEY k = nullptr;
  if (::RegOpenKeyExA(root, key_path.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  ::RegCloseKey(k);
  return true;
}

RegistryValueGuard::RegistryValueGuard(HKEY root, std::string key_path, std::string value_name)
    : root_(root), key_path_(std::move(key_path)), value_name_(std::move(value_name)) {
  RawRegValue v = ReadRawValue(root_, key_path_, value_name_);
  // Any failure to open or read counts as absent, so the destructor deletes the value.
  existed_ = v.status == ERROR_SUCCESS;
  type_ = v.type;
  bytes_ = std::move(v.bytes);
}

RegistryValueGuard::~RegistryValueGuard() {
  HKEY k = nullptr;
  // A key that cannot be opened for writing is left unrestored.
  if (::RegOpenKeyExA(root_, key_path_.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  if (existed_)
    ::RegSetValueExA(k, value_name_.c_str(), 0, type_, bytes_.data(), static_cast<DWORD>(bytes_.size()));
  else
    ::RegDeleteValueA(k, value_name_.c_str());
  ::RegCloseKey(k);
}

RegistryKeyGuard::RegistryKeyGuard(HKEY root, std::string key_path) : root_(root), key_path_(std::move(key_path)) {
  // A key that already exists keeps created_ false, so the destructor never deletes a key this
  // guard did not make.
  if (RegistryKeyExists(root_, key_path_)) return;
  HKEY k = nullptr;
  if (::RegCreateKeyExA(root_, key_path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
      ERROR_SUCCESS) {
    ::RegCloseKey(k);
    created_ = true;
  }
}

RegistryKeyGuard::~RegistryKeyGuard() {
  if (created_) ::RegDeleteTreeA(root_, key_path_.c_str());
}

}  // namespace pelmora::test
