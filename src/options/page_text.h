// The options dialog's page as plain text: what a reader sees of an HTML page, without its markup,
// for the text view that shows the page where no web browser control renders it. Also the page's
// character set, its file URL for the browser, and the check that a browser really shows the page.
#pragma once
#include <string>
#include <string_view>

namespace pelmora {

// The readable text of an HTML page (UTF-8 in, UTF-8 out, lines separated by "\n"): no tags, no
// comments, nothing of the head, scripts or styles; character references decoded (an unknown or
// broken one stays as written); block elements start new lines, paragraphs and headings stand
// apart by one empty line, list items start with "- "; blanks and line breaks of the source
// collapse as a browser collapses them, except inside <pre>. Never more than one empty line in a
// row, none at the start or the end.
std::string PageText(std::string_view html);

// How the bytes of a page file are to be read.
enum class PageCharset {
  kAnsi,     // the system's ANSI code page: a page that declares nothing, or another charset
  kUtf8,     // a UTF-8 byte-order mark, or a <meta> charset of utf-8 near the top
  kUtf16Le,  // a UTF-16 little-endian byte-order mark (a page saved as "Unicode")
};

// Decides from the byte-order mark, else from a <meta charset="utf-8"> or a <meta http-equiv
// content="...; charset=utf-8"> in the first 1024 bytes, as browsers look for it.
PageCharset PageCharsetOf(std::string_view bytes);

// The bytes without the byte-order mark of the given charset, if they start with one.
std::string_view WithoutByteOrderMark(std::string_view bytes, PageCharset charset);

// The file URL of a full path ("C:\My pages\title.htm" -> "file:///C:/My%20pages/title.htm", a
// UNC path "\\server\share\x.htm" -> "file://server/share/x.htm"). The path and the URL are UTF-8;
// characters that mean something in a URL are escaped, the others kept.
std::string FileUrl(std::string_view path);

// Whether the text a browser shows of the page (its body's inner text, UTF-8) holds the page's
// first words as PageText reads them: the words of `page_text` up to `word_count` appear in a row
// among the words of `shown`, bullets ("-") left out of both. An empty page shows no words, so it
// never passes: nothing would tell a rendered page from an empty window.
bool ShowsPageText(std::string_view shown, std::string_view page_text, int word_count = 8);

}  // namespace pelmora
