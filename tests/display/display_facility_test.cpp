/*
 * Drives a display through short sequences of calls and checks what they leave behind: the grid of
 * character cells, the text position, the colours in force and the 640 x 480 picture. Each test
 * builds its own display, so tests share no state and may run in any order. Inside a test the
 * order matters, because colours, windows and modes act only on the calls that follow them. Most
 * tests walk a table of cases with a fresh display per case. Pictures are compared as sets of
 * non-black pixels, cell by cell against the font, or with a second display or a formula that
 * gives the same answer by another route.
 */
#include "display/display_facility.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/font.hpp"
#include "records/cp866.hpp"

namespace orma {
namespace {

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::set<Pixel>;

// Every pixel that is not black.
Pixels litPixels(const Framebuffer& picture) {
  // Colour 0 counts as unlit, so something drawn in black cannot be told from an untouched pixel;
  // tests that look for a line use a bright pen. The set drops the order of drawing, so lines
  // drawn from either end compare equal when they cover the same pixels.
  Pixels lit;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      if (picture.at(x, y) != 0) lit.insert({x, y});
  return lit;
}

// Takes single characters because a string built from a literal would stop at the first zero byte,
// and the tests need zero bytes inside the text.
std::string text(std::initializer_list<char> bytes) { return std::string(bytes); }

// ------------------------------------------------------------------ start-up and colours

TEST(DisplayStartUp, IsTheClearedTextModeInLightGreyOnBlack) {
  const DisplayFacility display;
  EXPECT_FALSE(display.graphicsMode());
  ASSERT_EQ(display.cells().rows(), 25);
  ASSERT_EQ(display.cells().columns(), 80);
  // Compares the whole grid at once, so a stray character or colour in any of the 2000 cells fails
  // the test.
  EXPECT_EQ(display.cells(), TextScreen(25, 80, Cell{' ', 7, 0}));
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 1);
  EXPECT_EQ(display.textColour(), 7);
  EXPECT_EQ(display.backgroundColour(), 0);
}

// One requested background and the colour index it ends up as, in the text mode or in mode 18.
struct BackgroundCase {
  bool graphics;
  std::int32_t requested;
  int shown;
};

TEST(DisplayBackground, CountsModulo8InTextModeAnd16InGraphics) {
  // The remainder is the non-negative one: -1 gives 7 in text mode, where the C++ operator % would
  // leave -1. Likewise 1000001 = 8 * 125000 + 1 gives 1, and 21 in mode 18 gives 21 - 16 = 5.
  const BackgroundCase cases[] = {
      {false, 5, 5},  {false, 7, 7},  {false, 15, 7},  // 15 shows light grey, not blinking white
      {false, 8, 0},  {false, 13, 5}, {false, -1, 7}, {false, 1000001, 1},
      {true, 15, 15}, {true, 13, 13}, {true, 21, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.graphics ? "mode 18, " : "text mode, ") << c.requested);
    DisplayFacility display;
    if (c.graphics) display.setScreenMode(graphicsMode18);
    display.setBackgroundColour(c.requested);
    // The reduced value is what the getter reports, and the text shown next proves that the cell
    // receives that same value and not the raw request.
    EXPECT_EQ(display.backgroundColour(), c.shown);
    display.showText("x");
    EXPECT_EQ(display.cells().at(1, 1).background, c.shown);
  }
}

TEST(DisplayBackground, IsNotRepaintedUntilUsed) {
  DisplayFacility display;
  display.showText("ab");
  // The two letters fill columns 1 and 2, so column 3 is where the next text would go. Even that
  // cell keeps its old background until something is written there.
  display.setBackgroundColour(Colour::magenta);
  EXPECT_EQ(display.cells().at(1, 1), (Cell{'a', 7, 0}));
  EXPECT_EQ(display.cells().at(1, 3), (Cell{' ', 7, 0}));
}

TEST(DisplayClearScreen, BlanksEveryCellInTheCurrentColoursAndHomesThePosition) {
  DisplayFacility display;
  display.showText("something");
  display.setTextPosition(12, 40);
  // The colours have to be in place before the clear, since the clear fills the cells with the
  // colours current at that moment: 15 on 5 here.
  display.setTextColour(Colour::white);
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  EXPECT_EQ(display.cells(), TextScreen(25, 80, Cell{' ', 15, 5}));
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 1);
}

// ------------------------------------------------------------------ positions and windows

struct Window {
  int top, left, bottom, right;
};

// Rows and columns are screen coordinates, not offsets from the window's corner: in the window
// 5,10 to 8,20 the position 6,15 stays 6,15, while 1,1 moves to 5,10. Each coordinate is clamped
// by itself, so 7,9 changes only its column.
struct PositionCase {
  Window window;
  int row, column;
  int expectedRow, expectedColumn;
};

TEST(DisplayTextPosition, IsClampedToTheTextWindow) {
  const PositionCase cases[] = {
      {{1, 1, 25, 80}, 24, 80, 24, 80}, {{1, 1, 25, 80}, 0, 0, 1, 1},
      {{1, 1, 25, 80}, 26, 81, 25, 80}, {{1, 1, 25, 80}, -5, 200, 1, 80},
      {{5, 10, 8, 20}, 6, 15, 6, 15},   {{5, 10, 8, 20}, 1, 1, 5, 10},
      {{5, 10, 8, 20}, 25, 80, 8, 20},  {{5, 10, 8, 20}, 7, 9, 7, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "window " << c.window.top << ',' << c.window.left << ',' << c.window.bottom
                 << ',' << c.window.right << " at " << c.row << ',' << c.column);
    DisplayFacility display;
    // The window comes first because the position is clamped against the window in force when it
    // is set, and setting a window moves the position to its first cell.
    display.setTextWindow(c.window.top, c.window.left, c.window.bottom, c.window.right);
    display.setTextPosition(c.row, c.column);
    EXPECT_EQ(display.row(), c.expectedRow);
    EXPECT_EQ(display.column(), c.expectedColumn);
  }
}

