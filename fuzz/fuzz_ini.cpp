// Fuzzes the settings engine and the number rule, in the Western code page (1252) and the
// Japanese one (932, where trail bytes can be "[", "]", "=" look-alikes and letters), on ANSI and
// UTF-16 files.
// Input: two bytes (little endian) whose low 15 bits give the length of the file part and whose
// top bit picks code page 932, the file's bytes, then a script of writes: fields separated by "|", taken three at a time (section, key, value; a value
// of "~" removes the key).
// Invariants: parsing and serializing give back the same bytes; after every write the document
// reads exactly as a fresh reading of its own text; a plain value written reads back as written;
// the number rule never fails and its texts read back as the numbers written.
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/code_page.h"
#include "storage/ini_document.h"
#include "storage/number_rule.h"
#include "support/code_pages.h"

namespace {

using pelmora::IniDocument;

// A failed invariant names its line before the fuzzer stops.
#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_ini.cpp:%d: invariant failed\n", line);
  std::abort();
}

// The characters of a text in the code page: a lead byte takes the next byte with it.
std::vector<std::string_view> Chars(const pelmora::CodePage& cp, std::string_view s) {
  std::vector<std::string_view> chars;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t n = cp.CharLength(s, at);
    chars.push_back(s.substr(at, n));
    at += n;
  }
  return chars;
}

bool IsBlank(std::string_view c) { return c == " " || c == "\t" || c == "\v"; }
bool IsSpace(std::string_view c) { return c == " "; }

std::string_view Trim(const pelmora::CodePage& cp, std::string_view s, bool (*blank)(std::string_view)) {
  const std::vector<std::string_view> chars = Chars(cp, s);
  std::size_t first = 0, last = chars.size();
  while (first < last && blank(chars[first])) ++first;
  while (last > first && blank(chars[last - 1])) --last;
  if (first == last) return {};
  return std::string_view(chars[first].data(), chars[last - 1].data() + chars[last - 1].size() - chars[first].data());
}

bool HasAny(const pelmora::CodePage& cp, std::string_view s, std::string_view chars) {
  for (const std::string_view c : Chars(cp, s))
    if (c.size() == 1 && chars.find(c[0]) != std::string_view::npos) return true;
  return false;
}

// Lines end at every CR and LF byte, even one that follows a lead byte.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A name that ends in a lead byte without its trail byte takes the "]" or "=" after it in the
// file as its trail byte.
bool EndsInLoneLead(const pelmora::CodePage& cp, std::string_view s) {
  const std::vector<std::string_view> chars = Chars(cp, s);
  return !chars.empty() && chars.back().size() == 1 && cp.IsLead(static_cast<unsigned char>(chars.back()[0]));
}

// A section and key that the file shows as written: the value then reads back as written.
bool Plain(const pelmora::CodePage& cp, std::string_view section, std::string_view key) {
  section = Trim(cp, section, IsSpace);
  key = Trim(cp, key, IsSpace);
  if (EndsInLoneLead(cp, section) || EndsInLoneLead(cp, key)) return false;
  if (HasAny(cp, section, "]") || HasLineBreak(section) || Trim(cp, section, IsBlank) != section) return false;
  if (HasAny(cp, key, "=") || HasLineBreak(key) || Trim(cp, key, IsBlank) != key) return false;
  return key.empty() || (key.front() != ';' && key.front() != '[');
}

std::string Expected(const pelmora::CodePage& cp, std::string_view value) {
  value = Trim(cp, value, IsBlank);
  const std::vector<std::string_view> chars = Chars(cp, value);
  if (chars.size() >= 2 && (chars.front() == "\"" || chars.front() == "'") && chars.back() == chars.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

void FuzzNumbers(std::string_view text) {
  const double n = pelmora::ParseNumber(text);
  Check(!std::isnan(n));
  if (const auto r = pelmora::RoundToInt32(n)) Check(std::fabs(*r - n) <= 0.5);
  if (const auto r = pelmora::RoundToInt16(n)) Check(std::fabs(*r - n) <= 0.5);
  if (std::isfinite(n)) {
    Check(pelmora::ParseNumber(pelmora::FormatNumber(n)) == n);
    // Window positions: well inside the range where seven digits tell floats apart.
    const float f = static_cast<float>(n);
    if (f == 0 || (std::fabs(f) >= 1e-3f && std::fabs(f) < 1e7f)) {
      const std::string once = pelmora::FormatSingle(f);
      Check(pelmora::FormatSingle(static_cast<float>(pelmora::ParseNumber(once))) == once);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  FuzzNumbers(input);
  if (size < 2) return 0;

  const std::size_t file_size = std::min<std::size_t>(data[0] | ((data[1] & 0x7F) << 8), size - 2);
  const auto code_page = data[1] & 0x80 ? pelmora::test::CodePage932() : pelmora::test::CodePage1252();
  const pelmora::CodePage& cp = *code_page;
  const std::string_view file = input.substr(2, file_size);
  std::string_view script = input.substr(2 + file_size);

  IniDocument doc = IniDocument::Parse(file, code_page);
  Check(doc.Serialize() == file);

  std::vector<std::string> fields;
  while (!script.empty() && fields.size() < 3 * 48) {
    const std::size_t bar = script.find('|');
    fields.emplace_back(script.substr(0, bar));
    script = bar == std::string_view::npos ? std::string_view() : script.substr(bar + 1);
  }
  std::vector<std::pair<std::string, std::string>> touched;
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
    const std::string& section = fields[i];
    const std::string& key = fields[i + 1];
    const std::optional<std::string> value =
        fields[i + 2] == "~" ? std::nullopt : std::optional<std::string>(fields[i + 2]);
    doc.Set(section, key, value);
    touched.emplace_back(section, key);

    if (value && Plain(cp, section, key) && !HasLineBreak(*value)) {
      // A UTF-16 file holds the value as the code page converts it.
      std::string expected = Expected(cp, *value);
      if (doc.Encoding() == pelmora::IniEncoding::kUtf16) expected = cp.FromUtf16(cp.ToUtf16(expected));
      Check(doc.Get(section, key) == expected);
    }
    const IniDocument reread = IniDocument::Parse(doc.Serialize(), code_page);
    for (const auto& [s, k] : touched) Check(doc.Get(s, k) == reread.Get(s, k));
  }
  const std::string text = doc.Serialize();
  Check(IniDocument::Parse(text, code_page).Serialize() == text);
  return 0;
}
