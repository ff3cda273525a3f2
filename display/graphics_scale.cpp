/*
 * Resamples cell rows of the palette-indexed picture to a terminal's pixels. Both entry points
 * work alike: pixelSpans() says which source pixels each target pixel covers, mergeRows() folds
 * the source rows of one target row into a single line, and highest() folds that line across. They
 * differ in the grid: scaleCellRows() fits each cell on its own, scalePicture() fits the block as
 * a whole and centres it. The rows asked for must lie inside the picture, as no bounds are
 * checked.
 */
#include "display/graphics_scale.hpp"

#include <algorithm>

namespace orma {

namespace {

// The rows [top, bottom) of the picture merged column by column: the highest index of each.
void mergeRows(const Framebuffer& picture, int top, int bottom, std::vector<std::uint8_t>& merged) {
  // The first row is copied unconditionally, so the range must not be empty; pixelSpans() ensures
  // that.
  const std::uint8_t* row = picture.data() + static_cast<std::ptrdiff_t>(top) * Framebuffer::width;
  std::copy_n(row, Framebuffer::width, merged.data());
  for (int y = top + 1; y < bottom; ++y) {
    row += Framebuffer::width;
    for (int x = 0; x < Framebuffer::width; ++x)
      merged[static_cast<std::size_t>(x)] = std::max(merged[static_cast<std::size_t>(x)], row[x]);
  }
}

// The highest index of merged[left, right).
std::uint8_t highest(const std::vector<std::uint8_t>& merged, int left, int right) {
  std::uint8_t colour = merged[static_cast<std::size_t>(left)];
  for (int x = left + 1; x < right; ++x)
    colour = std::max(colour, merged[static_cast<std::size_t>(x)]);
  return colour;
}

// Spans of `cells` cells of `source` pixels each scaled to `target` pixels on their own.
std::vector<std::pair<int, int>> cellSpans(int cells, int source, int target) {
  // One cell's spans are repeated with an offset, so every cell is sampled alike and none borrows
  // pixels from its neighbour. Cell rows scaled separately therefore match the same rows of a
  // whole scaled picture.
  const std::vector<std::pair<int, int>> one = pixelSpans(source, target);
  std::vector<std::pair<int, int>> spans;
  spans.reserve(static_cast<std::size_t>(cells) * one.size());
  for (int c = 0; c < cells; ++c)
    for (const auto& [begin, end] : one) spans.emplace_back(c * source + begin, c * source + end);
  return spans;
}

}  // namespace

std::vector<std::pair<int, int>> pixelSpans(int source, int target) {
  std::vector<std::pair<int, int>> spans;
  spans.reserve(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const int begin = static_cast<int>(static_cast<long long>(i) * source / target);
    // Reducing 8 to 3 gives [0,2), [2,5), [5,8). Enlarging 8 to 12 makes some spans empty, such as
    // 0 to 0, and these are widened to one pixel; as begin stays below `source`, the widened end
    // never passes it.
    const int end =
        std::max(static_cast<int>(static_cast<long long>(i + 1) * source / target), begin + 1);
    spans.emplace_back(begin, end);
  }
  return spans;
}

IndexedImage scaleCellRows(const Framebuffer& picture, int first, int count, CellSize cell) {
  IndexedImage image;
  image.width = screenColumns * cell.width;
  image.height = count * cell.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  const int y0 = first * cellPixelHeight;
  std::uint8_t* out = image.pixels.data();
  // At the picture's own cell size the image is as wide as the framebuffer, so its rows are
  // contiguous there and one copy does.
  if (cell == CellSize{}) {
    std::copy_n(picture.data() + static_cast<std::ptrdiff_t>(y0) * Framebuffer::width,
                image.pixels.size(), out);
    return image;
  }
  const auto across = cellSpans(screenColumns, cellPixelWidth, cell.width);
  const auto down = cellSpans(count, cellPixelHeight, cell.height);
  std::vector<std::uint8_t> merged(Framebuffer::width);
  for (const auto& [top, bottom] : down) {
    mergeRows(picture, y0 + top, y0 + bottom, merged);
    for (const auto& [left, right] : across) *out++ = highest(merged, left, right);
  }
  return image;
}

IndexedImage scalePicture(const Framebuffer& picture, int first, int count, int width, int height) {
  IndexedImage image;
  image.width = std::max(width, 1);
  image.height = std::max(height, 1);
  // Filled with black first, since the loop below writes only the area the scaled picture covers.
  image.pixels.assign(
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  const int sourceWidth = Framebuffer::width, sourceHeight = count * cellPixelHeight;
  // The largest size of the source's aspect that fits, rounded to whole pixels.
  int scaledWidth = image.width, scaledHeight = image.height;
  // Cross-multiplied comparison of the aspects: here the width is the limit, otherwise the height.
  // For 640 x 480 into 800 x 500, 384000 exceeds 320000, so the height stays 500 and the width
  // becomes 667, with 66 black columns on the left. The clamp keeps a very flat result from
  // rounding to no pixels.
  if (static_cast<long long>(image.width) * sourceHeight <=
      static_cast<long long>(image.height) * sourceWidth)
    scaledHeight = std::clamp(
        static_cast<int>((2LL * image.width * sourceHeight + sourceWidth) / (2LL * sourceWidth)), 1,
        image.height);
  else
    scaledWidth = std::clamp(
        static_cast<int>((2LL * image.height * sourceWidth + sourceHeight) / (2LL * sourceHeight)),
        1, image.width);
  const int left = (image.width - scaledWidth) / 2;
  const auto across = pixelSpans(sourceWidth, scaledWidth);
  const auto down = pixelSpans(sourceHeight, scaledHeight);
  const int y0 = first * cellPixelHeight;
  std::vector<std::uint8_t> merged(Framebuffer::width);
  for (int y = 0; y < scaledHeight; ++y) {
    const auto& [top, bottom] = down[static_cast<std::size_t>(y)];
    mergeRows(picture, y0 + top, y0 + bottom, merged);
    std::uint8_t* out = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width + left;
    for (const auto& [from, to] : across) *out++ = highest(merged, from, to);
  }
  return image;
}

}  // namespace orma
