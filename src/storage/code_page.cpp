/*
 * Builds the lookup tables of one ANSI code page and converts and compares text with them. The
 * constructor completes the tables, filling in the upper-case and reverse tables when they are
 * empty. It then derives fold_, which maps every character code to the lowest code with the same
 * upper-case UTF-16 unit. The text methods step by CharLength, so a double-byte character is never
 * split. UTF-16 text is handled as little-endian byte pairs. Western builds code page 1252 once
 * and hands out the same shared instance.
 */
#include "storage/code_page.h"

#include <utility>

namespace pelmora {
namespace {

// One entry per UTF-16 unit: the size of from_unicode, upper and a double-byte to_unicode.
constexpr std::size_t kUnits = 65536;
constexpr CharCode kQuestionMark = '?';

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The caller must ensure that at + 1 is inside the text; the low byte comes first.
char16_t UnitAt(std::string_view utf16, std::size_t at) {
  return static_cast<char16_t>(static_cast<unsigned char>(utf16[at]) |
                               (static_cast<unsigned char>(utf16[at + 1]) << 8));
}

void AppendUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// A code above 0xFF is a double-byte character, written lead byte first: 0x835D gives 83 5D.
void AppendCode(std::string& out, CharCode code) {
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

// Code page 1252 above 0x7F differs from Latin-1 only in 0x80..0x9F; the five bytes that name no
// character there convert to the control characters of the same value, as Windows converts them.
constexpr char16_t kWestern80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t SimpleUpperCase(char16_t u) {
  if (u >= 'a' && u <= 'z') return u - 0x20;
  if (u < 0x80) return u;
  // Latin-1 lower case sits 0x20 above upper case; 0xF7 is skipped and stays as it is.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
  if (u == 0xFF) return 0x0178;
  if (u == 0xB5) return 0x039C;
  if (u >= 0x0100 && u <= 0x017F) {
    if (u == 0x0131) return 'I';
    if (u == 0x017F) return 'S';
    // In these runs the lower-case letter is the odd unit (0x0101 gives 0x0100); in the next runs
    // it is the even one (0x013A gives 0x0139).
    if ((u >= 0x0100 && u <= 0x0137) || (u >= 0x014A && u <= 0x0177)) return u & 1 ? u - 1 : u;
    if ((u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E)) return u & 1 ? u : u - 1;
    return u;
  }
  if (u == 0x0192) return 0x0191;
  if (u >= 0x03B1 && u <= 0x03CB && u != 0x03C2) return u - 0x20;
  if (u == 0x03C2) return 0x03A3;
  if (u == 0x03AC) return 0x0386;
  if (u >= 0x03AD && u <= 0x03AF) return u - 0x25;
  if (u == 0x03CC) return 0x038C;
  if (u == 0x03CD || u == 0x03CE) return u - 0x3F;
  if (u >= 0x0430 && u <= 0x044F) return u - 0x20;
  if (u >= 0x0450 && u <= 0x045F) return u - 0x50;
  if (u >= 0x2170 && u <= 0x217F) return u - 0x10;
  if (u >= 0x24D0 && u <= 0x24E9) return u - 0x1A;
  if (u >= 0xFF41 && u <= 0xFF5A) return u - 0x20;
  return u;
}

CodePage::CodePage(CodePageData data) : data_(std::move(data)) {
  for (const bool lead : data_.lead) double_byte_ = double_byte_ || lead;
  const std::size_t codes = double_byte_ ? kUnits : 256;
  // Makes to_unicode exactly 256 or 65,536 entries, padding missing codes with kNoChar.
  data_.to_unicode.resize(codes, kNoChar);
  if (data_.upper.size() != kUnits) {
    data_.upper.resize(kUnits);
    for (std::size_t u = 0; u < kUnits; ++u) data_.upper[u] = SimpleUpperCase(static_cast<char16_t>(u));
  }

  // A character code names a character when it is a single byte that leads nothing, or a lead
  // byte with a trail byte.
  auto is_char = [this](std::size_t code) {
    // A code of 256 or more is a character only when its high byte is a lead byte.
    return code < 256 ? !data_.lead[code] : data_.lead[code >> 8];
  };
  if (data_.from_unicode.size() != kUnits) {
    data_.from_unicode.assign(kUnits, kQuestionMark);
    // Walking downward lets the lowest code write last, so it is the one kept.
    for (std::size_t code = codes; code-- > 0;)  // the lowest code of a unit wins
      if (is_char(code) && data_.to_unicode[code] != kNoChar)
        data_.from_unicode[data_.to_unicode[code]] = static_cast<CharCode>(code);
  }

  // The representative of every upper-case unit is the lowest code that reaches it.
  std::vector<CharCode> representative(kUnits, 0);
  std::vector<bool> seen(kUnits, false);
  // Walking upward makes the first code seen for an upper-case unit the lowest.
  for (std::size_t code = 0; code < codes; ++code) {
    if (!is_char(code) || data_.to_unicode[code] == kNoChar) continue;
    const char16_t upper = data_.upper[data_.to_unicode[code]];
    if (!seen[upper]) {
      seen[upper] = true;
      representative[upper] = static_cast<CharCode>(code);
    }
  }
  fold_.resize(codes);
  // Codes that are no character keep themselves. In 1252, 0x61 folds to 0x41, and 0xFF folds to
  // 0x9F, since both reach U+0178.
  for (std::size_t code = 0; code < codes; ++code) {
    fold_[code] = static_cast<CharCode>(code);
    if (is_char(code) && data_.to_unicode[code] != kNoChar)
      fold_[code] = representative[data_.upper[data_.to_unicode[code]]];
  }
}

std::shared_ptr<const CodePage> CodePage::Western() {
  // The static is initialised once, on the first call, and is thread-safe.
  static const std::shared_ptr<const CodePage> western = [] {
    CodePageData data;
    data.id = 1252;
    data.to_unicode.resize(256);
    for (int b = 0; b < 256; ++b) data.to_unicode[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b <= 0x9F; ++b) data.to_unicode[b] = kWestern80To9F[b - 0x80];
    return std::make_shared<const CodePage>(std::move(data));
  }();
  return western;
}

CharCode CodePage::CodeAt(std::string_view text, std::size_t at, std::size_t* length) const {
  // A lead byte at the very end of the text counts as one byte, with its own value as the code.
  const std::size_t n = CharLength(text, at);
  if (length) *length = n;
  const auto first = static_cast<unsigned char>(text[at]);
  return n == 2 ? static_cast<CharCode>(first << 8 | static_cast<unsigned char>(text[at + 1])) : first;
}

std::size_t CodePage::CountChars(std::string_view text) const {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) ++count;
  return count;
}

std::string_view CodePage::FirstChars(std::string_view text, std::size_t count) const {
  std::size_t at = 0;
  // A count beyond the text's length gives the whole text.
  for (; at < text.size() && count > 0; --count) at += CharLength(text, at);
  return text.substr(0, at);
}

std::string CodePage::FoldKey(std::string_view ansi) const {
  std::string key;
  key.reserve(ansi.size());
  for (std::size_t at = 0, n = 0; at < ansi.size(); at += n) AppendCode(key, fold_[CodeAt(ansi, at, &n)]);
  return key;
}

std::string CodePage::FoldKeyUtf16(std::string_view utf16) const {
  std::string key;
  key.reserve(utf16.size());
  std::size_t at = 0;
  // Upper-cases each unit directly, without going through the code page's codes.
  for (; at + 1 < utf16.size(); at += 2) AppendUnit(key, data_.upper[UnitAt(utf16, at)]);
  if (at < utf16.size()) key.push_back(utf16[at]);  // an odd byte at the end stays as it is
  return key;
}

std::string CodePage::ToUtf16(std::string_view ansi) const {
  std::string out;
  out.reserve(ansi.size() * 2);
  for (std::size_t at = 0, n = 0; at < ansi.size(); at += n) {
    // A code with no character converts to "?".
    const char16_t unit = data_.to_unicode[CodeAt(ansi, at, &n)];
    AppendUnit(out, unit == kNoChar ? u'?' : unit);
  }
  return out;
}

std::string CodePage::FromUtf16(std::string_view utf16) const {
  std::string out;
  out.reserve(utf16.size() / 2);
  std::size_t at = 0;
  for (; at + 1 < utf16.size(); at += 2) {
    const char16_t unit = UnitAt(utf16, at);
    // A character beyond the first 65,536 (a surrogate pair) has no place in an ANSI code page: it
    // gives one default character, what the system gives for its first unit.
    AppendCode(out, data_.from_unicode[unit]);
    // Skips the low surrogate of a pair, so that the pair gives one character.
    if (IsHighSurrogate(unit) && at + 3 < utf16.size() && IsLowSurrogate(UnitAt(utf16, at + 2))) at += 2;
  }
  if (at < utf16.size()) out.push_back('?');  // half a unit
  return out;
}

std::size_t FileNameStart(std::string_view path, const CodePage& code_page) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t n = code_page.CharLength(path, at);
    at += n;
    // A "\" or "/" counts only as a whole character and never as a trail byte. "dir\a.ini" gives
    // 4.
    if (n == 1 && (path[at - 1] == '\\' || path[at - 1] == '/')) start = at;
  }
  return start;
}

}  // namespace pelmora
