#include "options/page_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pelmora {
namespace {

// The blanks of HTML: they separate words and collapse to one space outside <pre>. The
// no-break space (U+00A0) is not one of them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - std::min(at, text.size()) < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k) {
    if (Lower(text[at + k]) != prefix[k]) return false;
  }
  return true;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// ---------------------------------------------------------------------------------------------
// Character references

// Numeric references to 0x80..0x9F mean the characters of code page 1252 there, as browsers read
// them (pages written in that code page use "&#150;" for an en dash); 0 where 1252 has none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct NamedReference {
  std::string_view name;
  std::string_view text;
};
constexpr NamedReference kNamedReferences[] = {
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
    {"AMP", "&"}, {"LT", "<"}, {"GT", ">"}, {"QUOT", "\""}, {"nbsp", "\xC2\xA0"},
};

// Decodes the character reference that starts with the "&" at html[at]: its text is appended to
// `out` and its length returned. 0 when there is no complete, known reference there (no ";",
// an unknown name, no digits, or a number that is no character), so the "&" stays as written.
size_t DecodeReference(std::string_view html, size_t at, std::string* out) {
  size_t j = at + 1;
  if (j < html.size() && html[j] == '#') {
    ++j;
    const bool hex = j < html.size() && (html[j] == 'x' || html[j] == 'X');
    if (hex) ++j;
    const size_t digits_start = j;
    std::uint32_t code = 0;
    bool too_large = false;
    for (; j < html.size(); ++j) {
      const char c = html[j];
      int digit = -1;
      if (IsAsciiDigit(c)) {
        digit = c - '0';
      } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
        digit = Lower(c) - 'a' + 10;
      } else {
        break;
      }
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      if (code > 0x10FFFF) {
        too_large = true;
        code = 0x110000;  // stays above the range however many digits follow
      }
    }
    if (j == digits_start || j >= html.size() || html[j] != ';') return 0;
    if (too_large || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F && kWindows1252High[code - 0x80] != 0) {
      code = kWindows1252High[code - 0x80];
    }
    AppendUtf8(static_cast<char32_t>(code), out);
    return j + 1 - at;
  }
  while (j < html.size() && (IsAsciiLetter(html[j]) || IsAsciiDigit(html[j]))) ++j;
  if (j >= html.size() || html[j] != ';') return 0;
  const std::string_view name = html.substr(at + 1, j - at - 1);
  for (const auto& reference : kNamedReferences) {
    if (reference.name == name) {
      out->append(reference.text);
      return j + 1 - at;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Elements

// Elements whose content is never shown: everything up to their end tag is skipped unread.
bool IsHiddenElement(std::string_view name) {
  return IsOneOf(name, {"script", "style", "title", "template"});
}

// Elements that may stand in the head; any other start tag ends the head, as in a browser.
bool BelongsInHead(std::string_view name) {
  return IsOneOf(
      name, {"head", "title", "meta", "link", "style", "script", "base", "noscript", "template"});
}

// How many line breaks separate an element's content from what is around it: 2 for those that
// stand apart by an empty line, 1 for those that only start a new line, 0 for inline elements.
int BreaksAround(std::string_view name) {
  if (IsOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre"})) return 2;
  if (IsOneOf(name, {"div",        "li",      "tr",     "table",  "dl",       "hr",
                     "address",    "article", "aside",  "center", "fieldset", "figure",
                     "figcaption", "footer",  "form",   "header", "main",     "nav",
                     "section",    "caption", "legend", "html",   "body"})) {
    return 1;
  }
  return 0;
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
};

enum class Markup {
  kTag,      // a start or end tag, in `tag`
  kSkipped,  // a comment, a declaration, a processing instruction or a tag cut off by the end
  kText,     // a "<" that starts no markup: it is text
};

// Reads the markup that starts with the "<" at html[at]; `end` gets the position after it.
Markup ReadMarkup(std::string_view html, size_t at, Tag* tag, size_t* end) {
  const size_t n = html.size();
  const auto skip_to = [&](size_t from, std::string_view closer) {
    const size_t found = html.find(closer, from);
    *end = found == std::string_view::npos ? n : found + closer.size();
    return Markup::kSkipped;
  };
  if (html.substr(at, 4) == "<!--") {
    // "<!-->" and "<!--->" are empty comments; otherwise the comment runs to "-->" or the end.
    if (html.substr(at + 4, 1) == ">") return skip_to(at + 4, ">");
    if (html.substr(at + 4, 2) == "->") return skip_to(at + 5, ">");
    return skip_to(at + 4, "-->");
  }
  if (at + 1 >= n) return Markup::kText;
  const char next = html[at + 1];
  if (next == '!' || next == '?') return skip_to(at + 2, ">");
  size_t j = at + 1;
  tag->closing = next == '/';
  if (tag->closing) {
    if (at + 2 >= n) return Markup::kText;
    if (!IsAsciiLetter(html[at + 2])) return skip_to(at + 2, ">");  // "</>" or a bogus comment
    ++j;
  } else if (!IsAsciiLetter(next)) {
    return Markup::kText;
  }
  const size_t name_start = j;
  while (j < n && !IsBlank(html[j]) && html[j] != '/' && html[j] != '>') ++j;
  tag->name = Lowered(html.substr(name_start, j - name_start));
  // The attributes: skipped, but a ">" inside a quoted value does not end the tag.
  bool after_equals = false;
  while (j < n) {
    const char c = html[j];
    if (c == '>') {
      *end = j + 1;
      return Markup::kTag;
    }
    if (c == '=') {
      after_equals = true;
    } else if (after_equals && (c == '"' || c == '\'')) {
      const size_t close = html.find(c, j + 1);
      if (close == std::string_view::npos) break;
      j = close;
      after_equals = false;
    } else if (!IsBlank(c)) {
      after_equals = false;
    }
    ++j;
  }
  *end = n;  // a tag cut off by the end of the page shows nothing
  return Markup::kSkipped;
}

// Where the end tag of a hidden element starts, from `from` on; npos when there is none.
size_t FindEndTag(std::string_view html, size_t from, std::string_view name) {
  for (size_t at = html.find("</", from); at != std::string_view::npos;
       at = html.find("</", at + 2)) {
    if (!StartsWithNoCase(html, at + 2, name)) continue;
    const size_t after = at + 2 + name.size();
    if (after >= html.size() || IsBlank(html[after]) || html[after] == '/' || html[after] == '>') {
      return at;
    }
  }
  return std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// The text as it is laid out

// Collects the visible text: collapsible blanks and requested line breaks wait until the next
// visible character, so that none of them ends up at the start or the end of a line or the page.
class TextWriter {
 public:
  void Text(std::string_view text) {
    Flush();
    out_.append(text);
  }
  void Blank() {
    if (!gap_) gap_ = ' ';
  }
  // A table cell: a tab apart from the cell before it.
  void Cell() { gap_ = '\t'; }
  // At least `count` line breaks before the next text (2: an empty line between).
  void RequestBreaks(int count) { breaks_ = std::max(breaks_, count); }
  // <br>, and a line break inside <pre>: one more line, even an empty one.
  void LineBreak() {
    if (out_.empty()) return;
    FlushBreaks();
    out_.push_back('\n');
    gap_ = 0;
  }
  // A blank kept as written, inside <pre>.
  void Literal(char c) {
    Flush();
    out_.push_back(c);
  }
  // A new line that starts with `prefix` (a list item's bullet, a description's indent).
  // The prefix waits for the line's text: an empty item leaves no line of blanks behind.
  void StartLine(std::string_view prefix) {
    RequestBreaks(1);
    prefix_ = prefix;
  }
  // The end of a list item or description: what follows starts a new line, and a prefix that
  // got no text is dropped.
  void EndLine() {
    RequestBreaks(1);
    prefix_.clear();
  }

  // The lines without trailing blanks, at most one empty line in a row, none first or last.
  std::string Finish() const {
    std::string text;
    bool empty_line_waiting = false;
    size_t start = 0;
    while (start <= out_.size()) {
      size_t stop = out_.find('\n', start);
      if (stop == std::string::npos) stop = out_.size();
      std::string_view line(out_.data() + start, stop - start);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      if (line.empty()) {
        empty_line_waiting = !text.empty();
      } else {
        if (!text.empty()) text += empty_line_waiting ? "\n\n" : "\n";
        text.append(line);
        empty_line_waiting = false;
      }
      start = stop + 1;
    }
    return text;
  }

 private:
  void FlushBreaks() {
    if (breaks_ > 0 && !out_.empty()) {
      int have = 0;
      for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n'; ++it) ++have;
      for (; have < breaks_; ++have) out_.push_back('\n');
      gap_ = 0;
    }
    breaks_ = 0;
  }
  void Flush() {
    FlushBreaks();
    if (!prefix_.empty()) {
      out_.append(prefix_);
      prefix_.clear();
      gap_ = 0;
    }
    if (gap_ && !out_.empty() && out_.back() != '\n' && out_.back() != ' ' && out_.back() != '\t') {
      out_.push_back(gap_);
    }
    gap_ = 0;
  }

  std::string out_;
  int breaks_ = 0;
  char gap_ = 0;
  std::string prefix_;
};

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  const auto blank_length = [&](size_t i) -> size_t {
    if (IsBlank(text[i])) return 1;
    if (text.substr(i, 2) == "\xC2\xA0") return 2;
    return 0;
  };
  while (at < text.size()) {
    if (const size_t skip = blank_length(at)) {
      at += skip;
      continue;
    }
    const size_t start = at;
    while (at < text.size() && blank_length(at) == 0) ++at;
    words.push_back(text.substr(start, at - start));
  }
  return words;
}

}  // namespace

std::string PageText(std::string_view html) {
  TextWriter writer;
  const size_t n = html.size();
  size_t at = 0;
  bool in_head = false;
  int pre_depth = 0;
  int list_depth = 0;
  bool at_pre_start = false;  // a line break right after <pre> is not part of its text

  const auto enter_body = [&] { in_head = false; };

  while (at < n) {
    const char c = html[at];
    if (c == '<') {
      Tag tag;
      size_t end = at;
      const Markup markup = ReadMarkup(html, at, &tag, &end);
      if (markup == Markup::kText) {
        if (in_head) enter_body();
        writer.Text("<");
        ++at;
        at_pre_start = false;
        continue;
      }
      at = end;
      if (markup == Markup::kSkipped) continue;
      at_pre_start = false;
      const std::string& name = tag.name;
      if (!tag.closing && IsHiddenElement(name)) {
        // Without an end tag, or with one cut off by the end, the rest of the page is hidden.
        const size_t close = FindEndTag(html, at, name);
        const size_t close_end = close == std::string_view::npos ? close : html.find('>', close);
        at = close_end == std::string_view::npos ? n : close_end + 1;
        continue;
      }
      if (name == "head") {
        in_head = !tag.closing;
        continue;
      }
      if (in_head) {
        if (tag.closing || BelongsInHead(name)) continue;
        enter_body();
      }
      if (name == "br") {
        writer.LineBreak();
      } else if (name == "li") {
        if (tag.closing) {
          writer.EndLine();
        } else {
          // Items of a list inside a list are indented by two blanks a level.
          const auto indent = 2 * static_cast<size_t>(std::max(list_depth - 1, 0));
          writer.StartLine(std::string(indent, ' ') + "- ");
        }
      } else if (name == "dd") {
        if (tag.closing) {
          writer.EndLine();
        } else {
          writer.StartLine("    ");
        }
      } else if (name == "dt") {
        writer.EndLine();
      } else if (name == "ul" || name == "ol") {
        // A list stands apart from the text around it; a list inside a list does not.
        if (tag.closing) list_depth = std::max(list_depth - 1, 0);
        writer.RequestBreaks(list_depth == 0 ? 2 : 1);
        if (!tag.closing) ++list_depth;
      } else if (name == "td" || name == "th") {
        if (!tag.closing) writer.Cell();
      } else {
        if (name == "pre") {
          pre_depth = tag.closing ? std::max(pre_depth - 1, 0) : pre_depth + 1;
          at_pre_start = !tag.closing;
        }
        const int breaks = BreaksAround(name);
        if (breaks > 0) writer.RequestBreaks(breaks);
      }
      continue;
    }

    if (IsBlank(c)) {
      if (pre_depth == 0) {
        writer.Blank();
      } else {
        // Inside <pre> every blank is kept; CR LF and a lone CR are line breaks.
        const bool line_break = c == '\n' || c == '\r';
        if (c == '\r' && at + 1 < n && html[at + 1] == '\n') ++at;
        if (line_break) {
          if (!at_pre_start) writer.LineBreak();
        } else {
          writer.Literal(c);
        }
      }
      at_pre_start = false;
      ++at;
      continue;
    }

    if (in_head) enter_body();
    at_pre_start = false;
    if (c == '&') {
      std::string decoded;
      const size_t length = DecodeReference(html, at, &decoded);
      writer.Text(length > 0 ? std::string_view(decoded) : std::string_view("&"));
      at += length > 0 ? length : 1;
      continue;
    }
    const size_t start = at;
    while (at < n && html[at] != '<' && html[at] != '&' && !IsBlank(html[at])) ++at;
    writer.Text(html.substr(start, at - start));
  }
  return writer.Finish();
}

PageCharset PageCharsetOf(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return PageCharset::kUtf8;
  if (bytes.substr(0, 2) == "\xFF\xFE") return PageCharset::kUtf16Le;
  // Browsers look for the declaration in the first 1024 bytes, skipping comments.
  const std::string top = Lowered(bytes.substr(0, 1024));
  for (size_t at = top.find('<'); at != std::string::npos; at = top.find('<', at + 1)) {
    if (top.compare(at, 4, "<!--") == 0) {
      const size_t close = top.find("-->", at + 4);
      if (close == std::string::npos) break;
      at = close + 2;
      continue;
    }
    if (top.compare(at, 5, "<meta") != 0 || at + 5 >= top.size() ||
        !(IsBlank(top[at + 5]) || top[at + 5] == '/')) {
      continue;
    }
    const size_t close = top.find('>', at);
    const std::string_view meta = std::string_view(top).substr(
        at, close == std::string::npos ? std::string::npos : close - at);
    for (size_t word = meta.find("charset"); word != std::string_view::npos;
         word = meta.find("charset", word + 7)) {
      size_t k = word + 7;
      while (k < meta.size() && IsBlank(meta[k])) ++k;
      if (k >= meta.size() || meta[k] != '=') continue;
      ++k;
      while (k < meta.size() && (IsBlank(meta[k]) || meta[k] == '"' || meta[k] == '\'')) ++k;
      const size_t value_start = k;
      while (k < meta.size() && !IsBlank(meta[k]) && meta[k] != '"' && meta[k] != '\'' &&
             meta[k] != ';' && meta[k] != '/') {
        ++k;
      }
      const std::string_view value = meta.substr(value_start, k - value_start);
      return value == "utf-8" || value == "utf8" ? PageCharset::kUtf8 : PageCharset::kAnsi;
    }
  }
  return PageCharset::kAnsi;
}

std::string_view WithoutByteOrderMark(std::string_view bytes, PageCharset charset) {
  if (charset == PageCharset::kUtf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
  if (charset == PageCharset::kUtf16Le && bytes.substr(0, 2) == "\xFF\xFE") return bytes.substr(2);
  return bytes;
}

std::string FileUrl(std::string_view path) {
  std::string url = "file://";
  if (path.substr(0, 2) == "\\\\") {
    path.remove_prefix(2);  // the server's name takes the place of the host
  } else {
    url.push_back('/');
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      url.push_back('/');
    } else if (byte < 0x20 || byte == 0x7F ||
               std::string_view(" \"#%<>?`{|}^").find(c) != std::string_view::npos) {
      url.push_back('%');
      url.push_back(kHex[byte >> 4]);
      url.push_back(kHex[byte & 0xF]);
    } else {
      url.push_back(c);
    }
  }
  return url;
}

bool ShowsPageText(std::string_view shown, std::string_view page_text, int word_count) {
  std::vector<std::string_view> expected;
  for (const std::string_view word : Words(page_text)) {
    if (static_cast<int>(expected.size()) >= word_count) break;
    if (word != "-") expected.push_back(word);
  }
  if (expected.empty()) return false;
  std::vector<std::string_view> words = Words(shown);
  std::erase(words, std::string_view("-"));
  return std::search(words.begin(), words.end(), expected.begin(), expected.end()) != words.end();
}

}  // namespace pelmora
