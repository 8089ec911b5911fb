/*
 * Writes and reads the home record text. FormatHomeRecord emits the magic line, one key=value line
 * per field in kKeyNames order, then a crc32 line sealing every byte before it. ParseHomeRecord
 * checks that seal first, then the magic, then hands each line to ReadField, refusing unknown,
 * repeated or missing keys. Quote and Unquote keep the screen-saver text byte-exact, and Unquote
 * refuses any escape the writer would not produce, so each record has one spelling.
 * JudgeHomeRecord turns the parse result and the live process's start time into the start-up
 * action.
 */
#include "launch/home_record.h"

#include <array>
#include <limits>

namespace pelmora {
namespace {

constexpr std::string_view kMagic = "PelmoraHomeRecord/1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSealName = "crc32";
constexpr std::string_view kNone = "none";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Indices into kKeyNames and the parser's seen array; kKeyCount counts the keys and must stay
// last.
enum Key { kWriterPid, kWriterStarted, kWidth, kHeight, kBitsPerPel, kFrequency, kScreenSave, kCdAutorun, kKeyCount };
// In the order they are written.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "writer_pid", "writer_started", "width", "height", "bits_per_pel", "frequency", "screen_save_active", "cd_autorun",
};

// Entry n is n after eight shift-and-XOR steps with the polynomial, letting HomeRecordCrc32
// consume a whole byte per step.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Bytes the screen-saver text keeps as they are: printable ASCII but the quote and the backslash.
bool WrittenRaw(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

int HexValue(char c) {  // upper-case digits only: one spelling per record
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes byte by byte, high nibble first: the text a"b is written "a\x22b".
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (WrittenRaw(c)) {
      out += ch;
    } else {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xF];
    }
  }
  out += '"';
  return out;
}

std::optional<std::string> Unquote(std::string_view value) {
  // A lone quote (size 1) is rejected before the outer pair is stripped.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (WrittenRaw(c)) {
      text += value[i];
      continue;
    }
    // An escape needs a backslash, x and two digits all inside the text; i + 3 >= size catches one
    // cut short.
    if (c != '\\' || i + 3 >= value.size() || value[i + 1] != 'x') return std::nullopt;
    const int high = HexValue(value[i + 2]), low = HexValue(value[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    if (WrittenRaw(byte)) return std::nullopt;  // the writer never escapes these
    text += static_cast<char>(byte);
    // i now rests on the low digit; the loop's ++i moves past it.
    i += 3;
  }
  return text;
}

// Plain decimal within [0, max]: digits only, no sign, no blank, no leading zero.
std::optional<std::uint64_t> ParseNumber(std::string_view value, std::uint64_t max) {
  // A lone "0" passes, "007" does not, so each number has one spelling.
  if (value.empty() || (value.size() > 1 && value.front() == '0')) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so nothing wraps even for the 64-bit field: number * 10 + digit
    // exceeds max exactly when number > (max - digit) / 10. With the 32-bit max and number
    // 429496729, digit 5 gives 429496729 and is accepted; digit 6 gives 429496728 and is rejected.
    if (number > (max - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

// The next CR LF-ended line of rest, taken off rest; nullopt when rest holds no whole line. A lone CR
// or LF, like any byte outside printable ASCII, stays in the line, where no key, number or quoted
// text accepts it.
std::optional<std::string_view> TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find(kLineEnd);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + kLineEnd.size());
  return line;
}

// Stores the value into the field that key names and says whether it was well formed; "none"
// leaves an optional field unset, which relies on the record starting unset as ParseHomeRecord's
// does.
bool ReadField(Key key, std::string_view value, HomeRecord& record) {
  constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
  constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
  const auto read32 = [&](std::uint32_t& field) {
    const auto number = ParseNumber(value, kMax32);
    if (number) field = static_cast<std::uint32_t>(*number);
    return number.has_value();
  };
  switch (key) {
    case kWriterPid:
      return read32(record.writer_pid);
    case kWriterStarted: {
      const auto number = ParseNumber(value, kMax64);
      if (number) record.writer_started = *number;
      return number.has_value();
    }
    case kWidth:
      return read32(record.width);
    case kHeight:
      return read32(record.height);
    case kBitsPerPel:
      return read32(record.bits_per_pel);
    case kFrequency:
      return read32(record.frequency);
    case kScreenSave: {
      if (value == kNone) return true;  // stays nullopt
      record.screen_save_active = Unquote(value);
      return record.screen_save_active.has_value();
    }
    case kCdAutorun: {
      if (value == kNone) return true;
      const auto number = ParseNumber(value, kMax32);
      if (number) record.cd_autorun = static_cast<std::uint32_t>(*number);
      return number.has_value();
    }
    // kKeyCount names no field and falls through to false.
    case kKeyCount:
      break;
  }
  return false;
}

}  // namespace

