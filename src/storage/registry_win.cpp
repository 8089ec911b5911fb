/*
 * Carries out each registry access with the ANSI calls. Every routine opens one existing key
 * through OpenKey, with only the access it needs, into a UniqueKey that holds the handle. It then
 * queries, sets or deletes one value and returns either the platform status or nullopt.
 * ReadRegString is TryReadRegString with "err" in place of nullopt.
 */
#include "storage/registry_win.h"

#include <array>

#include "platform/handles_win.h"

namespace pelmora {
namespace {

constexpr DWORD kReadBufferSize = 1024;

HKEY RootKey(std::uint32_t root) {
  // Goes through LONG so the 32-bit root sign-extends the way the predefined keys are defined,
  // e.g. 0x80000001 becomes the pointer-sized HKEY_CURRENT_USER on 64-bit.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

// Opens an existing key (RegOpenKeyEx never creates one, unlike RegCreateKey).
LONG OpenKey(std::uint32_t root, const std::string& key_path, REGSAM access, UniqueKey& key) {
  return ::RegOpenKeyExA(RootKey(root), key_path.c_str(), 0, access, key.put());
}

}  // namespace

std::string ReadRegString(std::uint32_t root, const std::string& key_path, const std::string& value_name) {
  return TryReadRegString(root, key_path, value_name).value_or("err");
}

std::optional<std::string> TryReadRegString(std::uint32_t root, const std::string& key_path,
                                            const std::string& value_name) {
  UniqueKey key;
  if (OpenKey(root, key_path, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return std::nullopt;
  // One byte more than the largest value accepted, always zero, so that data filling all 1024
  // bytes still ends inside the buffer.
  std::array<char, kReadBufferSize + 1> buffer{};
  // Offers only 1024 bytes, keeping the last one as a terminator; longer data make the query fail
  // (ERROR_MORE_DATA), which gives nullopt.
  DWORD size = kReadBufferSize;
  DWORD type = 0;  // reported, deliberately not looked at: a REG_DWORD reads as its bytes
  if (::RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
    return std::nullopt;
  // Stops at the first zero byte: a REG_DWORD of 65 is stored as 41 00 00 00 and reads as "A".
  return std::string(buffer.data());
}

std::optional<std::uint32_t> TryReadRegNumber(std::uint32_t root, const std::string& key_path,
                                              const std::string& value_name) {
  UniqueKey key;
  if (OpenKey(root, key_path, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // Needs all three of these: a successful query, type REG_DWORD and exactly four bytes. Anything
  // else gives nullopt.
  if (::RegQueryValueExA(key.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return value;
}

LONG WriteRegNumber(std::uint32_t root, const std::string& key_path, const std::string& value_name,
                    std::int32_t value) {
  UniqueKey key;
  if (const LONG status = OpenKey(root, key_path, KEY_SET_VALUE, key); status != ERROR_SUCCESS) return status;
  // The bytes are laid out least significant first, so -1 is stored as FF FF FF FF and
  // TryReadRegNumber reads it back as 4294967295.
  const auto bits = static_cast<std::uint32_t>(value);
  const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                        static_cast<BYTE>(bits >> 24)};
  return ::RegSetValueExA(key.get(), value_name.c_str(), 0, REG_DWORD, data, sizeof data);
}

LONG WriteRegString(std::uint32_t root, const std::string& key_path, const std::string& value_name,
                    const std::string& value) {
  UniqueKey key;
  if (const LONG status = OpenKey(root, key_path, KEY_SET_VALUE, key); status != ERROR_SUCCESS) return status;
  // The size counts the terminating zero: "abc" is stored as 4 bytes.
  return ::RegSetValueExA(key.get(), value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

LONG DeleteRegValue(std::uint32_t root, const std::string& key_path, const std::string& value_name) {
  UniqueKey key;
  if (const LONG status = OpenKey(root, key_path, KEY_SET_VALUE, key); status != ERROR_SUCCESS) return status;
  // A value that does not exist gives RegDeleteValueA's failure status, ERROR_FILE_NOT_FOUND.
  return ::RegDeleteValueA(key.get(), value_name.c_str());
}

}  // namespace pelmora
