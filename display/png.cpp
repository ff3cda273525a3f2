#include "display/png.hpp"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

namespace orma {

namespace {

// Where libpng hands the encoded bytes, and the text of a failure. The callbacks run inside
// libpng's C code: they must not throw, so a failure is recorded and reported through libpng's
// own error path, which jumps back to encodeInto.
struct Encoding {
  std::vector<unsigned char> bytes;
  std::array<char, 128> failure{};
};

void appendBytes(png_structp png, png_bytep data, std::size_t length) {
  auto& encoding = *static_cast<Encoding*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    encoding.bytes.insert(encoding.bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

[[noreturn]] void failEncoding(png_structp png, png_const_charp message) {
  auto& encoding = *static_cast<Encoding*>(png_get_error_ptr(png));
  std::snprintf(encoding.failure.data(), encoding.failure.size(), "%s", message);
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The rows to encode, `width` palette indices each, and a row's worth of room to pack one into.
struct Rows {
  const std::uint8_t* pixels;
  int width, height;
  std::vector<png_byte> packed;
};

// Packs row y two pixels to a byte, the first in the high half, as a PNG of 4 bits per pixel
// holds them; `black` tells whether every pixel of it is black.
const png_byte* packRow(Rows& rows, int y, bool& black) {
  const std::size_t width = static_cast<std::size_t>(rows.width);
  png_byte* out = rows.packed.data();
  const std::uint8_t* in = rows.pixels + static_cast<std::size_t>(y) * width;
  unsigned any = 0;
  for (std::size_t i = 0; i < width / 2; ++i) {
    const unsigned pair = (in[2 * i] & 15u) << 4 | (in[2 * i + 1] & 15u);
    out[i] = static_cast<png_byte>(pair);
    any |= pair;
  }
  if (width % 2 != 0) {
    out[width / 2] = static_cast<png_byte>((in[width - 1] & 15u) << 4);
    any |= out[width / 2];
  }
  black = any == 0;
  return out;
}

// Encodes the rows into `encoding`; false, with the reason in encoding.failure, when libpng
// fails. The encoding lives in the caller, so nothing that changes after setjmp is local here
// but png and info, which are set before it.
//
// Each row is sent as its difference from the row above (filter "up"), a black row as it is
// (no filter), and the whole is compressed with run-length matches only: the rows of a picture
// of lines and text are mostly the row above again or black, so what is compressed is mostly
// long runs of zeros, which this finds at a small part of the cost of a full search, and in
// fewer bytes.
bool encodeInto(Rows& rows, Encoding& encoding) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, failEncoding, ignoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(encoding.failure.data(), encoding.failure.size(), "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &encoding, appendBytes, flushNothing);

  // 16 colours: a palette image of 4 bits per pixel.
  constexpr int bitsPerPixel = 4;
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
               static_cast<png_uint_32>(rows.height), bitsPerPixel, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, vgaPalette.size()> palette{};
  for (std::size_t i = 0; i < vgaPalette.size(); ++i)
    palette[i] = png_color{vgaPalette[i][0], vgaPalette[i][1], vgaPalette[i][2]};
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The first row has no row above, and is written with both filters allowed, so that libpng
  // keeps the row above from then on; after it each row gets its own.
  int filter = PNG_FILTER_NONE | PNG_FILTER_UP;
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    bool black = false;
    const png_byte* row = packRow(rows, y, black);
    if (const int wanted = black ? PNG_FILTER_NONE : PNG_FILTER_UP; y > 0 && wanted != filter) {
      png_set_filter(png, PNG_FILTER_TYPE_BASE, wanted);
      filter = wanted;
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<unsigned char> encodePng(const Framebuffer& picture) {
  return encodePng(picture.data(), Framebuffer::width, Framebuffer::height);
}

std::vector<unsigned char> encodePng(const std::uint8_t* pixels, int width, int height) {
  Rows rows{pixels, width, height,
            std::vector<png_byte>((static_cast<std::size_t>(width) + 1) / 2)};
  Encoding encoding;
  if (!encodeInto(rows, encoding))
    throw std::runtime_error(std::string("PNG encoding failed: ") + encoding.failure.data());
  return std::move(encoding.bytes);
}

}  // namespace orma
