// The screen as a value: text cells and a framebuffer of palette indices. No I/O.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orma {

/// The text grid: 80 columns; 25 rows in the start-up text mode, 30 in mode 18.
inline constexpr int screenColumns = 80;
inline constexpr int textModeRows = 25;
inline constexpr int graphicsModeRows = 30;
/// Pixels of one text cell of mode 18, and of one glyph of its font.
inline constexpr int cellPixelWidth = 8;
inline constexpr int cellPixelHeight = 16;

/// The 16 palette colours by their PC names, in palette order.
enum class Colour : std::uint8_t {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  brown = 6,
  lightGrey = 7,
  darkGrey = 8,
  lightBlue = 9,
  lightGreen = 10,
  lightCyan = 11,
  lightRed = 12,
  lightMagenta = 13,
  yellow = 14,
  white = 15,
};

/// The palette index (0-15) of a colour.
constexpr std::uint8_t paletteIndex(Colour colour) { return static_cast<std::uint8_t>(colour); }

/// One text cell: a code page 866 byte in a foreground colour on a background colour
/// (palette indices 0-15).
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = paletteIndex(Colour::lightGrey);
  std::uint8_t background = paletteIndex(Colour::black);
  bool operator==(const Cell&) const = default;
};

/// A grid of cells, rows and columns counted from 1.
class TextScreen {
 public:
  explicit TextScreen(int rows = textModeRows, int columns = screenColumns, Cell fill = {})
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), fill) {}

  /// Makes it `rows` x `columns` cells of `fill`, in the memory it has where that suffices.
  void reset(int rows, int columns, Cell fill) {
    rows_ = rows;
    columns_ = columns;
    const auto count = static_cast<std::size_t>(rows * columns);
    cells_.resize(count, fill);
    if (count == 0) return;
    // One cell, then ever longer copies of what is filled (the cells are three bytes each).
    cells_[0] = fill;
    for (std::size_t done = 1; done < count; done *= 2)
      std::copy_n(cells_.data(), std::min(done, count - done), cells_.data() + done);
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  Cell& at(int row, int column) { return cells_[index(row, column)]; }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  /// The codes of one row as code page 866 text.
  std::string rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns_; ++c) s += static_cast<char>(at(row, c).code);
    return s;
  }
  bool operator==(const TextScreen&) const = default;

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  int rows_, columns_;
  std::vector<Cell> cells_;
};

/// 640 x 480 pixels of palette indices (the 80 x 30 cells of mode 18); x to the right, y
/// downwards.
class Framebuffer {
 public:
  static constexpr int width = screenColumns * cellPixelWidth;
  static constexpr int height = graphicsModeRows * cellPixelHeight;

  std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, std::uint8_t colour) { pixels_[index(x, y)] = colour; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }
  bool operator==(const Framebuffer&) const = default;

 private:
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }
  std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(width * height, 0);
};

/// A picture of palette indices (0-15) of any size, `width` pixels per row, rows from the top.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool operator==(const IndexedImage&) const = default;
};

/// The standard 16-colour VGA palette, RGB.
inline constexpr std::array<std::array<std::uint8_t, 3>, 16> vgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

}  // namespace orma
