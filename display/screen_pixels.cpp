/*
 * Copies the framebuffer in graphics mode, or draws the text cells glyph by glyph, into one
 * row-by-row pixel array without padding.
 */
#include "display/screen_pixels.hpp"

#include "display/font.hpp"

namespace orma {

void renderScreen(const DisplayFacility& display, IndexedImage& pixels) {
  if (display.graphicsMode()) {
    const Framebuffer& picture = display.framebuffer();
    pixels.width = Framebuffer::width;
    pixels.height = Framebuffer::height;
    pixels.pixels.assign(picture.data(), picture.data() + Framebuffer::width * Framebuffer::height);
    return;
  }
  const TextScreen& cells = display.cells();
  pixels.width = cells.columns() * glyphWidth;
  pixels.height = cells.rows() * glyphHeight;
  // A reused buffer keeps old pixels here; the glyphs tile the whole area, so drawing replaces
  // them.
  pixels.pixels.resize(static_cast<std::size_t>(pixels.width) *
                       static_cast<std::size_t>(pixels.height));
  for (int row = 1; row <= cells.rows(); ++row)
    for (int column = 1; column <= cells.columns(); ++column) {
      const Cell& cell = cells.at(row, column);
      // Cells count from 1, pixels from 0: at 640 wide, row 2, column 3 starts at 16 * 640 + 16 =
      // 10256. The width passed next is the step between glyph lines.
      drawGlyph(pixels.pixels.data() +
                    static_cast<std::ptrdiff_t>((row - 1) * glyphHeight) * pixels.width +
                    (column - 1) * glyphWidth,
                pixels.width, font8x16[cell.code], cell.foreground, cell.background);
    }
}

IndexedImage screenPixels(const DisplayFacility& display) {
  IndexedImage pixels;
  renderScreen(display, pixels);
  return pixels;
}

}  // namespace orma