// A requested window and the one that results after its corners are put in order and cut to the 25
// or 30 rows of the mode.
struct WindowCase {
  bool graphics;
  Window requested;
  Window expected;
};

TEST(DisplayTextWindow, IsClampedToTheScreenAndPutsThePositionAtItsFirstCell) {
  const WindowCase cases[] = {
      {false, {3, 4, 10, 60}, {3, 4, 10, 60}},
      {false, {1, 1, 30, 80}, {1, 1, 25, 80}},  // the text mode has 25 rows
      {true, {1, 1, 30, 80}, {1, 1, 30, 80}},
      {true, {0, -3, 31, 99}, {1, 1, 30, 80}},
      {false, {10, 60, 3, 4}, {3, 4, 10, 60}},  // corners given the other way round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.graphics ? "mode 18 " : "text mode ") << c.requested.top << ','
                 << c.requested.left << ',' << c.requested.bottom << ',' << c.requested.right);
    DisplayFacility display;
    if (c.graphics) display.setScreenMode(graphicsMode18);
    // Starts away from 1,1, so that for windows beginning at 1,1 the check still proves that
    // setting the window moved the position.
    display.setTextPosition(2, 2);
    display.setTextWindow(c.requested.top, c.requested.left, c.requested.bottom, c.requested.right);
    EXPECT_EQ(display.row(), c.expected.top);
    EXPECT_EQ(display.column(), c.expected.left);
    // The window is read back through the position: a request beyond every edge is clamped to the
    // last row and column, which are the window's far corner.
    display.setTextPosition(99, 99);
    EXPECT_EQ(display.row(), c.expected.bottom);
    EXPECT_EQ(display.column(), c.expected.right);
  }
}

// ------------------------------------------------------------------ showText

TEST(DisplayShowText, PutsEachByteInTheTextColoursAndCode0AsABlankCell) {
  DisplayFacility display;
  display.setTextColour(Colour::lightMagenta);
  display.setBackgroundColour(Colour::blue);
  display.setTextPosition(4, 6);
  display.showText(text({'R', 0, 0, 'x'}));
  // A zero byte is stored as a space in the current colours, not skipped: it overwrites what was
  // there and moves the position on. Four bytes from column 6 therefore end at column 10.
  const Cell expected[] = {{'R', 13, 1}, {' ', 13, 1}, {' ', 13, 1}, {'x', 13, 1}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(display.cells().at(4, 6 + i), expected[i]) << "column " << 6 + i;
  // The cell after the text keeps its start-up colours, so colouring stops with the last byte.
  EXPECT_EQ(display.cells().at(4, 10), (Cell{' ', 7, 0}));
  EXPECT_EQ(display.row(), 4);
  EXPECT_EQ(display.column(), 10);
}

TEST(DisplayShowText, ShowsCodePage866BytesAsTheyAre) {
  DisplayFacility display;
  display.showText("Ж╜"_cp);
  // One cell per code page 866 byte, although each of these characters takes more than one byte in
  // UTF-8.
  EXPECT_EQ(display.cells().at(1, 1).code, 0x86);
  EXPECT_EQ(display.cells().at(1, 2).code, 0xBD);
}

// A row whose last three columns are filled, and the row on which that text is found afterwards.
struct LastColumnCase {
  int row;
  int labelRowAfter;  // where the text stands afterwards
};

TEST(DisplayShowText, WrapsToTheNextRowRightAfterTheLastColumn) {
  const LastColumnCase cases[] = {{24, 24}, {25, 24}};  // on the bottom row the screen scrolls
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    DisplayFacility display;
    display.setTextPosition(c.row, 78);
    // Three bytes fill columns 78 to 80, and the wrap happens at once, without waiting for a
    // further character. From row 24 the position moves to 25,1 and nothing scrolls; from row 25
    // the screen moves up one row, so the 'f' is found on row 24 while the position is again 25,1.
    display.showText(text({'f', 0, 0}));
    EXPECT_EQ(display.cells().at(c.labelRowAfter, 78).code, 'f');
    EXPECT_EQ(display.row(), 25);
    EXPECT_EQ(display.column(), 1);
  }
}

