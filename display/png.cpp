#include "display/png.hpp"

#include <png.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace orma {

namespace {

std::array<png_byte, 3 * vgaPalette.size()> paletteBytes() {
  std::array<png_byte, 3 * vgaPalette.size()> bytes{};
  for (std::size_t i = 0; i < vgaPalette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) bytes[3 * i + k] = vgaPalette[i][k];
  return bytes;
}

png_image pictureImage() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = Framebuffer::width;
  image.height = Framebuffer::height;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(vgaPalette.size());
  return image;
}

}  // namespace

std::vector<unsigned char> encodePng(const Framebuffer& picture) {
  const auto palette = paletteBytes();
  png_image image = pictureImage();
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.data(), 0, palette.data()))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  std::vector<unsigned char> bytes(size);
  image = pictureImage();
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.data(), 0, palette.data()))
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  bytes.resize(size);
  return bytes;
}

void writePng(const Framebuffer& picture, const std::string& path) {
  const std::vector<unsigned char> bytes = encodePng(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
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
             !(vgaPalette[index][0] == p[0] && vgaPalette[index][1] == p[1] && vgaPalette[index][2] == p[2]))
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
