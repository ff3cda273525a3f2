/*
 * Round-trips pictures through writePng and readPng, and also hands the encoder's bytes to
 * libpng's own reader, so that a mistake the two functions share would still show. The fixture
 * gives out temporary paths and removes the files after each test. Pixels go in as palette
 * indices; rgbOf turns encoded bytes into colours, and indicesOf looks those colours up in
 * vgaPalette to get indices again. Files that cannot be taken as a screen picture, and paths that
 * cannot be written, must end in std::runtime_error.
 */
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
    // A path may have been given out without a file ever being made there; remove then only fails,
    // and its result is ignored.
    for (const auto& path : paths_) std::remove(path.c_str());
  }
  std::string tempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from sharing a file.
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
    // A row stride of 0 tells libpng that the rows are packed without padding. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        << image.message;
  }

 private:
  std::vector<std::string> paths_;
};

// The pixels of PNG bytes as RGB, read by the library itself, and the image's size (nothing
// when it cannot read them).
std::vector<png_byte> rgbOf(const std::vector<unsigned char>& bytes, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << image.message;
    return {};
  }
  // This must come after the header is read, because that step stores the file's own format here.
  // PNG_IMAGE_SIZE then counts 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return {};
  }
  // The sizes are set only on success, so callers start them at 0.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

// Bands 7 pixels wide whose index moves on by 3 with each row, so neighbouring rows differ. At x =
// 20, y = 6 the index is (2 + 18) % 16 = 4.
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
  // Has to stop the test when it fails, since std::equal below would read past the end of a
  // shorter buffer.
  ASSERT_GE(bytes.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));

  int width = 0, height = 0;
  const std::vector<png_byte> rgb = rgbOf(bytes, width, height);
  ASSERT_GE(rgb.size(), 3u * 16);
  for (std::size_t i = 0; i < 16; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(rgb[3 * i + k], vgaPalette[i][k]) << "colour " << i;
}

TEST_F(PngFiles, RefuseWhatIsNotTheScreen) {
  const std::string small = tempPath("small.png");
  // 2 x 2 pixels of 3 bytes make the 12 zero bytes.
  writeRgb(small, 2, 2, std::vector<png_byte>(12, 0));
  const std::string odd = tempPath("odd.png");
  std::vector<png_byte> rgb(3 * 640 * 480, 0);
  // Pixel 640 * 5 + 9 = 3209 starts at byte 9627, and + 1 picks its green byte.
  rgb[3 * (640 * 5 + 9) + 1] = 0x80;  // pixel (9, 5) is no VGA colour
  writeRgb(odd, 640, 480, rgb);
  const std::string notPng = tempPath("text.png");
  if (FILE* f = std::fopen(notPng.c_str(), "w")) {
    std::fputs("not a picture\n", f);
    std::fclose(f);
  }
  // The last path is only a name: no file is made for it.
  for (const auto& path : {small, odd, notPng, tempPath("missing.png")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(readPng(path), std::runtime_error);
  }
}

// Palette indices read back from PNG bytes through the palette: the index of each pixel's colour.
std::vector<int> indicesOf(const std::vector<unsigned char>& bytes, int& width, int& height) {
  const std::vector<png_byte> rgb = rgbOf(bytes, width, height);
  std::vector<int> indices;
  for (std::size_t p = 0; p + 2 < rgb.size(); p += 3) {
    // An index that ends at 16 marks a colour outside the palette; it can equal no expected pixel,
    // as those stay below 16.
    int index = 0;
    while (index < 16 && !(vgaPalette[static_cast<std::size_t>(index)][0] == rgb[p] &&
                           vgaPalette[static_cast<std::size_t>(index)][1] == rgb[p + 1] &&
                           vgaPalette[static_cast<std::size_t>(index)][2] == rgb[p + 2]))
      ++index;
    indices.push_back(index);
  }
  return indices;
}

TEST(PngImages, OfAnySizeHoldEveryPixel) {
  // Odd widths end in half a byte; rows repeated, black, and varied each take their own path.
  const struct { int width, height; } sizes[] = {{1, 1}, {7, 5}, {640, 16}, {641, 40}, {33, 9}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << 'x' << size.height);
    // With y / 2 in the formula rows 2 and 3 come out equal, while rows 1 and 4 are black because
    // y % 3 is 1.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        pixels.push_back(static_cast<std::uint8_t>(y % 3 == 1 ? 0 : (x * 7 + y / 2) % 16));
    int width = 0, height = 0;
    const std::vector<int> read =
        indicesOf(encodePng(pixels.data(), size.width, size.height), width, height);
    ASSERT_EQ(width, size.width);
    ASSERT_EQ(height, size.height);
    ASSERT_EQ(read.size(), pixels.size());
    for (std::size_t k = 0; k < read.size(); ++k) ASSERT_EQ(read[k], pixels[k]) << "pixel " << k;
  }
}

TEST_F(PngFiles, ReportAFileThatCannotBeWritten) {
  EXPECT_THROW(writePng(Framebuffer{}, "/nonexistent-directory/picture.png"), std::runtime_error);
}

}  // namespace
}  // namespace orma