TEST(DisplayShowText, WrapsAndScrollsInsideItsWindowOnly) {
  DisplayFacility display;
  display.setTextColour(Colour::green);
  display.clearScreen();  // frame the window with known cells
  for (int r = 1; r <= 25; ++r) {
    display.setTextPosition(r, 1);
    // Eighty dots fill a row completely, so the pass for row 25 also scrolls the screen by one.
    // Rows 1 to 24 still hold dots afterwards, and the checks below look only at rows 2 to 6.
    display.showText(std::string(80, '.'));
  }
  display.setTextColour(Colour::yellow);
  display.setBackgroundColour(Colour::blue);
  display.setTextWindow(3, 10, 5, 14);  // 3 rows of 5 cells
  // Seventeen letters in fifteen cells: after the O the window is full and scrolls at once,
  // dropping ABCDE. P and Q then go to the new bottom row at columns 10 and 11, which leaves the
  // position at column 12.
  display.showText("ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(display.cells().rowText(2).substr(8, 8), "........");
  // The substring starts at offset 8, which is column 9, so its first and last characters are the
  // dots just outside the window's columns 10 to 14.
  EXPECT_EQ(display.cells().rowText(3).substr(8, 7), ".FGHIJ.");
  EXPECT_EQ(display.cells().rowText(4).substr(8, 7), ".KLMNO.");
  EXPECT_EQ(display.cells().rowText(5).substr(8, 7), ".PQ   .");
  EXPECT_EQ(display.cells().rowText(6).substr(8, 8), "........");
  // The scrolled-in row is blank in the colours in force; the cells outside keep theirs.
  EXPECT_EQ(display.cells().at(5, 14), (Cell{' ', 14, 1}));
  // Column 15 lies just right of the window and still has the green on black of the frame, which
  // shows that the scroll coloured no cell beyond the window.
  EXPECT_EQ(display.cells().at(5, 15), (Cell{'.', 2, 0}));
  EXPECT_EQ(display.row(), 5);
  EXPECT_EQ(display.column(), 12);
}

TEST(DisplayShowText, StartsInsideTheWindowWhenConsoleOutputLeftThePositionOutside) {
  DisplayFacility display;
  display.setTextWindow(3, 10, 5, 14);
  // The window puts the position at 3,10; the carriage return and four line feeds then take it to
  // 7,1, since console output pays no attention to the window.
  display.consoleWrite("\r\n\n\n\n");  // column 1, row 7
  display.showText("Z");
  // Before showing anything the text position is pulled back into the window, row 7 to 5 and
  // column 1 to 10.
  EXPECT_EQ(display.cells().at(5, 10).code, 'Z');
}

// ------------------------------------------------------------------ console

struct ConsoleMoveCase {
  const char* name;
  int row, column;
  std::string bytes;
  int expectedRow, expectedColumn;
};

TEST(DisplayConsole, MovesThePositionByCarriageReturnLineFeedAndBackspace) {
  // Carriage return and line feed are separate moves: a line feed alone keeps the column, so a new
  // line needs both. A wrap is immediate, as for shown text: "ab" from 5,80 puts the 'a' in column
  // 80 and the 'b' in 6,1, ending at 6,2. After such a wrap a backspace stays in column 1 and does
  // not return to the row above.
  const ConsoleMoveCase cases[] = {
      {"CR", 5, 10, "\r", 5, 1},
      {"LF keeps the column", 5, 10, "\n", 6, 10},
      {"BS", 5, 10, "\b", 5, 9},
      {"BS stops at column 1", 5, 1, "\b\b", 5, 1},
      {"CR LF", 5, 10, "\r\n", 6, 1},
      {"text advances", 5, 10, "abc", 5, 13},
      {"wraps after column 80", 5, 79, "ab", 6, 1},
      {"wrap then text", 5, 80, "ab", 6, 2},
      {"LF on the bottom row stays there", 25, 7, "\n", 25, 7},
      {"BS does not go back over a wrap", 6, 1, "\b", 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayFacility display;
    display.setTextPosition(c.row, c.column);
    display.consoleWrite(c.bytes);
    EXPECT_EQ(display.row(), c.expectedRow);
    EXPECT_EQ(display.column(), c.expectedColumn);
  }
}

TEST(DisplayConsole, ShowsEveryOtherByteAsItsGlyphInTheCellsColours) {
  DisplayFacility display;
  display.setTextColour(Colour::white);
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  display.setTextColour(Colour::lightMagenta);
  display.setBackgroundColour(Colour::black);
  // Gives columns 1 to 4 the colours 13 on 0, while the rest of the row keeps 15 on 5 from the
  // clear. The console output then starts at column 3 and so crosses from one pair of colours into
  // the other.
  display.showText("....");
  display.setTextPosition(1, 3);
  // FF, NUL, BEL and ESC are not interpreted: each takes a cell.
  display.consoleWrite(text({'A', 12, 0, 7, 27}));
  EXPECT_EQ(display.cells().at(1, 3), (Cell{'A', 13, 0}));  // over shown text: its colours
  EXPECT_EQ(display.cells().at(1, 4), (Cell{12, 13, 0}));   // form feed is the ♀ glyph
  EXPECT_EQ(display.cells().at(1, 5), (Cell{' ', 15, 5}));  // code 0 a blank, cleared colours
  EXPECT_EQ(display.cells().at(1, 6), (Cell{7, 15, 5}));
  EXPECT_EQ(display.cells().at(1, 7), (Cell{27, 15, 5}));
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 8);
}

TEST(DisplayConsole, BackspaceMovesWithoutErasing) {
  DisplayFacility display;
  // The backspace leaves the position on the 'b' in column 2 with both letters still shown.
  display.consoleWrite("ab\b");
  EXPECT_EQ(display.cells().rowText(1).substr(0, 2), "ab");
  // The backspace moves to column 1, the space overwrites the 'a', and the carriage return goes
  // back to column 1. Only the space changes a cell.
  display.consoleWrite("\b \r");  // the PC's own way of blanking a cell
  EXPECT_EQ(display.cells().rowText(1).substr(0, 2), " b");
  EXPECT_EQ(display.column(), 1);
}

TEST(DisplayConsole, ScrollsTheWholeScreenInTheColoursOfTheLastClear) {
  DisplayFacility display;
  display.setTextColour(Colour::white);
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  // The current colours now differ from those of the clear, so the check of the new rows can tell
  // which of the two pairs a console scroll uses.
  display.setBackgroundColour(Colour::black);
  display.setTextColour(Colour::lightGreen);
  display.setTextWindow(10, 10, 12, 20);  // the console ignores the window
  display.setTextPosition(10, 10);
  display.showText("window");
  // The full window has to be restored first; otherwise the positions 1,1 and 25,1 would be
  // clamped into rows 10 to 12.
  display.setTextWindow(1, 1, 25, 80);
  display.setTextPosition(1, 1);
  display.showText("top");
  display.setTextPosition(25, 1);
  display.showText("bottom");
  // Two line feeds on row 25 scroll twice: "bottom" goes from row 25 to 23, "window" from row 10
  // to 8. Texts keep their own colours as they move, and the two rows that come in are blank in 15
  // on 5, not in the current 10 on 0.
  display.consoleWrite("\r\n\n");
  EXPECT_EQ(display.cells().rowText(23).substr(0, 6), "bottom");
  EXPECT_EQ(display.cells().rowText(8).substr(9, 6), "window");
  EXPECT_EQ(display.cells().at(23, 1), (Cell{'b', 10, 0}));
  EXPECT_EQ(display.cells().rowText(1).substr(0, 3), "   ");  // "top" went off the screen
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(display.cells().at(r, c), (Cell{' ', 15, 5})) << r << ',' << c;
  EXPECT_EQ(display.row(), 25);
  EXPECT_EQ(display.column(), 1);
}

TEST(DisplayConsole, PromptAfterAScreenPushesItsTextsUp) {
  // A screen text on row 4 ending at column 79, then two empty records and a pause prompt:
  // three line breaks past the bottom row.
  DisplayFacility display;
  display.setTextPosition(4, 25);
  display.showText("title");
  display.setTextPosition(24, 42);
  // Thirty-six letters from column 42 end at column 77, and the two zero bytes fill 78 and 79. One
  // more byte would fill column 80 and wrap, adding a line break and shifting all the rows
  // expected below.
  display.showText(std::string(36, 'v') + text({0, 0}));
  ASSERT_EQ(display.column(), 80);
  // This line break only moves from row 24 to row 25; nothing scrolls yet.
  display.consoleWrite("\r\n");  // second empty record
  display.consoleWrite("\r\n");  // third empty record
  // The first break here scrolls for the second time, PROMPT is written on row 25, and the last
  // break scrolls once more. With three scrolls in all, the title moves from row 4 to 1, the
  // letters from row 24 to 21, and the prompt itself ends on row 24.
  display.consoleWrite("\r\nPROMPT\r\n");
  EXPECT_EQ(display.cells().rowText(1).substr(24, 5), "title");
  EXPECT_EQ(display.cells().rowText(21).substr(41, 36), std::string(36, 'v'));
  EXPECT_EQ(display.cells().rowText(24).substr(0, 7), "PROMPT ");
  EXPECT_EQ(display.row(), 25);
  EXPECT_EQ(display.column(), 1);
}

// ------------------------------------------------------------------ modes

TEST(DisplayModes, GraphicsModeIsBlackWithThirtyRowsAndResetsWindowAndPosition) {
  DisplayFacility display;
  display.setTextColour(Colour::lightMagenta);
  display.setBackgroundColour(Colour::cyan);
  // A small window and a position inside it, so that reaching 30,80 after the mode change proves
  // the window was widened to the full screen.
  display.setTextWindow(5, 5, 10, 10);
  display.setTextPosition(7, 7);
  display.setScreenMode(graphicsMode18);
  EXPECT_TRUE(display.graphicsMode());
  EXPECT_EQ(display.cells().rows(), 30);
  EXPECT_EQ(display.cells().columns(), 80);
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 1);
  // The cyan background set before the mode change is gone: the mode starts on black.
  EXPECT_EQ(display.backgroundColour(), 0);
  EXPECT_TRUE(litPixels(display.framebuffer()).empty());
  display.setTextPosition(30, 80);
  EXPECT_EQ(display.row(), 30);
  EXPECT_EQ(display.column(), 80);
}

