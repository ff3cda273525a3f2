// A terminal that understands exactly what the painters may send and shows what a real one
// would show after the bytes, as palette colours. Anything else fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/painter.hpp"
#include "records/cp866.hpp"

namespace orma {

/// The rows first..last (from 1) of a grid, as a grid of their own.
inline TerminalGrid gridRows(const TerminalGrid& grid, int first, int last) {
  TerminalGrid part(last - first + 1, grid.columns());
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= grid.columns(); ++c) part.at(r - first + 1, c) = grid.at(r, c);
  return part;
}

class MiniTerminal {
 public:
  /// What it takes: the cell painter's sequences (cursor positioning by CUP, CHA and CR, colour
  /// selection in 16 colours, 256 colours and 24-bit, UTF-8 text), or a whole frame's besides
  /// (cursor hidden and shown, SGR 0, the screen cleared, images in APC and DCS strings).
  enum class Takes { cells, frames };

  /// An image the bytes placed: its string whole, and the cursor row it was placed at.
  struct Image {
    std::string bytes;
    int row;
  };

  explicit MiniTerminal(TerminalGrid grid, Takes takes = Takes::cells)
      : grid_(std::move(grid)), takes_(takes) {}

  void apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        if (takes_ == Takes::frames && (bytes[i + 1] == '_' || bytes[i + 1] == 'P')) {
          const std::size_t end = bytes.find("\x1b\\", i + 2);
          ASSERT_NE(end, std::string::npos) << "an unterminated string";
          images_.push_back({bytes.substr(i, end + 2 - i), row_});
          i = end + 2;
          continue;
        }
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (b == '\r') {
        column_ = 1;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int{b};
        const char32_t c = detail::decodeUtf8(bytes, i);
        ASSERT_NE(c, U'\uFFFD');
        ASSERT_FALSE(c >= 0x7F && c <= 0x9F) << "C1 control " << static_cast<unsigned>(c);
        ASSERT_GE(row_, 1) << "text before any cursor position";
        ASSERT_LE(column_, grid_.columns());
        ASSERT_GE(foreground_, 0) << "text before any colour";
        grid_.at(row_, column_) = {c, static_cast<std::uint8_t>(foreground_),
                                   static_cast<std::uint8_t>(background_)};
        if (column_ < grid_.columns())
          ++column_;
        else
          column_ = grid_.columns() + 1;  // parked: any further text is an error
      }
    }
  }
  const TerminalGrid& grid() const { return grid_; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorShown() const { return cursorShown_; }
  const std::vector<Image>& images() const { return images_; }
  /// Forgets the images placed so far.
  void clearImages() { images_.clear(); }

 private:
  static std::vector<int> numbers(const std::string& p) {
    std::vector<int> n;
    std::size_t at = 0;
    while (at <= p.size()) {
      const std::size_t end = std::min(p.find(';', at), p.size());
      n.push_back(end == at ? 0 : std::stoi(p.substr(at, end - at)));
      at = end + 1;
    }
    return n;
  }
  static int pcOfAnsi(int ansi) {
    constexpr int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return pc[ansi];
  }
  static int pcOfRgb(int r, int g, int b) {
    for (int c = 0; c < 16; ++c) {
      const auto& rgb = vgaPalette[static_cast<std::size_t>(c)];
      if (rgb[0] == r && rgb[1] == g && rgb[2] == b) return c;
    }
    ADD_FAILURE() << "not a palette colour: " << r << ',' << g << ',' << b;
    return 0;
  }
  static int pcOf256(int index) {
    for (int c = 0; c < 16; ++c)
      if (nearest256[static_cast<std::size_t>(c)] == index) return c;
    ADD_FAILURE() << "not the nearest entry of a palette colour: " << index;
    return 0;
  }
  // The sequences only a whole frame sends; false for any other.
  bool frameControl(const std::string& p, char final) {
    if (takes_ != Takes::frames) return false;
    if (p == "?25" && (final == 'h' || final == 'l')) {
      cursorShown_ = final == 'h';
      return true;
    }
    if (p == "0" && final == 'm') {
      foreground_ = background_ = -1;
      return true;
    }
    if (p == "2" && final == 'J') {  // blanks in the colours in force, else light grey on black
      for (int r = 1; r <= grid_.rows(); ++r)
        for (int c = 1; c <= grid_.columns(); ++c)
          grid_.at(r, c) = {U' ', static_cast<std::uint8_t>(foreground_ < 0 ? 7 : foreground_),
                            static_cast<std::uint8_t>(background_ < 0 ? 0 : background_)};
      return true;
    }
    return false;
  }
  void control(const std::string& p, char final) {
    if (frameControl(p, final)) return;
    const std::vector<int> n = numbers(p);
    if (final == 'H') {
      row_ = p.empty() ? 1 : n[0];
      column_ = n.size() > 1 ? n[1] : 1;
    } else if (final == 'G') {
      column_ = n[0];
    } else if (final == 'm') {
      for (std::size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        if (v >= 30 && v <= 37)
          foreground_ = pcOfAnsi(v - 30);
        else if (v >= 90 && v <= 97)
          foreground_ = 8 + pcOfAnsi(v - 90);
        else if (v >= 40 && v <= 47)
          background_ = pcOfAnsi(v - 40);
        else if (v >= 100 && v <= 107)
          background_ = 8 + pcOfAnsi(v - 100);
        else if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          (v == 38 ? foreground_ : background_) = pcOfRgb(n[k + 2], n[k + 3], n[k + 4]);
          k += 4;
        } else if ((v == 38 || v == 48) && k + 2 < n.size() && n[k + 1] == 5) {
          (v == 38 ? foreground_ : background_) = pcOf256(n[k + 2]);
          k += 2;
        } else {
          ADD_FAILURE() << "unexpected SGR " << v;
        }
      }
    } else {
      ADD_FAILURE() << "unexpected control " << p << final;
    }
  }
  TerminalGrid grid_;
  Takes takes_;
  int row_ = 0, column_ = 0;
  int foreground_ = -1, background_ = -1;
  bool cursorShown_ = true;
  std::vector<Image> images_;
};

/// What the terminal shows is what was wanted; a blank's foreground cannot be seen.
inline void expectLooksLike(const MiniTerminal& terminal, const TerminalGrid& wanted) {
  const TerminalGrid& shown = terminal.grid();
  ASSERT_EQ(shown.rows(), wanted.rows());
  for (int r = 1; r <= wanted.rows(); ++r)
    for (int c = 1; c <= wanted.columns(); ++c) {
      TerminalCell a = shown.at(r, c), b = wanted.at(r, c);
      if (a.character == U' ' && b.character == U' ') a.foreground = b.foreground;
      ASSERT_EQ(a, b) << r << ',' << c;
    }
}

}  // namespace orma
