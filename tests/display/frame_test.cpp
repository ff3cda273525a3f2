#include "display/frame.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bench/display_chart.hpp"
#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_sixel.hpp"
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

// The chart's screen at its pause: labels as text, the prompt under the chart, the picture
// scrolled up one row.
DisplayFacility labelledChart() {
  DisplayFacility d;
  drawChart(d);
  d.setTextWindow(1, 1, graphicsModeRows, screenColumns);
  const struct {
    int row, column;
    Colour colour;
    const char* text;
  } labels[] = {{4, 6, Colour::lightMagenta, "R"},
                {6, 5, Colour::lightGrey, "60"},
                {25, 5, Colour::lightGrey, "25"},
                {27, 6, Colour::lightGrey, "100  125          250          500"},
                {27, 71, Colour::lightGrey, "4000"},
                {27, 78, Colour::lightMagenta, "f"}};
  for (const auto& l : labels) {
    d.setTextColour(l.colour);
    d.setTextPosition(l.row, l.column);
    d.showText(l.text);
  }
  d.setTextPosition(28, 1);
  showChartPrompt(d);
  return d;
}

// Where a text stands in a grid: row and column (from 1), or 0, 0.
std::pair<int, int> findText(const TerminalGrid& grid, const std::u32string& text) {
  for (int r = 1; r <= grid.rows(); ++r)
    for (int c = 1; c + static_cast<int>(text.size()) - 1 <= grid.columns(); ++c) {
      bool here = true;
      for (std::size_t k = 0; k < text.size() && here; ++k)
        here = grid.at(r, c + static_cast<int>(k)).character == text[k];
      if (here) return {r, c};
    }
  return {0, 0};
}

// On a terminal with fewer than 30 rows the whole chart is shown in braille: its upper rows
// scaled into the rows above the prompt, every label legible in its column, the prompt and the
// answer at full size on the last two rows, the outer border's top and bottom both there.
TEST(PaintFrame, BrailleShowsTheWholeChartOnASmallTerminal) {
  for (const int rows : {24, 25, 27, 29, 30, 31}) {
    SCOPED_TRACE(rows);
    PaintedTerminal t(terminalOf(rows));
    t.paint(dialogScreen());
    DisplayFacility d = labelledChart();
    t.paint(d);
    const TerminalGrid shown = gridRows(t.screen.grid(), 1, std::min(rows, graphicsModeRows));
    const int promptRow = std::min(rows, graphicsModeRows) - 1;
    EXPECT_EQ(findText(shown, U"PRESS KEY \" ENTER \""), std::make_pair(promptRow, 7));
    for (const auto& [text, column] :
         std::initializer_list<std::pair<std::u32string, int>>{{U"R", 6},
                                                               {U"60", 5},
                                                               {U"25", 5},
                                                               {U"100", 6},
                                                               {U"125", 11},
                                                               {U"500", 37},
                                                               {U"4000", 71},
                                                               {U"f", 78}})
      EXPECT_EQ(findText(shown, text).second, column) << testing::PrintToString(text.size());
    EXPECT_LT(findText(shown, U"60").first, findText(shown, U"25").first);
    EXPECT_LT(findText(shown, U"25").first, findText(shown, U"100").first);
    // The outer border (light green) has its top and its bottom side in some rows, across
    // all but the labels that stand on it.
    int greenRows = 0;
    for (int r = 1; r < promptRow; ++r) {
      int green = 0;
      for (int c = 2; c <= 79; ++c)
        green += shown.at(r, c).character > U'\u2800' && shown.at(r, c).foreground == 10;
      greenRows += green >= 76;
    }
    EXPECT_EQ(greenRows, 2) << testing::PrintToString(shown.rows());
    EXPECT_EQ(t.screen.row(), promptRow + 1);
    EXPECT_EQ(t.screen.column(), 1);
    // The typed answer stands under the prompt.
    d.consoleWrite("1");
    t.paint(d);
    EXPECT_EQ(t.screen.grid().at(promptRow + 1, 1).character, U'1');
  }
}

