// Code page tables for the native tests: 1252 as the program builds it in, and 932 (Japanese,
// Shift-JIS) converted character by character with the C library's iconv. Windows' own tables
// differ from iconv's in a few rarely used characters; the lead bytes, the letters and the
// characters the tests use are the same.
#pragma once
#include <iconv.h>

#include <memory>
#include <string>

#include "storage/code_page.h"

namespace pelmora::test {

inline std::shared_ptr<const CodePage> CodePage1252() { return CodePage::Western(); }

inline std::shared_ptr<const CodePage> CodePage932() {
  static const std::shared_ptr<const CodePage> table = [] {
    CodePageData data;
    data.id = 932;
    for (int b = 0x81; b <= 0x9F; ++b) data.lead[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) data.lead[b] = true;
    data.to_unicode.assign(65536, kNoChar);
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    auto convert = [cd](const char* bytes, size_t length) -> char16_t {
      char out[8];
      char* in_at = const_cast<char*>(bytes);
      char* out_at = out;
      size_t in_left = length, out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
          out_at - out != 2)
        return kNoChar;
      return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    };
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 0; b < 256; ++b) {
        if (data.lead[b]) continue;
        const char byte = static_cast<char>(b);
        data.to_unicode[b] = convert(&byte, 1);
      }
      for (int lead = 0; lead < 256; ++lead) {
        if (!data.lead[lead]) continue;
        for (int trail = 1; trail < 256; ++trail) {
          const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          data.to_unicode[lead << 8 | trail] = convert(pair, 2);
        }
      }
      iconv_close(cd);
    }
    return std::make_shared<const CodePage>(std::move(data));
  }();
  return table;
}

}  // namespace pelmora::test
