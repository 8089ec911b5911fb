#include "storage/ini_document.h"

#include <cstdint>
#include <iterator>
#include <utility>

namespace pelmora {
namespace {

// A character of a line: its code (a byte, lead * 256 + trail, or a UTF-16 unit) and its length.
// A stray byte (half a UTF-16 unit) gets a code that matches no delimiter.
constexpr std::uint32_t kStrayByte = 0x10000;

// Walks the text of one line character by character, in the file's encoding.
class Scanner {
 public:
  Scanner(const CodePage& code_page, IniEncoding encoding) : code_page_(code_page), utf16_(encoding == IniEncoding::kUtf16) {}

  std::uint32_t At(std::string_view text, size_t at, size_t* length) const {
    if (!utf16_) return code_page_.CodeAt(text, at, length);
    if (at + 1 < text.size()) {
      *length = 2;
      return static_cast<unsigned char>(text[at]) | static_cast<unsigned char>(text[at + 1]) << 8;
    }
    *length = 1;
    return kStrayByte | static_cast<unsigned char>(text[at]);
  }

  // The position of the first character with this code, or npos.
  size_t Find(std::string_view text, std::uint32_t code, size_t from = 0) const {
    for (size_t at = from, n = 0; at < text.size(); at += n)
      if (At(text, at, &n) == code) return at;
    return std::string_view::npos;
  }

  // The text without the characters `strip` accepts at either end.
  template <typename Strip>
  std::string_view Trim(std::string_view text, Strip strip) const {
    size_t first = text.size(), last = 0;
    for (size_t at = 0, n = 0; at < text.size(); at += n) {
      if (strip(At(text, at, &n))) continue;
      if (first == text.size()) first = at;
      last = at + n;
    }
    return first == text.size() ? std::string_view() : text.substr(first, last - first);
  }

  // Lines end at every CR and LF byte of an ANSI file (no code page uses them as trail bytes, and a
  // lead byte before one is a lead byte without its trail) and at every CR and LF unit of a UTF-16
  // file.
  bool HasLineBreak(std::string_view text) const {
    if (!utf16_) return text.find_first_of("\r\n") != std::string_view::npos;
    return Find(text, '\r') != std::string_view::npos || Find(text, '\n') != std::string_view::npos;
  }

 private:
  const CodePage& code_page_;
  bool utf16_;
};

// The blanks that the profile functions trim around names and values in the file.
bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t' || c == '\v'; }
// The names asked for lose their spaces only; a tab in a name is part of it.
bool IsSpace(std::uint32_t c) { return c == ' '; }

enum class Kind { kBlank, kComment, kSection, kKey, kOther };
struct LineView {
  Kind kind = Kind::kBlank;
  std::string_view name;   // section or key name
  std::string_view value;  // a key's value, trimmed, quotes still on
};

LineView Classify(const Scanner& scan, std::string_view text) {
  size_t first = 0, n = 0;
  std::uint32_t c = 0;
  for (; first < text.size(); first += n) {
    c = scan.At(text, first, &n);
    if (!IsBlank(c)) break;
  }
  if (first == text.size()) return {};
  if (c == '[') {
    const std::string_view rest = text.substr(first + n);
    return {Kind::kSection, scan.Trim(rest.substr(0, scan.Find(rest, ']')), IsBlank), {}};
  }
  if (c == ';') return {Kind::kComment, {}, {}};
  const size_t equals = scan.Find(text, '=', first);
  if (equals == std::string_view::npos) return {Kind::kOther, {}, {}};
  scan.At(text, equals, &n);
  return {Kind::kKey, scan.Trim(text.substr(first, equals - first), IsBlank), scan.Trim(text.substr(equals + n), IsBlank)};
}

std::string_view StripQuotes(const Scanner& scan, std::string_view value) {
  if (value.empty()) return value;
  size_t first_length = 0, last_at = 0, n = 0;
  const std::uint32_t first = scan.At(value, 0, &first_length);
  for (size_t at = 0; at < value.size(); at += n) {
    scan.At(value, at, &n);
    last_at = at;
  }
  if (last_at == 0 || (first != '"' && first != '\'')) return value;
  if (scan.At(value, last_at, &n) != first) return value;
  return value.substr(first_length, last_at - first_length);
}

// The file's line ends in its encoding.
std::string_view EndBytes(bool utf16, int which) {
  static constexpr std::string_view kAnsi[] = {"", "\r\n", "\n", "\r"};
  static constexpr std::string_view kUtf16[] = {"", std::string_view("\r\0\n\0", 4), std::string_view("\n\0", 2),
                                                std::string_view("\r\0", 2)};
  return utf16 ? kUtf16[which] : kAnsi[which];
}

constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";

}  // namespace

IniDocument::IniDocument(std::shared_ptr<const CodePage> code_page) : code_page_(std::move(code_page)) {}

std::string IniDocument::KeyOf(std::string_view encoded) const {
  return encoding_ == IniEncoding::kUtf16 ? code_page_->FoldKeyUtf16(encoded) : code_page_->FoldKey(encoded);
}

std::string IniDocument::Encode(std::string_view ansi) const {
  return encoding_ == IniEncoding::kUtf16 ? code_page_->ToUtf16(ansi) : std::string(ansi);
}

std::string IniDocument::Decode(std::string_view encoded) const {
  return encoding_ == IniEncoding::kUtf16 ? code_page_->FromUtf16(encoded) : std::string(encoded);
}

IniDocument::IniDocument(const IniDocument& other)
    : code_page_(other.code_page_), encoding_(other.encoding_), byte_order_mark_(other.byte_order_mark_),
      lines_(other.lines_) {
  BuildIndex();
}

IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    code_page_ = other.code_page_;
    encoding_ = other.encoding_;
    byte_order_mark_ = other.byte_order_mark_;
    lines_ = other.lines_;
    BuildIndex();
  }
  return *this;
}

