/*
 * Checks the terminal bytes the painters produce, in two ways. Small screens are compared with
 * exact golden strings, which pin down the form of the output; random screens and a full character
 * set are replayed through MiniTerminal and judged by the picture that results. paintDifference
 * and paintAll are called with screens alone, while moveCursor and paintCells also take a
 * PaintState that carries the known cursor and colours from one call to the next. The remaining
 * tests cover the choice of colour depth and the 256-colour table.
 */
#include "display/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "display/display_facility.hpp"
#include "records/cp866.hpp"
#include "tests/display/mini_terminal.hpp"

namespace orma {
namespace {

// Starts from a default screen and overwrites the listed cells, with rows and columns from 1. If a
// position is listed twice, the later entry wins.
TextScreen screenWith(std::initializer_list<std::tuple<int, int, Cell>> cells) {
  TextScreen s;
  for (const auto& [r, c, cell] : cells) s.at(r, c) = cell;
  return s;
}

// Here bytes is the complete output expected when going from a default screen to wanted, so one
// extra or missing byte fails the case.
struct GoldenCase {
  const char* what;
  TextScreen wanted;
  ColourDepth depth;
  std::string bytes;
};

TEST(PaintDifference, SendsOnlyTheChangedCellsInGoldenForm) {
  // Colour 14 on 1 becomes 93;44: 14 is 8 + 6 and PC 6 is ANSI 3, giving 90 + 3, while PC 1 is
  // ANSI 4, giving 40 + 4. From column 1 to column 3 the unchanged blank is resent, as one byte is
  // shorter than a jump; column 40 is reached with a jump. After column 80 the next row gets its
  // own cursor position, so nothing depends on how a terminal wraps.
  const GoldenCase cases[] = {
      {"one cell", screenWith({{3, 5, {'A', 7, 0}}}), ColourDepth::standard16,
       "\x1b[3;5H\x1b[37;40mA"},
      {"one cell, 24-bit", screenWith({{3, 5, {'A', 7, 0}}}), ColourDepth::trueColour,
       "\x1b[3;5H\x1b[38;2;170;170;170;48;2;0;0;0mA"},
      {"top-left corner", screenWith({{1, 1, {'x', 14, 1}}}), ColourDepth::standard16,
       "\x1b[H\x1b[93;44mx"},
      {"colour only", screenWith({{1, 1, {' ', 7, 4}}}), ColourDepth::standard16,
       "\x1b[H\x1b[37;41m "},
      {"colour only, 24-bit", screenWith({{1, 1, {' ', 12, 5}}}), ColourDepth::trueColour,
       "\x1b[H\x1b[38;2;255;85;85;48;2;170;0;170m "},
      {"a run keeps going", screenWith({{2, 1, {'a', 7, 0}}, {2, 2, {'b', 7, 0}}}),
       ColourDepth::standard16, "\x1b[2H\x1b[37;40mab"},
      {"only the foreground changes", screenWith({{2, 1, {'a', 7, 0}}, {2, 2, {'b', 12, 0}}}),
       ColourDepth::standard16, "\x1b[2H\x1b[37;40ma\x1b[91mb"},
      {"only the background changes", screenWith({{2, 1, {'a', 7, 0}}, {2, 2, {'b', 7, 2}}}),
       ColourDepth::standard16, "\x1b[2H\x1b[37;40ma\x1b[42mb"},
      {"a one-cell gap is written again", screenWith({{2, 1, {'a', 7, 0}}, {2, 3, {'c', 7, 0}}}),
       ColourDepth::standard16, "\x1b[2H\x1b[37;40ma c"},
      {"a long gap is jumped", screenWith({{2, 1, {'a', 7, 0}}, {2, 40, {'c', 7, 0}}}),
       ColourDepth::standard16, "\x1b[2H\x1b[37;40ma\x1b[40Gc"},
      {"next row", screenWith({{2, 80, {'a', 7, 0}}, {3, 1, {'b', 7, 0}}}), ColourDepth::standard16,
       "\x1b[2;80H\x1b[37;40ma\x1b[3Hb"},
      {"Cyrillic and box drawing", screenWith({{1, 1, {0x8F, 7, 0}}, {1, 2, {0xC4, 7, 0}}}),
       ColourDepth::standard16, "\x1b[H\x1b[37;40m\xd0\x9f\xe2\x94\x80"},
      {"PC glyphs for control codes", screenWith({{1, 1, {0x01, 7, 0}}, {1, 2, {0x7F, 7, 0}}}),
       ColourDepth::standard16, "\x1b[H\x1b[37;40m\xe2\x98\xba\xe2\x8c\x82"},
  };
  const TextScreen blank;
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(paintDifference(blank, c.wanted, c.depth), c.bytes);
  }
}

// The screen is coloured and has text, so the empty result comes from comparing equal cells and
// not from the screen being blank. Not even a cursor or colour sequence may be sent.
TEST(PaintDifference, NothingChangedWritesNothing) {
  DisplayFacility d;
  d.setBackgroundColour(Colour::magenta);
  d.setTextColour(Colour::white);
  d.clearScreen();
  d.showText("ТАБЛИЦА 1"_cp);
  for (const ColourDepth depth : {ColourDepth::standard16, ColourDepth::trueColour})
    EXPECT_EQ(paintDifference(d.cells(), d.cells(), depth), "");
}

// Code 0 is sent as a space, since a raw NUL would not overwrite the x. Over an untouched cell in
// the same colours it counts as no change.
TEST(PaintDifference, ACodeZeroIsABlank) {
  const TextScreen x = screenWith({{1, 1, {'x', 7, 0}}});
  EXPECT_EQ(paintDifference(x, screenWith({{1, 1, {0, 7, 0}}}), ColourDepth::standard16),
            "\x1b[H\x1b[37;40m ");
  EXPECT_EQ(paintDifference(TextScreen(), screenWith({{1, 1, {0, 7, 0}}}), ColourDepth::standard16),
            "");
}

TEST(PaintDifference, ABlankKeepsTheForegroundInForce) {
  const TextScreen wanted =
      screenWith({{1, 1, {'a', 15, 0}}, {1, 2, {' ', 7, 0}}, {1, 3, {'b', 15, 0}}});
  // The old screen is full of #, so the blank must really be written, yet its foreground 7 causes
  // no colour change between a and b. The rest of the screen is repainted too, so only the first
  // 14 bytes are compared: 3 for the cursor, 8 for the colours, 3 for the text.
  EXPECT_EQ(paintDifference(TextScreen(25, 80, Cell{'#', 7, 0}), wanted, ColourDepth::standard16)
                .substr(0, 14),
            "\x1b[H\x1b[97;40ma b");
}

TEST(PaintDifference, EveryPaletteColourHasItsCode) {
  // PC order against ANSI order: blue is ANSI 4, red ANSI 1, brown (6) is ANSI yellow 3.
  constexpr int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    // Using one colour for both foreground and background lets a single table check both, as a
    // background code is the foreground code plus 10: colour 12 gives 91;101.
    const TextScreen wanted = screenWith(
        {{1, 1, {'x', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour)}}});
    const std::string sgr =
        std::to_string(foreground[colour]) + ';' + std::to_string(foreground[colour] + 10);
    EXPECT_EQ(paintDifference(TextScreen(), wanted, ColourDepth::standard16),
              "\x1b[H\x1b[" + sgr + "mx");
  }
}

