// The PNG form of the picture in the browser build: written with stored deflate blocks, read
// back with stb_image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display/png.hpp"

namespace orma {
namespace {

TEST(StoredPng, KeepsEveryPaletteIndexThroughWriteAndRead) {
  Framebuffer picture;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      picture.set(x, y, static_cast<std::uint8_t>((x / 7 + y * 3) % 16));
  const std::string path = testing::TempDir() + "orma_stored_round.png";
  writePng(picture, path);
  const Framebuffer back = readPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(back, picture);
}

TEST(StoredPng, SpansSeveralStoredBlocks) {
  // 480 rows of 641 bytes are more than four blocks of 65535: a block boundary in mid-row.
  Framebuffer picture;
  picture.set(639, 479, 12);
  picture.set(160, 102, 9);
  const std::string path = testing::TempDir() + "orma_stored_blocks.png";
  writePng(picture, path);
  const Framebuffer back = readPng(path);
  std::remove(path.c_str());
  EXPECT_EQ(back.at(639, 479), 12);
  EXPECT_EQ(back.at(160, 102), 9);
  EXPECT_EQ(back, picture);
}

}  // namespace
}  // namespace orma