IniDocument IniDocument::Parse(std::string_view bytes, std::shared_ptr<const CodePage> code_page) {
  IniDocument doc(std::move(code_page));
  const bool utf16 = bytes.substr(0, 2) == kUtf16ByteOrderMark;
  size_t at = 0;
  if (utf16) {
    doc.encoding_ = IniEncoding::kUtf16;
    doc.byte_order_mark_ = std::string(kUtf16ByteOrderMark);
    at = 2;
  }
  // Line breaks are CR and LF: bytes in an ANSI file (never a trail byte), units in a UTF-16 one.
  const size_t step = utf16 ? 2 : 1;
  auto unit = [&](size_t i) -> int {
    if (i + step > bytes.size()) return -1;
    if (utf16 && bytes[i + 1] != 0) return -1;
    return static_cast<unsigned char>(bytes[i]);
  };
  size_t line_start = at;
  while (at < bytes.size()) {
    const int c = unit(at);
    if (c != '\r' && c != '\n') {
      at += step;
      continue;
    }
    Line line{std::string(bytes.substr(line_start, at - line_start)), LineEnd::kLf};
    if (c == '\n') {
      at += step;
    } else if (unit(at + step) == '\n') {
      line.end = LineEnd::kCrLf;
      at += 2 * step;
    } else {
      line.end = LineEnd::kCr;
      at += step;
    }
    doc.lines_.push_back(std::move(line));
    line_start = at;
  }
  if (line_start < bytes.size()) doc.lines_.push_back(Line{std::string(bytes.substr(line_start)), LineEnd::kNone});
  doc.BuildIndex();
  return doc;
}

void IniDocument::BuildIndex() {
  sections_.clear();
  const Scanner scan(*code_page_, encoding_);
  Section* current = nullptr;  // null before the first section and inside a repeated one
  for (LineRef it = lines_.begin(); it != lines_.end(); ++it) {
    const LineView view = Classify(scan, it->text);
    switch (view.kind) {
      case Kind::kBlank:
        break;
      case Kind::kSection: {
        auto [entry, inserted] = sections_.try_emplace(KeyOf(view.name));
        current = inserted ? &entry->second : nullptr;
        if (current) current->header = current->last_content = it;
        break;
      }
      default:
        if (!current) break;
        current->last_content = it;
        if (view.kind == Kind::kKey) current->keys[KeyOf(view.name)].push_back(it);
        break;
    }
  }
}

std::string IniDocument::Serialize() const {
  const bool utf16 = encoding_ == IniEncoding::kUtf16;
  size_t size = byte_order_mark_.size();
  for (const Line& line : lines_) size += line.text.size() + 4;
  std::string bytes;
  bytes.reserve(size);
  bytes += byte_order_mark_;
  for (const Line& line : lines_) {
    bytes += line.text;
    bytes += EndBytes(utf16, static_cast<int>(line.end));
  }
  return bytes;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const Scanner ansi(*code_page_, IniEncoding::kAnsi);
  const auto found_section = sections_.find(KeyOf(Encode(ansi.Trim(section, IsSpace))));
  if (found_section == sections_.end()) return std::nullopt;
  const auto& keys = found_section->second.keys;
  const auto found_key = keys.find(KeyOf(Encode(ansi.Trim(key, IsSpace))));
  if (found_key == keys.end()) return std::nullopt;
  const Scanner scan(*code_page_, encoding_);
  return Decode(StripQuotes(scan, Classify(scan, found_key->second.front()->text).value));
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  const Scanner ansi(*code_page_, IniEncoding::kAnsi);
  const auto found_section = sections_.find(KeyOf(Encode(ansi.Trim(section, IsSpace))));
  if (found_section == sections_.end()) return {};
  const Scanner scan(*code_page_, encoding_);
  std::vector<std::string> names;
  names.reserve(found_section->second.keys.size());
  for (const auto& [folded, lines] : found_section->second.keys)
    names.push_back(Decode(Classify(scan, lines.front()->text).name));
  return names;
}

