// The screen as a value: text cells and a framebuffer of palette indices. No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orma {

/// One text cell: a code page 866 byte in a foreground colour on a background colour
/// (palette indices 0-15).
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

/// A grid of cells, rows and columns counted from 1.
class TextScreen {
 public:
  explicit TextScreen(int rows = 25, int columns = 80, Cell fill = {})
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), fill) {}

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

/// 640 x 480 pixels of palette indices; x to the right, y downwards.
class Framebuffer {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;

  std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, std::uint8_t colour) { pixels_[index(x, y)] = colour; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }
  bool operator==(const Framebuffer&) const = default;

 private:
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }
  std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(width * height, 0);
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
