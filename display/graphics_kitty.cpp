/*
 * Packs an indexed image as PNG, codes it in base64 and wraps it in the kitty escape sequences
 * that place it, and builds those that delete images. Nothing is sent from here: the caller gets
 * the bytes and must have the cursor at the image's corner when they go out.
 */
#include "display/graphics_kitty.hpp"

#include <vector>

#include "display/png.hpp"

namespace orma {

namespace {

// A multiple of 4, so no chunk splits a base64 group of four.
constexpr std::size_t chunkSize = 4096;  // base64 characters per escape sequence

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += alphabet[v >> 6 & 63];
    out += alphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // One or two bytes are left, and absent ones count as zero bits: one byte gives two characters
    // and "==", two give three and "=".
    const unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += rest == 2 ? alphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kittyImage(const IndexedImage& image, int columns, int rows, int imageId, int layer) {
  const std::vector<unsigned char> png = encodePng(image.pixels.data(), image.width, image.height);
  const std::string data =
      base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));

  std::string out = "\x1b_Ga=T,f=100,q=2,C=1,i=" + std::to_string(imageId) +
                    ",z=" + std::to_string(layer) + ",x=0,y=0,w=" + std::to_string(image.width) +
                    ",h=" + std::to_string(image.height) + ",c=" + std::to_string(columns) +
                    ",r=" + std::to_string(rows);
  for (std::size_t at = 0; at < data.size() || at == 0; at += chunkSize) {
    const bool last = at + chunkSize >= data.size();
    if (at > 0) out += "\x1b_G";
    // The first chunk's m continues the key list opened above, hence the comma; later chunks carry
    // m alone. 5000 characters go as 4096 with m=1, then 904 with m=0, which ends the image.
    out += last ? (at > 0 ? "m=0;" : ",m=0;") : (at > 0 ? "m=1;" : ",m=1;");
    out.append(data, at, chunkSize);
    out += "\x1b\\";
  }
  return out;
}

std::string kittyDelete(int imageId) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(imageId) + "\x1b\\";
}

std::string_view kittyDeleteAll() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace orma
