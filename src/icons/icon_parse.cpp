/*
 * Turns registry text into the file and icon index the lookup extracts from. Each "%systemroot%",
 * in any letter case, is replaced by the Windows folder before the text is split, and all double
 * quotes are then dropped from the file part.
 */
#include "icons/icon_parse.h"

#include <climits>

namespace pelmora {
namespace {

constexpr std::string_view kSystemRoot = "%systemroot%";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesNoCase(std::string_view text, size_t at, std::string_view lower_word) {
  // Callers pass at no greater than the text's size, so the subtraction cannot wrap; it stops a
  // match from running past the end.
  if (text.size() - at < lower_word.size()) return false;
  for (size_t i = 0; i < lower_word.size(); ++i)
    if (LowerAscii(text[at + i]) != lower_word[i]) return false;
  return true;
}

std::string WithoutQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

// The whole number at the start of the text: blanks skipped, an optional minus sign, then digits.
int LeadingWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    // Digits stop adding once the value passes INT_MAX + 1, which keeps long long from overflowing
    // while "-2147483648" still comes out exactly INT_MIN.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::string ExtensionOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  // With no dot the whole path becomes the extension: "readme" gives ".readme", while "a.b.txt"
  // gives ".txt".
  return "." + std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string ReplaceSystemRoot(std::string_view text, std::string_view windows_dir) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (MatchesNoCase(text, i, kSystemRoot)) {
      out += windows_dir;
      i += kSystemRoot.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

IconLocation ParseIconLocation(std::string_view text, std::string_view windows_dir) {
  const std::string expanded = ReplaceSystemRoot(text, windows_dir);
  const std::string_view all = expanded;
  const size_t comma = all.find(',');
  IconLocation location;
  // "\"C:\\x.dll\",-3,7" gives file C:\x.dll and index -3; a third field is ignored.
  location.file = WithoutQuotes(all.substr(0, comma));
  if (comma != std::string_view::npos) {
    std::string_view second = all.substr(comma + 1);
    second = second.substr(0, second.find(','));
    location.index = LeadingWholeNumber(second);
  }
  return location;
}

std::string ParseOpenCommand(std::string_view text, std::string_view windows_dir) {
  const std::string expanded = ReplaceSystemRoot(text, windows_dir);
  const std::string_view all = expanded;
  // "\"C:\\p.exe\" \"%1\"" gives C:\p.exe. A command without the quote-space-quote pattern is kept
  // whole, arguments included.
  return WithoutQuotes(all.substr(0, all.find("\" \"")));
}

}  // namespace pelmora
