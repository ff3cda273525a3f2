/*
 * Compares a screenshot with expected pixels and turns the differences into a message and
 * pictures. compare() walks the expected image, shifted by an origin into the screenshot, and its
 * result goes to keepEvidence(), which must get the same origin and expected image for its red
 * pixels to match the count.
 */
#include "tests/e2e/screen_check.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "display/screen.hpp"

namespace orma::e2e {

Rgb rgbOf(std::uint8_t colour) {
  // The mask keeps the index inside 16 colours: 17 reads entry 1.
  const auto& c = vgaPalette[colour & 15];
  return Rgb{c[0], c[1], c[2]};
}

std::string hex(const Rgb& colour) {
  // Room for '#', six digits and the terminating NUL.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return text;
}

bool near(const Rgb& a, const Rgb& b, int limit) {
  // The limit itself still matches: with 3, channels 100 and 103 are near, 100 and 104 are not.
  return std::abs(a.r - b.r) <= limit && std::abs(a.g - b.g) <= limit &&
         std::abs(a.b - b.b) <= limit;
}

namespace {

bool inside(const RgbImage& screen, int x, int y) {
  return x >= 0 && y >= 0 && x < screen.width && y < screen.height;
}

}  // namespace

Comparison compare(const RgbImage& screen, int originX, int originY, const Expected& expected) {
  Comparison result;
  for (int y = 0; y < expected.image.height; ++y)
    for (int x = 0; x < expected.image.width; ++x) {
      if (expected.skipped.holds(x, y)) continue;
      const int sx = originX + x, sy = originY + y;
      const Rgb want = expected.image.at(x, y);
      const Rgb got = inside(screen, sx, sy) ? screen.at(sx, sy) : Rgb{};
      // A pixel outside the screenshot counts as different even where black is expected.
      if (inside(screen, sx, sy) && near(want, got)) continue;
      ++result.count;
      // The list stops at eight entries while the count goes on.
      if (result.first.size() < 8) result.first.push_back({x, y, want, got});
    }
  return result;
}

std::string keepEvidence(const std::filesystem::path& dir, const std::string& name,
                         const RgbImage& screen, int originX, int originY, const Expected& expected,
                         const Comparison& comparison, CellSize cell) {
  std::ostringstream message;
  message << comparison.count << " pixels differ from the expected screen (origin " << originX
          << ',' << originY << " of the screenshot); the first:";
  // Cells count from 1: with cells 16 high, y = 33 gives 33 / 16 + 1 = row 3.
  for (const Difference& d : comparison.first)
    message << "\n  (" << d.x << ',' << d.y << ") cell row " << d.y / cell.height + 1 << " column "
            << d.x / cell.width + 1 << ": expected " << hex(d.expected) << ", shown "
            << hex(d.shown);
  RgbImage diff = expected.image;
  for (int y = 0; y < diff.height; ++y)
    for (int x = 0; x < diff.width; ++x) {
      const int sx = originX + x, sy = originY + y;
      // p still holds the expected colour when it is compared; it is overwritten afterwards.
      Rgb& p = diff.at(x, y);
      if (expected.skipped.holds(x, y) || (inside(screen, sx, sy) && near(p, screen.at(sx, sy))))
        p = Rgb{static_cast<std::uint8_t>(p.r / 3), static_cast<std::uint8_t>(p.g / 3),
                static_cast<std::uint8_t>(p.b / 3)};
      else
        p = Rgb{255, 0, 0};
    }
  const std::string base = (dir / name).string();
  // A picture that cannot be written must not hide the pixel differences, so the error joins the
  // message.
  try {
    xterminal::writeRgbPng(screen, base + ".screen.png");
    xterminal::writeRgbPng(expected.image, base + ".expected.png");
    xterminal::writeRgbPng(diff, base + ".diff.png");
    message << "\nscreenshot " << base << ".screen.png, expected " << base
            << ".expected.png, difference " << base << ".diff.png";
  } catch (const std::exception& e) {
    message << "\n(could not write the pictures: " << e.what() << ")";
  }
  return message.str();
}

void keepShot(const RgbImage& image, const std::string& name) {
  // Unset and empty both mean that no picture is kept.
  if (const char* dir = std::getenv("ORMA_SHOT_DIR"); dir != nullptr && *dir != '\0')
    xterminal::writeRgbPng(image, std::string(dir) + "/" + name + ".png");
}

std::string fileName(std::string_view label) {
  std::string name;
  // Different labels can give one name: "a b" and "a,b" both become "a-b".
  for (const char ch : label) name += (ch == ' ' || ch == ',' || ch == ':') ? '-' : ch;
  return name;
}

}  // namespace orma::e2e
