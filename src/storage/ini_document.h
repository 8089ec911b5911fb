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
// - sections and keys compare without regard to letter case (ASCII and the letters of the Western
//   ANSI code page, 1252); the names asked for are trimmed of spaces;
// - when a section or key occurs more than once, the first one is read and written, the others
//   are kept and ignored (a removed key uncovers the next one of the same name);
// - writing replaces the value of an existing key in its line, adds a new key after the last
//   non-blank line of its section and a new section at the end of the file; removing a key
//   removes its line.
// Values are read whole, however long. Bytes pass through unchanged (the file is in the ANSI code
// page); lines keep their own line ends, new lines end in CR LF.
#pragma once
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelmora {

class IniDocument {
 public:
  IniDocument() = default;
  IniDocument(const IniDocument& other);
  IniDocument& operator=(const IniDocument& other);
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;

  static IniDocument Parse(std::string_view bytes);
  // The file's bytes; Parse(bytes).Serialize() == bytes for every input.
  std::string Serialize() const;

  // The value of the first key of that name in the first section of that name; nullopt when the
  // section or the key does not exist.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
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
  void InsertKeyLine(Section& section, std::string text);
  void AppendSection(std::string_view name, std::string key_line);

  Lines lines_;
  std::unordered_map<std::string, Section> sections_;  // by folded name
};

// The value of a key as the settings routines read it: the text up to its first NUL, or "no ent"
// when the section or the key does not exist.
std::string ReadIni(const IniDocument& doc, std::string_view section, std::string_view key);

}  // namespace pelmora