// Whatever the two screens, the bytes turn a terminal showing the first into one showing the
// second, every character as its PC glyph.
TEST(PaintDifference, TurnsTheShownScreenIntoTheWantedOne) {
  // The fixed seed makes a failure repeatable. The generator's sequence is set by the C++
  // standard, and a plain remainder keeps it the same with any library, which the standard
  // distributions do not promise.
  std::mt19937 random(866);
  // Positions may repeat, so changes is an upper limit on the cells altered; 5000 draws on 2000
  // cells rewrite many of them more than once.
  const auto randomScreen = [&](int changes, const TextScreen& from) {
    TextScreen s = from;
    for (int k = 0; k < changes; ++k) {
      const int r = 1 + static_cast<int>(random() % 25), c = 1 + static_cast<int>(random() % 80);
      s.at(r, c) =
          Cell{static_cast<std::uint8_t>(random() % 256), static_cast<std::uint8_t>(random() % 16),
               static_cast<std::uint8_t>(random() % 8)};
    }
    return s;
  };
  for (const int changes : {1, 3, 40, 500, 5000})
    for (const ColourDepth depth : {ColourDepth::standard16, ColourDepth::trueColour}) {
      SCOPED_TRACE(changes);
      const TextScreen shown = randomScreen(3000, TextScreen());
      const TextScreen wanted = randomScreen(changes, shown);
      // The terminal starts with the old picture but no cursor position or colour, so bytes that
      // rely on either being set beforehand fail. A failed ASSERT inside apply only leaves apply,
      // and the comparison below still runs.
      MiniTerminal terminal(terminalCells(shown));
      terminal.apply(paintDifference(shown, wanted, depth));
      expectLooksLike(terminal, terminalCells(wanted));
    }
}