TEST(PaintFrame, ASmallTerminalIsAskedToGrowOnce) {
  for (const GraphicsProtocol protocol : {GraphicsProtocol::braille, GraphicsProtocol::kitty}) {
    SCOPED_TRACE(static_cast<int>(protocol));
    TerminalCapabilities small = terminalOf(20, protocol);
    small.columns = 70;
    const DisplayFacility d = dialogScreen();
    FrameUpdate asked = paintFrame(ShownFrame{}, d, small);
    EXPECT_EQ(asked.bytes.find(kittyDeleteAll()) == 0, protocol == GraphicsProtocol::kitty);
    PaintedTerminal t(small);
    t.screen.apply(asked.bytes);
    // In Russian, then in English, each on a line of its own, centred, on black.
    const std::u32string russian = U"Увеличьте окно терминала до 80 x 24 (сейчас 70 x 20)";
    const std::u32string english = U"Please enlarge the terminal to at least 80 x 24 (now 70 x 20)";
    const auto [row, column] = findText(t.screen.grid(), russian);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 1 + (70 - static_cast<int>(russian.size())) / 2);
    EXPECT_EQ(findText(t.screen.grid(), english),
              std::make_pair(11, 1 + (70 - static_cast<int>(english.size())) / 2));
    for (int r = 1; r <= 20; ++r)
      for (int c = 1; c <= 70; ++c) ASSERT_EQ(t.screen.grid().at(r, c).background, 0);
    FrameUpdate again = paintFrame(asked.shown, d, small);
    EXPECT_EQ(again.bytes, "");
    // Grown to 80 x 24, it shows the screen again.
    PaintedTerminal grown(terminalOf(24, protocol));
    grown.shown = again.shown;
    grown.paint(d);
    expectShows(grown, gridRows(terminalCells(d.cells()), 1, 24), d.row(), d.column());
  }
}

// Narrower than the message, it is wrapped at blanks, every line centred.
TEST(PaintFrame, TheRequestToGrowIsWrappedWhereItIsTooLong) {
  TerminalCapabilities narrow = terminalOf(20);
  narrow.columns = 30;
  PaintedTerminal t(narrow);
  t.paint(dialogScreen());
  std::u32string all;
  for (int r = 1; r <= 20; ++r) {
    std::u32string line;
    for (int c = 1; c <= 30; ++c) line += t.screen.grid().at(r, c).character;
    const std::size_t first = line.find_first_not_of(U' ');
    if (first == std::u32string::npos) continue;
    const std::size_t last = line.find_last_not_of(U' ');
    EXPECT_LE(static_cast<int>(first) - static_cast<int>(29 - last), 1) << r << " is not centred";
    EXPECT_GE(static_cast<int>(first) - static_cast<int>(29 - last), -1) << r;
    all += line.substr(first, last - first + 1) + U' ';
  }
  EXPECT_EQ(all,
            U"Увеличьте окно терминала до 80 x 24 (сейчас 30 x 20) Please enlarge the "
            U"terminal to at least 80 x 24 (now 30 x 20) ");
}

