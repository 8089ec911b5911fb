/*
 * Tests the number helpers: ParseNumber reads the longest leading number of a text and
 * HasLeadingNumber says whether there is one. RoundToInt16 and RoundToInt32 round half to even and
 * refuse values that do not fit. FormatSingle, FormatNumber and FormatInt write numbers with a
 * dot. The formatting test chains them, so FormatSingle applied to ParseNumber of a written text
 * must give that text back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "storage/number_rule.h"

namespace pelmora {
namespace {

// Spaces, tabs and LF are skipped anywhere in a number, but CR is not: "\t-\n3\r0" stops at the CR
// and gives -3, and "\r1" gives 0. D or d works as an exponent letter like E, and reading stops at
// the first character that cannot continue the number, so "1.2.3" gives 1.2 and "1e+" gives 1.
TEST(NumberRule, ParsesTheLongestLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"", 0},          {"no ent", 0},      {"-", 0},           {"+", 0},
      {"abc", 0},       {".", 0},           {"-.", 0},          {"e5", 0},
      {" 12 34", 1234}, {"1.5e2", 150},     {"2D1", 20},        {"2d-1", 0.2},
      {"3E+2", 300},    {"1e", 1},          {"1e+", 1},         {"1 e 2", 100},
      {"-1.5", -1.5},   {"+7", 7},          {"- 5", -5},        {".5", 0.5},
      {"5.", 5},        {"1.2.3", 1.2},     {"12abc", 12},      {"00012", 12},
      {"1,5", 1},       {"0x1A", 0},        {"\t-\n3\r0", -3}, {"3000", 3000},
      {"1E-3", 0.001},  {"7 Hz", 7},        {"--1", 0},         {"1-2", 1},
      {"1\r\n", 1},     {"\r1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.expected);
  }
}

TEST(NumberRule, TellsATextWithoutANumberFromZero) {
  // HasLeadingNumber separates "0", which is a number, from texts that hold none, which
  // ParseNumber also turns into 0. "1e999" counts as a number although it overflows; "- ." does
  // not, because a sign and a dot still need a digit.
  for (const char* text : {"0", " -.5", "+1", "7 Hz", "\t3", "1e999"}) EXPECT_TRUE(HasLeadingNumber(text)) << text;
  for (const char* text : {"", "no ent", "abc", "-", ".", "- .", "e5", "\r1"}) EXPECT_FALSE(HasLeadingNumber(text)) << text;
}

// Overflow gives signed infinity and underflow gives zero, judged on the whole value: zero with
// any exponent is 0, 400 nines overflow without any exponent, and a 1 followed by 300 zeros times
// 1e-300 is exactly 1.
TEST(NumberRule, ExponentsBeyondTheRangeOfADoubleGiveInfinityOrZero) {
  EXPECT_EQ(ParseNumber("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseNumber("-1D999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseNumber("1e-999"), 0.0);
  EXPECT_EQ(ParseNumber("0.001e99999999999999999999999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseNumber("0e99999"), 0.0);
  EXPECT_EQ(ParseNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(ParseNumber("1" + std::string(300, '0') + "e-300"), 1.0);
}

// Ties go to the even neighbour (2.5 to 2, -2.5 to -2), and the range is checked after rounding.
// So 32767.4 fits as 32767, 32767.5 would round to 32768 and gives nullopt, and -32768.5 rounds to
// the even -32768 and fits. NaN and infinities never fit.
TEST(NumberRule, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case16 {
    double value;
    std::optional<std::int16_t> expected;
  };
  const Case16 cases16[] = {
      {0.5, 0},          {1.5, 2},          {2.5, 2},          {-0.5, 0},           {-1.5, -2},
      {-2.5, -2},        {2.6, 3},          {-2.6, -3},        {2.4999, 2},         {32767.4, 32767},
      {32766.5, 32766},  {32767.5, std::nullopt},              {-32768.5, -32768},  {-32768.6, std::nullopt},
      {1e10, std::nullopt}, {nan, std::nullopt},               {inf, std::nullopt}, {-inf, std::nullopt},
  };
  for (const Case16& c : cases16) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundToInt16(c.value), c.expected);
  }
  struct Case32 {
    double value;
    std::optional<std::int32_t> expected;
  };
  const Case32 cases32[] = {
      {0.5, 0},
      {3.5, 4},
      {-3.5, -4},
      {1024, 1024},
      {2147483646.5, 2147483646},
      {2147483647.4, 2147483647},
      {2147483647.5, std::nullopt},
      {-2147483648.5, -2147483647 - 1},
      {-2147483649.0, std::nullopt},
      {nan, std::nullopt},
  };
  for (const Case32& c : cases32) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundToInt32(c.value), c.expected);
  }
}

// FormatSingle writes at most seven significant digits and switches to exponent form at 1e7, so
// 1234567.8f becomes "1234568". Negative zero is written as "0".
TEST(NumberRule, WritesNumbersWithADotWhateverTheLocale) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case singles[] = {
      {3000, "3000"},       {12.5f, "12.5"},   {-0.25f, "-0.25"},      {1234567.8f, "1234568"},
      {0, "0"},             {-0.0f, "0"},      {3360, "3360"},         {0.1f, "0.1"},
      {-1440.75f, "-1440.75"}, {1e7f, "1E+07"}, {123456.7f, "123456.7"}, {-32768, "-32768"},
  };
  for (const Case& c : singles) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatSingle(c.value), c.expected);
    // What is written reads back as a number that is written the same way again.
    EXPECT_EQ(FormatSingle(static_cast<float>(ParseNumber(c.expected))), c.expected);
  }
  EXPECT_EQ(FormatNumber(1), "1");
  EXPECT_EQ(FormatNumber(0), "0");
  EXPECT_EQ(FormatNumber(-0.0), "0");
  EXPECT_EQ(FormatNumber(2.5), "2.5");
  EXPECT_EQ(FormatNumber(-1), "-1");
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(-32768), "-32768");
  EXPECT_EQ(FormatInt(2147483647), "2147483647");
}

}  // namespace
}  // namespace pelmora
