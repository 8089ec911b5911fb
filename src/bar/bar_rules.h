// Portable rules of the bar's start-up and toolbar build: the title band colours, the image-size
// rules, the start position, and the button label.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace pelmora {

class CodePage;

struct Rgb8 {
  int r, g, b;
  bool operator==(const Rgb8&) const = default;
};

// Colour of box i (0..255) of the title band: (200 + 0.2i, 255 - 0.3i, 240 - 0.3i), each rounded to
// the nearest integer, halves to even.
Rgb8 TitleGradientColor(int i);
constexpr int kTitleGradientBoxes = 256;
constexpr int kTitleGradientBoxWidthTwips = 30;
constexpr int kTitleGradientHeightTwips = 160;

// Largest image edge the bar accepts from a hand-edited "IconSize"; the options dialog offers 12..80.
// An image list of, say, 30,000 x 30,000 pixels per button would exhaust memory.
constexpr int kMaxImageSize = 256;

// The most entries a toolbar build loads. Only a hand-edited "entry" reaches it (a count of a
// billion would otherwise make the bar try to build a billion buttons); the keys and sections
// beyond it stay in the settings file untouched.
constexpr int kMaxEntries = 10000;

// Image size at start-up: "IconSize" by the number rule, below 12 counts as 32.
int StartupImageSize(std::string_view icon_size_text);
// Image size of a toolbar build: no number (absent or unreadable) counts as 32, below 8 as 8.
int ToolbarImageSize(std::string_view icon_size_text);

// The stored position at start-up: a top beyond the screen's height moves the bar up so that its
// bottom meets the screen's bottom; likewise for left. Negative values are used as they are; a value
// beyond any number counts as 0.
struct StartPosition {
  double top, left;
};
StartPosition PlaceAtStart(double stored_top, double stored_left, double screen_height, double screen_width,
                           double window_height, double window_width);

// The button label: the first 12 characters of the name the file system lists for the file, in the
// system's code page (a double-byte character is one character, never cut in half).
std::string ButtonLabel(std::string_view listed_name, const CodePage& code_page);

// The section name of an entry being added: its button label, or, when the label is empty (no
// such file), the first 12 characters of the path's last part, or "entry"; with the characters
// that would end the section header early ("]", line breaks, NUL) replaced by "_" and the blanks
// the file trims taken off; then, when an entry of `taken` (or "main") has that name without
// regard to case, the name with " (2)", " (3)" ... appended. It reads back from the settings file
// as itself.
std::string NewSectionName(std::string_view label, std::string_view path, const std::vector<std::string>& taken,
                           const CodePage& code_page);

}  // namespace pelmora
