// A PNG file of the picture read back into palette indices.
#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "display/png.hpp"
#include "display/png_support.hpp"

namespace orma {

Framebuffer readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  if (image.width != Framebuffer::width || image.height != Framebuffer::height) {
    // The header has been read but the pixels have not, so libpng still holds memory for the
    // image; without this call the throw would leak it.
    png_image_free(&image);
    throw std::runtime_error(path + " is not 640 x 480 pixels");
  }
  // The format must be set before PNG_IMAGE_SIZE, which depends on it: 640 x 480 pixels of 3 bytes
  // make 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  return pictureOfVgaColours(rgb.data(), path);
}

}  // namespace orma
