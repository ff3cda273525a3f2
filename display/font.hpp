// The 8 x 16 pixel screen font of the graphics mode, one glyph per code page 866 byte. The
// table is made from a PC screen font at build time, so the program needs no font file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/screen.hpp"

namespace orma {

/// A glyph fills one text cell.
inline constexpr int glyphWidth = cellPixelWidth;    ///< pixels
inline constexpr int glyphHeight = cellPixelHeight;  ///< pixels

/// One glyph: 16 rows from the top, bit 7 the leftmost of the 8 pixels of a row.
using Glyph = std::array<std::uint8_t, glyphHeight>;

/// The glyph of every code page 866 byte as a PC shows it; byte 0 is blank.
extern const std::array<Glyph, 256> font8x16;

/// True when pixel (x, y) of the glyph, counted from its top-left corner, is set.
constexpr bool glyphPixel(const Glyph& glyph, int x, int y) {
  return (glyph[static_cast<std::size_t>(y)] >> (glyphWidth - 1 - x) & 1) != 0;
}

/// Draws the glyph in palette index `foreground` on `background` into the pixels from
/// `topLeft`, whose rows lie `stride` pixels apart.
inline void drawGlyph(std::uint8_t* topLeft, std::ptrdiff_t stride, const Glyph& glyph,
                      std::uint8_t foreground, std::uint8_t background) {
  for (int y = 0; y < glyphHeight; ++y, topLeft += stride)
    for (int x = 0; x < glyphWidth; ++x)
      topLeft[x] = glyphPixel(glyph, x, y) ? foreground : background;
}

}  // namespace orma
