// Fuzzes the settings engine and the number rule.
// Input: two bytes (little endian) giving the length of the file part, the file's bytes, then a
// script of writes: fields separated by "|", taken three at a time (section, key, value; a value
// of "~" removes the key).
// Invariants: parsing and serializing give back the same bytes; after every write the document
// reads exactly as a fresh reading of its own text; a plain value written reads back as written;
// the number rule never fails and its texts read back as the numbers written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/ini_document.h"
#include "storage/number_rule.h"

namespace {

using pelmora::IniDocument;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view Trim(std::string_view s, bool (*blank)(char)) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}
bool IsSpace(char c) { return c == ' '; }

bool HasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

// A section and key that the file shows as written: the value then reads back as written.
bool Plain(std::string_view section, std::string_view key) {
  section = Trim(section, IsSpace);
  key = Trim(key, IsSpace);
  if (HasAny(section, "]\r\n") || Trim(section, IsBlank) != section) return false;
  if (HasAny(key, "=\r\n") || Trim(key, IsBlank) != key) return false;
  return key.empty() || (key.front() != ';' && key.front() != '[');
}

std::string Expected(std::string_view value) {
  value = Trim(value, IsBlank);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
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

  const std::size_t file_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::string_view file = input.substr(2, file_size);
  std::string_view script = input.substr(2 + file_size);

  IniDocument doc = IniDocument::Parse(file);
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

    if (value && Plain(section, key) && !HasAny(*value, "\r\n")) Check(doc.Get(section, key) == Expected(*value));
    const IniDocument reread = IniDocument::Parse(doc.Serialize());
    for (const auto& [s, k] : touched) Check(doc.Get(s, k) == reread.Get(s, k));
  }
  const std::string text = doc.Serialize();
  Check(IniDocument::Parse(text).Serialize() == text);
  return 0;
}
