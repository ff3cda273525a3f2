// Comparing a terminal's screenshot with the pixels expected of it, and keeping the pictures of
// a comparison for a person to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "display/graphics_scale.hpp"
#include "tests/e2e/x_terminal.hpp"

namespace orma::e2e {

using xterminal::Rgb;
using xterminal::RgbImage;

/// The largest difference per channel taken as the same colour: sixel colours are whole
/// percentages.
inline constexpr int pixelTolerance = 3;

/// The VGA colour of a palette index (0-15).
Rgb rgbOf(std::uint8_t colour);
/// "#RRGGBB".
std::string hex(const Rgb& colour);
/// True when every channel differs by at most `limit`.
bool near(const Rgb& a, const Rgb& b, int limit = pixelTolerance);

/// A rectangle of the expected image.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool holds(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

/// The expected pixels of a part of the screen, and a rectangle of them left out of the
/// comparison (the terminal's own cursor).
struct Expected {
  RgbImage image;
  Area skipped;
};

/// One pixel that differs.
struct Difference {
  int x, y;  ///< in the expected image
  Rgb expected, shown;
};

/// How the screenshot differs from the expected pixels.
struct Comparison {
  long count = 0;
  std::vector<Difference> first;  ///< the first few, in reading order
};

/// The expected image compared with the screenshot's pixels from (originX, originY) on.
Comparison compare(const RgbImage& screen, int originX, int originY, const Expected& expected);

/// Writes the whole screenshot, the expected pixels and a difference image (differing pixels
/// red, the others the expected ones dimmed) into `dir` under `name`; returns a message with
/// the first differences (their cells in `cell` pixel cells) and where the pictures are.
std::string keepEvidence(const std::filesystem::path& dir, const std::string& name,
                         const RgbImage& screen, int originX, int originY, const Expected& expected,
                         const Comparison& comparison, CellSize cell);

/// Keeps a screenshot as `name`.png where ORMA_SHOT_DIR says, for a person to look at.
void keepShot(const RgbImage& image, const std::string& name);

/// The label with its blanks, commas and colons as dashes, for a file name.
std::string fileName(std::string_view label);

}  // namespace orma::e2e
