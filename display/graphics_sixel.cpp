#include "display/graphics_sixel.hpp"

#include <sixel.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace orma {

namespace {

// For each of the pixels of `cells` cells of `target` pixels, the first and the one-past-last
// source pixel (cells of `source` pixels) it stands for: at least one, and adjacent blocks never
// overlap, so every source pixel belongs to exactly one block.
std::vector<std::pair<int, int>> blocks(int cells, int source, int target) {
  std::vector<std::pair<int, int>> spans;
  spans.reserve(static_cast<std::size_t>(cells * target));
  for (int c = 0; c < cells; ++c)
    for (int i = 0; i < target; ++i) {
      const int begin = i * source / target;
      const int end = std::max((i + 1) * source / target, begin + 1);
      spans.emplace_back(c * source + begin, c * source + end);
    }
  return spans;
}

int appendToString(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

void check(SIXELSTATUS status) {
  if (SIXEL_FAILED(status))
    throw std::runtime_error(std::string("sixel encoding failed: ") +
                             sixel_helper_format_error(status));
}

}  // namespace

IndexedImage scaleCellRows(const Framebuffer& picture, int first, int count, CellSize cell) {
  IndexedImage image;
  image.width = screenColumns * cell.width;
  image.height = count * cell.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  const int y0 = first * cellPixelHeight;
  std::uint8_t* out = image.pixels.data();
  if (cell == CellSize{}) {
    std::copy_n(picture.data() + static_cast<std::ptrdiff_t>(y0) * Framebuffer::width,
                image.pixels.size(), out);
    return image;
  }
  const auto across = blocks(screenColumns, cellPixelWidth, cell.width);
  const auto down = blocks(count, cellPixelHeight, cell.height);
  std::vector<std::uint8_t> merged(Framebuffer::width);
  for (const auto& [top, bottom] : down) {
    // The highest index of each column over the block's source rows, then over its columns.
    const std::uint8_t* row =
        picture.data() + static_cast<std::ptrdiff_t>(y0 + top) * Framebuffer::width;
    std::copy_n(row, Framebuffer::width, merged.data());
    for (int y = top + 1; y < bottom; ++y) {
      row += Framebuffer::width;
      for (int x = 0; x < Framebuffer::width; ++x)
        merged[static_cast<std::size_t>(x)] = std::max(merged[static_cast<std::size_t>(x)], row[x]);
    }
    for (const auto& [left, right] : across) {
      std::uint8_t colour = merged[static_cast<std::size_t>(left)];
      for (int x = left + 1; x < right; ++x)
        colour = std::max(colour, merged[static_cast<std::size_t>(x)]);
      *out++ = colour;
    }
  }
  return image;
}

std::string encodeSixel(const IndexedImage& image) {
  std::array<unsigned char, 3 * vgaPalette.size()> palette{};
  for (std::size_t i = 0; i < vgaPalette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) palette[3 * i + k] = vgaPalette[i][k];

  std::string out;
  sixel_output_t* output = nullptr;
  check(sixel_output_new(&output, appendToString, &out, nullptr));
  sixel_dither_t* dither = nullptr;
  const SIXELSTATUS made = sixel_dither_new(&dither, static_cast<int>(vgaPalette.size()), nullptr);
  if (SIXEL_FAILED(made)) {
    sixel_output_unref(output);
    check(made);
  }
  // The pixels are palette indices already: the palette is fixed and nothing is quantized.
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
  const SIXELSTATUS status =
      sixel_encode(pixels.data(), image.width, image.height, 0, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  check(status);
  return out;
}

}  // namespace orma
