// One paint of the screen model on a terminal, as a pure function: from what the terminal
// shows and what the model holds to the bytes that make the terminal show the model. No I/O.
#pragma once

#include <optional>
#include <string>

#include "display/display_facility.hpp"
#include "display/graphics_protocol.hpp"
#include "display/graphics_scale.hpp"
#include "display/painter.hpp"
#include "display/screen.hpp"

namespace orma {

/// The smallest terminal the screen is shown on: 80 x 24 (a 24-row view of the 25 text rows).
inline constexpr int smallestColumns = screenColumns;
inline constexpr int smallestRows = textModeRows - 1;
/// The rows at the foot of the graphics screen that hold the console (the pause prompt and the
/// answer typed under it): on a terminal too small for the whole picture they keep their full
/// size below the rest, which is scaled into the rows left.
inline constexpr int consoleRows = 2;

/// What a terminal can show: its size in cells, the size of its cells in pixels, its colours
/// and its means of showing the graphics picture.
struct TerminalCapabilities {
  int rows = textModeRows;
  int columns = screenColumns;
  CellSize cell;
  ColourDepth depth = ColourDepth::standard16;
  GraphicsProtocol protocol = GraphicsProtocol::braille;
};

/// True when TERM names a terminal whose cursor can be put anywhere, so that the screen can be
/// painted on it: not for an unset or empty TERM, "unknown", or "dumb" (and its variants, which
/// at most add colours). On the others the console dialogue runs as plain streams.
bool addressableTerminal(const char* term);

/// True when the terminal is large enough to show the screen: 80 x 24 or more. While it is
/// not, nothing typed may be taken as an answer, since nothing of the screen is seen.
bool fitsTerminal(const TerminalCapabilities& terminal);

/// Where the screen stands on a terminal.
struct FrameLayout {
  /// enlarge: the terminal is too small, and shows a request to enlarge it instead.
  enum class Kind { text, braille, picture, enlarge };
  Kind kind = Kind::text;
  /// text, and graphics at full size: the screen's cell row (from 0) at terminal row 1.
  int firstRow = 0;
  /// Graphics scaled: the terminal rows the screen's upper rows (all but the console rows) are
  /// scaled into, the console rows following at full size; 0: the whole screen at full size.
  int chartRows = 0;
  bool operator==(const FrameLayout&) const = default;
};

/// The layout of `screen` on `terminal`. The text screen stands at the top-left corner; on a
/// terminal of 24 rows it shows 24 of its 25 rows, those that hold the cursor, leaving out row
/// 25 unless the cursor is on it or it holds characters and row 1 holds none. The graphics
/// screen is shown whole: at full size where its 30 rows fit (sixel: 31, as an image on the
/// last row would scroll the terminal), else its upper rows scaled into the rows above the
/// console rows.
FrameLayout frameLayout(const DisplayFacility& screen, const TerminalCapabilities& terminal);

/// What a terminal shows, as far as the painter knows.
struct ShownFrame {
  /// The layout shown; none: anything (the next paint clears the terminal).
  std::optional<FrameLayout> layout;
  TerminalGrid grid{};                 ///< text and braille: the cells shown
  std::optional<Framebuffer> picture;  ///< picture: the pixels shown
  PaintState pen;                      ///< the cursor and the colours in force
};

/// The bytes of one paint and what the terminal shows once they are sent.
struct FrameUpdate {
  std::string bytes;  ///< empty when nothing changed
  ShownFrame shown;
};

/// The bytes that turn a terminal showing `shown` into one showing `screen` as frameLayout()
/// lays it out: only what changed (cells of the text screen, or of the graphics screen in
/// braille; the cell rows of the picture that changed as kitty images or sixel bands, the whole
/// picture where more than 8 rows of a kitty picture changed, or a scaled picture again when
/// any of its rows changed), then the cursor at the screen's text position, all between hiding
/// and showing the cursor. Anything else shown is cleared first, to the black of the screen:
/// everything outside the screen is black too. Pictures go at the exact pixel size of the cells
/// they cover (cells times the terminal's cell pixels), so the terminal never resamples them.
/// A terminal smaller than 80 x 24 shows a request to enlarge it instead, in Russian and
/// English, centred.
FrameUpdate paintFrame(ShownFrame shown, const DisplayFacility& screen,
                       const TerminalCapabilities& terminal);

}  // namespace orma