TEST(DisplayModes, StartUpModeAgainIsClearedLightGreyOnBlack) {
  DisplayFacility display;
  display.setTextColour(Colour::white);
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  display.setScreenMode(graphicsMode18);
  display.setTextColour(Colour::lightMagenta);
  display.setBackgroundColour(Colour::cyan);
  display.setTextWindow(5, 5, 10, 10);
  display.showText("label");
  display.setPenColour(Colour::lightGreen);
  // Leaves lines, a label, a small window and changed colours behind, so that the return to text
  // mode has something to undo in each of them.
  display.drawRectangle(rectangleOutline, 4, 40, 636, 450);
  display.setScreenMode(startupMode);
  EXPECT_FALSE(display.graphicsMode());
  EXPECT_EQ(display.cells(), TextScreen(25, 80, Cell{' ', 7, 0}));
  EXPECT_EQ(display.textColour(), 7);
  EXPECT_EQ(display.backgroundColour(), 0);
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 1);
  // Reaching the far corner shows that the window 5,5 to 10,10 no longer applies.
  display.setTextPosition(25, 80);
  EXPECT_EQ(display.row(), 25);
  EXPECT_EQ(display.column(), 80);
  // The start-up colours are also those rows scrolled in by the console take.
  display.consoleWrite(std::string(25, '\n'));
  // Twenty-five line feeds from the bottom row replace all the rows. The white on magenta of the
  // clear made before the mode changes must not come back in them.
  EXPECT_EQ(display.cells().at(25, 1), (Cell{' ', 7, 0}));
}

