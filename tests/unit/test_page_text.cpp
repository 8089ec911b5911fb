// The options dialog's page read as plain text: markup, character references, line breaks and
// blanks as a browser shows them; the page's character set; its file URL; and the check that a
// browser shows the page.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "options/page_text.h"

namespace pelmora {
namespace {

// A labelled HTML input and the text PageText must make of it.
struct PageCase {
  const char* what;
  std::string html;
  std::string text;
};

// gtest finds this PrintTo by argument lookup and uses it to print the parameter, so a failing
// case is named by its label instead of its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class PageTextCases : public ::testing::TestWithParam<PageCase> {};

// The three case lists below share this one test through the parameterised fixture.
TEST_P(PageTextCases, ReadsAsABrowserShowsIt) {
  EXPECT_EQ(PageText(GetParam().html), GetParam().text) << GetParam().what;
}

// Tags vanish without adding blanks, so "<b>bo</b>ld" reads "bold". Content of head, title, script
// and style is dropped, and so are comments. A tag, script or comment that is never closed hides
// everything after it, while a "<" that starts no tag stays as text.
INSTANTIATE_TEST_SUITE_P(
    PageMarkup, PageTextCases,
    ::testing::Values(
        PageCase{"plain text", "Hello world", "Hello world"},
        PageCase{"inline tags join words", "<b>bo</b>ld and <i>it</i><a href=\"x\">alic</a>",
                 "bold and italic"},
        PageCase{"head, title, script and style show nothing",
                 "<html><head><title>T</title><style>p{color:red}</style>"
                 "<script>var a = '<p>x</p>';</script></head><body>Body</body></html>",
                 "Body"},
        PageCase{"script content is not parsed as markup", "a<script>if (a<b) x='</p>';</script>b",
                 "ab"},
        PageCase{"end tag of a script in another case", "a<SCRIPT>x</Script >b", "ab"},
        PageCase{"a script without end hides the rest", "a<script>never shown", "a"},
        PageCase{"comments disappear, also with markup inside",
                 "a<!-- <p>hidden</p> -->b<!---->c<!-->d", "abcd"},
        PageCase{"an unclosed comment hides the rest", "a<!-- never", "a"},
        PageCase{"doctype and processing instruction", "<!DOCTYPE html><?xml version=\"1.0\"?>x",
                 "x"},
        PageCase{"a quoted > does not end a tag", "<a title=\"a > b\" alt='>'>link</a>", "link"},
        PageCase{"a tag cut off by the end shows nothing", "text<a href=\"x", "text"},
        PageCase{"a < that starts no tag is text", "1 < 2 and 3 <4 <", "1 < 2 and 3 <4 <"},
        PageCase{"text directly in the head shows, as it leaves the head",
                 "<head><meta charset=utf-8>Visible", "Visible"},
        PageCase{"a body tag in the head ends it", "<head><title>x</title><body>B", "B"},
        PageCase{"a head without end tag ends at a body element", "<head><title>t</title><p>P",
                 "P"}));

// Only known names and numbers followed by ";" are decoded. Numbers become UTF-8, with 128 to 159
// taken as code page 1252. Invalid numbers, such as 0, a surrogate or a value above the Unicode
// range, stay as written. A decoded "<" is never read as markup.
INSTANTIATE_TEST_SUITE_P(
    PageReferences, PageTextCases,
    ::testing::Values(
        PageCase{"named", "&amp; &lt;b&gt; &quot;q&quot; &apos;a&apos;", "& <b> \"q\" 'a'"},
        PageCase{"no-break space is kept and not collapsed", "a&nbsp;&nbsp;b",
                 "a\xC2\xA0\xC2\xA0"
                 "b"},
        PageCase{"decimal and hex, to UTF-8", "&#65;&#x42;&#X43; &#233; &#x20AC; &#128512;",
                 "ABC \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        PageCase{"numbers 128-159 mean code page 1252", "&#150; &#8211;",
                 "\xE2\x80\x93 \xE2\x80\x93"},
        PageCase{"unknown name stays", "&copy; &bogus;", "&copy; &bogus;"},
        PageCase{"without semicolon stays", "AT&T &amp &#65 x", "AT&T &amp &#65 x"},
        PageCase{"broken numbers stay", "&#; &#x; &#xZZ; &#0; &#xD800; &#x110000; &#99999999999;",
                 "&#; &#x; &#xZZ; &#0; &#xD800; &#x110000; &#99999999999;"},
        PageCase{"a lone ampersand at the end", "a &", "a &"},
        PageCase{"a decoded < is not markup", "&lt;p&gt;x&lt;/p&gt;", "<p>x</p>"}));

// Runs of blanks and line ends collapse to one space, and at most one empty line ever separates
// blocks, with none at the start or end. A paragraph or heading stands apart by an empty line
// ("<p>one</p><p>two</p>" gives "one\n\ntwo"), while a div or br only starts a new line. Lists,
// tables, definition lists and pre get the forms shown.
INSTANTIATE_TEST_SUITE_P(
    PageLayout, PageTextCases,
    ::testing::Values(
        PageCase{"blanks and line breaks collapse", "  one \t two\r\n\n  three  ", "one two three"},
        PageCase{"paragraphs stand apart by one empty line", "<p>one</p><p>two</p>\n<p>three",
                 "one\n\ntwo\n\nthree"},
        PageCase{"headings too", "<h1>Title</h1>text<h2>Sub</h2><h6>six</h6>",
                 "Title\n\ntext\n\nSub\n\nsix"},
        PageCase{"div starts a line without an empty one", "<div>a</div><div>b</div>c", "a\nb\nc"},
        PageCase{"br breaks the line, two make an empty line", "a<br>b<br/><br>c", "a\nb\n\nc"},
        PageCase{"many breaks keep at most one empty line", "a<br><br><br><br><p></p><p>b",
                 "a\n\nb"},
        PageCase{"no empty lines first or last", "<br><p><br>a</p><br><br>", "a"},
        PageCase{"blanks around a break vanish", "a <br> b <div> c </div> d", "a\nb\nc\nd"},
        PageCase{"list items get a bullet", "<ul><li>one<li>two</li></ul>", "- one\n- two"},
        PageCase{"an empty item leaves no line", "<ul><li>one<li> </li><li></li><li>two</ul>",
                 "- one\n- two"},
        PageCase{"an ordered list too", "<ol>\n  <li> first </li>\n  <li>second</li>\n</ol>",
                 "- first\n- second"},
        PageCase{"a list stands apart from the text around it", "before<ul><li>item</ul>after",
                 "before\n\n- item\n\nafter"},
        PageCase{"a paragraph in an item keeps the bullet", "<ul><li><p>one</p></li></ul>",
                 "- one"},
        PageCase{"a nested list is indented, without empty lines",
                 "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "- a\n  - b\n- c"},
        PageCase{
            "table rows are lines, cells tab apart",
            "<table><tr><th>Key</th><th>Meaning</th></tr><tr><td>a</td><td>b</td></tr></table>",
            "Key\tMeaning\na\tb"},
        PageCase{"definition lists: descriptions indented",
                 "<dl><dt>Sound</dt> <dd> click sounds</dd><dd></dd><dt>Size</dt></dl>",
                 "Sound\n    click sounds\nSize"},
        PageCase{"pre keeps its blanks and lines", "<pre>\n a  b\r\n\n c</pre>x",
                 " a  b\n\n c\n\nx"},
        PageCase{"upper-case tags", "<P>one<BR>two</P><UL><LI>three</UL>", "one\ntwo\n\n- three"},
        PageCase{"an empty page", "", ""},
        PageCase{"markup only", "<html><head></head><body><p> </p></body></html>", ""}));

// Bytes that are neither markup nor references pass through unchanged, so UTF-8 text keeps its
// bytes.
TEST(PageText, KeepsOtherCharactersAsTheyAre) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  EXPECT_EQ(PageText("<p>" + japanese + "</p>"), japanese);
}

// The page that ships beside the program reads as text with its headings and nothing of its
// markup.
TEST(PageText, ShippedPageReadsCleanly) {
  // The shipped title.htm is found relative to the PELMORA_FIXTURES path and read in binary mode,
  // so no line-end translation changes the bytes checked.
  std::ifstream in(PELMORA_FIXTURES "/../../src/resources/title.htm", std::ios::binary);
  ASSERT_TRUE(in) << "title.htm not found";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string page = bytes.str();
  const std::string text = PageText(page);
  // No markup and no undecoded quote reference may survive into the text.
  EXPECT_EQ(text.find('<'), std::string::npos) << text;
  EXPECT_EQ(text.find('>'), std::string::npos) << text;
  EXPECT_EQ(text.find("&quot;"), std::string::npos) << text;
  EXPECT_EQ(text.find("font-family"), std::string::npos) << "style sheet shown: " << text;
  // The layout rules put headings on lines of their own, so each is looked for with its line
  // breaks; "Pelmora" needs only the break that follows it.
  for (const char* heading : {"Pelmora\n", "\nAdding, changing and removing entries\n",
                              "\nOptions\n", "\nWhere the settings are kept\n"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading << " missing in:\n" << text;
  }
  for (const char* option : {"AutoRun(StartUp)", "Always OnTop", "Sound", "IconSize", "pelmora.ini",
                             "\"Customize\"", "\"DEL\"", "\"Add\""}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  // The page file itself must stay plain ASCII and hold no script, no image and no http reference.
  for (const unsigned char c : page) EXPECT_LT(c, 0x80) << "the page is plain ASCII";
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);
}

// A byte string and the charset PageCharsetOf must decide for it.
struct CharsetCase {
  const char* what;
  std::string bytes;
  PageCharset charset;
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.what; }

class PageCharsetCases : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PageCharsetCases, Decides) {
  EXPECT_EQ(PageCharsetOf(GetParam().bytes), GetParam().charset) << GetParam().what;
}

// A byte-order mark decides first. Otherwise the first charset declaration in a meta tag, by
// charset attribute or http-equiv content, gives UTF-8 only for utf-8 or utf8 in any case. Any
// other name gives kAnsi, as does no declaration, one inside a comment, or one placed after 1100
// bytes of text.
INSTANTIATE_TEST_SUITE_P(
    PageDeclarations, PageCharsetCases,
    ::testing::Values(
        CharsetCase{"nothing declared", "<html><p>caf\xE9", PageCharset::kAnsi},
        CharsetCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF<p>x", PageCharset::kUtf8},
        CharsetCase{"UTF-16 byte-order mark", std::string("\xFF\xFE<\0", 4), PageCharset::kUtf16Le},
        CharsetCase{"meta charset", "<head><meta charset=\"utf-8\">", PageCharset::kUtf8},
        CharsetCase{"meta charset, upper case, unquoted", "<HEAD><META CHARSET=UTF-8>",
                    PageCharset::kUtf8},
        CharsetCase{"utf8 without dash, blanks around =", "<meta charset = 'utf8' />",
                    PageCharset::kUtf8},
        CharsetCase{"http-equiv content",
                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
                    PageCharset::kUtf8},
        CharsetCase{"another charset", "<meta charset=\"shift_jis\">", PageCharset::kAnsi},
        CharsetCase{"the first declaration counts",
                    "<meta charset=\"windows-1252\"><meta charset=\"utf-8\">", PageCharset::kAnsi},
        CharsetCase{"a word charset in another attribute is no declaration",
                    "<meta name=\"x\" content=\"the charset is\"><meta charset=utf-8>",
                    PageCharset::kUtf8},
        CharsetCase{"inside a comment it does not count", "<!-- <meta charset=utf-8> --><p>",
                    PageCharset::kAnsi},
        CharsetCase{"not a meta tag", "<metadata charset=utf-8>", PageCharset::kAnsi},
        CharsetCase{"too far down", "<p>" + std::string(1100, 'x') + "<meta charset=utf-8>",
                    PageCharset::kAnsi},
        CharsetCase{"empty file", "", PageCharset::kAnsi}));

// The mark is cut only when it matches the charset given, so a UTF-8 mark stays in the text of a
// page read as ANSI.
TEST(PageCharset, ByteOrderMarkIsRemovedOnlyForItsCharset) {
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBFx", PageCharset::kUtf8), "x");
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBFx", PageCharset::kAnsi), "\xEF\xBB\xBFx");
  EXPECT_EQ(WithoutByteOrderMark("\xFF\xFEx", PageCharset::kUtf16Le), "x");
  EXPECT_EQ(WithoutByteOrderMark("<meta charset=utf-8>", PageCharset::kUtf8),
            "<meta charset=utf-8>");
}

// Backslashes become slashes. A drive path gets three slashes and a network path gets its server
// as host. Space, %, # and ? are percent-encoded, and non-ASCII bytes are left as they are.
TEST(FileUrl, OfLocalAndNetworkPaths) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"C:\\Pelmora\\title.htm", "file:///C:/Pelmora/title.htm"},
      {"C:\\My pages\\100%\\#1?\\title.htm", "file:///C:/My%20pages/100%25/%231%3F/title.htm"},
      {"\\\\server\\share\\title.htm", "file://server/share/title.htm"},
      {"D:\\\xE6\x97\xA5\\t.htm", "file:///D:/\xE6\x97\xA5/t.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
}

// The comparison is by words, not layout: line breaks, tabs, repeated blanks and the no-break
// space all count as word gaps, and text may come before the page's words. The opening words of
// the page must appear in a row, so a missing word or only the first few words fail.
TEST(ShowsPageText, WantsTheFirstWordsInARow) {
  const std::string page =
      "Pelmora\n\nPelmora is a small bar of buttons on the desktop.\n\n- Add: x";
  const struct {
    const char* what;
    std::string shown;
    bool matches;
  } cases[] = {
      {"the same text", page, true},
      {"other line breaks and blanks", "Pelmora\r\n Pelmora\xC2\xA0is a  small\tbar of buttons",
       true},
      {"text before it", "Welcome  Pelmora Pelmora is a small bar of buttons on", true},
      {"nothing shown", "", false},
      {"a page of the browser's own", "The page cannot be displayed", false},
      {"a word missing", "Pelmora Pelmora is a bar of buttons", false},
      {"only the start", "Pelmora Pelmora is", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowsPageText(c.shown, page), c.matches) << c.what;
}

// The bullets the layout adds are not required in the shown text but are accepted when it shows
// them. A page with no words matches nothing, not even an empty text.
TEST(ShowsPageText, BulletsAreLeftOutAndAnEmptyPageNeverMatches) {
  EXPECT_TRUE(ShowsPageText("one two", "- one\n- two"));
  EXPECT_TRUE(ShowsPageText("- one\n  - two", "- one\n  - two")) << "a text view shows its page";
  EXPECT_FALSE(ShowsPageText("", ""));
  EXPECT_FALSE(ShowsPageText("anything", " \n "));
}

}  // namespace
}  // namespace pelmora