std::uint32_t HomeRecordCrc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  // The low byte of crc XOR the input byte selects the table entry; the rest shifts down.
  for (const char c : bytes) crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string FormatHomeRecord(const HomeRecord& record) {
  std::string text;
  const auto line = [&text](std::string_view key, const std::string& value) {
    text.append(key).append("=").append(value).append(kLineEnd);
  };
  text.append(kMagic).append(kLineEnd);
  line(kKeyNames[kWriterPid], std::to_string(record.writer_pid));
  line(kKeyNames[kWriterStarted], std::to_string(record.writer_started));
  line(kKeyNames[kWidth], std::to_string(record.width));
  line(kKeyNames[kHeight], std::to_string(record.height));
  line(kKeyNames[kBitsPerPel], std::to_string(record.bits_per_pel));
  line(kKeyNames[kFrequency], std::to_string(record.frequency));
  line(kKeyNames[kScreenSave],
       record.screen_save_active ? Quote(*record.screen_save_active) : std::string(kNone));
  line(kKeyNames[kCdAutorun], record.cd_autorun ? std::to_string(*record.cd_autorun) : std::string(kNone));

  // The seal covers the magic and all field lines with their CR LFs, the same bytes
  // ParseHomeRecord recomputes as body.
  const std::uint32_t crc = HomeRecordCrc32(text);
  std::string seal;
  // Zero-padded to the fixed eight digits the parser demands: 0x00ABCDEF is written 00ABCDEF.
  for (int shift = 28; shift >= 0; shift -= 4) seal += kHexDigits[(crc >> shift) & 0xF];
  line(kSealName, seal);
  return text;
}

std::optional<HomeRecord> ParseHomeRecord(std::string_view text) {
  // The seal: the last line, which must end the text with its own CR LF.
  if (!text.ends_with(kLineEnd)) return std::nullopt;
  const std::string_view without_end = text.substr(0, text.size() - kLineEnd.size());
  // The CR LF ending the line before the seal; without one the text is a single line with no body.
  const std::size_t seal_start = without_end.rfind(kLineEnd);
  if (seal_start == std::string_view::npos) return std::nullopt;
  // The body keeps that CR LF, so it is byte for byte what was sealed.
  std::string_view body = text.substr(0, seal_start + kLineEnd.size());
  const std::string_view seal = without_end.substr(seal_start + kLineEnd.size());
  // "crc32=" plus eight digits is 14 bytes; lower-case digits then fail HexValue.
  if (seal.size() != kSealName.size() + 1 + 8 || !seal.starts_with(kSealName) || seal[kSealName.size()] != '=')
    return std::nullopt;
  std::uint32_t stored = 0;
  for (const char c : seal.substr(kSealName.size() + 1)) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    stored = stored << 4 | static_cast<std::uint32_t>(digit);
  }
  // Checked before any field is read, so a damaged record is refused whole.
  if (stored != HomeRecordCrc32(body)) return std::nullopt;

  // A missing line also compares unequal to kMagic and is refused.
  if (TakeLine(body) != kMagic) return std::nullopt;
  HomeRecord record;
  std::array<bool, kKeyCount> seen{};
  while (!body.empty()) {
    const std::optional<std::string_view> line = TakeLine(body);
    if (!line) return std::nullopt;
    const std::size_t equals = line->find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = line->substr(0, equals);
    int key = 0;
    while (key < kKeyCount && kKeyNames[key] != name) ++key;
    if (key == kKeyCount || seen[key]) return std::nullopt;  // unknown or repeated
    seen[key] = true;
    if (!ReadField(static_cast<Key>(key), line->substr(equals + 1), record)) return std::nullopt;
  }
  // With repeats already refused, all keys seen means exactly one line per field.
  for (const bool found : seen) {
    if (!found) return std::nullopt;
  }
  return record;
}

HomeRecordAction JudgeHomeRecord(const std::optional<HomeRecord>& record,
                                 std::optional<std::uint64_t> live_start_of_pid) {
  if (!record) return HomeRecordAction::kDiscard;
  // A missing start time and a differing one both lead to kRestore.
  if (live_start_of_pid && *live_start_of_pid == record->writer_started) return HomeRecordAction::kLeaveAlone;
  return HomeRecordAction::kRestore;
}

}  // namespace pelmora
