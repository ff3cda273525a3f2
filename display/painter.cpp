/*
 * Builds the terminal output for a text screen as a string and sends nothing itself. Screen cells
 * are first translated to a grid of Unicode cells, which is compared row by row with the grid
 * already shown; for each cell to write, the cursor is moved, the colours are selected and the
 * character is appended. A PaintState passes through these steps and lets each leave out what the
 * terminal already has, so it must match the real terminal, and the output must be sent in the
 * order it was built.
 */
#include "display/painter.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "records/cp866.hpp"

namespace orma {

namespace {

// ANSI colour number of each of the 8 PC base colours (PC order: black, blue, green, cyan, red,
// magenta, brown, light grey; ANSI order: black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// The SGR parameters that select a palette colour as foreground (base 30 / 90 / 38) or
// background (base 40 / 100 / 48).
void appendColour(std::string& out, int colour, bool foreground, ColourDepth depth) {
  // The mask keeps the index inside the 16-entry tables whatever number is passed.
  const auto c = static_cast<std::size_t>(colour & 15);
  if (depth == ColourDepth::trueColour) {
    out += foreground ? "38;2;" : "48;2;";
    appendNumber(out, vgaPalette[c][0]);
    out += ';';
    appendNumber(out, vgaPalette[c][1]);
    out += ';';
    appendNumber(out, vgaPalette[c][2]);
    return;
  }
  if (depth == ColourDepth::palette256) {
    out += foreground ? "38;5;" : "48;5;";
    appendNumber(out, nearest256[c]);
    return;
  }
  // Colours 8-15 use the bright bases with the same eight hues: light red, 12, is 4 after the mask
  // and ANSI 1, so 91 as foreground and 101 as background.
  const int base = c < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100);
  appendNumber(out, base + ansiOfPc[c & 7]);
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The foreground a cell is written in: a blank shows no foreground, so it keeps the one in force.
int foregroundFor(const TerminalCell& cell, const PaintState& state) {
  // While the foreground in force is unknown (-1), a blank falls back to its own, so that a real
  // colour gets selected.
  return cell.character == U' ' && state.foreground >= 0 ? state.foreground : cell.foreground;
}

// The RGB value of entry 16-255 of the 256-colour table: a 6 x 6 x 6 cube, then 24 greys.
constexpr std::array<int, 3> rgb256(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  // An index is 16 + 36 r + 6 g + b: 214 leaves 198, which splits into 5, 3 and 0, the colour 255,
  // 175, 0.
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

constexpr std::array<std::uint8_t, 16> nearestTable() {
  std::array<std::uint8_t, 16> table{};
  for (std::size_t c = 0; c < 16; ++c) {
    int best = 16, bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
      const std::array<int, 3> rgb = rgb256(index);
      int distance = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        const int d = rgb[k] - vgaPalette[c][k];
        distance += d * d;
      }
      // Strictly less, so the lowest index wins a tie. Light grey (170 three times) is 75 away
      // from cube level 175 but 12 from grey 168, and gets entry 248.
      if (distance < bestDistance) {
        best = index;
        bestDistance = distance;
      }
    }
    table[c] = static_cast<std::uint8_t>(best);
  }
  return table;
}

bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

const std::array<std::uint8_t, 16> nearest256 = nearestTable();

// The order of the tests decides: evidence of 24-bit colour overrides TERM, so tmux with a TERM of
// screen still gets it, and 256 in the name is looked for before the 16-colour names, so
// screen-256color gives palette256 though it starts with screen.
ColourDepth chooseColourDepth(const ColourFacts& facts) {
  if (colourDepthFor(facts.colorterm) == ColourDepth::trueColour || facts.answeredTrueColour ||
      facts.insideTmux)
    return ColourDepth::trueColour;
  const char* term = facts.term != nullptr ? facts.term : "";
  const bool has256 = std::strstr(term, "256") != nullptr || std::strstr(term, "direct") != nullptr;
  if (has256) return ColourDepth::palette256;
  const bool only16 = *term == '\0' || facts.insideScreen || std::strcmp(term, "linux") == 0 ||
                      startsWith(term, "linux-") || startsWith(term, "vt") ||
                      startsWith(term, "ansi") || startsWith(term, "cons") ||
                      startsWith(term, "screen");
  return only16 ? ColourDepth::standard16 : ColourDepth::palette256;
}

ColourDepth colourDepthFor(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::trueColour;
  return ColourDepth::standard16;
}

TerminalGrid terminalCells(const TextScreen& screen) {
  return terminalCells(screen, 1, screen.rows());
}

TerminalGrid terminalCells(const TextScreen& screen, int first, int last) {
  const int columns = screen.columns();
  TerminalGrid grid(last - first + 1, columns);
  for (int r = first; r <= last; ++r) {
    const Cell* from = &screen.at(r, 1);
    TerminalCell* to = &grid.at(r - first + 1, 1);
    for (int c = 0; c < columns; ++c)
      to[c] = {cp866Unicode[from[c].code], from[c].foreground, from[c].background};
  }
  return grid;
}

void moveCursor(std::string& out, int row, int column, PaintState& state) {
  if (state.row == row && state.column == column) return;
  // With the row known, a carriage return or a column-only move is enough; an unknown row, 0,
  // matches no target and leads to an absolute position.
  if (state.row == row) {
    if (column == 1) {
      out += '\r';
    } else {
      out += "\x1b[";
      appendNumber(out, column);
      out += 'G';
    }
  } else if (row == 1 && column == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    appendNumber(out, row);
    // A missing column means 1 to the terminal, so for row 5 only the 5 stands between the bracket
    // and the H.
    if (column != 1) {
      out += ';';
      appendNumber(out, column);
    }
    out += 'H';
  }
  state.row = row;
  state.column = column;
}

void selectColours(std::string& out, int foreground, int background, ColourDepth depth,
                   PaintState& state) {
  const bool fg = state.foreground != foreground;
  const bool bg = state.background != background;
  if (!fg && !bg) return;
  out += "\x1b[";
  // No reset is sent, so the half left out stays in force: in the 16 colours, going from 7 on 0 to
  // 12 on 0 sends 91 alone, to 12 on 1 sends 91;44.
  if (fg) appendColour(out, foreground, true, depth);
  if (fg && bg) out += ';';
  if (bg) appendColour(out, background, false, depth);
  out += 'm';
  state.foreground = foreground;
  state.background = background;
}

void paintCells(std::string& out, const TerminalGrid* shown, const TerminalGrid& wanted,
                ColourDepth depth, PaintState& state) {
  const bool all =
      shown == nullptr || shown->rows() != wanted.rows() || shown->columns() != wanted.columns();
  if (all) out.reserve(out.size() + 3 * static_cast<std::size_t>(wanted.rows() * wanted.columns()));
  const int columns = wanted.columns();
  for (int r = 1; r <= wanted.rows(); ++r) {
    const TerminalCell* row = &wanted.at(r, 1);
    const TerminalCell* before = all ? nullptr : &shown->at(r, 1);
    if (!all && std::equal(row, row + columns, before)) continue;
    for (int c = 1; c <= columns; ++c) {
      const TerminalCell& cell = row[c - 1];
      if (!all && before[c - 1] == cell) continue;
      // A short gap of unchanged cells in the current colours is cheaper to write again than
      // to jump over.
      if (state.row == r && state.column >= 1 && state.column < c) {
        int bytes = 0;
        bool same = true;
        for (int g = state.column; g < c && same; ++g) {
          const TerminalCell& gap = row[g - 1];
          // Unknown colours, -1, equal no cell's colours, so such a gap is jumped.
          same =
              foregroundFor(gap, state) == state.foreground && gap.background == state.background;
          bytes += utf8Length(gap.character);
        }
        // A jump costs ESC, [, G and the digits of c, 5 bytes for column 13. Three ASCII cells (3
        // bytes) are written again, two box-drawing characters (6 bytes) are jumped.
        if (same && bytes <= 3 + digits(c)) {
          for (int g = state.column; g < c; ++g) appendUtf8(out, row[g - 1].character);
          state.column = c;
        }
      }
      if (state.row != r || state.column != c) moveCursor(out, r, c, state);
      selectColours(out, foregroundFor(cell, state), cell.background, depth, state);
      appendUtf8(out, cell.character);
      // After the last column the cursor waits to wrap (or stands beyond the grid): unknown.
      if (c == columns)
        state.row = 0;
      else
        ++state.column;
    }
  }
}

std::string paintDifference(const TextScreen& shown, const TextScreen& wanted, ColourDepth depth) {
  std::string out;
  // A fresh state knows neither cursor nor colours, so the first cell written brings its own
  // position and both colours.
  PaintState state;
  const TerminalGrid before = terminalCells(shown);
  paintCells(out, &before, terminalCells(wanted), depth, state);
  return out;
}

std::string paintAll(const TextScreen& wanted, ColourDepth depth) {
  std::string out;
  PaintState state;
  paintCells(out, nullptr, terminalCells(wanted), depth, state);
  return out;
}

}  // namespace orma