void IniDocument::Set(std::string_view section, std::string_view key, const std::optional<std::string>& value) {
  const Scanner ansi(*code_page_, IniEncoding::kAnsi);
  const Scanner scan(*code_page_, encoding_);
  const std::string section_name = Encode(ansi.Trim(section, IsSpace));
  const std::string key_name = Encode(ansi.Trim(key, IsSpace));
  const auto found_section = sections_.find(KeyOf(section_name));

  if (!value) {
    if (found_section == sections_.end()) return;
    Section& target = found_section->second;
    const auto found_key = target.keys.find(KeyOf(key_name));
    if (found_key == target.keys.end()) return;
    const LineRef line = found_key->second.front();
    found_key->second.erase(found_key->second.begin());
    if (found_key->second.empty()) target.keys.erase(found_key);
    if (target.last_content == line) {
      LineRef before = std::prev(line);
      while (Classify(scan, before->text).kind == Kind::kBlank) --before;  // stops at the header at the latest
      target.last_content = before;
    }
    lines_.erase(line);
    return;
  }

  const std::string encoded_value = Encode(*value);
  std::string key_line = key_name + Encode("=") + encoded_value;
  // A line break in a name or value, or a key that starts a line with "[", makes more or other
  // lines than the one written: the file is then read again as the profile functions would.
  const bool reshapes = scan.HasLineBreak(section_name) || scan.HasLineBreak(key_line) ||
                        Classify(scan, key_line).kind == Kind::kSection;

  if (found_section == sections_.end()) {
    AppendSection(section_name, std::move(key_line));
  } else {
    Section& target = found_section->second;
    const auto found_key = target.keys.find(KeyOf(key_name));
    if (found_key == target.keys.end()) {
      InsertKeyLine(target, std::move(key_line));
    } else {
      // The key keeps its place and its spelling: only what follows the "=" changes.
      Line& line = *found_key->second.front();
      size_t equals_length = 0;
      const size_t equals = scan.Find(line.text, '=');
      scan.At(line.text, equals, &equals_length);
      line.text.resize(equals + equals_length);
      line.text += encoded_value;
      EndLine(line);
    }
  }
  if (reshapes) *this = Parse(Serialize(), code_page_);
}

void IniDocument::EndLine(Line& line) const {
  if (line.end != LineEnd::kNone) return;
  // Half a unit at the end of a UTF-16 file becomes a whole one, so the lines after it stay
  // readable.
  if (encoding_ == IniEncoding::kUtf16 && line.text.size() % 2 != 0) line.text.push_back('\0');
  line.end = LineEnd::kCrLf;
}

void IniDocument::InsertKeyLine(Section& section, std::string text) {
  const LineRef after = section.last_content;
  EndLine(*after);
  const LineRef line = lines_.insert(std::next(after), Line{std::move(text), LineEnd::kCrLf});
  section.last_content = line;
  const LineView view = Classify(Scanner(*code_page_, encoding_), line->text);
  if (view.kind == Kind::kKey) section.keys[KeyOf(view.name)].push_back(line);
}

void IniDocument::AppendSection(const std::string& name, std::string key_line) {
  if (!lines_.empty()) EndLine(lines_.back());
  const LineRef header = lines_.insert(lines_.end(), Line{Encode("[") + name + Encode("]"), LineEnd::kCrLf});
  const LineRef line = lines_.insert(lines_.end(), Line{std::move(key_line), LineEnd::kCrLf});
  // The section is indexed under the name the file now shows, which differs from the name asked
  // for when that holds a "]" or blanks other than spaces; when an earlier section already has
  // that name, the new one is never reached.
  const Scanner scan(*code_page_, encoding_);
  auto [entry, inserted] = sections_.try_emplace(KeyOf(Classify(scan, header->text).name));
  if (!inserted) return;
  Section& section = entry->second;
  section.header = header;
  section.last_content = line;
  const LineView view = Classify(scan, line->text);
  if (view.kind == Kind::kKey) section.keys[KeyOf(view.name)].push_back(line);
}

std::string ReadIni(const IniDocument& doc, std::string_view section, std::string_view key) {
  std::optional<std::string> value = doc.Get(section, key);
  if (!value) return "no ent";
  const size_t nul = value->find('\0');
  if (nul != std::string::npos) value->resize(nul);
  return *value;
}

}  // namespace pelmora
