#include "display/graphics_sixel.hpp"

#include <sixel.h>

#include <array>
#include <stdexcept>

namespace orma {

namespace {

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
