// Turning screens into terminal escape sequences: pure functions, no I/O. A screen of code page
// 866 cells becomes a grid of Unicode characters in palette colours, and the difference of two
// grids becomes the xterm control sequences that change only the cells that differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.hpp"

namespace orma {

/// How colours are sent: the 16 standard ANSI colours (whatever the terminal's theme makes of
/// them), the nearest colours of the fixed part of the 256-colour table (16-255), or the exact
/// palette as 24-bit colour.
enum class ColourDepth { standard16, palette256, trueColour };

/// The colour depth a terminal announces through the value of COLORTERM (may be null):
/// "truecolor" or "24bit" give trueColour, anything else standard16.
ColourDepth colourDepthFor(const char* colorterm);

/// What is known of a terminal's colours before and after asking it.
struct ColourFacts {
  const char* colorterm = nullptr;  ///< COLORTERM (may be null)
  const char* term = nullptr;       ///< TERM (may be null)
  bool insideTmux = false;          ///< TMUX set: tmux takes 24-bit colour and shows it as well
                                    ///< as the terminal outside can
  bool insideScreen = false;        ///< STY set
  bool answeredTrueColour = false;  ///< the terminal has said it takes 24-bit colour
};

/// The colours to send: 24-bit where COLORTERM or the terminal's answer says it is taken, and
/// inside tmux; the 16 ANSI colours where TERM names a terminal with no more than those (the
/// Linux console, whose palette is the VGA one, the VT terminals, an unset TERM, screen without
/// 256 colours); the 256-colour table everywhere else.
ColourDepth chooseColourDepth(const ColourFacts& facts);

/// The index (16-255) of the 256-colour table nearest to each palette colour.
extern const std::array<std::uint8_t, 16> nearest256;

/// One terminal cell: a Unicode character in a foreground colour on a background colour
/// (palette indices 0-15).
struct TerminalCell {
  char32_t character = U' ';
  std::uint8_t foreground = paletteIndex(Colour::lightGrey);
  std::uint8_t background = paletteIndex(Colour::black);
  bool operator==(const TerminalCell&) const = default;
};

/// A grid of terminal cells, rows and columns counted from 1.
class TerminalGrid {
 public:
  explicit TerminalGrid(int rows = 0, int columns = 0)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  TerminalCell& at(int row, int column) { return cells_[index(row, column)]; }
  const TerminalCell& at(int row, int column) const { return cells_[index(row, column)]; }
  bool operator==(const TerminalGrid&) const = default;

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  int rows_, columns_;
  std::vector<TerminalCell> cells_;
};

/// The cells of a text screen as the terminal shows them: every code page 866 byte as its PC
/// glyph (code 0 a blank), so no byte of the screen is ever a control character.
TerminalGrid terminalCells(const TextScreen& screen);
/// The same of the screen's rows first..last (from 1) alone.
TerminalGrid terminalCells(const TextScreen& screen, int first, int last);

/// What is known of the terminal between paints: the cursor position (row 0: unknown) and the
/// colours last selected (-1: unknown).
struct PaintState {
  int row = 0;
  int column = 0;
  int foreground = -1;
  int background = -1;
};

/// Appends the sequences that turn `shown` into `wanted` on a terminal whose cursor and colours
/// are `state`, and updates `state`. Only differing cells are written; the cursor moves only
/// where a run of changes does not continue, and colours are selected only when they change (a
/// blank, which shows no foreground, keeps the foreground in force). Grids of different sizes (or
/// `shown` null) paint every cell. Grid row 1 is terminal row 1.
void paintCells(std::string& out, const TerminalGrid* shown, const TerminalGrid& wanted,
                ColourDepth depth, PaintState& state);

/// Appends the shortest move of the cursor to row, column (from 1) and updates `state`.
void moveCursor(std::string& out, int row, int column, PaintState& state);

/// Appends a colour selection for foreground and background, the parts that differ from
/// `state`, and updates `state`.
void selectColours(std::string& out, int foreground, int background, ColourDepth depth,
                   PaintState& state);

/// The escape sequences that change a terminal showing `shown` into one showing `wanted`,
/// nothing known of the cursor and colours beforehand. Equal screens give an empty string.
std::string paintDifference(const TextScreen& shown, const TextScreen& wanted, ColourDepth depth);

/// Every cell of `wanted`, nothing known of the terminal beforehand.
std::string paintAll(const TextScreen& wanted, ColourDepth depth);

}  // namespace orma
