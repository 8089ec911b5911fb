/*
 * Checks how BuildDisplayMode fills a display-mode record from an entry's width, height, refresh
 * rate and depth over a base record. Each number replaces the base's only when it reaches its
 * threshold in the threshold set passed, so the same entry can be applied with the stricter set
 * and tried with the looser one. The fields word of the result is also checked to be the same
 * whatever the base's fields held.
 */
#include <gtest/gtest.h>

#include "launch/display_mode.h"

namespace pelmora {
namespace {

// A base as an enumeration fills it: its own fields, 1024x768, 60 Hz, 32 bits.
constexpr DisplayModeRecord kBase{0x005C0000 | 0x00020000, 1024, 768, 60, 32};

struct Numbers {
  std::int32_t width, height, refresh, depth;
};
struct Case {
  const char* what;
  Numbers in;
  DisplayModeRecord apply;  // what ApplyDisplayMode asks for
  DisplayModeRecord test;   // what TestDisplayMode asks for
};

constexpr std::uint32_t F = kDisplayModeFields;

TEST(DisplayMode, EachNumberIsTakenOnlyFromItsThreshold) {
  // The cases fix the thresholds. Apply takes a width of 640, height of 480, refresh of 45 and
  // depth of 8 or more; test takes 300, 200, 10 and 4. A depth must also fit a signed 16-bit
  // integer, so 32767 is taken, while 32768 and 65552 keep the base's 32.
  const Case cases[] = {
      {"all given", {800, 600, 75, 16}, {F, 800, 600, 75, 16}, {F, 800, 600, 75, 16}},
      {"never set up: all 0 keeps the base", {0, 0, 0, 0}, {F, 1024, 768, 60, 32}, {F, 1024, 768, 60, 32}},
      {"exactly the apply thresholds", {640, 480, 45, 8}, {F, 640, 480, 45, 8}, {F, 640, 480, 45, 8}},
      {"one below the apply thresholds", {639, 479, 44, 7}, {F, 1024, 768, 60, 32}, {F, 639, 479, 44, 7}},
      {"320x240 kept by apply, tried by test", {320, 240, 0, 0}, {F, 1024, 768, 60, 32}, {F, 320, 240, 60, 32}},
      {"exactly the test thresholds", {300, 200, 10, 4}, {F, 1024, 768, 60, 32}, {F, 300, 200, 10, 4}},
      {"one below the test thresholds", {299, 199, 9, 3}, {F, 1024, 768, 60, 32}, {F, 1024, 768, 60, 32}},
      {"refresh 0 keeps the base rate", {800, 600, 0, 16}, {F, 800, 600, 60, 16}, {F, 800, 600, 60, 16}},
      {"driver default rate 1 keeps the base rate", {800, 600, 1, 16}, {F, 800, 600, 60, 16},
       {F, 800, 600, 60, 16}},
      {"depth 4: test only", {1024, 768, 60, 4}, {F, 1024, 768, 60, 32}, {F, 1024, 768, 60, 4}},
      {"depth 8: both", {1024, 768, 60, 8}, {F, 1024, 768, 60, 8}, {F, 1024, 768, 60, 8}},
      {"negative numbers keep the base", {-1, -640, -45, -8}, {F, 1024, 768, 60, 32}, {F, 1024, 768, 60, 32}},
      {"largest 16-bit depth is taken", {1024, 768, 60, 32767}, {F, 1024, 768, 60, 32767},
       {F, 1024, 768, 60, 32767}},
      {"depth beyond 16 bits keeps the base", {1024, 768, 60, 32768}, {F, 1024, 768, 60, 32},
       {F, 1024, 768, 60, 32}},
      {"depth 65536+16 is not cut to 16", {1024, 768, 60, 65552}, {F, 1024, 768, 60, 32}, {F, 1024, 768, 60, 32}},
      {"large sizes pass whole", {7680, 4320, 240, 32}, {F, 7680, 4320, 240, 32}, {F, 7680, 4320, 240, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildDisplayMode(c.in.width, c.in.height, c.in.refresh, c.in.depth, kBase, kApplyThresholds), c.apply);
    EXPECT_EQ(BuildDisplayMode(c.in.width, c.in.height, c.in.refresh, c.in.depth, kBase, kTestThresholds), c.test);
  }
}

TEST(DisplayMode, FieldsNameTheFourValuesAndPaperWidthWhateverTheBaseHeld) {
  for (const std::uint32_t base_fields : {0u, 0xFFFFFFFFu, 0x00180000u}) {
    const DisplayModeRecord base{base_fields, 640, 480, 0, 8};
    // Base fields of 0, all ones and a third value all give the same word, so the result's fields
    // never come from the base.
    EXPECT_EQ(BuildDisplayMode(0, 0, 0, 0, base, kApplyThresholds).fields, 0x005C0008u);
    EXPECT_EQ(BuildDisplayMode(0, 0, 0, 0, base, kTestThresholds).fields, 0x005C0008u);
  }
}

}  // namespace
}  // namespace pelmora