// On 24 rows the text screen shows the 24 of its 25 rows that hold the cursor, and drops row
// 25 unless the cursor is there or it holds what row 1 lacks.
TEST(PaintFrame, TwentyFourRowsShowTheRowsThatHoldTheCursor) {
  const struct {
    const char* what;
    int cursorRow;
    bool firstRowText, lastRowText;
    int firstShown;  // screen row at terminal row 1
  } cases[] = {
      {"cursor on row 25", 25, true, true, 2}, {"cursor above", 12, true, true, 1},
      {"cursor on row 1", 1, false, true, 1},  {"row 1 empty, row 25 not", 12, false, true, 2},
      {"both empty", 12, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayFacility d;
    if (c.firstRowText) {
      d.setTextPosition(1, 10);
      d.showText("TOP");
    }
    if (c.lastRowText) {
      d.setTextPosition(25, 10);
      d.showText("BOTTOM");
    }
    d.setTextPosition(13, 1);
    d.showText("MIDDLE");
    d.setTextPosition(c.cursorRow, 3);
    PaintedTerminal t(terminalOf(24));
    t.paint(d);
    expectShows(t, gridRows(terminalCells(d.cells()), c.firstShown, c.firstShown + 23),
                c.cursorRow - c.firstShown + 1, 3);
  }
}

// Everything the screen does not cover is cleared to black, not the terminal's own background.
TEST(PaintFrame, TheTerminalIsClearedToBlack) {
  for (const bool graphics : {false, true}) {
    SCOPED_TRACE(graphics);
    TerminalCapabilities big = terminalOf(40);
    big.columns = 100;
    const std::string bytes =
        paintFrame(ShownFrame{}, graphics ? labelledChart() : dialogScreen(), big).bytes;
    const std::size_t clear = bytes.find("\x1b[2J");
    ASSERT_NE(clear, std::string::npos);
    EXPECT_NE(bytes.substr(0, clear).find(";40m"), std::string::npos)
        << testing::PrintToString(bytes.substr(0, clear + 4));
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

// Too few rows for the whole picture: the chart is one image scaled into the rows above the
// prompt, at the pixel size of those rows, and the prompt and the answer are text below it.
TEST(PaintFrame, APictureTooTallIsScaledAboveThePrompt) {
  const struct {
    GraphicsProtocol protocol;
    int rows;
    CellSize cell;
    std::string size;  // of the image: "width;height" (sixel raster) or "w=..,h=.."
  } cases[] = {
      {GraphicsProtocol::sixel, 24, {8, 16}, "\"1;1;640;348"},  // 22 rows, whole sixel bands
      {GraphicsProtocol::sixel, 25, {8, 16}, "\"1;1;640;366"},
      {GraphicsProtocol::sixel, 30, {8, 16}, "\"1;1;640;444"},
      {GraphicsProtocol::kitty, 24, {8, 16}, ",w=640,h=352,c=80,r=22,"},
      {GraphicsProtocol::kitty, 25, {9, 18}, ",w=720,h=414,c=80,r=23,"},
      {GraphicsProtocol::kitty, 29, {10, 20}, ",w=800,h=540,c=80,r=27,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.size);
    PaintedTerminal t(terminalOf(c.rows, c.protocol, c.cell));
    DisplayFacility d = labelledChart();
    t.paint(d);
    const std::vector<MiniTerminal::Image> images =
        c.protocol == GraphicsProtocol::kitty ? t.kittyImages() : t.screen.images();
    ASSERT_EQ(images.size(), 1u);
    const MiniTerminal::Image& image = images[0];
    EXPECT_EQ(image.row, 1);
    EXPECT_NE(image.bytes.find(c.size), std::string::npos) << image.bytes.substr(0, 60);
    EXPECT_EQ(findText(t.screen.grid(), U"PRESS KEY \" ENTER \""), std::make_pair(c.rows - 1, 7));
    EXPECT_EQ(t.screen.row(), c.rows);
    // The answer typed under the prompt is text: no image again.
    t.screen.clearImages();
    d.consoleWrite("7");
    const std::string echo = t.paint(d);
    EXPECT_TRUE(t.screen.images().empty());
    EXPECT_EQ(t.screen.grid().at(c.rows, 1).character, U'7');
    EXPECT_LT(echo.size(), 32u) << testing::PrintToString(echo);
  }
}

// Where the whole picture fits, kitty gets it at the terminal's cell size: 80 x 30 cells of
// 9 x 18 pixels are 720 x 540 pixels.
TEST(PaintFrame, KittyGetsThePictureAtTheCellsPixelSize) {
  PaintedTerminal t(terminalOf(31, GraphicsProtocol::kitty, CellSize{9, 18}));
  t.paint(labelledChart());
  const std::vector<MiniTerminal::Image> images = t.kittyImages();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].bytes.find(",w=720,h=540,c=80,r=30,"), std::string::npos)
      << images[0].bytes.substr(0, 60);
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
