#include "display/frame.hpp"

#include <algorithm>
#include <vector>

#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_sixel.hpp"
#include "records/cp866.hpp"

namespace orma {

namespace {

using LayoutKind = FrameLayout::Kind;

constexpr int kittyPicture = 1;       // image number of the whole picture
constexpr int kittyRowImages = 100;   // image number of a re-sent cell row: 100 + row
constexpr int kittyRowsForWhole = 8;  // more changed rows than this: the whole picture again
constexpr int sixelRowHeight = 6;     // pixels of one sixel band
constexpr int chartCellRows = graphicsModeRows - consoleRows;  // scaled where they do not fit

int codePoints(std::string_view utf8) {
  int n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) detail::decodeUtf8(utf8, i);
  return n;
}

// The words of `text` in lines of at most `width` characters (a longer word on a line of its
// own, cut at the width).
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && codePoints(line) + 1 + codePoints(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    while (codePoints(line) > width) {
      std::size_t cut = 0;
      for (int k = 0; k < width; ++k) detail::decodeUtf8(line, cut);
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string enlargeRequest(const TerminalCapabilities& terminal) {
  const std::string smallest =
      std::to_string(smallestColumns) + " x " + std::to_string(smallestRows);
  const std::string now = std::to_string(terminal.columns) + " x " + std::to_string(terminal.rows);
  std::vector<std::string> lines = wrapped(
      "Увеличьте окно терминала до " + smallest + " (сейчас " + now + ")", terminal.columns);
  for (std::string& line :
       wrapped("Please enlarge the terminal to at least " + smallest + " (now " + now + ")",
               terminal.columns))
    lines.push_back(std::move(line));

  std::string bytes;
  if (terminal.protocol == GraphicsProtocol::kitty) bytes += kittyDeleteAll();
  PaintState pen;
  bytes += "\x1b[0m\x1b[?25l";
  selectColours(bytes, paletteIndex(Colour::lightGrey), paletteIndex(Colour::black), terminal.depth,
                pen);
  bytes += "\x1b[H\x1b[2J";
  const int top = std::max(1, (terminal.rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t k = 0; k < lines.size() && top + static_cast<int>(k) <= terminal.rows; ++k) {
    moveCursor(bytes, top + static_cast<int>(k),
               std::max(1, (terminal.columns - codePoints(lines[k])) / 2 + 1), pen);
    bytes += lines[k];
    pen.row = 0;
  }
  return bytes;
}

// Clears the terminal (with any image) to black for a paint of everything. The graphics screen
// is cleared with a white pen, so that the terminal's cursor, drawn in the colours of its cell,
// shows over the picture.
void clearAll(std::string& bytes, ShownFrame& shown, LayoutKind wanted,
              const TerminalCapabilities& terminal) {
  if (terminal.protocol == GraphicsProtocol::kitty) bytes += kittyDeleteAll();
  bytes += "\x1b[0m";
  shown.pen = PaintState{};
  selectColours(bytes, paletteIndex(wanted == LayoutKind::text ? Colour::lightGrey : Colour::white),
                paletteIndex(Colour::black), terminal.depth, shown.pen);
  bytes += "\x1b[H\x1b[2J";
  shown.pen.row = 1;
  shown.pen.column = 1;
  shown.grid = TerminalGrid();
  shown.picture.reset();
}

// The cells of `wanted` that differ from those shown; after a clear all of them, so that the
// screen is black even where the terminal clears to its own background.
void paintGrid(std::string& bytes, ShownFrame& shown, TerminalGrid wanted, ColourDepth depth) {
  paintCells(bytes, &shown.grid, wanted, depth, shown.pen);
  shown.grid = std::move(wanted);
}

TerminalGrid stacked(const TerminalGrid& top, const TerminalGrid& bottom) {
  TerminalGrid grid(top.rows() + bottom.rows(), top.columns());
  for (int r = 1; r <= grid.rows(); ++r)
    for (int c = 1; c <= grid.columns(); ++c)
      grid.at(r, c) = r <= top.rows() ? top.at(r, c) : bottom.at(r - top.rows(), c);
  return grid;
}

// Which cell rows of the picture differ from those shown (all without any).
std::vector<bool> changedRows(const Framebuffer& now, const std::optional<Framebuffer>& before) {
  constexpr int rowPixels = Framebuffer::width * cellPixelHeight;
  std::vector<bool> changed(graphicsModeRows, false);
  for (int r = 0; r < graphicsModeRows; ++r) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(r) * rowPixels;
    changed[static_cast<std::size_t>(r)] =
        !before || !std::equal(now.data() + at, now.data() + at + rowPixels, before->data() + at);
  }
  return changed;
}

void sendKitty(std::string& bytes, const Framebuffer& now, const std::vector<bool>& changed,
               bool whole, CellSize cell, PaintState& pen) {
  if (whole) {
    bytes += kittyDeleteAll();
    moveCursor(bytes, 1, 1, pen);
    bytes += kittyImage(scaleCellRows(now, 0, graphicsModeRows, cell), screenColumns,
                        graphicsModeRows, kittyPicture, 0);
    return;
  }
  for (int r = 0; r < graphicsModeRows; ++r) {
    if (!changed[static_cast<std::size_t>(r)]) continue;
    bytes += kittyDelete(kittyRowImages + r);
    moveCursor(bytes, r + 1, 1, pen);
    bytes += kittyImage(scaleCellRows(now, r, 1, cell), screenColumns, 1, kittyRowImages + r, 1);
  }
}

// Bands of changed rows, each widened to whole sixel bands of six pixel rows where the picture
// allows, so that no band paints past its own rows.
void sendSixelBands(std::string& bytes, const Framebuffer& now, const std::vector<bool>& changed,
                    CellSize cell, SixelBlack black, PaintState& pen) {
  for (int r = 0; r < graphicsModeRows;) {
    if (!changed[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int top = r, bottom = r + 1;  // cell rows [top, bottom)
    while (bottom < graphicsModeRows && changed[static_cast<std::size_t>(bottom)]) ++bottom;
    while ((bottom - top) * cell.height % sixelRowHeight != 0 && bottom < graphicsModeRows)
      ++bottom;
    while ((bottom - top) * cell.height % sixelRowHeight != 0 && top > 0) --top;
    moveCursor(bytes, top + 1, 1, pen);
    bytes += encodeSixel(scaleCellRows(now, top, bottom - top, cell), black);
    pen.row = 0;
    r = bottom;
  }
}

// The whole picture at full size: only the rows that changed.
void paintPicture(std::string& bytes, ShownFrame& shown, const Framebuffer& now,
                  const TerminalCapabilities& terminal) {
  const std::vector<bool> changed = changedRows(now, shown.picture);
  const auto count = std::count(changed.begin(), changed.end(), true);
  if (count == 0) return;
  if (terminal.protocol == GraphicsProtocol::kitty)
    sendKitty(bytes, now, changed, !shown.picture || count > kittyRowsForWhole, terminal.cell,
              shown.pen);
  else
    // Over a cleared terminal, whose cells are black, black pixels need not be drawn; over a
    // picture shown before they must cover what was there.
    sendSixelBands(bytes, now, changed, terminal.cell,
                   shown.picture ? SixelBlack::drawn : SixelBlack::background, shown.pen);
  shown.pen.row = 0;  // where an image leaves the cursor differs between terminals
  shown.picture = now;
}

// The upper rows of the picture scaled into the layout's chart rows, sent again whole when any
// of them changed. A sixel image keeps to whole bands of six pixel rows, so that none paints
// into the console rows below it.
void paintScaledPicture(std::string& bytes, ShownFrame& shown, const Framebuffer& now,
                        const FrameLayout& layout, const TerminalCapabilities& terminal) {
  const std::vector<bool> changed = changedRows(now, shown.picture);
  if (std::none_of(changed.begin(), changed.begin() + chartCellRows, [](bool c) { return c; }))
    return;
  const int width = screenColumns * terminal.cell.width;
  int height = layout.chartRows * terminal.cell.height;
  if (terminal.protocol == GraphicsProtocol::sixel) height -= height % sixelRowHeight;
  const IndexedImage image = scalePicture(now, 0, chartCellRows, width, height);
  if (terminal.protocol == GraphicsProtocol::kitty) {
    bytes += kittyDelete(kittyPicture);
    moveCursor(bytes, 1, 1, shown.pen);
    bytes += kittyImage(image, screenColumns, layout.chartRows, kittyPicture, 0);
  } else {
    moveCursor(bytes, 1, 1, shown.pen);
    bytes += encodeSixel(image);
  }
  shown.pen.row = 0;
  shown.picture = now;
}

// The console rows of the graphics screen under blank rows where the scaled picture stands.
TerminalGrid consoleUnderPicture(const DisplayFacility& screen, const FrameLayout& layout) {
  TerminalGrid blank(layout.chartRows, screenColumns);
  for (int r = 1; r <= blank.rows(); ++r)
    for (int c = 1; c <= blank.columns(); ++c)
      blank.at(r, c) = {U' ', paletteIndex(Colour::white), paletteIndex(Colour::black)};
  return stacked(blank, terminalCells(screen.cells(), chartCellRows + 1, graphicsModeRows));
}

TerminalGrid brailleGrid(const DisplayFacility& screen, const FrameLayout& layout) {
  if (layout.chartRows == 0) return brailleCells(screen.framebuffer(), screen.cells());
  return stacked(
      brailleRows(screen.framebuffer(), screen.cells(), 0, chartCellRows, layout.chartRows),
      brailleRows(screen.framebuffer(), screen.cells(), chartCellRows, consoleRows, consoleRows));
}

bool holdsCharacters(const TextScreen& cells, int row) {
  for (int c = 1; c <= cells.columns(); ++c)
    if (cells.at(row, c).code != ' ' && cells.at(row, c).code != 0) return true;
  return false;
}

// The terminal row of a screen row.
int terminalRow(const FrameLayout& layout, int row) {
  if (layout.chartRows == 0) return std::max(1, row - layout.firstRow);
  if (row > chartCellRows) return layout.chartRows + row - chartCellRows;
  return 1 + (row - 1) * layout.chartRows / chartCellRows;
}

}  // namespace

bool addressableTerminal(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name(term);
  return !name.empty() && name != "unknown" && name.substr(0, 4) != "dumb";
}

bool fitsTerminal(const TerminalCapabilities& terminal) {
  return terminal.columns >= smallestColumns && terminal.rows >= smallestRows;
}

FrameLayout frameLayout(const DisplayFacility& screen, const TerminalCapabilities& terminal) {
  if (!fitsTerminal(terminal)) return {LayoutKind::enlarge, 0, 0};
  if (!screen.graphicsMode()) {
    if (terminal.rows >= textModeRows) return {LayoutKind::text, 0, 0};
    const TextScreen& cells = screen.cells();
    const int row = screen.row();
    const bool dropFirst = row == textModeRows || (row != 1 && !holdsCharacters(cells, 1) &&
                                                   holdsCharacters(cells, textModeRows));
    return {LayoutKind::text, dropFirst ? textModeRows - terminal.rows : 0, 0};
  }
  const LayoutKind kind =
      terminal.protocol == GraphicsProtocol::braille ? LayoutKind::braille : LayoutKind::picture;
  // A sixel image never reaches the terminal's last row: there it would scroll the screen.
  const int wholeRows = graphicsModeRows + (terminal.protocol == GraphicsProtocol::sixel ? 1 : 0);
  if (terminal.rows >= wholeRows) return {kind, 0, 0};
  return {kind, 0, terminal.rows - consoleRows};
}

FrameUpdate paintFrame(ShownFrame shown, const DisplayFacility& screen,
                       const TerminalCapabilities& terminal) {
  FrameUpdate update;
  std::string& bytes = update.bytes;
  const FrameLayout layout = frameLayout(screen, terminal);
  if (layout.kind == LayoutKind::enlarge) {
    if (shown.layout != layout) {
      bytes = enlargeRequest(terminal);
      shown = ShownFrame{};
      shown.layout = layout;
    }
    update.shown = std::move(shown);
    return update;
  }

  if (shown.layout != layout) {
    clearAll(bytes, shown, layout.kind, terminal);
    shown.layout = layout;
  }
  const bool cellsShown = layout.kind != LayoutKind::picture || layout.chartRows > 0;
  if (layout.kind == LayoutKind::text) {
    const int rows = std::min(terminal.rows, textModeRows);
    paintGrid(bytes, shown,
              terminalCells(screen.cells(), layout.firstRow + 1, layout.firstRow + rows),
              terminal.depth);
  } else if (layout.kind == LayoutKind::braille) {
    paintGrid(bytes, shown, brailleGrid(screen, layout), terminal.depth);
  } else if (layout.chartRows == 0) {
    paintPicture(bytes, shown, screen.framebuffer(), terminal);
  } else {
    paintGrid(bytes, shown, consoleUnderPicture(screen, layout), terminal.depth);
    paintScaledPicture(bytes, shown, screen.framebuffer(), layout, terminal);
  }

  const int cursorRow = terminalRow(layout, screen.row());
  if (cellsShown) {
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
