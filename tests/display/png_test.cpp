#include "display/png.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace orma {
namespace {

class PngFiles : public testing::Test {
 protected:
  void TearDown() override {
    for (const auto& path : paths_) std::remove(path.c_str());
  }
  std::string tempPath(const std::string& name) {
    paths_.push_back(testing::TempDir() + "orma_png_" + std::to_string(getpid()) + "_" + name);
    return paths_.back();
  }
  // Writes an RGB PNG of any size and content with the library directly.
  void writeRgb(const std::string& path, int width, int height, const std::vector<png_byte>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        << image.message;
  }

 private:
  std::vector<std::string> paths_;
};

Framebuffer everyColour() {
  Framebuffer picture;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      picture.set(x, y, static_cast<std::uint8_t>((x / 7 + y * 3) % 16));
  return picture;
}

TEST_F(PngFiles, KeepEveryPaletteIndexThroughWriteAndRead) {
  const Framebuffer picture = everyColour();
  const std::string path = tempPath("round.png");
  writePng(picture, path);
  EXPECT_EQ(readPng(path), picture);
}

TEST_F(PngFiles, HoldTheVgaColoursAsRgb) {
  Framebuffer picture;
  for (int i = 0; i < 16; ++i) picture.set(i, 0, static_cast<std::uint8_t>(i));
  const std::vector<unsigned char> bytes = encodePng(picture);
  const std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(bytes.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (std::size_t i = 0; i < 16; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(rgb[3 * i + k], vgaPalette[i][k]) << "colour " << i;
}

TEST_F(PngFiles, RefuseWhatIsNotTheScreen) {
  const std::string small = tempPath("small.png");
  writeRgb(small, 2, 2, std::vector<png_byte>(12, 0));
  const std::string odd = tempPath("odd.png");
  std::vector<png_byte> rgb(3 * 640 * 480, 0);
  rgb[3 * (640 * 5 + 9) + 1] = 0x80;  // pixel (9, 5) is no VGA colour
  writeRgb(odd, 640, 480, rgb);
  const std::string notPng = tempPath("text.png");
  if (FILE* f = std::fopen(notPng.c_str(), "w")) {
    std::fputs("not a picture\n", f);
    std::fclose(f);
  }
  for (const auto& path : {small, odd, notPng, tempPath("missing.png")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(readPng(path), std::runtime_error);
  }
}

TEST_F(PngFiles, ReportAFileThatCannotBeWritten) {
  EXPECT_THROW(writePng(Framebuffer{}, "/nonexistent-directory/picture.png"), std::runtime_error);
}

}  // namespace
}  // namespace orma
