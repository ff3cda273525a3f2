// The graphics picture scaled to the pixels a terminal has for it: pure functions, no I/O.
// Reductions keep every lit pixel (a one-pixel line never falls between two target pixels);
// enlargements repeat pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "display/screen.hpp"

namespace orma {

/// The size in pixels of one terminal cell.
struct CellSize {
  int width = cellPixelWidth;
  int height = cellPixelHeight;
  bool operator==(const CellSize&) const = default;
};

/// For each of `target` pixels standing for `source` pixels, the first and the one-past-last
/// source pixel it covers: at least one, and neighbours never overlap, so every source pixel
/// belongs to exactly one target pixel when reducing, and enlarging repeats each source pixel.
std::vector<std::pair<int, int>> pixelSpans(int source, int target);

/// Cell rows first..first+count-1 (from 0) of the picture's 30 rows of 8 x 16 pixel cells,
/// every cell scaled on its own to `cell` pixels, so that each cell of the picture covers one
/// terminal cell exactly. Enlarging repeats pixels (nearest neighbour); shrinking takes the
/// highest palette index of each block of source pixels, so a one-pixel line is never lost.
IndexedImage scaleCellRows(const Framebuffer& picture, int first, int count, CellSize cell);

/// Cell rows first..first+count-1 (from 0) of the picture, scaled with their aspect kept to
/// the largest size that fits `width` x `height` pixels and centred across that area (black
/// elsewhere, the picture at its top). Each target pixel takes the highest palette index of
/// the source pixels it covers: a lit pixel (not black) always wins over black, and where
/// lines meet, the one of the higher index (the curves over the grid) shows.
IndexedImage scalePicture(const Framebuffer& picture, int first, int count, int width, int height);

}  // namespace orma
