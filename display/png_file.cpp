// The picture as a PNG file: written for tests and tools, and read back into palette indices.
#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/png.hpp"

namespace orma {

void writePng(const Framebuffer& picture, const std::string& path) {
  const std::vector<unsigned char> bytes = encodePng(picture);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

Framebuffer readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  if (image.width != Framebuffer::width || image.height != Framebuffer::height) {
    png_image_free(&image);
    throw std::runtime_error(path + " is not 640 x 480 pixels");
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  Framebuffer picture;
  for (int y = 0; y < Framebuffer::height; ++y) {
    for (int x = 0; x < Framebuffer::width; ++x) {
      const png_byte* p = &rgb[3 * static_cast<std::size_t>(y * Framebuffer::width + x)];
      std::size_t index = 0;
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
