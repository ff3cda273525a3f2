#include "display/frame.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "records/cp866.hpp"
#include "tests/display/mini_terminal.hpp"

namespace orma {
namespace {

TerminalCapabilities terminalOf(int rows, GraphicsProtocol protocol = GraphicsProtocol::braille,
                                CellSize cell = {}) {
  TerminalCapabilities terminal;
  terminal.rows = rows;
  terminal.cell = cell;
  terminal.protocol = protocol;
  return terminal;
}

/// A terminal of `terminal`'s size that takes a whole frame's sequences, and what it shows.
class PaintedTerminal {
 public:
  explicit PaintedTerminal(const TerminalCapabilities& terminal)
      : capabilities(terminal),
        screen(TerminalGrid(terminal.rows, terminal.columns), MiniTerminal::Takes::frames) {}
  /// Paints `display` and gives the bytes sent.
  std::string paint(const DisplayFacility& display) {
    FrameUpdate update = paintFrame(std::move(shown), display, capabilities);
    shown = std::move(update.shown);
    screen.apply(update.bytes);
    return update.bytes;
  }
  /// The placed images that transmit a picture (a=T), as their first chunks.
  std::vector<MiniTerminal::Image> kittyImages() const {
    std::vector<MiniTerminal::Image> images;
    for (const MiniTerminal::Image& image : screen.images())
      if (image.bytes.find("a=T") != std::string::npos) images.push_back(image);
    return images;
  }

