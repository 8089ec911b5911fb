/*
 * Reads and writes numbers by one rule that ignores the user's locale. ParseNumber walks the text
 * with a Cursor that skips blanks, tabs and line feeds, and collects the sign, whole digits,
 * fraction digits and exponent separately. It then rebuilds them as one plain text such as
 * "0.5e-3" for std::from_chars, and settles any out-of-range result by the magnitude of its
 * leading digit. RoundTo rounds halves to even and checks the target type's range. The Format
 * functions use std::to_chars and pass the result through Tidy.
 */
#include "storage/number_rule.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace pelmora {
namespace {

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Exponents beyond this many decimal places overflow or underflow a double anyway; stopping the
// count here keeps the arithmetic in range for exponent texts of any length.
constexpr long long kExponentCap = 1000000;

// Walks a text while skipping the ignored characters.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // Skips ignored characters before looking, so "1 2" reads as 12; -1 means the text is used up.
  int Peek() {
    while (at_ < text_.size() && IsIgnored(text_[at_])) ++at_;
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
  }
  // Steps over the character the last Peek returned, so it must follow a Peek.
  void Take() { ++at_; }
  size_t Mark() const { return at_; }
  void Reset(size_t mark) { at_ = mark; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Decimal exponent of the leading significant digit, for telling an overflow from an underflow.
long long LeadingMagnitude(const std::string& whole, const std::string& fraction, long long exponent) {
  // Example: whole "00123" with exponent 5 gives 3-1+5 = 7; whole "0" and fraction "0005" with
  // exponent -3 gives -4-3 = -7; all zeros give the lowest value, which counts as an underflow.
  const size_t first = whole.find_first_not_of('0');
  if (first != std::string::npos) return static_cast<long long>(whole.size() - first) - 1 + exponent;
  const size_t in_fraction = fraction.find_first_not_of('0');
  if (in_fraction == std::string::npos) return std::numeric_limits<long long>::min();
  return -static_cast<long long>(in_fraction) - 1 + exponent;
}

template <typename Int>
std::optional<Int> RoundTo(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double below = std::floor(value);
  const double fraction = value - below;  // exact for every finite double
  double rounded = below;
  // Halves go to the even neighbour: 2.5 stays 2, 3.5 becomes 4, and -2.5 (below -3, fmod -1)
  // becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  // The check comes after rounding, so for int16 32767.4 fits but 32767.5 rounds to 32768 and
  // gives nullopt.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max()))
    return std::nullopt;
  return static_cast<Int>(rounded);
}

// Exponent letters in capitals, and no negative zero: "1E+07", "0".
std::string Tidy(const char* begin, const char* end) {
  std::string text(begin, end);
  for (char& c : text)
    if (c == 'e') c = 'E';
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

double ParseNumber(std::string_view text) {
  Cursor in(text);
  bool negative = false;
  int c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Take();
    c = in.Peek();
  }
  std::string whole;
  for (; IsDigit(c); c = in.Peek()) {
    whole.push_back(static_cast<char>(c));
    in.Take();
  }
  std::string fraction;
  if (c == '.') {
    in.Take();
    for (c = in.Peek(); IsDigit(c); c = in.Peek()) {
      fraction.push_back(static_cast<char>(c));
      in.Take();
    }
  }
  // No digit at all ("+", "."): any exponent letter that follows is not looked at.
  if (whole.empty() && fraction.empty()) return 0.0;

  long long exponent = 0;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    const size_t before_letter = in.Mark();
    in.Take();
    c = in.Peek();
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      in.Take();
      c = in.Peek();
    }
    if (IsDigit(c)) {
      for (; IsDigit(c); c = in.Peek()) {
        // Digits past the cap are still consumed but no longer added, so the exponent holds at
        // most one digit more than the cap.
        if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
        in.Take();
      }
      if (exponent_negative) exponent = -exponent;
    } else {
      in.Reset(before_letter);  // "1E" or "1E-": the letter is not part of the number
    }
  }

  // ".5E-3" becomes "0.5e-3"; an empty whole part is written as "0" so from_chars always sees a
  // digit first.
  std::string number = whole.empty() ? "0" : whole;
  if (!fraction.empty()) number += "." + fraction;
  number += "e" + std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // from_chars reports both overflow and underflow this way and leaves value untouched, so it is
  // set here: "1e400" has magnitude 400 and gives infinity, "1e-400" gives 0. The sign is applied
  // afterwards.
  if (error == std::errc::result_out_of_range) {
    value = LeadingMagnitude(whole, fraction, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc{}) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Follows ParseNumber's opening steps without building a value; a "." counts only when a digit
// follows it, so "-." is false and " - . 5" is true.
bool HasLeadingNumber(std::string_view text) {
  Cursor in(text);
  int c = in.Peek();
  if (c == '+' || c == '-') {
    in.Take();
    c = in.Peek();
  }
  if (IsDigit(c)) return true;
  if (c != '.') return false;
  in.Take();
  return IsDigit(in.Peek());
}

std::optional<std::int16_t> RoundToInt16(double value) { return RoundTo<std::int16_t>(value); }
std::optional<std::int32_t> RoundToInt32(double value) { return RoundTo<std::int32_t>(value); }

std::string FormatInt(long long value) { return std::to_string(value); }

std::string FormatSingle(float value) {
  char buffer[64];
  // Seven significant digits in general form: 12345678 becomes "1.234568e+07" and then
  // "1.234568E+07".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return Tidy(buffer, result.ptr);
}

std::string FormatNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Tidy(buffer, result.ptr);
}

}  // namespace pelmora
