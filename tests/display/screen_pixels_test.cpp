/*
 * Checks that a display is rendered into one palette index per pixel, from character cells in text
 * mode and from the framebuffer in graphics mode. Each test drives a DisplayFacility and compares
 * the result of screenPixels or renderScreen with the font's glyphs, with the framebuffer, or with
 * each other. The image takes its size from the current mode: 640 x 400 for text, 640 x 480 for
 * graphics.
 */
#include "display/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "display/font.hpp"
#include "records/cp866.hpp"

namespace orma {
namespace {

// Checks that the cell's 8 x 16 pixels show its glyph in foreground on background.
void expectCell(const IndexedImage& pixels, int row, int column, std::uint8_t code, std::uint8_t fg,
                std::uint8_t bg) {
  // Rows and columns count from 1, pixels from 0: cell 24,79 covers x 624 to 631 and y 368 to 383.
  const Glyph& glyph = font8x16[code];
  for (int y = 0; y < glyphHeight; ++y)
    for (int x = 0; x < glyphWidth; ++x)
      ASSERT_EQ(pixels.at(8 * (column - 1) + x, 16 * (row - 1) + y),
                glyphPixel(glyph, x, y) ? fg : bg)
          << "cell " << row << ',' << column << " pixel " << x << ',' << y;
}

TEST(IndexedImage, TextModeIsEveryCellInTheFontAt640By400) {
  DisplayFacility display;
  display.setTextColour(Colour::yellow);
  display.setBackgroundColour(Colour::blue);
  display.setTextPosition(24, 79);
  display.showText("Жa"_cp);  // the last two cells of a row
  display.setTextPosition(1, 1);
  display.showText("\xB3");  // a box line, which reaches the cell's edges
  const IndexedImage pixels = screenPixels(display);
  ASSERT_EQ(pixels.width, 640);
  ASSERT_EQ(pixels.height, 400);
  ASSERT_EQ(pixels.pixels.size(), 640u * 400u);
  expectCell(pixels, 24, 79, 0x86, 14, 1);
  expectCell(pixels, 24, 80, 'a', 14, 1);
  expectCell(pixels, 1, 1, 0xB3, 14, 1);
  expectCell(pixels, 13, 40, ' ', 7, 0);  // the start-up colours elsewhere
}

TEST(IndexedImage, GraphicsModeIsThePicture) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setPenColour(Colour::lightGreen);
  display.movePen(0, 479);
  display.drawLineTo(639, 0);
  // Text drawn in graphics mode has to be in the picture as well as the line.
  display.showText("R");
  const IndexedImage pixels = screenPixels(display);
  ASSERT_EQ(pixels.width, 640);
  ASSERT_EQ(pixels.height, 480);
  const Framebuffer& picture = display.framebuffer();
  EXPECT_TRUE(std::equal(pixels.pixels.begin(), pixels.pixels.end(), picture.data()));
}

TEST(IndexedImage, FollowTheModeWhenRenderedAgain) {
  DisplayFacility display;
  IndexedImage pixels;
  // The same image object is used for all three renderings, so its size must go from 400 rows to
  // 480 and back, with no pixels left over from the mode before.
  renderScreen(display, pixels);
  EXPECT_EQ(pixels, screenPixels(display));
  display.setScreenMode(graphicsMode18);
  display.setBackgroundColour(Colour::red);
  display.clearScreen();
  renderScreen(display, pixels);
  EXPECT_EQ(pixels.height, 480);
  // The last pixel of the larger picture; 4 is the palette index of red.
  EXPECT_EQ(pixels.at(639, 479), 4);
  display.setScreenMode(startupMode);
  renderScreen(display, pixels);
  EXPECT_EQ(pixels, screenPixels(display));
  EXPECT_EQ(pixels.height, 400);
}

}  // namespace
}  // namespace orma
