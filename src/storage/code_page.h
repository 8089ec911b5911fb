// The system's ANSI code page as the settings file and the button labels need it: which bytes
// start a double-byte character, how each character converts to and from UTF-16, and how names
// compare without regard to letter case.
//
// The settings file holds ANSI text. In a double-byte code page (932 Japanese, 936 and 950
// Chinese, 949 Korean) a lead byte always takes the next byte with it, and that trail byte can be
// any of "[", "\", "]" or a letter: "ゾ" is 83 5D in code page 932. Everything that looks for a
// delimiter, trims blanks, folds letter case or counts characters therefore walks the text one
// character at a time, never one byte at a time.
//
// Names compare as Windows compares text: each character converted to UTF-16 and upper-cased.
// Characters that convert to the same upper-case unit are one name character (A and a; Ä and ä in
// code page 1252; Ａ and ａ in 932); trail bytes are never folded on their own.
//
// The tables are plain data. The Win32 side reads them from the system once (SystemCodePage);
// the tests build them for code pages 1252 and 932.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// A character code: the byte of a single-byte character, lead * 256 + trail of a double-byte one.
using CharCode = std::uint16_t;

// No character in this code page has this code (the UTF-16 noncharacter U+FFFF).
constexpr char16_t kNoChar = 0xFFFF;

struct CodePageData {
  unsigned id = 0;
  // The lead bytes of double-byte characters; none in a single-byte code page.
  std::array<bool, 256> lead{};
  // The UTF-16 unit of every character code: 256 entries in a single-byte code page, 65,536 in a
  // double-byte one; kNoChar where the code page has no character.
  std::vector<char16_t> to_unicode;
  // The character code of every UTF-16 unit (65,536 entries), as the system converts text to the
  // code page: a best fit or the default character where the code page has no such character.
  // Empty: the reverse of to_unicode, and "?" for the rest.
  std::vector<CharCode> from_unicode;
  // The upper case of every UTF-16 unit (65,536 entries). Empty: SimpleUpperCase.
  std::vector<char16_t> upper;
};

class CodePage {
 public:
  explicit CodePage(CodePageData data);

  // Code page 1252 (Western European), built in: the code page of documents made without one.
  static std::shared_ptr<const CodePage> Western();

  unsigned Id() const { return data_.id; }
  bool IsDoubleByte() const { return double_byte_; }
  bool IsLead(unsigned char byte) const { return data_.lead[byte]; }

  // The length in bytes of the character that starts at text[at]: 2 for a lead byte with a byte
  // after it, else 1.
  std::size_t CharLength(std::string_view text, std::size_t at) const {
    return data_.lead[static_cast<unsigned char>(text[at])] && at + 1 < text.size() ? 2 : 1;
  }
  // The character code at text[at] and its length.
  CharCode CodeAt(std::string_view text, std::size_t at, std::size_t* length) const;

  // The number of characters in an ANSI text, and its first `count` characters (never half a
  // double-byte character).
  std::size_t CountChars(std::string_view text) const;
  std::string_view FirstChars(std::string_view text, std::size_t count) const;

  // A key that is equal for two ANSI names exactly when they are equal without regard to case.
  std::string FoldKey(std::string_view ansi) const;
  // The same for a name in UTF-16 little-endian bytes.
  std::string FoldKeyUtf16(std::string_view utf16) const;

  // ANSI text to UTF-16 little-endian bytes and back, as the system converts text between the
  // "A" functions and a Unicode file.
  std::string ToUtf16(std::string_view ansi) const;
  std::string FromUtf16(std::string_view utf16) const;

 private:
  CodePageData data_;
  bool double_byte_ = false;
  // Every character code's representative: the lowest code of the characters that compare equal
  // to it (itself when it has no case or is no character).
  std::vector<CharCode> fold_;
};

// A portable upper-case map of UTF-16 units: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic,
// Roman numerals, circled and full-width letters. The Win32 side uses the system's own table.
char16_t SimpleUpperCase(char16_t unit);

// Where the last part of a path starts: after its last "\" or "/" that is a character of its own
// (in a double-byte code page a trail byte can be "\").
std::size_t FileNameStart(std::string_view path, const CodePage& code_page);

}  // namespace pelmora
