#include "storage/code_page_win.h"

#include <windows.h>

#include <utility>

namespace pelmora {
namespace {

constexpr int kUnits = 65536;

// The UTF-16 unit of one character, or kNoChar when the code page has none (or needs more than
// one unit for it). A pair of bytes that is no character is refused rather than given the default
// character, so that two such pairs never compare equal; a single byte converts as the system
// converts it in any text (some code pages give their spare bytes private-use characters).
char16_t ToUnit(unsigned code_page, const char* bytes, int length) {
  wchar_t units[2] = {};
  const DWORD flags = length == 2 ? MB_ERR_INVALID_CHARS : 0;
  const int n = ::MultiByteToWideChar(code_page, flags, bytes, length, units, 2);
  return n == 1 ? static_cast<char16_t>(units[0]) : kNoChar;
}

}  // namespace

CodePageData ReadCodePageData(unsigned code_page) {
  CodePageData data;
  CPINFOEXA info{};
  if (::GetCPInfoExA(code_page, 0, &info)) {
    data.id = info.CodePage;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) data.lead[b] = true;
  } else {
    data.id = code_page == CP_ACP ? ::GetACP() : code_page;
  }
  bool double_byte = false;
  for (const bool lead : data.lead) double_byte = double_byte || lead;

  data.to_unicode.assign(double_byte ? kUnits : 256, kNoChar);
  for (int b = 0; b < 256; ++b) {
    if (data.lead[b]) continue;
    const char byte = static_cast<char>(b);
    data.to_unicode[b] = ToUnit(code_page, &byte, 1);
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!data.lead[lead]) continue;
    for (int trail = 1; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      data.to_unicode[lead << 8 | trail] = ToUnit(code_page, pair, 2);
    }
  }

  // Every unit but the surrogates, converted in one call as the "A" functions convert text; each
  // unit gives one character of one or two bytes (the default character where there is none).
  std::wstring units;
  units.reserve(kUnits);
  for (int u = 1; u < kUnits; ++u)
    if (u < 0xD800 || u > 0xDFFF) units.push_back(static_cast<wchar_t>(u));
  const int size = ::WideCharToMultiByte(code_page, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                         nullptr, nullptr);
  if (size > 0) {
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(code_page, 0, units.data(), static_cast<int>(units.size()), bytes.data(), size, nullptr,
                          nullptr);
    std::vector<CharCode> from(kUnits, '?');
    from[0] = 0;
    size_t at = 0;
    bool whole = true;
    for (const wchar_t unit : units) {
      if (at >= bytes.size()) {
        whole = false;
        break;
      }
      const auto first = static_cast<unsigned char>(bytes[at]);
      if (data.lead[first] && at + 1 < bytes.size()) {
        from[unit] = static_cast<CharCode>(first << 8 | static_cast<unsigned char>(bytes[at + 1]));
        at += 2;
      } else {
        from[unit] = first;
        at += 1;
      }
    }
    // When the answer does not split into one character per unit, the core's own reverse table
    // of to_unicode is used instead.
    if (whole && at == bytes.size()) data.from_unicode = std::move(from);
  }

  // The system's upper case of every unit, in one call.
  data.upper.resize(kUnits);
  std::wstring all(kUnits - 1, L'\0');
  for (int u = 1; u < kUnits; ++u) all[u - 1] = static_cast<wchar_t>(u);
  ::CharUpperBuffW(all.data(), kUnits - 1);
  data.upper[0] = 0;
  for (int u = 1; u < kUnits; ++u) data.upper[u] = static_cast<char16_t>(all[u - 1]);
  return data;
}

std::shared_ptr<const CodePage> SystemCodePage() {
  static const std::shared_ptr<const CodePage> system = [] {
    return std::make_shared<const CodePage>(ReadCodePageData(CP_ACP));
  }();
  return system;
}

}  // namespace pelmora
