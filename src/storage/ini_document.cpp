#include "storage/ini_document.h"

#include <array>
#include <iterator>
#include <utility>

namespace pelmora {
namespace {

// The blanks that the profile functions trim around names and values in the file.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The names asked for lose their spaces only; a tab in a name is part of it.
std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Case folding of the Western ANSI code page (1252): ASCII letters, the accented capitals
// 0xC0..0xDE (but the multiplication sign 0xD7), and the pairs S/s, OE/oe, Z/z with caron and
// Y with diaeresis.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 32);
  table[0x8A] = 0x9A;
  table[0x8C] = 0x9C;
  table[0x8E] = 0x9E;
  table[0x9F] = 0xFF;
  return table;
}
constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
  return folded;
}

enum class Kind { kBlank, kComment, kSection, kKey, kOther };
struct LineView {
  Kind kind = Kind::kBlank;
  std::string_view name;   // section or key name
  std::string_view value;  // a key's value, trimmed, quotes still on
};

LineView Classify(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) return {};
  if (text[first] == '[') {
    const std::string_view rest = text.substr(first + 1);
    return {Kind::kSection, TrimBlanks(rest.substr(0, rest.find(']'))), {}};
  }
  if (text[first] == ';') return {Kind::kComment, {}, {}};
  const size_t equals = text.find('=', first);
  if (equals == std::string_view::npos) return {Kind::kOther, {}, {}};
  return {Kind::kKey, TrimBlanks(text.substr(first, equals - first)), TrimBlanks(text.substr(equals + 1))};
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

IniDocument::IniDocument(const IniDocument& other) : lines_(other.lines_) { BuildIndex(); }

IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    lines_ = other.lines_;
    BuildIndex();
  }
  return *this;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t stop = bytes.find_first_of("\r\n", at);
    Line line;
    if (stop == std::string_view::npos) {
      line.text = std::string(bytes.substr(at));
      line.end = LineEnd::kNone;
      at = bytes.size();
    } else {
      line.text = std::string(bytes.substr(at, stop - at));
      if (bytes[stop] == '\n') {
        line.end = LineEnd::kLf;
        at = stop + 1;
      } else if (stop + 1 < bytes.size() && bytes[stop + 1] == '\n') {
        line.end = LineEnd::kCrLf;
        at = stop + 2;
      } else {
        line.end = LineEnd::kCr;
        at = stop + 1;
      }
    }
    doc.lines_.push_back(std::move(line));
  }
  doc.BuildIndex();
  return doc;
}

void IniDocument::BuildIndex() {
  sections_.clear();
  Section* current = nullptr;  // null before the first section and inside a repeated one
  for (LineRef it = lines_.begin(); it != lines_.end(); ++it) {
    const LineView view = Classify(it->text);
    switch (view.kind) {
      case Kind::kBlank:
        break;
      case Kind::kSection: {
        auto [entry, inserted] = sections_.try_emplace(Fold(view.name));
        current = inserted ? &entry->second : nullptr;
        if (current) current->header = current->last_content = it;
        break;
      }
      default:
        if (!current) break;
        current->last_content = it;
        if (view.kind == Kind::kKey) current->keys[Fold(view.name)].push_back(it);
        break;
    }
  }
}

std::string IniDocument::Serialize() const {
  size_t size = 0;
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const Line& line : lines_) {
    bytes += line.text;
    switch (line.end) {
      case LineEnd::kNone: break;
      case LineEnd::kCrLf: bytes += "\r\n"; break;
      case LineEnd::kLf: bytes += '\n'; break;
      case LineEnd::kCr: bytes += '\r'; break;
    }
  }
  return bytes;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const auto found_section = sections_.find(Fold(TrimSpaces(section)));
  if (found_section == sections_.end()) return std::nullopt;
  const auto& keys = found_section->second.keys;
  const auto found_key = keys.find(Fold(TrimSpaces(key)));
  if (found_key == keys.end()) return std::nullopt;
  return std::string(StripQuotes(Classify(found_key->second.front()->text).value));
}

void IniDocument::Set(std::string_view section, std::string_view key, const std::optional<std::string>& value) {
  const std::string_view section_name = TrimSpaces(section);
  const std::string_view key_name = TrimSpaces(key);
  const auto found_section = sections_.find(Fold(section_name));

  if (!value) {
    if (found_section == sections_.end()) return;
    Section& target = found_section->second;
    const auto found_key = target.keys.find(Fold(key_name));
    if (found_key == target.keys.end()) return;
    const LineRef line = found_key->second.front();
    found_key->second.erase(found_key->second.begin());
    if (found_key->second.empty()) target.keys.erase(found_key);
    if (target.last_content == line) {
      LineRef before = std::prev(line);
      while (Classify(before->text).kind == Kind::kBlank) --before;  // stops at the header at the latest
      target.last_content = before;
    }
    lines_.erase(line);
    return;
  }

  std::string key_line = std::string(key_name) + "=" + *value;
  // A line break in a name or value, or a key that starts a line with "[", makes more or other
  // lines than the one written: the file is then read again as the profile functions would.
  const bool reshapes = HasLineBreak(section_name) || HasLineBreak(key_line) ||
                        Classify(key_line).kind == Kind::kSection;

  if (found_section == sections_.end()) {
    AppendSection(section_name, std::move(key_line));
  } else {
    Section& target = found_section->second;
    const auto found_key = target.keys.find(Fold(key_name));
    if (found_key == target.keys.end()) {
      InsertKeyLine(target, std::move(key_line));
    } else {
      // The key keeps its place and its spelling: only what follows the "=" changes.
      Line& line = *found_key->second.front();
      line.text.resize(line.text.find('=') + 1);
      line.text += *value;
      if (line.end == LineEnd::kNone) line.end = LineEnd::kCrLf;
    }
  }
  if (reshapes) *this = Parse(Serialize());
}

void IniDocument::InsertKeyLine(Section& section, std::string text) {
  const LineRef after = section.last_content;
  if (after->end == LineEnd::kNone) after->end = LineEnd::kCrLf;
  const LineRef line = lines_.insert(std::next(after), Line{std::move(text), LineEnd::kCrLf});
  section.last_content = line;
  const LineView view = Classify(line->text);
  if (view.kind == Kind::kKey) section.keys[Fold(view.name)].push_back(line);
}

void IniDocument::AppendSection(std::string_view name, std::string key_line) {
  if (!lines_.empty() && lines_.back().end == LineEnd::kNone) lines_.back().end = LineEnd::kCrLf;
  const LineRef header = lines_.insert(lines_.end(), Line{"[" + std::string(name) + "]", LineEnd::kCrLf});
  const LineRef line = lines_.insert(lines_.end(), Line{std::move(key_line), LineEnd::kCrLf});
  // The section is indexed under the name the file now shows, which differs from the name asked
  // for when that holds a "]" or blanks other than spaces; when an earlier section already has
  // that name, the new one is never reached.
  auto [entry, inserted] = sections_.try_emplace(Fold(Classify(header->text).name));
  if (!inserted) return;
  Section& section = entry->second;
  section.header = header;
  section.last_content = line;
  const LineView view = Classify(line->text);
  if (view.kind == Kind::kKey) section.keys[Fold(view.name)].push_back(line);
}

std::string ReadIni(const IniDocument& doc, std::string_view section, std::string_view key) {
  std::optional<std::string> value = doc.Get(section, key);
  if (!value) return "no ent";
  const size_t nul = value->find('\0');
  if (nul != std::string::npos) value->resize(nul);
  return *value;
}

}  // namespace pelmora
