// One paint of the screen model on a terminal, as a pure function: from what the terminal
// shows and what the model holds to the bytes that make the terminal show the model. No I/O.
#pragma once

#include <optional>
#include <string>

#include "display/display_facility.hpp"
#include "display/graphics_protocol.hpp"
#include "display/graphics_sixel.hpp"
#include "display/painter.hpp"
#include "display/screen.hpp"

namespace orma {

/// What a terminal can show: its size in cells, the size of its cells in pixels, its colours
/// and its means of showing the graphics picture.
struct TerminalCapabilities {
  int rows = textModeRows;
  int columns = screenColumns;
  CellSize cell;
  ColourDepth depth = ColourDepth::standard16;
  GraphicsProtocol protocol = GraphicsProtocol::braille;
};

/// What a terminal shows, as far as the painter knows.
struct ShownFrame {
  /// unknown: anything (the next paint clears the terminal); enlarge: the request to enlarge it.
  enum class Kind { unknown, text, braille, picture, enlarge };
  Kind kind = Kind::unknown;
  TerminalGrid grid{};                 ///< text and braille: the cells shown
  std::optional<Framebuffer> picture;  ///< picture: the pixels shown
  int firstRow = 0;  ///< braille and picture: the screen's cell row (from 0) at terminal row 1
  PaintState pen;    ///< the cursor and the colours in force
};

/// The bytes of one paint and what the terminal shows once they are sent.
struct FrameUpdate {
  std::string bytes;  ///< empty when nothing changed
  ShownFrame shown;
};

/// The bytes that turn a terminal showing `shown` into one showing `screen`: only what changed
/// (cells of the text screen, or of the graphics screen in braille; the cell rows of the picture
/// that changed as kitty images or sixel bands, the whole picture where more than 8 rows of a
/// kitty picture changed), then the cursor at the screen's text position, all between hiding
/// and showing the cursor. Anything else shown is cleared first. The text screen stands at the
/// terminal's top-left corner. A terminal with fewer than 30 rows (sixel: 31, as an image on
/// the last row would scroll the screen) shows the bottom rows of the graphics screen, where
/// the prompt and the answer are; one smaller than 80 x 25 a request to enlarge it instead.
FrameUpdate paintFrame(ShownFrame shown, const DisplayFacility& screen,
                       const TerminalCapabilities& terminal);

}  // namespace orma