TEST(DisplayModes, AnyOtherModeChangesNothing) {
  // A mode that is neither the start-up mode nor mode 18 is ignored without clearing: the text
  // stays, and the position remains four columns after column 4, at 8.
  for (const int mode : {0, 3, 12, 19, -2}) {
    SCOPED_TRACE(mode);
    DisplayFacility display;
    display.setTextPosition(3, 4);
    display.showText("kept");
    display.setScreenMode(mode);
    EXPECT_FALSE(display.graphicsMode());
    EXPECT_EQ(display.cells().rowText(3).substr(3, 4), "kept");
    EXPECT_EQ(display.column(), 8);
  }
}

// Without pixels mode 18 is the same screen of cells: the same operations leave the same cells,
// position and colours, and the picture black.
TEST(DisplayModes, WithoutPixelsKeepEverythingButThePicture) {
  // Two displays that differ only in whether they keep a picture; the loop sends both the same
  // calls, so any difference in cells, position or colours comes from that choice.
  DisplayFacility shown, unseen(DisplayFacility::Pixels::none);
  for (DisplayFacility* d : {&shown, &unseen}) {
    d->setScreenMode(graphicsMode18);
    d->setPenColour(Colour::lightGreen);
    d->drawRectangle(rectangleOutline, 4, 40, 636, 450);
    d->movePen(65, 60);
    d->drawLineTo(590, 400);
    d->setTextColour(Colour::lightMagenta);
    d->setTextPosition(4, 6);
    d->showText(text({'R', 0, 0}));
    // From row 28 two line breaks reach row 30, where the prompt is written, and the third
    // scrolls. The display without pixels thus has to scroll its cells too, with no picture to
    // move.
    d->setTextPosition(28, 1);
    d->consoleWrite("\r\n\r\n      PRESS KEY\r\n");
    d->clearScreen();
    // Setting the mode again clears the picture, so the lit pixels checked below come from the
    // text written after it and not from the lines drawn earlier.
    d->setScreenMode(graphicsMode18);
    d->consoleWrite("again");
  }
  EXPECT_TRUE(unseen.graphicsMode());
  EXPECT_EQ(unseen.cells(), shown.cells());
  EXPECT_EQ(unseen.row(), shown.row());
  EXPECT_EQ(unseen.column(), shown.column());
  EXPECT_EQ(unseen.textColour(), shown.textColour());
  EXPECT_EQ(unseen.backgroundColour(), shown.backgroundColour());
  EXPECT_FALSE(litPixels(shown.framebuffer()).empty());
  EXPECT_TRUE(litPixels(unseen.framebuffer()).empty());
}

// ------------------------------------------------------------------ lines and rectangles

struct LineCase {
  const char* name;
  double x0, y0, x1, y1;
  Pixels expected;
};

