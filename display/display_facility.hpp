// DisplayFacility: the one screen the program draws on, as a model with no I/O. The start-up
// text mode has 80 x 25 cells; mode 18 is 640 x 480 pixels in 16 colours with 80 x 30 text
// cells of 8 x 16 pixels. Console output shares the screen through consoleWrite.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/screen.hpp"

namespace orma {

class DisplayFacility {
 public:
  DisplayFacility();  ///< start-up text mode, cleared, text colour 7 on 0, window the whole screen

  // ---- the operations of the screen (rows and columns from 1; results are never used)
  void clearScreen();
  void setTextColour(int colour);
  void setBackgroundColour(std::int32_t colour);
  void setTextPosition(int row, int column);
  /// Each byte a whole cell (code 0 a blank cell) in the text colour on the background colour.
  void showText(std::string_view cp866);
  /// 18: graphics 640 x 480; -1: the start-up text mode again. Other modes do nothing.
  void setScreenMode(int mode);
  void setPenColour(int colour);
  /// control 2: one-pixel outline through both corners. Coordinates to the nearest pixel.
  void drawRectangle(int control, double x1, double y1, double x2, double y2);
  void movePen(double x, double y);
  void drawLineTo(double x, double y);
  void setTextWindow(int top, int left, int bottom, int right);

  // ---- console sharing
  /// Console bytes at the text position: printable bytes take the colours the cells already
  /// have; CR, LF, FF and BS act as on the PC console; a line feed past the bottom row scrolls
  /// the whole screen (in mode 18 the whole picture, by 16 pixels).
  void consoleWrite(std::string_view cp866);

  // ---- what the screen holds, for painters and tests
  bool graphicsMode() const;
  /// Text mode: the 80 x 25 cells. Mode 18: the 80 x 30 grid of the text drawn on the picture.
  const TextScreen& cells() const;
  /// Mode 18: the picture, text glyphs included.
  const Framebuffer& framebuffer() const;
  int row() const;     ///< text position
  int column() const;  ///< text position
  int textColour() const;
  int backgroundColour() const;
};

}  // namespace orma
