// Guards for Win32 tests that change system state: each remembers what it found and puts it back
// when it goes out of scope, so one test never leaves the display or the registry changed.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelmora::test {

// The display mode in use (and the stored one) when the guard was made; restored, and stored
// again, at its end.
class DisplayModeGuard {
 public:
  DisplayModeGuard();
  DisplayModeGuard(const DisplayModeGuard&) = delete;
  DisplayModeGuard& operator=(const DisplayModeGuard&) = delete;
  ~DisplayModeGuard();
  const DEVMODEA& saved() const { return saved_; }

 private:
  DEVMODEA saved_{};
};

// The mode in use, read straight from the system.
DEVMODEA CurrentMode();
// The mode the system has stored for the display.
DEVMODEA StoredMode();

// One registry value as it was (or its absence), put back byte for byte at the guard's end.
class RegistryValueGuard {
 public:
  RegistryValueGuard(HKEY root, std::string key_path, std::string value_name);
  RegistryValueGuard(const RegistryValueGuard&) = delete;
  RegistryValueGuard& operator=(const RegistryValueGuard&) = delete;
  ~RegistryValueGuard();

 private:
  HKEY root_;
  std::string key_path_;
  std::string value_name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// A registry key that exists for the guard's life: created when missing, and then removed again
// at the end (a key that was already there is left).
class RegistryKeyGuard {
 public:
  RegistryKeyGuard(HKEY root, std::string key_path);
  RegistryKeyGuard(const RegistryKeyGuard&) = delete;
  RegistryKeyGuard& operator=(const RegistryKeyGuard&) = delete;
  ~RegistryKeyGuard();
  bool created() const { return created_; }

 private:
  HKEY root_;
  std::string key_path_;
  bool created_ = false;
};

// A value as the registry holds it: status (0 when read), type and raw bytes.
struct RawRegValue {
  LONG status = 0;
  DWORD type = 0;
  std::vector<std::uint8_t> bytes;
};
RawRegValue ReadRawValue(HKEY root, const std::string& key_path, const std::string& value_name);
bool RegistryKeyExists(HKEY root, const std::string& key_path);

}  // namespace pelmora::test
