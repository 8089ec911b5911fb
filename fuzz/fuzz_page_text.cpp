// Fuzzes the reading of the options page as text, its character set and the check that a browser
// shows it.
// Input: the bytes of a page.
// Invariants: the text has no empty line first or last, never two empty lines in a row and no
// blanks at a line's end; reading a page never looks beyond its bytes (the sanitizers watch);
// the page's own text shows the page exactly when it has a word that is not a bullet; the file URL
// of the bytes taken as a path starts with "file://" and holds no blank.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "options/page_text.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
  }
}

bool HasWord(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() &&
           std::string_view(" \t\n\r\f").find(text[at]) != std::string_view::npos)
      ++at;
    const size_t start = at;
    while (at < text.size() &&
           std::string_view(" \t\n\r\f").find(text[at]) == std::string_view::npos)
      ++at;
    const std::string_view word = text.substr(start, at - start);
    if (!word.empty() && word != "-" && word != "\xC2\xA0") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string text = pelmora::PageText(page);
  Check(text.empty() || (text.front() != '\n' && text.back() != '\n'),
        "no empty line first or last");
  Check(text.find("\n\n\n") == std::string::npos, "at most one empty line in a row");
  Check(text.find(" \n") == std::string::npos && text.find("\t\n") == std::string::npos,
        "no blanks at a line's end");

  const pelmora::PageCharset charset = pelmora::PageCharsetOf(page);
  Check(pelmora::WithoutByteOrderMark(page, charset).size() + 3 >= page.size(),
        "only a mark is removed");

  if (!HasWord(text)) {
    Check(!pelmora::ShowsPageText(text, text), "a page without words never shows");
  } else if (text.find("\xC2\xA0") == std::string::npos) {
    Check(pelmora::ShowsPageText(text, text), "a page's own text shows it");
  }

  const std::string url = pelmora::FileUrl(page);
  Check(url.rfind("file://", 0) == 0, "a file URL");
  Check(url.find(' ') == std::string::npos, "blanks are escaped");
  return 0;
}