TEST(DisplayLines, SetOnePixelPerStepWithBothEndsAndNearestPixels) {
  // Ends are rounded first, halves away from zero: 639.5 becomes 640 and -0.5 becomes -1, both off
  // the screen. From 0,0 to 4,2 the rows are 0, 0.5, 1, 1.5 and 2, which round to 0, 1, 1, 2 and
  // 2. Drawn from the other end the halves go the other way, so x = 1 gets row 0 instead of 1: the
  // direction of a line is part of its result.
  const LineCase cases[] = {
      {"a point", 10.4, 20.6, 10.4, 20.6, {{10, 21}}},
      {"horizontal", 3, 5, 7, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
      {"vertical, upwards", 2, 9, 2, 6, {{2, 6}, {2, 7}, {2, 8}, {2, 9}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow: halves step towards the end",
       0,
       0,
       4,
       2,
       {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"shallow, drawn backwards", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"halves round away from zero", 0.5, 0.5, 2.5, 0.5, {{1, 1}, {2, 1}, {3, 1}}},
      {"below a half rounds down", 0.49, 1.49, 2.49, 1.49, {{0, 1}, {1, 1}, {2, 1}}},
      {"a negative half rounds away from zero", -0.5, 3, -0.5, 5, {}},
      {"starting off the left edge", -2.5, 3, 1.4, 3, {{0, 3}, {1, 3}}},
      {"bottom-right corner", 639.4, 479.4, 639.4, 479.4, {{639, 479}}},
      {"just off the right edge", 639.5, 10, 639.5, 12, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayFacility display;
    display.setScreenMode(graphicsMode18);
    display.setPenColour(Colour::lightCyan);
    display.movePen(c.x0, c.y0);
    display.drawLineTo(c.x1, c.y1);
    EXPECT_EQ(litPixels(display.framebuffer()), c.expected);
    // The set holds no colours, so each expected pixel is also checked for the pen's colour, 11.
    for (const auto& [x, y] : c.expected) EXPECT_EQ(display.framebuffer().at(x, y), 11);
  }
}

TEST(DisplayLines, EndBecomesTheCurrentPoint) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.movePen(10, 10);
  display.drawLineTo(12, 10);
  // No move of the pen comes between the two lines; the second starts at 12,10, where the first
  // ended, and the corner pixel belongs to both.
  display.drawLineTo(12, 12);
  EXPECT_EQ(litPixels(display.framebuffer()),
            (Pixels{{10, 10}, {11, 10}, {12, 10}, {12, 11}, {12, 12}}));
}

// A line partly off the screen sets exactly those pixels of the whole line that lie on it: the
// same line moved wholly onto the screen, moved back, is the oracle.
struct ClippedLineCase {
  double x0, y0, x1, y1;
  int shiftX, shiftY;  // moves the line wholly onto the screen
};

TEST(DisplayLines, AreCutAtTheScreenEdgesAsTheWholeLineWouldBeDrawn) {
  const ClippedLineCase cases[] = {
      {-100, 50, 300, 150, 200, 0},  // off the left edge, shallow
      {500, 60, 800, 30, -300, 0},   // off the right edge, rising
      {20, -50, 60, 300, 0, 100},    // off the top, steep
      {10, 400, 170, 600, 0, -200},  // off the bottom, the chart's low levels
      {-30, -40, 50, 20, 100, 100},  // off a corner
      {600, 470, 700, 495, -300, -300},
      {300, 150, -100, 50, 200, 0},  // drawn leftwards off the left edge
      {60, 300, 20, -50, 0, 100},    // drawn upwards off the top
      {800, 30, 500, 60, -300, 0},   // drawn leftwards from beyond the right edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << ',' << c.y0 << " - " << c.x1 << ',' << c.y1);
    DisplayFacility cut, whole;
    cut.setScreenMode(graphicsMode18);
    whole.setScreenMode(graphicsMode18);
    cut.movePen(c.x0, c.y0);
    cut.drawLineTo(c.x1, c.y1);
    // For the first case the line runs from 100,50 to 500,150. Its pixel at x = 200 corresponds to
    // x = 0 of the cut line, and those further left are dropped when moved back.
    whole.movePen(c.x0 + c.shiftX, c.y0 + c.shiftY);
    whole.drawLineTo(c.x1 + c.shiftX, c.y1 + c.shiftY);
    Pixels expected;
    for (const auto& [x, y] : litPixels(whole.framebuffer())) {
      const int bx = x - c.shiftX, by = y - c.shiftY;
      if (bx >= 0 && bx < Framebuffer::width && by >= 0 && by < Framebuffer::height)
        expected.insert({bx, by});
    }
    // Guards the comparison: with nothing expected, a display that drew nothing would pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(litPixels(cut.framebuffer()), expected);
  }
}

TEST(DisplayLines, FarOffTheScreenCostNothingAndDrawWhatCrossesIt) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  // A loop over each pixel between these ends would take about 2 * 10^12 steps, so the part off
  // the screen has to be skipped by arithmetic. Both ends have y = 240, so the visible part is
  // exactly row 240.
  display.movePen(-1e12, 240);
  display.drawLineTo(1e12, 240);
  display.movePen(-1e9, -1e9);
  display.drawLineTo(-1e9, 1e9);  // wholly off the screen
  Pixels row240;
  for (int x = 0; x < Framebuffer::width; ++x) row240.insert({x, 240});
  EXPECT_EQ(litPixels(display.framebuffer()), row240);
}

// The line in closed form, one division per pixel: along the major axis pixel k of n has the
// minor offset k * minor / n rounded to the nearest, halves towards the end point; only the
// steps whose major coordinate lies on the screen are looked at.
Pixels closedFormLine(long long x0, long long y0, long long x1, long long y1) {
  const long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  // The axis with the longer distance takes one step per pixel. On a tie either axis would give
  // the same pixels, since both coordinates then change by one at each step.
  const bool xMajor = dx >= dy;
  const long long n = xMajor ? dx : dy, span = xMajor ? dy : dx;
  const long long major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const long long majorStep = (xMajor ? x1 < x0 : y1 < y0) ? -1 : 1;
  const long long minorStep = (xMajor ? y1 < y0 : x1 < x0) ? -1 : 1;
  const long long majorSize = xMajor ? Framebuffer::width : Framebuffer::height;
  // The first step that reaches the screen: going right from x = -100 it is step 100, going left
  // from x = 700 it is step 700 - 639 = 61. A start already on the screen gives a value of zero or
  // less, and the maximum makes it 0.
  const long long kFirst = std::max(0LL, majorStep > 0 ? -major0 : major0 - (majorSize - 1));
  // The last step on the screen, or the end of the line if that comes sooner. When the line misses
  // the screen along this axis, the last step is smaller than the first and the loop does not run.
  const long long kLast = std::min(n, majorStep > 0 ? majorSize - 1 - major0 : major0);
  Pixels pixels;
  for (long long k = kFirst; k <= kLast; ++k) {
    const long long major = major0 + majorStep * k;
    // Adding n before dividing by 2n rounds to the nearest: with n = 4 and span = 2, step 1 gives
    // (4 + 4) / 8 = 1 and step 3 gives (12 + 4) / 8 = 2. The sign is applied after rounding, so
    // halves go towards the end in both directions. A line of one point has n = 0 and would divide
    // by zero. Ends within 2^29 keep the product at or below 2^61, which fits in 64 bits.
    const long long minor = minor0 + minorStep * (n == 0 ? 0 : (2 * k * span + n) / (2 * n));
    const long long x = xMajor ? major : minor, y = xMajor ? minor : major;
    // The step range covers only the major axis; the minor coordinate may still be off the screen.
    if (x >= 0 && x < Framebuffer::width && y >= 0 && y < Framebuffer::height)
      pixels.insert({static_cast<int>(x), static_cast<int>(y)});
  }
  return pixels;
}

TEST(DisplayLines, SetThePixelsOfTheClosedFormForAnyEnds) {
  // The fixed seed repeats the same lines on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 random(2024);
  // Ends on the screen, around it, and far out, up to the 2^29 pixels coordinates are held at.
  const long long reaches[] = {700, 3000, 1LL << 20, 1LL << 29};
  DisplayFacility display;  // mode 18 again for every line: black again
  for (const long long reach : reaches) {
    SCOPED_TRACE(reach);
    std::uniform_int_distribution<long long> coordinate(-reach, reach);
    for (int line = 0; line < 120; ++line) {
      long long end[4];
      for (long long& v : end) v = coordinate(random);
      // Every other line has one end on the screen, so that most of them cross it; some run
      // along an axis.
      if (line % 2 == 0) {
        end[0] = std::uniform_int_distribution<long long>(0, Framebuffer::width - 1)(random);
        end[1] = std::uniform_int_distribution<long long>(0, Framebuffer::height - 1)(random);
      }
      // Copying a coordinate makes the line horizontal here and vertical in the next case. It
      // comes after the end on the screen is chosen and changes only the second end, so an
      // even-numbered line keeps its visible start.
      if (line % 5 == 1) end[3] = end[1];
      if (line % 5 == 2) end[2] = end[0];
      // One display serves all the lines, so the previous picture has to be cleared before each,
      // or its pixels would be counted too.
      display.setScreenMode(graphicsMode18);
      display.setPenColour(Colour::lightCyan);
      // The conversion is exact: a double holds whole numbers up to 2^53, far beyond the 2^29 used
      // here.
      display.movePen(static_cast<double>(end[0]), static_cast<double>(end[1]));
      display.drawLineTo(static_cast<double>(end[2]), static_cast<double>(end[3]));
      ASSERT_EQ(litPixels(display.framebuffer()), closedFormLine(end[0], end[1], end[2], end[3]))
          << end[0] << ',' << end[1] << " - " << end[2] << ',' << end[3];
    }
  }
}

// Two opposite corners in either order and the pixels of the outline between them.
struct RectangleCase {
  const char* name;
  double x1, y1, x2, y2;
  Pixels expected;
};

TEST(DisplayRectangles, AreOnePixelOutlinesThroughBothCorners) {
  // The inner pixels 11,21 and 12,21 are missing from the expected sets, so a filled rectangle
  // would fail. Sides beyond the screen are left out and not moved to its edge: from -5,-5 to 2,2
  // only column 2 and row 2 appear.
  const RectangleCase cases[] = {
      {"corners in order",
       10,
       20,
       13,
       22,
       {{10, 20},
        {11, 20},
        {12, 20},
        {13, 20},
        {10, 21},
        {13, 21},
        {10, 22},
        {11, 22},
        {12, 22},
        {13, 22}}},
      {"corners swapped",
       13,
       22,
       10,
       20,
       {{10, 20},
        {11, 20},
        {12, 20},
        {13, 20},
        {10, 21},
        {13, 21},
        {10, 22},
        {11, 22},
        {12, 22},
        {13, 22}}},
      {"rounded corners",
       9.5,
       19.6,
       12.5,
       21.5,
       {{10, 20},
        {11, 20},
        {12, 20},
        {13, 20},
        {10, 21},
        {13, 21},
        {10, 22},
        {11, 22},
        {12, 22},
        {13, 22}}},
      {"a line", 5, 7, 5, 9, {{5, 7}, {5, 8}, {5, 9}}},
      {"top and left sides off the screen", -5, -5, 2, 2, {{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}}},
      {"bottom and right sides off the screen",
       637,
       477,
       700,
       500,
       {{637, 477}, {638, 477}, {639, 477}, {637, 478}, {637, 479}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayFacility display;
    display.setScreenMode(graphicsMode18);
    display.setPenColour(Colour::lightGreen);
    display.drawRectangle(rectangleOutline, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(litPixels(display.framebuffer()), c.expected);
  }
}

TEST(DisplayRectangles, LeaveTheCurrentPointWhereItWas) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.movePen(100, 100);
  display.drawRectangle(rectangleOutline, 10, 10, 20, 20);
  DisplayFacility withoutRectangle;
  withoutRectangle.setScreenMode(graphicsMode18);
  withoutRectangle.drawRectangle(rectangleOutline, 10, 10, 20, 20);
  // The pen is placed after the rectangle here, so its point is 100,100 whatever the rectangle
  // did. Equal pictures then mean that the rectangle in the other display did not move it.
  withoutRectangle.movePen(100, 100);
  display.drawLineTo(103, 100);
  withoutRectangle.drawLineTo(103, 100);
  EXPECT_EQ(display.framebuffer(), withoutRectangle.framebuffer());
  // No pen colour was chosen, so this also fixes the pen's colour at the start of mode 18: 15.
  EXPECT_EQ(display.framebuffer().at(101, 100), 15);
}

TEST(DisplayRectangles, OtherControlsDrawNothing) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.drawRectangle(3, 10, 10, 20, 20);
  EXPECT_TRUE(litPixels(display.framebuffer()).empty());
}

TEST(DisplayLines, DrawNothingInTextMode) {
  DisplayFacility display;
  display.setPenColour(Colour::lightGreen);
  display.drawRectangle(rectangleOutline, 4, 40, 636, 450);
  display.movePen(0, 0);
  display.drawLineTo(639, 479);
  // Drawing in text mode is dropped: it reaches neither the picture nor, as the next check shows,
  // the cells.
  EXPECT_TRUE(litPixels(display.framebuffer()).empty());
  EXPECT_EQ(display.cells(), TextScreen(25, 80, Cell{' ', 7, 0}));
}

// ------------------------------------------------------------------ text on the graphics screen

// Checks that the cell's 8 x 16 pixels show the glyph in foreground on background.
void expectGlyphCell(const Framebuffer& picture, int row, int column, std::uint8_t code,
                     std::uint8_t fg, std::uint8_t bg) {
  // The byte code is the index into the font. The cell's top left pixel is 8 * (column - 1), 16 *
  // (row - 1), so cell 27,78 starts at 616,416. A failed assertion leaves only this helper; the
  // calling test goes on.
  const Glyph& glyph = font8x16[code];
  for (int y = 0; y < glyphHeight; ++y)
    for (int x = 0; x < glyphWidth; ++x)
      ASSERT_EQ(picture.at(8 * (column - 1) + x, 16 * (row - 1) + y),
                glyphPixel(glyph, x, y) ? fg : bg)
          << "cell " << row << ',' << column << " pixel " << x << ',' << y;
}

TEST(DisplayGraphicsText, PaintsGlyphsOnTheBackgroundOverLinesAndKeepsTheCells) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setPenColour(Colour::lightGrey);
  display.movePen(0, 420);
  // Row 27 covers the pixel rows 416 to 431, so the line passes behind the label.
  display.drawLineTo(639, 420);  // through row 27
  display.setTextColour(Colour::lightMagenta);
  display.setTextPosition(27, 78);
  display.showText(text({'f', 0, 0}));
  expectGlyphCell(display.framebuffer(), 27, 78, 'f', 13, 0);
  // The zero bytes paint full blank cells: the line is erased under them in the background colour
  // instead of showing through.
  expectGlyphCell(display.framebuffer(), 27, 79, ' ', 13, 0);
  expectGlyphCell(display.framebuffer(), 27, 80, ' ', 13, 0);
  EXPECT_EQ(display.framebuffer().at(8 * 77 - 1, 420), 7);  // the line beside the label stays
  EXPECT_EQ(display.cells().at(27, 78), (Cell{'f', 13, 0}));
  // Filling column 80 wraps to row 28 without scrolling, as this mode has 30 rows; a scroll would
  // also have moved the line.
  EXPECT_EQ(display.row(), 28);
  EXPECT_EQ(display.column(), 1);
}

TEST(DisplayGraphicsText, UsesTheBackgroundColourAndCyrillicGlyphs) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setTextColour(Colour::yellow);
  display.setBackgroundColour(Colour::blue);
  display.setTextPosition(2, 3);
  display.showText("Жx"_cp);
  expectGlyphCell(display.framebuffer(), 2, 3, 0x86, 14, 1);
  expectGlyphCell(display.framebuffer(), 2, 4, 'x', 14, 1);
  // Pixel 15,16 is the last one of column 2 on the top line of row 2; the text starts at x = 16.
  EXPECT_EQ(display.framebuffer().at(15, 16), 0);  // left of the text
}

TEST(DisplayGraphicsText, ScrollsTheWindowsPixelsOnly) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setPenColour(Colour::lightGreen);
  display.movePen(0, 40);
  display.drawLineTo(639, 40);  // row 3, inside and outside the window's columns
  // Columns 2 and 3 are the pixels 8 to 23, and row 3 is the pixel rows 32 to 47, so the line at y
  // = 40 runs through the window and out on both sides.
  display.setTextWindow(2, 2, 3, 3);
  display.setBackgroundColour(Colour::red);
  display.showText("abcde");  // a b / c d, scrolled: c d / e
  EXPECT_EQ(display.cells().at(2, 2).code, 'c');
  EXPECT_EQ(display.cells().at(3, 2).code, 'e');
  expectGlyphCell(display.framebuffer(), 2, 2, 'c', 7, 4);
  expectGlyphCell(display.framebuffer(), 3, 2, 'e', 7, 4);
  expectGlyphCell(display.framebuffer(), 3, 3, ' ', 7, 4);
  // Pixels 7 and 24 are the nearest neighbours of the window, so a scroll that moved even one
  // pixel column too many would lose the line there.
  EXPECT_EQ(display.framebuffer().at(7, 40), 10);   // left of the window
  EXPECT_EQ(display.framebuffer().at(24, 40), 10);  // right of it
}

