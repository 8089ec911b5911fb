#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bar/button_face.h"

namespace pelmora {
namespace {

TEST(ButtonFace, SplitsByCharacterPositionsAndTheNumberRule) {
  struct Case {
    std::string text;
    std::optional<ButtonFaceRgb> expected;
  };
  const Case cases[] = {
      {"212 208 200", ButtonFaceRgb{212, 208, 200}},
      {"0 0 0", ButtonFaceRgb{0, 0, 0}},
      {"255 255 255", ButtonFaceRgb{255, 255, 255}},
      {"236 233 216", ButtonFaceRgb{236, 233, 216}},
      // Positions, not blanks, divide the text: red "64 ", green "128 ", blue "255".
      {"64 128 255", ButtonFaceRgb{64, 128, 255}},
      // Blanks inside a part are disregarded: red "0 1" reads 1, green "28 2" reads 282.
      {"0 128 255", ButtonFaceRgb{1, 282, 255}},
      {"10 20 30", ButtonFaceRgb{10, 203, 30}},
      // Short texts: red and blue see the whole text, green whatever lies from character 4 on.
      {"12", ButtonFaceRgb{12, 0, 12}},
      {"", ButtonFaceRgb{0, 0, 0}},
      {"1234", ButtonFaceRgb{123, 4, 234}},
      {"   ", ButtonFaceRgb{0, 0, 0}},
      {"           ", ButtonFaceRgb{0, 0, 0}},
      {"abc def ghi", ButtonFaceRgb{0, 0, 0}},
      {"-12 -34 -56", ButtonFaceRgb{-12, -34, -56}},
      {"1.5 2.5 3.5", ButtonFaceRgb{2, 2, 4}},  // each part rounded, halves to even: "1.5", " 2.5", "3.5"
      // The unreadable value: no colour at all, so that the caller takes the system colour.
      {"err", std::nullopt},
      // A part beyond a 16-bit integer ("9e99") gives no colour either.
      {"1 29e99 3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const auto got = SplitButtonFace(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->r, c.expected->r);
      EXPECT_EQ(got->g, c.expected->g);
      EXPECT_EQ(got->b, c.expected->b);
    }
  }
}

TEST(ButtonFace, ColorRefPacksRedLowAndLimitsEachComponent) {
  struct Case {
    ButtonFaceRgb rgb;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{212, 208, 200}, 0x00C8D0D4u},
      {{0, 0, 0}, 0u},
      {{255, 0, 0}, 0x000000FFu},
      {{0, 0, 255}, 0x00FF0000u},
      {{1, 282, 255}, 0x00FFFF01u},
      {{-12, 300, 32767}, 0x00FFFF00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b);
    EXPECT_EQ(ButtonFaceColorRef(c.rgb), c.expected);
  }
}

}  // namespace
}  // namespace pelmora