  TerminalCapabilities capabilities;
  ShownFrame shown;
  MiniTerminal screen;
};

void expectShows(const PaintedTerminal& t, const TerminalGrid& wanted, int row, int column) {
  expectLooksLike(MiniTerminal(gridRows(t.screen.grid(), 1, wanted.rows())), wanted);
  EXPECT_EQ(t.screen.row(), row);
  EXPECT_EQ(t.screen.column(), column);
  EXPECT_TRUE(t.screen.cursorShown());
}

DisplayFacility dialogScreen() {
  DisplayFacility d;
  d.setBackgroundColour(Colour::magenta);
  d.setTextColour(Colour::white);
  d.clearScreen();
  d.consoleWrite("          ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА\r\n"_cp);
  // The answer goes into a field of colours of its own.
  d.setTextColour(Colour::yellow);
  d.setBackgroundColour(Colour::blue);
  d.showText("     ");
  d.setTextPosition(2, 1);
  return d;
}

// Whatever happens to the screen, each paint leaves the terminal showing it, the cursor at the
// text position, and a paint with nothing changed sends nothing.
TEST(PaintFrame, TheTerminalShowsTheScreenAfterEveryPaint) {
  for (const int rows : {25, 40}) {
    SCOPED_TRACE(rows);
    PaintedTerminal t(terminalOf(rows));
    DisplayFacility d = dialogScreen();
    std::mt19937 random(25);
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(step);
      t.paint(d);
      expectShows(t, terminalCells(d.cells()), d.row(), d.column());
      EXPECT_EQ(t.paint(d), "");
      d.setTextColour(static_cast<int>(random() % 16));
      d.setBackgroundColour(static_cast<int>(random() % 8));
      if (step % 10 == 9) d.clearScreen();
      d.setTextPosition(1 + static_cast<int>(random() % textModeRows),
                        1 + static_cast<int>(random() % screenColumns));
      d.showText(std::string(random() % 120, static_cast<char>(0x80 + random() % 64)));
      d.consoleWrite(step % 3 == 0 ? "\r\n" : "x");
    }
  }
}

// The colours of the cell at the cursor are selected in advance, so a typed character is sent
// alone.
TEST(PaintFrame, AnEchoIsTheCharacterAlone) {
  for (const ColourDepth depth : {ColourDepth::standard16, ColourDepth::trueColour}) {
    SCOPED_TRACE(static_cast<int>(depth));
    TerminalCapabilities terminal = terminalOf(25);
    terminal.depth = depth;
    PaintedTerminal t(terminal);
    DisplayFacility d = dialogScreen();
    t.paint(d);
    d.consoleWrite("Ж"_cp);
    EXPECT_EQ(t.paint(d), "\x1b[?25l\xd0\x96\x1b[?25h");
  }
}

DisplayFacility chartScreen() {
  DisplayFacility d;
  d.setScreenMode(graphicsMode18);
  d.setPenColour(Colour::lightGreen);
  d.drawRectangle(rectangleOutline, 4, 40, 636, 450);
  d.setTextPosition(4, 6);
  d.showText("R");
  d.setTextPosition(28, 1);
  d.consoleWrite("\r\n\r\n      PRESS KEY \" ENTER \"\r\n");
  return d;
}

// True when the sixel string draws a pass in colour 0, black, beyond defining its register.
bool drawsBlack(const std::string& sixel) {
  for (std::size_t at = sixel.find("#0"); at != std::string::npos; at = sixel.find("#0", at + 2)) {
    const char next = at + 2 < sixel.size() ? sixel[at + 2] : '\0';
    if (next != ';' && (next < '0' || next > '9')) return true;
  }
  return false;
}

// Over the cleared terminal the picture's black is left to the black cells behind it; a band
// sent again over the picture draws its black, which covers what the band showed before.
TEST(PaintFrame, SixelBlackIsDrawnOnlyOverAPictureShownBefore) {
  PaintedTerminal t(terminalOf(31, GraphicsProtocol::sixel));
  DisplayFacility d = chartScreen();
  t.paint(d);
  ASSERT_EQ(t.screen.images().size(), 1u);
  EXPECT_FALSE(drawsBlack(t.screen.images()[0].bytes));
  t.screen.clearImages();
  d.consoleWrite("x");  // typed at the prompt
  t.paint(d);
  ASSERT_EQ(t.screen.images().size(), 1u);
  EXPECT_TRUE(drawsBlack(t.screen.images()[0].bytes));
}

// A terminal with fewer than 30 rows shows the bottom rows of the graphics screen, where the
// prompt and the answer are.
TEST(PaintFrame, BrailleShowsTheBottomRowsOnASmallTerminal) {
  const struct {
    int rows;
    int first;  // screen row at terminal row 1
  } cases[] = {{31, 1}, {30, 1}, {27, 4}, {25, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    PaintedTerminal t(terminalOf(c.rows));
    DisplayFacility text = dialogScreen();
    t.paint(text);
    DisplayFacility d = chartScreen();
    t.paint(d);
    const TerminalGrid all = brailleCells(d.framebuffer(), d.cells());
    expectShows(t, gridRows(all, c.first, graphicsModeRows), d.row() - c.first + 1, d.column());
    d.consoleWrite("1");
    t.paint(d);
    expectShows(t, gridRows(brailleCells(d.framebuffer(), d.cells()), c.first, graphicsModeRows),
                d.row() - c.first + 1, d.column());
  }
}

TEST(PaintFrame, ASmallTerminalIsAskedToGrowOnce) {
  for (const GraphicsProtocol protocol : {GraphicsProtocol::braille, GraphicsProtocol::kitty}) {
    SCOPED_TRACE(static_cast<int>(protocol));
    TerminalCapabilities small = terminalOf(20, protocol);
    small.columns = 60;
    const DisplayFacility d = dialogScreen();
    FrameUpdate asked = paintFrame(ShownFrame{}, d, small);
    EXPECT_NE(asked.bytes.find("Please enlarge the terminal to at least 80 x 25 (now 60 x 20)"),
              std::string::npos);
    EXPECT_EQ(asked.bytes.find(kittyDeleteAll()) == 0, protocol == GraphicsProtocol::kitty);
    FrameUpdate again = paintFrame(asked.shown, d, small);
    EXPECT_EQ(again.bytes, "");
    // Grown, it shows the screen again.
    PaintedTerminal t(terminalOf(25, protocol));
    t.shown = again.shown;
    t.paint(d);
    expectShows(t, terminalCells(d.cells()), d.row(), d.column());
  }
}

// A typed character re-sends only the kitty image of its cell row; many changed rows, the whole
// picture.
TEST(PaintFrame, KittySendsTheChangedRows) {
  PaintedTerminal t(terminalOf(31, GraphicsProtocol::kitty));
  DisplayFacility d = chartScreen();
  t.paint(d);
  ASSERT_EQ(t.kittyImages().size(), 1u);
  EXPECT_NE(t.kittyImages()[0].bytes.find(",i=1,"), std::string::npos);
  EXPECT_NE(t.kittyImages()[0].bytes.find(",r=30,"), std::string::npos);
  EXPECT_EQ(t.kittyImages()[0].row, 1);

  const int typedRow = d.row();  // from 1
  t.screen.clearImages();
  d.consoleWrite("1");
  const std::string echo = t.paint(d);
  EXPECT_NE(echo.find(kittyDelete(100 + typedRow - 1)), std::string::npos);
  ASSERT_EQ(t.kittyImages().size(), 1u);
  EXPECT_NE(t.kittyImages()[0].bytes.find(",i=" + std::to_string(100 + typedRow - 1) + ","),
            std::string::npos);
  EXPECT_NE(t.kittyImages()[0].bytes.find(",r=1,"), std::string::npos);
  EXPECT_EQ(t.kittyImages()[0].row, typedRow);

  t.screen.clearImages();
  for (int i = 0; i < 9; ++i) d.consoleWrite("\r\n");  // every row moves
  t.paint(d);
  ASSERT_EQ(t.kittyImages().size(), 1u);
  EXPECT_NE(t.kittyImages()[0].bytes.find(",i=1,"), std::string::npos);
}

// The sixel band of a changed cell row is widened to whole sixel rows of six pixels, downwards
// where the picture allows, else upwards.
TEST(PaintFrame, SixelBandsCoverWholeSixelRows) {
  const struct {
    CellSize cell;   // of the terminal
    int changedRow;  // from 1
    int bandRow;     // terminal row of the band
    std::string raster;
  } cases[] = {
      {{8, 16}, 10, 10, "\"1;1;640;48"},   // 3 rows of 16 pixels
      {{8, 16}, 30, 28, "\"1;1;640;48"},   // the last row: widened upwards
      {{9, 18}, 10, 10, "\"1;1;720;18"},   // 18 pixels are three sixel rows
      {{10, 20}, 29, 28, "\"1;1;800;60"},  // 3 rows of 20 pixels, two of them above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.height << " pixels, row " << c.changedRow);
    PaintedTerminal t(terminalOf(31, GraphicsProtocol::sixel, c.cell));
    DisplayFacility d = chartScreen();
    t.paint(d);
    ASSERT_EQ(t.screen.images().size(), 1u);
    t.screen.clearImages();
    d.setTextPosition(c.changedRow, 40);
    d.showText("#");
    t.paint(d);
    ASSERT_EQ(t.screen.images().size(), 1u);
    EXPECT_EQ(t.screen.images()[0].row, c.bandRow);
    EXPECT_NE(t.screen.images()[0].bytes.find(c.raster), std::string::npos)
        << t.screen.images()[0].bytes.substr(0, 20);
  }
}

}  // namespace
}  // namespace orma
