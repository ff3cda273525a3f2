// The PNG form of the graphics picture in the browser build, which has neither libpng nor zlib:
// pictures are read with emscripten's own stb_image and written with stored (uncompressed)
// deflate blocks. There, only the tests use it.
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/png.hpp"
#include "display/png_support.hpp"

namespace orma {

namespace {

using Bytes = std::vector<unsigned char>;

// Entry n is byte n after eight shift steps with the bit-reversed CRC-32 polynomial, worked out at
// compile time so that crc32 needs one lookup a byte.
constexpr std::array<std::uint32_t, 256> crcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Both sums stay below 65521, so each fits its 16-bit half of the result.
std::uint32_t adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (const unsigned char byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void appendBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// Layout is length, type, data, CRC. The length counts the data alone, while the CRC covers type
// and data, hence `start` is noted after the length is written.
void appendChunk(Bytes& out, std::string_view type, const Bytes& data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  appendBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
Bytes storedZlib(const Bytes& data) {
  // The largest length a stored block's 16-bit field can hold.
  constexpr std::size_t blockLimit = 65535;
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty data still gets a final block of length 0. A picture's
  // 307680 bytes make four full blocks and a last one of 45540.
  do {
    const std::size_t size = std::min(blockLimit, data.size() - at);
    const bool last = at + size == data.size();
    // Bit 0 marks the last block; the two type bits above it are 0 for stored, and the rest pads
    // to the byte boundary.
    out.push_back(last ? 1 : 0);
    const auto length = static_cast<std::uint16_t>(size);
    out.push_back(static_cast<unsigned char>(length & 0xFF));
    out.push_back(static_cast<unsigned char>(length >> 8));
    // The length is repeated inverted, low byte first: 45540 is 0xB1E4, written E4 B1 1B 4E. ~
    // works on a promoted int, so the masks drop the upper bits.
    out.push_back(static_cast<unsigned char>(~length & 0xFF));
    out.push_back(static_cast<unsigned char>((~length >> 8) & 0xFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < data.size());
  // Unlike the block lengths, the checksum is big-endian, and it covers the data without the block
  // headers.
  appendBigEndian(out, adler32(data));
  return out;
}

}  // namespace

std::vector<unsigned char> encodePng(const Framebuffer& picture) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  appendBigEndian(header, Framebuffer::width);
  appendBigEndian(header, Framebuffer::height);
  constexpr unsigned char bitDepth = 8, palette = 3;
  header.insert(header.end(), {bitDepth, palette, 0, 0, 0});
  appendChunk(png, "IHDR", header);
  Bytes colours;
  for (const auto& rgb : vgaPalette) colours.insert(colours.end(), rgb.begin(), rgb.end());
  appendChunk(png, "PLTE", colours);
  Bytes rows;
  for (int y = 0; y < Framebuffer::height; ++y) {
    // Each row starts with its filter byte, which makes it 641 bytes long.
    rows.push_back(0);  // no filter
    const std::uint8_t* row = picture.data() + static_cast<std::ptrdiff_t>(y) * Framebuffer::width;
    rows.insert(rows.end(), row, row + Framebuffer::width);
  }
  appendChunk(png, "IDAT", storedZlib(rows));
  appendChunk(png, "IEND", {});
  return png;
}

Framebuffer readPng(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels makes stb_image expand the palette to RGB; the deleter frees the pixels
  // on the throwing paths too.
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load(path.c_str(), &width, &height, &channels, 3), stbi_image_free);
  if (!rgb) throw std::runtime_error("cannot read " + path + ": " + stbi_failure_reason());
  if (width != Framebuffer::width || height != Framebuffer::height)
    throw std::runtime_error(path + " is not 640 x 480 pixels");
  // The indices were lost in that expansion, so the picture has to be rebuilt from the colours.
  return pictureOfVgaColours(rgb.get(), path);
}

}  // namespace orma
