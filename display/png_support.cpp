/*
 * Writes an encoded picture to a file and, in the other direction, maps decoded RGB pixels to
 * palette indices; both throw with the path in the message when they fail.
 */
#include "display/png_support.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "display/png.hpp"

namespace orma {

void writePng(const Framebuffer& picture, const std::string& path) {
  const std::vector<unsigned char> bytes = encodePng(picture);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here. The close stands first in
  // the condition so that it also happens after a short write.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

Framebuffer pictureOfVgaColours(const unsigned char* rgb, const std::string& path) {
  Framebuffer picture;
  for (int y = 0; y < Framebuffer::height; ++y) {
    for (int x = 0; x < Framebuffer::width; ++x) {
      const unsigned char* p = &rgb[3 * static_cast<std::size_t>(y * Framebuffer::width + x)];
      std::size_t index = 0;
      // Only an exact match stops the search: AA 55 00 stops at 6, while a colour off by one runs
      // to 16 and is refused.
      while (index < vgaPalette.size() &&
             !(vgaPalette[index][0] == p[0] && vgaPalette[index][1] == p[1] &&
               vgaPalette[index][2] == p[2]))
        ++index;
      if (index == vgaPalette.size())
        throw std::runtime_error(path + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") is not a VGA colour");
      picture.set(x, y, static_cast<std::uint8_t>(index));
    }
  }
  return picture;
}

}  // namespace orma
