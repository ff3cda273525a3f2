// The screen as the pixels a PC shows: the text cells drawn in the 8 x 16 font, or the graphics
// picture. No I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "display/display_facility.hpp"

namespace orma {

/// Pixels of palette indices (0-15), rows from the top.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;

  std::uint8_t at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
  bool operator==(const ScreenPixels&) const = default;
};

/// What the screen shows. Text mode: each of the 80 x 25 cells as its glyph of the 8 x 16 font,
/// glyph pixels in the cell's foreground colour and the rest in its background, 640 x 400.
/// Mode 18: the picture, 640 x 480. The cursor is not part of it.
ScreenPixels screenPixels(const DisplayFacility& display);

/// The same into `pixels`, whose storage is reused from one call to the next.
void renderScreen(const DisplayFacility& display, ScreenPixels& pixels);

}  // namespace orma
