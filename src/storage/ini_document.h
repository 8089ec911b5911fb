// The settings file in memory: every line, comment and blank line in its order, with an index of
// sections and keys, read and changed by the rules of the Windows profile functions
// (GetPrivateProfileStringA / WritePrivateProfileStringA):
// - a section starts at a line whose first non-blank character is "["; its name runs to the first
//   "]" (or the end of the line) and is trimmed of blanks; text after the "]" is ignored;
// - a key is a line of a section holding "=": the key is the text before the first "=", the value
//   the text after it, both trimmed of blanks (space, tab, vertical tab); a value enclosed in one
//   pair of matching quotes (single or double) reads without them;
// - lines whose first non-blank character is ";" are comments; lines without "=" are no keys;
//   lines before the first section belong to no section;
// - sections and keys compare without regard to letter case, as the code page's characters do
//   (CodePage::FoldKey); the names asked for are trimmed of spaces;
// - when a section or key occurs more than once, the first one is read and written, the others
//   are kept and ignored (a removed key uncovers the next one of the same name);
// - writing replaces the value of an existing key in its line, adds a new key after the last
//   non-blank line of its section and a new section at the end of the file; removing a key
//   removes its line.
// Values are read whole, however long. The file is read one character at a time in the ANSI code
// page it is given: a trail byte of a double-byte character is never a delimiter or a blank.
// A file that starts with the UTF-16 little-endian byte-order mark (FF FE) is read and written in
// UTF-16; the names and values the program reads and writes cross into it through the code page.
// Lines nobody writes keep their bytes, and their own line ends; new lines end in CR LF.
#pragma once
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/code_page.h"

namespace pelmora {

enum class IniEncoding { kAnsi, kUtf16 };

class IniDocument {
 public:
  // An empty document in the given code page (code page 1252 when none is given).
  IniDocument() : IniDocument(CodePage::Western()) {}
  explicit IniDocument(std::shared_ptr<const CodePage> code_page);
  IniDocument(const IniDocument& other);
  IniDocument& operator=(const IniDocument& other);
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;

  static IniDocument Parse(std::string_view bytes, std::shared_ptr<const CodePage> code_page = CodePage::Western());
  // The file's bytes; Parse(bytes).Serialize() == bytes for every input.
  std::string Serialize() const;

  IniEncoding Encoding() const { return encoding_; }
  const CodePage& Code() const { return *code_page_; }

  // Names and values are ANSI text in the document's code page.
  // The value of the first key of that name in the first section of that name; nullopt when the
  // section or the key does not exist.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // The names of the keys of the first section of that name, each once (as its first line spells
  // it), in no particular order; empty when the section does not exist.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // Writes one key; an unset value removes the key (the first one of that name).
  void Set(std::string_view section, std::string_view key, const std::optional<std::string>& value);

 private:
  enum class LineEnd { kNone, kCrLf, kLf, kCr };
  struct Line {
    std::string text;
    LineEnd end = LineEnd::kCrLf;
  };
  using Lines = std::list<Line>;
  using LineRef = Lines::iterator;

  // The first section of a name (later ones of the same name are never reached).
  struct Section {
    LineRef header;
    LineRef last_content;  // the last non-blank line of the section; the header when it has none
    std::unordered_map<std::string, std::vector<LineRef>> keys;  // folded name -> its lines, in order
  };

  void BuildIndex();
  // A last line without a line end gets one before a line is added after it.
  void EndLine(Line& line) const;
  void InsertKeyLine(Section& section, std::string text);
  void AppendSection(const std::string& name, std::string key_line);
  // The key under which a name of the file (in the file's encoding) is indexed.
  std::string KeyOf(std::string_view encoded) const;
  // ANSI text in the file's encoding, and back.
  std::string Encode(std::string_view ansi) const;
  std::string Decode(std::string_view encoded) const;

  std::shared_ptr<const CodePage> code_page_;
  IniEncoding encoding_ = IniEncoding::kAnsi;
  std::string byte_order_mark_;  // the bytes before the first line of a UTF-16 file
  Lines lines_;
  std::unordered_map<std::string, Section> sections_;  // by folded name
};

// The value of a key as the settings routines read it: the text up to its first NUL, or "no ent"
// when the section or the key does not exist.
std::string ReadIni(const IniDocument& doc, std::string_view section, std::string_view key);

}  // namespace pelmora