TEST(PaintAll, EveryByteIsAPrintableCharacter) {
  TextScreen all;
  // Lays the codes out row by row: code 255 lands at row 4, column 16.
  for (int code = 0; code < 256; ++code)
    all.at(1 + code / 80, 1 + code % 80) = Cell{static_cast<std::uint8_t>(code), 7, 0};
  for (const ColourDepth depth : {ColourDepth::standard16, ColourDepth::trueColour}) {
    // paintAll must not depend on what was there before, so any cell it skips would still show a #
    // in colour 3 on 3.
    TerminalGrid garbage(25, 80);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) garbage.at(r, c) = {U'#', 3, 3};
    MiniTerminal terminal(garbage);  // fails on any control byte or C1 character
    terminal.apply(paintAll(all, depth));
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(code);
      const TerminalCell& shown = terminal.grid().at(1 + code / 80, 1 + code % 80);
      EXPECT_EQ(shown.character, cp866Unicode[static_cast<std::size_t>(code)]);
      // Comparing with the table alone would accept a control character that stood in the table
      // itself.
      EXPECT_GE(shown.character, U' ');
    }
    expectLooksLike(terminal, terminalCells(all));
  }
}

TEST(ColourDepth, FollowsColorterm) {
  // The match is exact: an unset variable, an empty one and a near spelling all give 16 colours.
  const struct {
    const char* value;
    ColourDepth depth;
  } cases[] = {{"truecolor", ColourDepth::trueColour}, {"24bit", ColourDepth::trueColour},
               {nullptr, ColourDepth::standard16},     {"", ColourDepth::standard16},
               {"256color", ColourDepth::standard16},  {"truecolour", ColourDepth::standard16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(colourDepthFor(c.value), c.depth);
  }
}

TEST(ColourDepth, IsTheBestTheTerminalTakes) {
  // The facts are filled by position: the COLORTERM value, the TERM value, then flags for tmux,
  // screen and a 24-bit answer. A missing TERM gives 16 colours, but an unfamiliar name gives 256.
  const struct {
    const char* what;
    ColourFacts facts;
    ColourDepth depth;
  } cases[] = {
      {"xterm as installed", {nullptr, "xterm", false, false, false}, ColourDepth::palette256},
      {"256 colours", {nullptr, "xterm-256color", false, false, false}, ColourDepth::palette256},
      {"answered 24-bit", {nullptr, "xterm", false, false, true}, ColourDepth::trueColour},
      {"COLORTERM", {"truecolor", "xterm", false, false, false}, ColourDepth::trueColour},
      {"inside tmux", {nullptr, "tmux-256color", true, false, false}, ColourDepth::trueColour},
      {"inside screen", {nullptr, "screen", false, true, false}, ColourDepth::standard16},
      {"screen with 256 colours",
       {nullptr, "screen-256color", false, true, false},
       ColourDepth::palette256},
      {"Linux console", {nullptr, "linux", false, false, false}, ColourDepth::standard16},
      {"VT100", {nullptr, "vt100", false, false, false}, ColourDepth::standard16},
      {"VT220", {nullptr, "vt220", false, false, false}, ColourDepth::standard16},
      {"no TERM", {nullptr, nullptr, false, false, false}, ColourDepth::standard16},
      {"unknown kind", {nullptr, "foot", false, false, false}, ColourDepth::palette256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseColourDepth(c.facts), c.depth);
  }
}

// The 256-colour table's fixed part (16-255) holds each palette colour within 10 per channel;
// the greys come from its grey ramp, within 3.
TEST(ColourDepth, The256ColourTableHoldsColoursNearThePalette) {
  const int greys[] = {7, 8};
  for (std::size_t c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    const int index = nearest256[c];
    // Entries 0 to 15 can be redefined by the user in many terminals, so only the fixed ones may
    // be used.
    ASSERT_GE(index, 16);
    std::array<int, 3> rgb{};
    if (index >= 232) {
      rgb.fill(8 + 10 * (index - 232));
    } else {
      // The colour cube is indexed as 16 + 36 * red + 6 * green + blue. Index 203 leaves 187, that
      // is levels 5, 1 and 1, or 255, 95, 95: exactly 10 away from colour 12 in green and blue.
      constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
      rgb = {levels[(index - 16) / 36], levels[(index - 16) / 6 % 6], levels[(index - 16) % 6]};
    }
    const bool grey = std::find(std::begin(greys), std::end(greys), c) != std::end(greys);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_LE(std::abs(rgb[k] - vgaPalette[c][k]), grey ? 3 : 10) << k;
  }
  // Colour 7 takes grey 248, which is 8 + 10 * 16 = 168 against 170. The first 23 bytes end with
  // the A; the rest of the screen follows.
  EXPECT_EQ(paintAll(screenWith({{1, 1, {'A', 7, 0}}}), ColourDepth::palette256).substr(0, 23),
            "\x1b[H\x1b[38;5;248;48;5;16mA");
}

TEST(MoveCursor, TakesTheShortestForm) {
  // Each state begins with row and column, where 0 means the position is not known, so even a move
  // to 1,1 must be sent. Within a row a carriage return or a column jump is enough; otherwise a
  // trailing column of 1 is left out, and so is the row when it is 1 as well.
  const struct {
    PaintState from;
    int row, column;
    std::string bytes;
  } cases[] = {
      {{4, 7, 7, 0}, 4, 7, ""},          {{4, 7, 7, 0}, 4, 1, "\r"},
      {{4, 7, 7, 0}, 4, 12, "\x1b[12G"}, {{4, 7, 7, 0}, 5, 7, "\x1b[5;7H"},
      {{0, 0, 7, 0}, 1, 1, "\x1b[H"},    {{0, 0, 7, 0}, 25, 1, "\x1b[25H"},
      {{0, 0, 7, 0}, 4, 7, "\x1b[4;7H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    PaintState state = c.from;
    std::string out;
    moveCursor(out, c.row, c.column, state);
    EXPECT_EQ(out, c.bytes);
    // The state must follow the bytes, because the next move or paint is worked out from it.
    EXPECT_EQ(state.row, c.row);
    EXPECT_EQ(state.column, c.column);
  }
}

// A typed character, painted with what the previous paint left known, costs a few bytes.
TEST(PaintCells, AnEchoAfterAPaintIsCheap) {
  DisplayFacility d;
  d.setBackgroundColour(Colour::magenta);
  d.setTextColour(Colour::white);
  d.clearScreen();
  d.consoleWrite("          ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА\r\n"_cp);
  for (const ColourDepth depth : {ColourDepth::standard16, ColourDepth::trueColour}) {
    SCOPED_TRACE(static_cast<int>(depth));
    PaintState state;
    std::string first;
    TerminalGrid shown = terminalCells(d.cells());
    // With no previous grid the whole screen is painted, and state learns the colours left in
    // force.
    paintCells(first, nullptr, shown, depth, state);
    moveCursor(first, d.row(), d.column(), state);
    // Typing goes into a copy, so d is unchanged when the loop tries the next depth.
    DisplayFacility typed = d;
    typed.consoleWrite("Ж"_cp);
    std::string echo;
    const TerminalGrid now = terminalCells(typed.cells());
    paintCells(echo, &shown, now, depth, state);
    moveCursor(echo, typed.row(), typed.column(), state);
    // The cursor already stands at the typed cell and the colours still apply, so only the two
    // UTF-8 bytes of the letter are sent. Writing it advances the cursor to where the last
    // moveCursor wants it, which therefore adds nothing.
    EXPECT_EQ(echo, "\xd0\x96");
  }
}

}  // namespace
}  // namespace orma
