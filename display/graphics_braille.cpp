#include "display/graphics_braille.hpp"

#include <array>

#include "records/cp866.hpp"

namespace orma {

namespace {

constexpr int dotSize = 4;  // pixels of one dot's block, both ways
constexpr char32_t brailleBlank = U'\u2800';

// The bit of the dot in column dx (0-1) and row dy (0-3) of a braille character.
constexpr std::array<std::array<unsigned, 4>, 2> dotBit = {
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

TerminalCell brailleCell(const Framebuffer& picture, int x0, int y0) {
  std::array<int, 16> count{};
  unsigned dots = 0;
  for (int dy = 0; dy < cellPixelHeight / dotSize; ++dy)
    for (int dx = 0; dx < cellPixelWidth / dotSize; ++dx)
      for (int y = y0 + dy * dotSize; y < y0 + (dy + 1) * dotSize; ++y)
        for (int x = x0 + dx * dotSize; x < x0 + (dx + 1) * dotSize; ++x) {
          const std::uint8_t colour = picture.at(x, y) & 15;
          if (colour == 0) continue;
          ++count[colour];
          dots |= dotBit[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)];
        }
  if (dots == 0) return TerminalCell{U' ', 7, 0};
  std::size_t colour = 1;
  for (std::size_t c = 2; c < count.size(); ++c)
    if (count[c] > count[colour]) colour = c;
  return TerminalCell{brailleBlank + dots, static_cast<std::uint8_t>(colour), 0};
}

}  // namespace

TerminalGrid brailleCells(const Framebuffer& picture, const TextScreen& text) {
  constexpr int rows = graphicsModeRows, columns = screenColumns;
  TerminalGrid grid(rows, columns);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      const bool inText = r <= text.rows() && c <= text.columns();
      const Cell cell = inText ? text.at(r, c) : Cell{};
      if (cell.code != ' ' && cell.code != 0)
        grid.at(r, c) = {cp866Unicode[cell.code], cell.foreground, cell.background};
      else
        grid.at(r, c) = brailleCell(picture, (c - 1) * cellPixelWidth, (r - 1) * cellPixelHeight);
    }
  return grid;
}

}  // namespace orma
