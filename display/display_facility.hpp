// DisplayFacility: the one screen the program draws on, as a model with no I/O. The start-up
// text mode has 80 x 25 cells; mode 18 is 640 x 480 pixels in 16 colours with 80 x 30 text
// cells of 8 x 16 pixels. Console output shares the screen through consoleWrite.
//
// Graphics coordinates are reals in pixels from the top-left corner, y downwards, taken to the
// nearest pixel with halves away from zero (2.5 is 3, -0.5 is -1); beyond 2^29 pixels from the
// origin they are held at that distance. Drawing is cut off at the screen's edges: a line partly
// off the screen sets exactly the pixels of the whole line that lie on it. In text mode lines
// and rectangles draw nothing. Text drawn in mode 18 paints its cells' glyphs (8 x 16 font) in
// the foreground colour and the rest of each cell in the background colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/screen.hpp"

namespace orma {

/// The modes of setScreenMode: 18, graphics 640 x 480 in 16 colours with 80 x 30 text cells;
/// -1, the start-up text mode of 80 x 25 cells.
inline constexpr int graphicsMode18 = 18;
inline constexpr int startupMode = -1;
/// The control of drawRectangle that draws its outline.
inline constexpr int rectangleOutline = 2;

class DisplayFacility {
 public:
  /// Whether mode 18 keeps its pixels: `kept` for a screen that is shown; `none` where nothing
  /// shows it (stream mode), so that mode 18 keeps its cells, text position and colours but
  /// makes and draws no picture, and framebuffer() is black.
  enum class Pixels { kept, none };

  /// Start-up text mode, cleared, text colour 7 on 0, window the whole screen.
  explicit DisplayFacility(Pixels pixels = Pixels::kept);

  // ---- the operations of the screen (rows and columns from 1, counted on the whole screen)
  /// All cells blank in the current colours (mode 18: the picture in the background colour);
  /// position row 1, column 1. Rows that console output scrolls in take these colours later.
  void clearScreen();
  /// Colour 0-15 of later text (taken modulo 16).
  void setTextColour(int colour);
  void setTextColour(Colour colour) { setTextColour(int{paletteIndex(colour)}); }
  /// Background of later text and of clearScreen: modulo 8 in text mode (15 shows as 7, never
  /// blinking), modulo 16 in mode 18. Nothing is repainted.
  void setBackgroundColour(std::int32_t colour);
  void setBackgroundColour(Colour colour) {
    setBackgroundColour(std::int32_t{paletteIndex(colour)});
  }
  /// Moves the text position, each coordinate clamped to the text window.
  void setTextPosition(int row, int column);
  /// Each byte a whole cell (code 0 a blank cell) in the text colour on the background colour;
  /// the position advances, wraps after the window's last column and scrolls the window (its
  /// new bottom row blank in the current colours) below its last row.
  void showText(std::string_view cp866);
  /// 18: graphics 640 x 480, black, 80 x 30 cells, background 0, pen colour 15 at (0, 0);
  /// -1: the start-up text mode again, cleared, 7 on 0. Both: window the whole screen,
  /// position 1, 1. Other modes do nothing.
  void setScreenMode(int mode);
  /// Colour 0-15 of later lines and rectangles (taken modulo 16).
  void setPenColour(int colour);
  void setPenColour(Colour colour) { setPenColour(int{paletteIndex(colour)}); }
  /// control 2: one-pixel outline through both corners; the current point is unchanged. Other
  /// controls draw nothing.
  void drawRectangle(int control, double x1, double y1, double x2, double y2);
  /// Sets the current point.
  void movePen(double x, double y);
  /// One-pixel line from the current point to (x, y), both ends drawn; (x, y) becomes current.
  void drawLineTo(double x, double y);
  /// Clamped to the screen (top above bottom and left before right, else swapped); the text
  /// position goes to the window's first cell.
  void setTextWindow(int top, int left, int bottom, int right);

  // ---- console sharing
  /// Console bytes at the text position, as on the PC console: CR to column 1, LF one row
  /// down, BS one column left (not past column 1); every other byte, FF and code 0 included,
  /// is its glyph in the cell, which keeps its colours (mode 18: white on black). After
  /// column 80 the position goes to column 1 of the next row. Past the bottom row the whole
  /// screen scrolls up one row; the new row is blank in the colours of the last clearScreen
  /// (mode 18: the picture moves up 16 pixels, the new row black).
  void consoleWrite(std::string_view cp866);

  // ---- what the screen holds, for painters and tests
  bool graphicsMode() const;
  /// Text mode: the 80 x 25 cells. Mode 18: the 80 x 30 grid of the text drawn on the picture
  /// (cells never written are blanks, white on black).
  const TextScreen& cells() const;
  /// Mode 18: the picture, text glyphs included; text mode: a black picture.
  const Framebuffer& framebuffer() const;
  int row() const;     ///< text position
  int column() const;  ///< text position
  int textColour() const;
  /// The background in force: in text mode the colour modulo 8, in mode 18 modulo 16.
  int backgroundColour() const;

 private:
  struct Window {
    int top, left, bottom, right;  // cells, inclusive
  };
  struct Point {
    long long x, y;  // pixels
  };

  void enterTextMode();
  Window wholeScreen() const;
  /// A cell of `code` in the text colour on the background colour.
  Cell textCell(std::uint8_t code) const;
  /// Puts one cell; in mode 18 its glyph is painted into the picture as well.
  void putCell(int row, int column, Cell cell);
  /// Moves the cells of `area` up one row (in mode 18 the pixels by 16); the new bottom row
  /// becomes `fill` (in mode 18 pixels of fill's background).
  void scrollUp(const Window& area, Cell fill);
  void consoleLineFeed();
  /// Mode 18: every pixel of the picture in `colour`.
  void fillPicture(std::uint8_t colour);
  void drawLine(Point from, Point to);
  static Point toPixel(double x, double y);

  Pixels pixels_;
  bool graphics_ = false;
  TextScreen cells_;
  // Made on first entering mode 18 (with pixels kept) and cleared in place at every later
  // entry; held in text mode, where it is not shown. Every pixel drawn goes through it.
  std::optional<Framebuffer> picture_;
  Window window_{};
  int row_ = 1, column_ = 1;
  int textColour_ = paletteIndex(Colour::lightGrey);
  int background_ = paletteIndex(Colour::black);
  Cell clearFill_{};  // blank cell in the colours of the last clearScreen
  std::uint8_t penColour_ = paletteIndex(Colour::white);
  Point pen_{0, 0};
};

}  // namespace orma
