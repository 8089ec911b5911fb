// The four registry routines through which every registry access of the bar passes. Each opens one
// existing key below a root, does one thing with one value, and closes the key. None creates a key.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

constexpr std::uint32_t kHkeyCurrentUser = 0x80000001;
constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;

// The value as text (up to its first zero byte, whatever its type), or "err" when the key or the
// value cannot be read or the data are longer than 1024 bytes.
std::string ReadRegString(std::uint32_t root, const std::string& key_path, const std::string& value_name);
// The same, but nullopt where ReadRegString gives "err", so that a caller can tell a failed read
// from a value that holds the text "err".
std::optional<std::string> TryReadRegString(std::uint32_t root, const std::string& key_path,
                                            const std::string& value_name);
// A REG_DWORD value, or nullopt when the key or the value cannot be read or the value is not a
// REG_DWORD.
std::optional<std::uint32_t> TryReadRegNumber(std::uint32_t root, const std::string& key_path,
                                              const std::string& value_name);
// Stores a REG_DWORD; gives the platform status (0 for success).
LONG WriteRegNumber(std::uint32_t root, const std::string& key_path, const std::string& value_name,
                    std::int32_t value);
// Stores a REG_SZ (the text and one zero byte); gives the platform status.
LONG WriteRegString(std::uint32_t root, const std::string& key_path, const std::string& value_name,
                    const std::string& value);
// Removes a value; gives the platform status.
LONG DeleteRegValue(std::uint32_t root, const std::string& key_path, const std::string& value_name);

}  // namespace pelmora
