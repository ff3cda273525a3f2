#include "display/graphics_braille.hpp"

#include <array>

#include "display/graphics_scale.hpp"
#include "records/cp866.hpp"

namespace orma {

namespace {

constexpr int dotWidth = 4;  // pixels of one dot's block across
constexpr int dotRows = 4;   // dots of a braille character down
constexpr char32_t brailleBlank = U'\u2800';

// The bit of the dot in column dx (0-1) and row dy (0-3) of a braille character.
constexpr std::array<std::array<unsigned, 4>, 2> dotBit = {
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

bool holdsCharacter(const Cell& cell) { return cell.code != ' ' && cell.code != 0; }

// The braille cell at pixel column x0 whose four dot rows cover the pixel rows `spans`.
TerminalCell brailleCell(const Framebuffer& picture, int x0, const std::pair<int, int>* spans) {
  std::array<int, 16> count{};
  unsigned dots = 0;
  for (int dy = 0; dy < dotRows; ++dy)
    for (int dx = 0; dx < cellPixelWidth / dotWidth; ++dx)
      for (int y = spans[dy].first; y < spans[dy].second; ++y)
        for (int x = x0 + dx * dotWidth; x < x0 + (dx + 1) * dotWidth; ++x) {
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
  return brailleRows(picture, text, 0, graphicsModeRows, graphicsModeRows);
}

TerminalGrid brailleRows(const Framebuffer& picture, const TextScreen& text, int first, int count,
                         int rows) {
  constexpr int columns = screenColumns;
  const auto inText = [&](int r, int c) { return r <= text.rows() && c <= text.columns(); };
  // The picture without the pixels of the character cells, which stand as characters.
  Framebuffer dots = picture;
  for (int r = first + 1; r <= first + count; ++r)
    for (int c = 1; c <= columns; ++c)
      if (inText(r, c) && holdsCharacter(text.at(r, c)))
        for (int y = (r - 1) * cellPixelHeight; y < r * cellPixelHeight; ++y)
          for (int x = (c - 1) * cellPixelWidth; x < c * cellPixelWidth; ++x) dots.set(x, y, 0);

  std::vector<std::pair<int, int>> spans = pixelSpans(count * cellPixelHeight, rows * dotRows);
  for (auto& [top, bottom] : spans) {
    top += first * cellPixelHeight;
    bottom += first * cellPixelHeight;
  }
  TerminalGrid grid(rows, columns);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c)
      grid.at(r, c) = brailleCell(dots, (c - 1) * cellPixelWidth,
                                  &spans[static_cast<std::size_t>((r - 1) * dotRows)]);
  for (int r = first + 1; r <= first + count; ++r)
    for (int c = 1; c <= columns; ++c) {
      if (!inText(r, c) || !holdsCharacter(text.at(r, c))) continue;
      const Cell& cell = text.at(r, c);
      grid.at(1 + (r - 1 - first) * rows / count, c) = {cp866Unicode[cell.code], cell.foreground,
                                                        cell.background};
    }
  return grid;
}

}  // namespace orma
