#include "display/frame.hpp"

#include <algorithm>
#include <vector>

#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"

namespace orma {

namespace {

using Kind = ShownFrame::Kind;

constexpr int kittyPicture = 1;       // image number of the whole picture
constexpr int kittyRowImages = 100;   // image number of a re-sent cell row: 100 + row
constexpr int kittyRowsForWhole = 8;  // more changed rows than this: the whole picture again
constexpr int sixelRowHeight = 6;     // pixels of one sixel band

std::string enlargeRequest(const TerminalCapabilities& terminal) {
  std::string bytes = "\x1b[0m\x1b[H\x1b[2JPlease enlarge the terminal to at least " +
                      std::to_string(screenColumns) + " x " + std::to_string(textModeRows) +
                      " (now " + std::to_string(terminal.columns) + " x " +
                      std::to_string(terminal.rows) + ")";
  if (terminal.protocol == GraphicsProtocol::kitty) bytes.insert(0, kittyDeleteAll());
  return bytes;
}

// Clears the terminal (with any image) for a paint of everything. The graphics screen is
// cleared to black with a white pen, so that the terminal's cursor, drawn in the colours of its
// cell, shows over the picture.
void clearAll(std::string& bytes, ShownFrame& shown, Kind wanted,
              const TerminalCapabilities& terminal) {
  if (terminal.protocol == GraphicsProtocol::kitty) bytes += kittyDeleteAll();
  bytes += "\x1b[0m";
  shown.pen = PaintState{};
  if (wanted != Kind::text)
    selectColours(bytes, paletteIndex(Colour::white), paletteIndex(Colour::black), terminal.depth,
                  shown.pen);
  bytes += "\x1b[H\x1b[2J";
  shown.pen.row = 1;
  shown.pen.column = 1;
  shown.grid = TerminalGrid();
  shown.picture.reset();
}

// The cells of `wanted` that differ from those shown (all, after a clear).
void paintGrid(std::string& bytes, ShownFrame& shown, TerminalGrid wanted, ColourDepth depth) {
  paintCells(bytes, &shown.grid, wanted, depth, shown.pen);
  shown.grid = std::move(wanted);
}

// Which cell rows of the picture, from `first`, differ from those shown (all without any).
std::vector<bool> changedRows(const Framebuffer& now, const std::optional<Framebuffer>& before,
                              int first) {
  constexpr int rowPixels = Framebuffer::width * cellPixelHeight;
  std::vector<bool> changed(graphicsModeRows, false);
  for (int r = first; r < graphicsModeRows; ++r) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(r) * rowPixels;
    changed[static_cast<std::size_t>(r)] =
        !before || !std::equal(now.data() + at, now.data() + at + rowPixels, before->data() + at);
  }
  return changed;
}

void sendKitty(std::string& bytes, const Framebuffer& now, const std::vector<bool>& changed,
               bool whole, int first, PaintState& pen) {
  if (whole) {
    bytes += kittyDeleteAll();
    moveCursor(bytes, 1, 1, pen);
    bytes += kittyImage(now, first, graphicsModeRows - first, kittyPicture, 0);
    return;
  }
  for (int r = first; r < graphicsModeRows; ++r) {
    if (!changed[static_cast<std::size_t>(r)]) continue;
    bytes += kittyDelete(kittyRowImages + r);
    moveCursor(bytes, r - first + 1, 1, pen);
    bytes += kittyImage(now, r, 1, kittyRowImages + r, 1);
  }
}

// Bands of changed rows, each widened to whole sixel bands of six pixel rows where the picture
// allows, so that no band paints past its own rows.
void sendSixelBands(std::string& bytes, const Framebuffer& now, const std::vector<bool>& changed,
                    int first, CellSize cell, SixelBlack black, PaintState& pen) {
  for (int r = first; r < graphicsModeRows;) {
    if (!changed[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int top = r, bottom = r + 1;  // cell rows [top, bottom)
    while (bottom < graphicsModeRows && changed[static_cast<std::size_t>(bottom)]) ++bottom;
    while ((bottom - top) * cell.height % sixelRowHeight != 0 && bottom < graphicsModeRows)
      ++bottom;
    while ((bottom - top) * cell.height % sixelRowHeight != 0 && top > first) --top;
    moveCursor(bytes, top - first + 1, 1, pen);
    bytes += encodeSixel(scaleCellRows(now, top, bottom - top, cell), black);
    pen.row = 0;
    r = bottom;
  }
}

void paintPicture(std::string& bytes, ShownFrame& shown, const Framebuffer& now, int first,
                  const TerminalCapabilities& terminal) {
  const std::vector<bool> changed = changedRows(now, shown.picture, first);
  const auto count = std::count(changed.begin(), changed.end(), true);
  if (count == 0) return;
  if (terminal.protocol == GraphicsProtocol::kitty)
    sendKitty(bytes, now, changed, !shown.picture || count > kittyRowsForWhole, first, shown.pen);
  else
    // Over a cleared terminal, whose cells are black, black pixels need not be drawn; over a
    // picture shown before they must cover what was there.
    sendSixelBands(bytes, now, changed, first, terminal.cell,
                   shown.picture ? SixelBlack::drawn : SixelBlack::background, shown.pen);
  shown.pen.row = 0;  // where an image leaves the cursor differs between terminals
  shown.picture = now;
}

}  // namespace

FrameUpdate paintFrame(ShownFrame shown, const DisplayFacility& screen,
                       const TerminalCapabilities& terminal) {
  FrameUpdate update;
  std::string& bytes = update.bytes;
  if (terminal.columns < screenColumns || terminal.rows < textModeRows) {
    if (shown.kind != Kind::enlarge) {
      bytes = enlargeRequest(terminal);
      shown.kind = Kind::enlarge;
      shown.pen = PaintState{};
    }
    update.shown = std::move(shown);
    return update;
  }

  const bool graphics = screen.graphicsMode();
  // A sixel image never reaches the terminal's last row: there it would scroll the screen.
  const int usable =
      terminal.protocol == GraphicsProtocol::sixel ? terminal.rows - 1 : terminal.rows;
  const int first = graphics ? std::max(0, graphicsModeRows - usable) : 0;
  const Kind wanted = !graphics                                        ? Kind::text
                      : terminal.protocol == GraphicsProtocol::braille ? Kind::braille
                                                                       : Kind::picture;
  if (shown.kind != wanted || first != shown.firstRow) {
    clearAll(bytes, shown, wanted, terminal);
    shown.firstRow = first;
  }
  if (wanted == Kind::text) {
    paintGrid(bytes, shown, terminalCells(screen.cells()), terminal.depth);
  } else if (wanted == Kind::braille) {
    TerminalGrid all = brailleCells(screen.framebuffer(), screen.cells());
    paintGrid(bytes, shown,
              first == 0 ? std::move(all) : gridRows(all, first + 1, graphicsModeRows),
              terminal.depth);
  } else {
    paintPicture(bytes, shown, screen.framebuffer(), first, terminal);
  }
  shown.kind = wanted;

  const int cursorRow = std::max(1, screen.row() - first);
  if (wanted != Kind::picture) {
    // The next typed character takes the colours of the cell at the cursor: select them now,
    // so that its echo is the character alone.
    const TerminalCell& next = shown.grid.at(cursorRow, screen.column());
    selectColours(bytes, next.foreground, next.background, terminal.depth, shown.pen);
  }
  moveCursor(bytes, cursorRow, screen.column(), shown.pen);
  if (!bytes.empty()) bytes = "\x1b[?25l" + bytes + "\x1b[?25h";
  update.shown = std::move(shown);
  return update;
}

}  // namespace orma
