// The number rule: how every number is read from a text (settings values, registry texts, combo-box
// texts, dialog tags) and how the settings file writes numbers. Independent of the user's locale:
// "." is the only decimal separator, on reading and on writing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// Blanks, tabs and line feeds anywhere in the text are ignored (a carriage return is not: it ends
// the number like any other character); then the longest
// leading number is taken: an optional sign, digits, an optional "." and digits, an optional
// exponent (E or D in either case, an optional sign, digits). 0 when the text does not begin with a
// number ("", "no ent", "-", "abc"). A number too large for a double gives an infinite value.
double ParseNumber(std::string_view text);

// Whether the text begins with a number by the rule above (an empty text, "no ent", "abc" do not;
// "0", " -.5" do).
bool HasLeadingNumber(std::string_view text);

// Nearest integer, halves to the even one; nullopt when the rounded value does not fit or the
// number is not a number (callers then keep the field's old value).
std::optional<std::int16_t> RoundToInt16(double value);
std::optional<std::int32_t> RoundToInt32(double value);

// Plain decimal digits with a leading "-" when negative.
std::string FormatInt(long long value);
// The text of a single-precision number: up to 7 significant digits, whole values without a
// decimal point, "." as the decimal separator whatever the user's locale ("3000", "12.5",
// "-0.25", "1234568"); very large or very small magnitudes in exponent form ("1E+07").
std::string FormatSingle(float value);
// The shortest text that reads back as the same double ("1", "2.5", "0").
std::string FormatNumber(double value);

}  // namespace pelmora
