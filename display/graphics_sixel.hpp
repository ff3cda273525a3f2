// The graphics picture as sixel images, for terminals that show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.hpp"

namespace orma {

/// The size in pixels of one terminal cell.
struct CellSize {
  int width = cellPixelWidth;
  int height = cellPixelHeight;
  bool operator==(const CellSize&) const = default;
};

/// A picture of palette indices (0-15), `width` pixels per row, rows from the top.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

/// Cell rows first..first+count-1 (from 0) of the picture's 30 rows of 8 x 16 pixel cells,
/// every cell scaled on its own to `cell` pixels, so that each cell of the picture covers one
/// terminal cell exactly. Enlarging repeats pixels (nearest neighbour); shrinking takes the
/// highest palette index of each block of source pixels, so a one-pixel line is never lost.
IndexedImage scaleCellRows(const Framebuffer& picture, int first, int count, CellSize cell);

/// How the black pixels (palette index 0) of a sixel image are sent.
enum class SixelBlack {
  drawn,       ///< drawn in black like every other colour
  background,  ///< not drawn: for an image over black cells, which stay black under it
};

/// The image as one sixel sequence (DCS ... ST) in 7-bit form, the colour registers holding
/// the VGA colours of the palette indices it uses and every pixel drawn in the colour of its
/// index (black ones as `black` says); no colour is quantized.
std::string encodeSixel(const IndexedImage& image, SixelBlack black = SixelBlack::drawn);

}  // namespace orma
