/*
 * Tests IniDocument, which parses INI text, reads keys by the profile functions' rules, writes
 * changes back into the same text and serializes an untouched document to exactly the bytes it
 * parsed. Each test parses text with IniDocument::Parse, queries it with Get or KeyNames, edits it
 * with Set and compares the Serialize output. Several tests parse the serialized text again, so
 * the document's own index must agree with a fresh reading of its text. ReadIni is checked beside
 * Get where the profile functions' string result differs from the optional value. The last group
 * feeds in random, huge and NUL-laden input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/ini_document.h"

namespace pelmora {
namespace {

using Value = std::optional<std::string>;
using namespace std::string_literals;

// A hand-edited file with most of what the profile functions have to cope with.
constexpr const char* kOddFile =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Main]\r\n"
    "Entry = 3 \r\n"
    "quoted=  \"  spaced  \"  \r\n"
    "single='x'\r\n"
    "mixed=\"x'\r\n"
    "lone=\"\r\n"
    "empty=\r\n"
    "noequals\r\n"
    ";commented=1\r\n"
    "  ; indented=1\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "eq=a=b\r\n"
    "\t tabbed \v=\tv\t\r\n"
    "#hash=1\r\n"
    "\r\n"
    "[other] trailing text\r\n"
    "k=v\n"
    "[MAIN]\r\n"
    "late=unreachable\r\n"
    "Entry=4\r\n"
    "  [\t spaced ]\r\n"
    "s=1\r\n"
    "[open\r\n"
    "o=1\r\n"
    "[a]b]\r\n"
    "c=1\r\n"
    "[last]\r\n"
    "end=no newline";

// Each case names a section and key as asked for and the value Get must return, with std::nullopt
// meaning the key is not found. For example, "main"/"entry" gives "3": the "[Main]" header matches
// without case, "Entry = 3 " loses its blanks, and the later "[MAIN]" with "Entry=4" is never
// searched.
TEST(IniDocument, ReadsByTheProfileRules) {
  const IniDocument doc = IniDocument::Parse(kOddFile);
  struct Case {
    const char* section;
    const char* key;
    Value expected;
  };
  const Case cases[] = {
      {"main", "entry", "3"},          // case-insensitive, blanks trimmed, first section wins
      {"MAIN", "ENTRY", "3"},
      {"  main ", " entry  ", "3"},    // spaces around the names asked for are trimmed
      {"\tmain", "entry", std::nullopt},  // ... tabs are not
      {"main", "quoted", "  spaced  "},   // one pair of quotes stripped, blanks inside kept
      {"main", "single", "x"},
      {"main", "mixed", "\"x'"},       // quotes that do not match stay
      {"main", "lone", "\""},
      {"main", "empty", ""},
      {"main", "noequals", std::nullopt},  // a line without "=" is no key
      {"main", ";commented", std::nullopt},
      {"main", "commented", std::nullopt},
      {"main", "; indented", std::nullopt},
      {"main", "dup", "first"},
      {"main", "eq", "a=b"},           // the key ends at the first "="
      {"main", "tabbed", "v"},
      {"main", "#hash", "1"},          // "#" starts no comment
      {"main", "late", std::nullopt},  // a repeated section is never reached
      {"main", "orphan", std::nullopt},
      {"", "orphan", std::nullopt},    // lines before the first section belong to none
      {"other", "k", "v"},             // text after "]" is ignored
      {"spaced", "s", "1"},            // blanks inside the brackets are ignored
      {"open", "o", "1"},              // a header needs no "]"
      {"a", "c", "1"},                 // the name ends at the first "]"
      {"a]b", "c", std::nullopt},
      {"last", "end", "no newline"},
      {"nowhere", "k", std::nullopt},
  };
  for (const Case& c : cases) {
    // The whole table runs in one loop, so the trace labels a failure with its section/key pair.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(doc.Get(c.section, c.key), c.expected);
  }
  // ReadIni turns an absent key into the text "no ent", while a present but empty value stays
  // empty; Get expresses the same difference as nullopt versus "".
  EXPECT_EQ(ReadIni(doc, "main", "noequals"), "no ent");
  EXPECT_EQ(ReadIni(doc, "main", "empty"), "");
}

// Parsing keeps every byte, so an unchanged document must serialize back to its input. The cases
// cover empty text, mixed CR, LF and CR LF line ends, a missing final line end and embedded NUL
// bytes, which the s suffix keeps inside the std::string.
TEST(IniDocument, SerializesExactlyWhatItParsed) {
  const std::string inputs[] = {
      "",
      kOddFile,
      "\r\n\r\n",
      "[a]\rk=1\n\r[b]\r\n",  // lone CR, LF CR
      "no newline at all",
      "[a]\r\nk=v\0w\r\n\0\0\r\n"s,
      "\xEF\xBB\xBF[a]\r\nk=1\r\n",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(IniDocument::Parse(input).Serialize(), input);
  }
}

// One Set call; a nullopt value removes the key instead of writing it.
struct Write {
  const char* section;
  const char* key;
  Value value;
};
// A named scenario: the text parsed, the Set calls applied in order, and the exact text Serialize
// must then give.
struct WriteCase {
  const char* name;
  std::string before;
  std::vector<Write> writes;
  std::string after;
};

// A replaced key keeps its line, its spelling and whatever precedes the "=". A new key goes after
// the last non-blank line of the first matching section, comments included, and ahead of any blank
// line. A new section is appended with CR LF, and one is first added to a last line that has none.
// For example, z=3 and w=4 written into "[a]\r\nx=1\r\n\r\n[b]" both land before the blank line,
// in call order.
TEST(IniDocument, WritesByTheProfileRules) {
  const WriteCase cases[] = {
      {"first write creates the section", "", {{"main", "entry", "1"}}, "[main]\r\nentry=1\r\n"},
      {"replaced key stays in place with its spelling",
       "[main]\r\nEntry=1\r\ntop=0\r\n",
       {{"MAIN", "entry", "2"}},
       "[main]\r\nEntry=2\r\ntop=0\r\n"},
      {"replacement keeps what precedes the =", "[s]\r\n  k = old \r\n", {{"s", "k", "new"}}, "[s]\r\n  k =new\r\n"},
      {"new key after the section's last line, before the blank line",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
       {{"a", "z", "3"}, {"a", "w", "4"}},
       "[a]\r\nx=1\r\nz=3\r\nw=4\r\n\r\n[b]\r\ny=2\r\n"},
      {"new key in an empty section", "[a]\r\n[b]\r\n", {{"a", "k", "v"}}, "[a]\r\nk=v\r\n[b]\r\n"},
      {"new key after comments of its section",
       "; c\r\n[a]\r\n; note\r\nx=1\r\n; more\r\n\r\n[b]\r\n",
       {{"a", "y", "2"}},
       "; c\r\n[a]\r\n; note\r\nx=1\r\n; more\r\ny=2\r\n\r\n[b]\r\n"},
      {"new section at the end of the file", "[a]\r\nx=1\r\n\r\n", {{"b", "y", "2"}},
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
      {"file without a final line end: new section", "[a]\r\nx=1", {{"b", "y", "2"}},
       "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
      {"file without a final line end: new key", "[a]\r\nx=1", {{"a", "y", "2"}}, "[a]\r\nx=1\r\ny=2\r\n"},
      {"file without a final line end: replaced key", "[a]\r\nx=1", {{"a", "x", "2"}}, "[a]\r\nx=2\r\n"},
      {"unset value removes the key", "[a]\r\nx=1\r\ny=2\r\n", {{"a", "x", std::nullopt}}, "[a]\r\ny=2\r\n"},
      {"removing what is not there changes nothing", "[a]\r\nx=1\r\n",
       {{"a", "q", std::nullopt}, {"b", "x", std::nullopt}}, "[a]\r\nx=1\r\n"},
      {"a key added after a removal goes below the section's last remaining line",
       "[a]\r\nw=0\r\nx=1\r\n\r\n[b]\r\n",
       {{"a", "x", std::nullopt}, {"a", "z", "2"}},
       "[a]\r\nw=0\r\nz=2\r\n\r\n[b]\r\n"},
      {"a section emptied by removals takes new keys under its header", "[a]\r\nx=1\r\n\r\n[b]\r\n",
       {{"a", "x", std::nullopt}, {"a", "z", "2"}}, "[a]\r\nz=2\r\n\r\n[b]\r\n"},
      {"the first of duplicate keys is written and removed",
       "[a]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\n",
       {{"a", "k", "9"}, {"a", "k", std::nullopt}, {"a", "k", std::nullopt}, {"a", "k", "new"}},
       "[a]\r\nk=new\r\n[A]\r\nk=3\r\n"},
      {"a line without = is no key to replace", "[a]\r\nk\r\n", {{"a", "k", "v"}}, "[a]\r\nk\r\nk=v\r\n"},
      {"names lose their spaces, values are written as given", "", {{"  new ", " key ", " v "}},
       "[new]\r\nkey= v \r\n"},
      {"LF line ends are kept, new lines end in CR LF", "[a]\nx=1\n", {{"a", "y", "2"}, {"a", "x", "3"}},
       "[a]\nx=3\ny=2\r\n"},
      {"text before the first section stays first", "orphan=1\r\n", {{"main", "orphan", "2"}},
       "orphan=1\r\n[main]\r\norphan=2\r\n"},
      {"a key that starts with ; becomes a comment", "[a]\r\n", {{"a", ";k", "1"}, {"a", ";k", "2"}},
       "[a]\r\n;k=1\r\n;k=2\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument doc = IniDocument::Parse(c.before);
    for (const Write& w : c.writes) doc.Set(w.section, w.key, w.value);
    EXPECT_EQ(doc.Serialize(), c.after);
    // The index agrees with a fresh reading of the text.
    const IniDocument reread = IniDocument::Parse(doc.Serialize());
    // The edited document and a re-parse of its output must give the same Get result for every key
    // written. This keeps Set's index in step with the text it changed, including after removals
    // and for keys such as ";k" whose line reads as a comment.
    for (const Write& w : c.writes) EXPECT_EQ(doc.Get(w.section, w.key), reread.Get(w.section, w.key));
  }
}

// Set writes values as given, but Get applies the read rules, so quoted or blank-padded values do
// not read back unchanged: "'a b'" reads as "a b" and "  x  " reads as "x".
TEST(IniDocument, WhatIsWrittenReadsBack) {
  IniDocument doc;
  doc.Set("main", "quoted", "'a b'");
  doc.Set("main", "path", "C:\\Program Files\\Game\\game.exe");
  doc.Set("main", "blank", "  x  ");
  EXPECT_EQ(doc.Get("main", "quoted"), "a b");
  EXPECT_EQ(doc.Get("main", "path"), "C:\\Program Files\\Game\\game.exe");
  EXPECT_EQ(doc.Get("main", "blank"), "x");
}

// Each value is "C:\" plus length-7 'p's plus ".exe", so it is exactly length bytes long; for 255
// that is 3 + 248 + 4. Both Get after a re-parse and ReadIni must return the whole value, never a
// shortened one.
TEST(IniDocument, ValuesAreReadWhole) {
  for (const size_t length : {255u, 256u, 300u, 100000u}) {
    const std::string value = "C:\\" + std::string(length - 7, 'p') + ".exe";
    IniDocument doc;
    doc.Set("long", "Srcpath", value);
    EXPECT_EQ(IniDocument::Parse(doc.Serialize()).Get("long", "Srcpath"), value);
    EXPECT_EQ(ReadIni(doc, "long", "Srcpath"), value);
  }
}

// Names match without case for letters of the single-byte code page as well as ASCII. A Set that
// spells an existing section and key in another case replaces the value in the original line and
// leaves the header and key spelt as parsed.
TEST(IniDocument, LettersOfTheAnsiCodePageCompareWithoutCase) {
  IniDocument doc = IniDocument::Parse("[\xC4rger]\r\n\x8Auvre=1\r\n\xD7=times\r\n");
  EXPECT_EQ(doc.Get("\xE4RGER", "\x9Auvre"), "1");  // Ä/ä, Š/š
  EXPECT_EQ(doc.Get("\xC4rger", "\xF7"), std::nullopt);  // × and ÷ are no pair
  doc.Set("\xE4rger", "\x9A" "UVRE", "2");
  EXPECT_EQ(doc.Serialize(), "[\xC4rger]\r\n\x8Auvre=2\r\n\xD7=times\r\n");
}

// Set puts line breaks from a value or key into the text unchanged, and reading then follows the
// text: the value's "[b]" line starts a real section b, and the earlier value ends at the line
// break.
TEST(IniDocument, ALineBreakInAValueIsReadBackAsTheFileShowsIt) {
  IniDocument doc = IniDocument::Parse("[a]\r\nk=1\r\n");
  doc.Set("a", "k", "x\r\n[b]\r\ny=2");
  EXPECT_EQ(doc.Get("a", "k"), "x");
  EXPECT_EQ(doc.Get("b", "y"), "2");
  doc.Set("c", "[d", "3");  // the key line opens a section of its own
  EXPECT_EQ(doc.Get("d", "3"), std::nullopt);
  // The header "[d=3" has no "]", so the rest of its line names the section "d=3", and no section
  // d exists.
  EXPECT_EQ(doc.Serialize(), "[a]\r\nk=x\r\n[b]\r\ny=2\r\n[c]\r\n[d=3\r\n");
  // Writing to section "d=3" finds that header and adds e under it instead of creating a new
  // section.
  doc.Set("d=3", "e", "4");
  EXPECT_EQ(doc.Serialize(), "[a]\r\nk=x\r\n[b]\r\ny=2\r\n[c]\r\n[d=3\r\ne=4\r\n");
}

// The key names of a section: each name once, spelt as its first line has it, only those of the
// first section of that name, and none of a removed key; in a UTF-16 file as well.
TEST(IniDocument, KeyNamesOfASection) {
  // KeyNames gives no order the test relies on, so both sides are compared sorted.
  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  IniDocument doc = IniDocument::Parse(kOddFile);
  // From kOddFile's first Main section: commented lines, indented comment lines and lines without
  // "=" give no name, "dup" appears once, and "Entry" keeps the spelling of its line even though
  // the section is asked for as " main ".
  EXPECT_EQ(sorted(doc.KeyNames(" main ")),
            (std::vector<std::string>{"#hash", "Entry", "dup", "empty", "eq", "lone", "mixed", "quoted",
                                      "single", "tabbed"}));
  EXPECT_EQ(sorted(doc.KeyNames("other")), (std::vector<std::string>{"k"}));
  EXPECT_TRUE(doc.KeyNames("missing").empty());
  doc.Set("main", "dup", std::nullopt);  // the second "dup" is uncovered: the name stays
  doc.Set("main", "eq", std::nullopt);
  doc.Set("main", "new", "1");
  EXPECT_EQ(sorted(doc.KeyNames("MAIN")), (std::vector<std::string>{"#hash", "Entry", "dup", "empty", "lone", "mixed",
                                                                     "new", "quoted", "single", "tabbed"}));
  // Parse detects this text as UTF-16, as the assertion checks; KeyNames still returns a narrow
  // string and matches the section without case.
  const IniDocument wide = IniDocument::Parse("\xFF\xFE[\0a\0]\0\r\0\n\0K\0=\0v\0\r\0\n\0"s);
  ASSERT_EQ(wide.Encoding(), IniEncoding::kUtf16);
  EXPECT_EQ(wide.KeyNames("A"), (std::vector<std::string>{"K"}));
}

// A copy, a copy assignment and a move each give a document whose Set calls never show in the
// other. The final text shows that the moved-to document kept both the replaced k and the added j,
// in order.
TEST(IniDocument, CopiesAreIndependent) {
  IniDocument original = IniDocument::Parse("[a]\r\nk=1\r\n");
  IniDocument copy = original;
  copy.Set("a", "k", "2");
  copy.Set("a", "j", "3");
  EXPECT_EQ(original.Get("a", "k"), "1");
  EXPECT_EQ(original.Get("a", "j"), std::nullopt);
  EXPECT_EQ(copy.Get("a", "k"), "2");
  original = copy;
  copy.Set("a", "k", std::nullopt);
  EXPECT_EQ(original.Get("a", "k"), "2");
  IniDocument moved = std::move(original);
  moved.Set("a", "k", "4");
  EXPECT_EQ(moved.Serialize(), "[a]\r\nk=4\r\nj=3\r\n");
}

// Bad input: never a crash, and what can be read reads right.

TEST(IniDocumentBadInput, RandomBytesRoundTripAndStayWritable) {
  // The fixed seed gives the same 300 inputs on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 3000, '\0');
    for (char& b : bytes) {
      // Lean towards the characters that mean something in the file.
      static const char kSpecial[] = "[]=;\r\n \t\"'";
      // About one byte in three comes from kSpecial, excluding its terminating NUL (hence sizeof -
      // 1); the rest can be any byte, NUL included.
      b = random() % 3 == 0 ? kSpecial[random() % (sizeof kSpecial - 1)] : static_cast<char>(random());
    }
    IniDocument doc = IniDocument::Parse(bytes);
    // ASSERT ends the test at the first lost byte, because the writes that follow would otherwise
    // be checked against text that no longer matches the input.
    ASSERT_EQ(doc.Serialize(), bytes);
    doc.Set("main", "entry", "5");
    doc.Set("new section", "ResX", "1024");
    doc.Set("main", "1", std::nullopt);
    EXPECT_EQ(doc.Get("main", "entry"), "5");
    EXPECT_EQ(doc.Get("new section", "ResX"), "1024");
    const IniDocument reread = IniDocument::Parse(doc.Serialize());
    EXPECT_EQ(reread.Get("main", "entry"), "5");
    EXPECT_EQ(reread.Get("new section", "ResX"), "1024");
    // Random text can hold a second "1" line that the removal uncovers, so this checks only that
    // the index agrees with the re-parse, not that the key is gone.
    EXPECT_EQ(reread.Get("main", "1"), doc.Get("main", "1"));
  }
}

// Sections s0 to s9999 each hold k, and every seventh section also gets j, so s4900 (7 x 700) has
// it and s4901 does not. The saved text must show j right after k=7 and before the next header.
TEST(IniDocumentBadInput, TenThousandSections) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  IniDocument doc = IniDocument::Parse(text);
  EXPECT_EQ(doc.Get("s0", "k"), "0");
  EXPECT_EQ(doc.Get("S9999", "K"), "9999");
  for (int i = 0; i < 10000; i += 7) doc.Set("s" + std::to_string(i), "j", "x");
  EXPECT_EQ(doc.Get("s4900", "j"), "x");
  EXPECT_EQ(doc.Get("s4901", "j"), std::nullopt);
  const std::string saved = doc.Serialize();
  EXPECT_NE(saved.find("[s7]\r\nk=7\r\nj=x\r\n[s8]"), std::string::npos);
}

TEST(IniDocumentBadInput, OneMegabyteLine) {
  const std::string huge(1 << 20, 'x');
  // The text holds a 1 MiB line without "=", a 1 MiB value and a header whose unclosed name is 1
  // MiB long. Since a header needs no "]", Get(huge, "q") finds q under that header.
  IniDocument doc = IniDocument::Parse("[a]\r\n" + huge + "\r\nbig=" + huge + "\r\nk=1\r\n[" + huge + "\r\nq=2\r\n");
  EXPECT_EQ(doc.Get("a", "k"), "1");
  EXPECT_EQ(doc.Get("a", "big")->size(), huge.size());
  EXPECT_EQ(doc.Get(huge, "q"), "2");
  doc.Set("a", "k", huge);
  EXPECT_EQ(doc.Get("a", "k"), huge);
}

TEST(IniDocumentBadInput, NulBytes) {
  // NUL bytes are ordinary characters to Get: "v\0w" keeps all three bytes and "n\0" is a key
  // name. The header "[b\0c]" does not name section b, and the sections after it still parse.
  IniDocument doc = IniDocument::Parse("[a]\r\nk=v\0w\r\n\0\0\0\r\nn\0=1\r\n[b\0c]\r\nx=1\r\n[z]\r\nq=2\r\n"s);
  EXPECT_EQ(doc.Get("a", "k"), "v\0w"s);
  EXPECT_EQ(ReadIni(doc, "a", "k"), "v");  // the profile functions' text ends at the first NUL
  EXPECT_EQ(doc.Get("a", "n\0"s), "1");
  EXPECT_EQ(doc.Get("b", "x"), std::nullopt);
  EXPECT_EQ(doc.Get("z", "q"), "2");
  doc.Set("a", "k", "clean");
  EXPECT_EQ(ReadIni(doc, "a", "k"), "clean");
}

}  // namespace
}  // namespace pelmora
