/*
 * Tests the home record text: FormatHomeRecord writes a magic line, one key=value line per field
 * and a last crc32 seal line, each ending in CR LF. ParseHomeRecord must read any record back
 * exactly and reject torn, changed, foreign or malformed text. JudgeHomeRecord then chooses an
 * action from the parsed record and the start time of the live process holding the writer's id.
 * The helpers build bodies by hand and seal them with HomeRecordCrc32, so malformed content with a
 * right checksum can be tested apart from the checksum itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "launch/home_record.h"

namespace pelmora {
namespace {

// The limits of both number widths, used to check that the largest values survive writing and
// reading.
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// The fields follow the line order of kFullBody: pid, start time, width, height, bits per pel,
// frequency, screen-saver text, autorun value.
const HomeRecord kFull{4242, 133485408000000000, 1024, 768, 32, 60, "1", 149};
// Both optional fields are absent, and each is written as a bare none.
const HomeRecord kBare{1, 0, 640, 480, 8, 0, std::nullopt, std::nullopt};
// Every number sits at its type's maximum. The empty text is present, not absent, and must read
// back as "" and not as none.
const HomeRecord kLargest{kMax32, kMax64, kMax32, kMax32, kMax32, kMax32, "", kMax32};

// The lines of kFull's record before its seal, as this version writes them.
const std::vector<std::string> kFullBody = {
    "PelmoraHomeRecord/1",
    "writer_pid=4242",
    "writer_started=133485408000000000",
    "width=1024",
    "height=768",
    "bits_per_pel=32",
    "frequency=60",
    "screen_save_active=\"1\"",
    "cd_autorun=149",
};

// Every line, the last included, ends in CR LF, as the body before the seal must.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The body with its last line: the CRC-32 of every byte before it.
std::string Sealed(const std::string& body) {
  // "crc32=" plus eight digits, CR LF and the NUL take 17 bytes, well inside 32.
  char seal[32];
  // %08X pads the checksum to exactly eight upper-case hex digits, the only form the parser
  // accepts.
  std::snprintf(seal, sizeof seal, "crc32=%08X\r\n", static_cast<unsigned>(HomeRecordCrc32(body)));
  return body + seal;
}

// Every byte is printable ASCII, and CR only as the first half of a CR LF line end.
bool IsAsciiLines(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR counts only when an LF follows it, and the pair is skipped together. A lone CR or LF
    // falls to the range check below and fails.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    // Where char is signed, bytes of 0x80 and above read as negative and fail the c < 0x20 test as
    // well.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

TEST(HomeRecord, ChecksumIsTheCommonCrc32) {
  // The empty input gives 0, and "123456789" gives 0xCBF43926, the usual check value of CRC-32.
  EXPECT_EQ(HomeRecordCrc32(""), 0u);
  EXPECT_EQ(HomeRecordCrc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(HomeRecordCrc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(HomeRecord, WrittenInTheDocumentedLines) {
  // Compared byte for byte, so any change to key names, order, quoting or the seal format fails
  // here.
  EXPECT_EQ(FormatHomeRecord(kFull), Sealed(Join(kFullBody)));
  // Absent optional values are written as a bare none, while a present text is always quoted, as
  // kFullBody shows.
  std::vector<std::string> bare_body = {
      "PelmoraHomeRecord/1", "writer_pid=1",   "writer_started=0",         "width=640",     "height=480",
      "bits_per_pel=8",      "frequency=0",    "screen_save_active=none",  "cd_autorun=none",
  };
  EXPECT_EQ(FormatHomeRecord(kBare), Sealed(Join(bare_body)));
}

TEST(HomeRecord, WrittenAndReadBack) {
  struct Case {
    const char* what;
    HomeRecord record;
  };
  const auto with_saver = [](std::string text) {
    HomeRecord record = kFull;
    record.screen_save_active = std::move(text);
    return record;
  };
  // Most cases stress the text field's escaping: line ends, embedded keys, quotes, backslashes,
  // NUL, every byte, and the word none.
  const Case cases[] = {
      {"both optional values", kFull},
      {"neither optional value", kBare},
      {"only the screen-saver text", HomeRecord{7, 99, 800, 600, 16, 75, "0", std::nullopt}},
      {"only the autorun value", HomeRecord{7, 99, 800, 600, 16, 75, std::nullopt, 0}},
      {"largest numbers, empty text", kLargest},
      {"all zero", HomeRecord{0, 0, 0, 0, 0, 0, "", 0}},
      {"text with CR LF and a key inside", with_saver("1\r\nwidth=1\r\ncrc32=00000000")},
      {"text with a lone LF and a lone CR", with_saver("a\nb\rc")},
      {"text with quotes and backslashes", with_saver("\"\\x41\" \\ \"")},
      {"text with a NUL", with_saver(std::string("a\0b", 3))},
      {"text with every byte", with_saver([] {
         std::string all;
         for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
         return all;
       }())},
      {"text that reads \"none\" stays a text", with_saver("none")},
      {"text of blanks and '='", with_saver("  = ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = FormatHomeRecord(c.record);
    // Even the text holding all 256 bytes must come out as printable ASCII lines, so the writer
    // must escape control bytes, high bytes and quotes.
    EXPECT_TRUE(IsAsciiLines(text)) << text;
    // 10 = the magic line, eight key lines and the seal. A CR LF inside the text must therefore be
    // escaped, never written raw.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << "one line per key, the magic and the seal";
    const std::optional<HomeRecord> back = ParseHomeRecord(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Equality also separates a text reading "none" from an absent text, and an empty text from an
    // absent one.
    EXPECT_EQ(*back, c.record);
  }
}

TEST(HomeRecord, KeysAreReadInAnyOrder) {
  std::vector<std::string> body = kFullBody;
  // Only the key lines are reversed, and the magic line stays first. Sealed recomputes the CRC, so
  // only the order differs.
  std::reverse(body.begin() + 1, body.end());
  EXPECT_EQ(ParseHomeRecord(Sealed(Join(body))), kFull);
  // The magic line alone must come first.
  std::vector<std::string> magic_second = kFullBody;
  // The body is resealed after the swap, so the rejection comes from the position of the magic
  // line.
  std::swap(magic_second[0], magic_second[1]);
  EXPECT_FALSE(ParseHomeRecord(Sealed(Join(magic_second))));
}

// Every proper prefix must fail, including cuts that leave only whole lines, because a record
// counts only when its seal line ends it.
TEST(HomeRecord, TornAtEveryCutPoint) {
  for (const HomeRecord& record : {kFull, kBare, kLargest}) {
    const std::string text = FormatHomeRecord(record);
    for (std::size_t length = 0; length < text.size(); ++length) {
      SCOPED_TRACE(length);
      // Length 0 covers the empty input.
      EXPECT_FALSE(ParseHomeRecord(std::string_view(text).substr(0, length)));
    }
    // Anything after the seal line is damage too.
    EXPECT_FALSE(ParseHomeRecord(text + "\r\n"));
    EXPECT_FALSE(ParseHomeRecord(text + "x"));
    EXPECT_FALSE(ParseHomeRecord(text + text));
  }
}

// Every byte is damaged with four masks: 0x01 changes the low bit, 0x20 swaps a letter's case,
// 0x80 sets the high bit, and 0xFF inverts every bit. A change in the body alters the CRC-32, and
// a change in the seal line breaks its key or digits.
TEST(HomeRecord, AnyChangedByteReadsAsTorn) {
  for (const HomeRecord& record : {kFull, kBare}) {
    const std::string text = FormatHomeRecord(record);
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (const unsigned char mask : {0x01, 0x20, 0x80, 0xFF}) {
        std::string damaged = text;
        damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ mask);
        SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
        EXPECT_FALSE(ParseHomeRecord(damaged));
      }
    }
  }
}

TEST(HomeRecord, ForeignTextIsRejected) {
  std::string binary;
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  std::string lf_only;
  for (const std::string& line : kFullBody) lf_only += line + "\n";
  char seal[32];
  // The LF-only text carries a right CRC over its own bytes, so its rejection comes from the line
  // ends alone.
  std::snprintf(seal, sizeof seal, "crc32=%08X\n", static_cast<unsigned>(HomeRecordCrc32(lf_only)));
  lf_only += seal;

  struct Case {
    const char* what;
    std::string text;
  };
  // "PelmoraHomeRecord/1" is 19 characters long, so substr(19) keeps the CR LF and the rest of the
  // body after the new magic line. With the byte-order mark in front, the magic is no longer the
  // first thing read.
  const Case cases[] = {
      {"empty", ""},
      {"one CR LF", "\r\n"},
      {"an INI file", "[Main]\r\nResX=800\r\nResY=600\r\n"},
      {"an INI file ending in a crc32 key", "[Main]\r\nwidth=1024\r\ncrc32=00000000\r\n"},
      {"binary", binary},
      {"NUL bytes", std::string(64, '\0')},
      {"only the seal of nothing", Sealed("")},
      {"only the magic, sealed", Sealed("PelmoraHomeRecord/1\r\n")},
      {"another version, sealed", Sealed("PelmoraHomeRecord/2" + Join(kFullBody).substr(19))},
      {"LF line ends", lf_only},
      {"a byte-order mark in front", "\xEF\xBB\xBF" + FormatHomeRecord(kFull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseHomeRecord(c.text));
  }
}

// Records with a right checksum whose content this version would never write.
TEST(HomeRecord, SealedButMalformedIsRejected) {
  struct Case {
    const char* what;
    std::string key;                  // the line of kFullBody starting "key=" ("" for the magic)
    std::vector<std::string> lines;   // what replaces it
  };
  // Taken together, these cases show the accepted form. Numbers are plain decimal, with no sign,
  // no leading zero, no blanks and no value past the field's width. Texts are quoted, and only
  // upper-case \xHH escapes are allowed, for bytes that cannot be written plain. Each key appears
  // once, in lower case.
  const Case cases[] = {
      {"missing key", "cd_autorun", {}},
      {"missing optional key", "screen_save_active", {}},
      {"repeated key", "width", {"width=1024", "width=1024"}},
      {"repeated optional key", "cd_autorun", {"cd_autorun=none", "cd_autorun=none"}},
      {"unknown key", "frequency", {"frequency=60", "colour=1"}},
      {"key in another case", "width", {"Width=1024"}},
      {"line without '='", "height", {"height"}},
      {"empty line", "height", {"height=768", ""}},
      {"blank before '='", "width", {"width =1024"}},
      {"blank after '='", "width", {"width= 1024"}},
      {"blank after the value", "width", {"width=1024 "}},
      {"empty number", "width", {"width="}},
      {"negative number", "width", {"width=-1"}},
      {"plus sign", "width", {"width=+1024"}},
      {"leading zero", "width", {"width=01024"}},
      {"hex number", "width", {"width=0x400"}},
      {"pid beyond 32 bits", "writer_pid", {"writer_pid=4294967296"}},
      {"size far beyond 32 bits", "height", {"height=99999999999999999999999"}},
      {"start time beyond 64 bits", "writer_started", {"writer_started=18446744073709551616"}},
      {"autorun beyond 32 bits", "cd_autorun", {"cd_autorun=4294967296"}},
      {"autorun quoted", "cd_autorun", {"cd_autorun=\"149\""}},
      {"autorun None", "cd_autorun", {"cd_autorun=None"}},
      {"text without quotes", "screen_save_active", {"screen_save_active=1"}},
      {"text without its end quote", "screen_save_active", {"screen_save_active=\"1"}},
      {"text of one quote", "screen_save_active", {"screen_save_active=\""}},
      {"raw quote inside the text", "screen_save_active", {"screen_save_active=\"a\"b\""}},
      {"unknown escape", "screen_save_active", {"screen_save_active=\"\\n\""}},
      {"escape cut short", "screen_save_active", {"screen_save_active=\"\\x0\""}},
      {"escape at the end", "screen_save_active", {"screen_save_active=\"\\\""}},
      {"lower-case escape", "screen_save_active", {"screen_save_active=\"\\x0a\""}},
      {"escape of a plain letter", "screen_save_active", {"screen_save_active=\"\\x41\""}},
      {"none in another case", "screen_save_active", {"screen_save_active=NONE"}},
      {"tab in a line", "screen_save_active", {"screen_save_active=\"a\tb\""}},
      {"lone LF in a line", "screen_save_active", {"screen_save_active=\"a\nb\""}},
      {"lone CR in a line", "screen_save_active", {"screen_save_active=\"a\rb\""}},
      {"high byte in a line", "screen_save_active", {"screen_save_active=\"\xE9\""}},
      {"magic in another case", "", {"pelmorahomerecord/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> body;
    bool replaced = false;
    for (std::size_t i = 0; i < kFullBody.size(); ++i) {
      const std::string& line = kFullBody[i];
      // An empty key targets the magic line at index 0. Any other key targets the first line
      // beginning with that key and "=".
      const bool target = c.key.empty() ? i == 0 : line.starts_with(c.key + "=");
      // Only the first matching line is replaced, and kFullBody holds each key once.
      if (target && !replaced) {
        body.insert(body.end(), c.lines.begin(), c.lines.end());
        replaced = true;
      } else {
        body.push_back(line);
      }
    }
    // This stops a case that names a key missing from kFullBody from quietly testing the unchanged
    // body.
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(ParseHomeRecord(Sealed(Join(body)))) << Join(body);
  }
  // The same mutation machinery on the unchanged body reads: the rejections above come from the
  // changed lines, not from the sealing.
  EXPECT_EQ(ParseHomeRecord(Sealed(Join(kFullBody))), kFull);
}

TEST(HomeRecord, SealMustBeEightUpperCaseHexDigits) {
  const std::string body = Join(kFullBody);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(HomeRecordCrc32(body)));
  const std::string lower = digits;
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(HomeRecordCrc32(body)));
  const std::string upper = digits;
  // Without a letter from A to F in the checksum, the lower- and upper-case forms would be the
  // same, and the lower-case rejection would prove nothing.
  ASSERT_NE(lower, upper) << "the sample's CRC must hold a letter for this test";

  // Only the exact form passes: "crc32=", eight upper-case digits, CR LF. The lines below try
  // lower case, nine digits, seven digits, an upper-case key and a blank before "=".
  EXPECT_TRUE(ParseHomeRecord(body + "crc32=" + upper + "\r\n"));
  EXPECT_FALSE(ParseHomeRecord(body + "crc32=" + lower + "\r\n"));
  EXPECT_FALSE(ParseHomeRecord(body + "crc32=0" + upper + "\r\n"));
  EXPECT_FALSE(ParseHomeRecord(body + "crc32=" + upper.substr(1) + "\r\n"));
  EXPECT_FALSE(ParseHomeRecord(body + "CRC32=" + upper + "\r\n"));
  EXPECT_FALSE(ParseHomeRecord(body + "crc32 =" + upper + "\r\n"));
}

// The writer counts as alive only when a live process has the written start time. No process, or
// one with any other start time, means the id was reused and the record is restored. A start time
// of 0 is compared like any other value. A record that could not be parsed is discarded whatever
// process exists.
TEST(HomeRecord, JudgedByTheWritersPidAndStartTime) {
  const std::uint64_t written = kFull.writer_started;
  struct Case {
    const char* what;
    std::optional<HomeRecord> record;
    std::optional<std::uint64_t> live_start;
    HomeRecordAction action;
  };
  const Case cases[] = {
      {"writer alive: it returns home itself", kFull, written, HomeRecordAction::kLeaveAlone},
      {"writer gone: no process has its id", kFull, std::nullopt, HomeRecordAction::kRestore},
      {"id reused by a later process", kFull, written + 1, HomeRecordAction::kRestore},
      {"id reused by an earlier process", kFull, written - 10'000'000, HomeRecordAction::kRestore},
      {"id reused by a process of start time 0", kFull, 0, HomeRecordAction::kRestore},
      {"writer alive with start time 0", kBare, 0, HomeRecordAction::kLeaveAlone},
      {"torn record, no process", std::nullopt, std::nullopt, HomeRecordAction::kDiscard},
      {"torn record, a live process", std::nullopt, written, HomeRecordAction::kDiscard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JudgeHomeRecord(c.record, c.live_start), c.action);
  }
}

}  // namespace
}  // namespace pelmora