TEST(DisplayGraphicsConsole, WritesWhiteOnBlackWhateverTheTextColours) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setTextColour(Colour::lightMagenta);
  display.setBackgroundColour(Colour::green);
  display.setTextPosition(28, 1);
  display.consoleWrite("Ok");
  // Unlike in text mode, where console output takes the colours already in the cell, here it is 15
  // on 0, in the picture and in the cell alike.
  expectGlyphCell(display.framebuffer(), 28, 1, 'O', 15, 0);
  expectGlyphCell(display.framebuffer(), 28, 2, 'k', 15, 0);
  EXPECT_EQ(display.cells().at(28, 1), (Cell{'O', 15, 0}));
}

TEST(DisplayGraphicsConsole, LineFeedPastRow30MovesThePictureUp16Pixels) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);
  display.setPenColour(Colour::lightGreen);
  display.movePen(100, 40);
  display.drawLineTo(100, 479);
  display.setTextPosition(30, 1);
  display.showText("last");
  // A copy, since the display's own picture changes with the next write and there would be nothing
  // left to compare with.
  const Framebuffer before = display.framebuffer();
  display.consoleWrite("\r\n");
  // After the scroll each pixel row shows what stood 16 rows lower; the last 16, from 480 - 16 =
  // 464 on, are black. The vertical line and the text on row 30 give both parts of the comparison
  // something to catch.
  const Framebuffer& after = display.framebuffer();
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      ASSERT_EQ(after.at(x, y), y < 464 ? before.at(x, y + 16) : 0) << x << ',' << y;
  EXPECT_EQ(display.cells().rowText(29).substr(0, 4), "last");
  // The new row takes the console's white on black of this mode, although the text shown just
  // before used another colour setting.
  EXPECT_EQ(display.cells().at(30, 1), (Cell{' ', 15, 0}));
  EXPECT_EQ(display.row(), 30);
  EXPECT_EQ(display.column(), 1);
}

}  // namespace
}  // namespace orma
