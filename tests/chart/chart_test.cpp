/*
 * Checks the response chart at three levels: the band and level mappings as plain functions,
 * single pixels and text cells of the drawn screen, and whole pictures against a stored PNG. The
 * Chart fixture joins a console to a display and copies the screen twice in each showing, once at
 * the first console output and once while the pause prompt waits. Tests of the drawing read the
 * first copy, tests of the scrolling the second. Many rows and colours are literal numbers, so a
 * change to the chart's mapping, palette or drawing order has to be made here too.
 */
#include "chart/chart.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dialog/screen_sink.hpp"
#include "display/font.hpp"
#include "display/png.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/golden_chart.hpp"

namespace orma {
namespace {

// The screen as it stands at one moment.
struct Snapshot {
  // Held by value, so drawing done after the snapshot cannot change it.
  Framebuffer picture;
  TextScreen cells = TextScreen();
  int row = 0, column = 0;
};

Snapshot snapshot(const DisplayFacility& display) {
  return Snapshot{display.framebuffer(), display.cells(), display.row(), display.column()};
}

// Answers each read at once with an empty line, so the pause returns instead of blocking the test.
class EnterKey : public ConsoleSource {
 public:
  std::optional<std::string> readLine() override { return std::string(); }
};

// Members are constructed in declaration order, and screen, sink and console each refer to ones
// declared above them, so keep that order. Output passes from console through sink and screen to
// display, which is how the prompt gets into the picture. Each test has a fresh fixture, so both
// snapshots start empty.
class Chart : public testing::Test {
 protected:
  struct Showing {
    Snapshot drawn;    // before the console output
    Snapshot waiting;  // while the pause prompt waits
    std::string prompt;
  };

  // One showing of the chart; between showings the flow has read an answer (no line open).
  Showing show(const BandLevels& R) {
    // Emptied first, so a snapshot from an earlier showing cannot stand in for one that this
    // showing failed to take.
    firstOutput.reset();
    waiting.reset();
    drawResponseChart(display, console, R, pause);
    console.endOpenLine();
    EXPECT_TRUE(firstOutput.has_value());
    EXPECT_TRUE(waiting.has_value());
    // A missing snapshot has been reported just above; the blank default lets the test go on
    // without reading an empty optional.
    return Showing{firstOutput.value_or(Snapshot{}), waiting.value_or(Snapshot{}), prompt};
  }

  // Levels that keep the calculated curve away from everything checked pixel by pixel.
  static BandLevels flat(float level) {
    BandLevels R{};
    R.fill(level);
    return R;
  }

  DisplayFacility display;
  // Console output reaches the screen as in the program; the chart as drawn is what the screen
  // holds when its first console output arrives.
  ScreenSink screen{display};
  std::optional<Snapshot> firstOutput;
  // Only the first output in graphics mode is kept: a later one would replace the picture with one
  // that holds the prompt or has scrolled.
  test::RecordingSink sink{screen, [this] {
                             if (display.graphicsMode() && !firstOutput)
                               firstOutput = snapshot(display);
                           }};
  EnterKey keys;
  Console console{sink, keys};
  std::optional<Snapshot> waiting;
  std::string prompt;
  // What the program's pause prompt does on the screen: its line, then it waits.
  PausePrompt pause = [this](std::string_view text) {
    console.writeLine(text);
    waiting = snapshot(display);
    prompt = std::string(text);
    (void)console.readLine();
  };
};

// The wall that the golden picture shows; other numbers here would need a new example1.png.
BandLevels workedExample1() {
  MaterialCatalog catalog;
  catalog[1].G = 2500;
  catalog[1].Cpr = 3500;
  InsulationResult result;
  computeFrequencyResponse(catalog, WallInput{1, 0.12f}, result);
  return result.R;
}

// Row and column count from 1: row 27, column 37 covers x 288 to 295 and y 416 to 431. Unset glyph
// pixels must be 0, so a curve or grid line showing through a label fails. ASSERT_EQ leaves only
// this helper at the first wrong pixel; the calling test goes on.
void expectGlyphCell(const Framebuffer& picture, int row, int column, std::uint8_t code,
                     std::uint8_t fg) {
  const Glyph& glyph = font8x16[code];
  for (int y = 0; y < glyphHeight; ++y)
    for (int x = 0; x < glyphWidth; ++x)
      ASSERT_EQ(picture.at(8 * (column - 1) + x, 16 * (row - 1) + y),
                glyphPixel(glyph, x, y) ? fg : 0)
          << "cell " << row << ',' << column << " pixel " << x << ',' << y;
}

// ------------------------------------------------------------------ mappings

TEST(ChartMappings, PlaceBandsAndLevels) {
  // The pairs fit x = 65 + 35·(band − 1) and y = 625 − 9·level: band 15 gives 555, 56 dB gives
  // 121. Whole numbers of this size are exact in float, so EXPECT_EQ serves; 34.79 is not exact,
  // hence EXPECT_FLOAT_EQ. Levels 16 and 70 land at 481 and −5, off the screen: the mapping does
  // not clamp.
  const struct {
    int band;
    float x;
  } bands[] = {{1, 65}, {2, 100}, {15, 555}, {16, 590}, {17, 625}};
  for (const auto& b : bands) EXPECT_EQ(bandX(b.band), b.x) << "band " << b.band;
  const struct {
    float level, y;
  } levels[] = {{25, 400}, {60, 85},  {30, 355}, {50, 175},
                {56, 121}, {27, 382}, {16, 481}, {70, -5}};
  for (const auto& l : levels) EXPECT_EQ(levelToY(l.level), l.y) << l.level << " dB";
  EXPECT_FLOAT_EQ(levelToY(34.79f), 311.89f);
}

// The row is one store of the whole expression. One float step above 29.5 dB (29.5 + 2^-19) is
// exactly 359.5 - 9 * 2^-19 pixels, which stores as the float below 359.5 and so is pixel 359;
// rounding after each float operation instead ends on 359.5 itself, pixel 360.
TEST(ChartMappings, StoreTheRowOnceFromTheWholeExpression) {
  const float level = std::nextafter(29.5f, 30.0f);
  ASSERT_EQ(double(level), 29.5 + std::ldexp(1.0, -19));
  // Floats just below 359.5 are 2^-15 apart, and 9 * 2^-19 is 9/16 of that step. That is more than
  // half, so the nearest float is the neighbour below and not 359.5.
  EXPECT_EQ(levelToY(level), std::nextafter(359.5f, 0.0f));
}

// ------------------------------------------------------------------ the picture as drawn

struct PixelCase {
  const char* what;
  int x, y;
  // Palette number; 0 is the background, so a case can also check that nothing was drawn at a
  // point.
  std::uint8_t colour;
};

TEST_F(Chart, DrawsBorderFrameAndGrid) {
  const Snapshot drawn = show(flat(20)).drawn;  // curve below the frame, out of the way
  std::vector<PixelCase> cases = {
      {"border top-left", 4, 40, 10},     {"border top-right", 636, 40, 10},
      {"border bottom-left", 4, 450, 10}, {"border bottom-right", 636, 450, 10},
      {"border top side", 300, 40, 10},   {"border left side", 4, 300, 10},
      {"frame top-left", 65, 60, 7},      {"frame top-right", 590, 60, 7},
      {"frame bottom-left", 65, 400, 7},  {"frame bottom-right", 590, 400, 7},
      {"frame right side", 590, 230, 7},  {"30 dB line", 330, 355, 7},
      {"40 dB line", 330, 265, 7},        {"50 dB line", 330, 171, 7},
      {"60 dB line", 330, 85, 7},         {"not at levelToY(50)", 330, 175, 0},
      {"inside the frame", 80, 70, 0},    {"no line at band 17", 625, 200, 0},
      {"outside the border", 2, 40, 0},   {"below the border", 300, 452, 0},
  };
  // y 62 lies between the frame's top side at 60 and the 60 dB line at 85, and above both curves,
  // so only a vertical line can colour these pixels. Band 16 is left out because its line is the
  // frame's right side, checked above.
  for (int i = 1; i <= 15; ++i) cases.push_back({"band line", static_cast<int>(bandX(i)), 62, 7});
  for (const auto& c : cases)
    EXPECT_EQ(drawn.picture.at(c.x, c.y), c.colour) << c.what << " at " << c.x << ',' << c.y;
}

TEST_F(Chart, DrawsTheNormativeCurveThroughItsFixedRows) {
  const Snapshot drawn = show(flat(20)).drawn;
  // Read back through levelToY, the rows run from 382 for 27 dB to 121 for 56 dB. The levels
  // passed in are a flat 20 dB, so none of these rows can come from R.
  const int rows[] = {382, 337, 292, 247, 220, 193, 166, 148,
                      130, 121, 121, 121, 121, 121, 130, 139};
  for (int i = 1; i <= 16; ++i) {
    SCOPED_TRACE(testing::Message() << "band " << i);
    const int x = static_cast<int>(bandX(i));
    EXPECT_EQ(drawn.picture.at(x, rows[i - 1]), 13);
    if (i < 16) {
      // Looks at x + 1 because the band's own vertical line colours column x.
      EXPECT_EQ(drawn.picture.at(x + 1, rows[i - 1] - 12), 0);  // a one-pixel curve
    }
  }
  for (int x = static_cast<int>(bandX(10)); x <= static_cast<int>(bandX(14)); ++x)
    EXPECT_EQ(drawn.picture.at(x, 121), 13) << "flat part at x " << x;
  EXPECT_EQ(drawn.picture.at(625, 150), 0);  // nothing towards band 17
}

// The levels lay the curve over the frame, the grid lines and the normative curve. A 7 or 13 where
// 11 is expected means that something was drawn after it.
TEST_F(Chart, DrawsTheCalculatedCurveAtItsLevelsOverEverythingElse) {
  BandLevels R = flat(40);
  R[1] = 25;                                         // on the frame's bottom side
  R[3] = 60;                                         // on the 60 dB line
  for (std::size_t i = 10; i <= 14; ++i) R[i] = 56;  // on the normative curve's flat part
  // With equal levels the segment from x 240 to 275 is horizontal, so the row at x 255 shows the
  // rounding alone, without any slope.
  R[6] = R[7] = std::nextafter(29.5f, 30.0f);        // row 359.49997: pixel 359
  const Snapshot drawn = show(R).drawn;
  const PixelCase cases[] = {
      {"25 dB on the frame's bottom side", 65, 400, 11},
      {"60 dB on the 60 dB line", 135, 85, 11},
      {"40 dB on the 40 dB line", 205, 265, 11},
      {"band 16", 590, 265, 11},
      {"just above 29.5 dB on row 359", 255, 359, 11},
      {"just above 29.5 dB not on row 360", 255, 360, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(drawn.picture.at(c.x, c.y), c.colour) << c.what << " at " << c.x << ',' << c.y;
  for (int x = static_cast<int>(bandX(10)); x <= static_cast<int>(bandX(14)); ++x)
    EXPECT_EQ(drawn.picture.at(x, 121), 11)
        << "equal levels: a horizontal segment on the normative, x " << x;
  EXPECT_EQ(drawn.picture.at(static_cast<int>(bandX(9)), 130),
            13);  // the normative beside it stays
}

TEST_F(Chart, CutsAVeryLowLevelAtTheScreensBottomEdgeUnderTheLabels) {
  BandLevels R = flat(40);
  R[8] = 10;  // y 535, below the screen
  const Snapshot drawn = show(R).drawn;
  // The segments from band 7 (x 275) and to band 9 (x 345) run down to the bottom row and stop.
  const auto curveInRow = [&](int y, int fromX, int toX) {
    for (int x = fromX; x <= toX; ++x)
      if (drawn.picture.at(x, y) == 11) return true;
    return false;
  };
  // Bands 7 and 9 stand at 40 dB, row 265, so the search starts one row below. Reaching the last
  // row shows that a segment with an end off the screen is cut and not dropped.
  for (int y = 266; y < Framebuffer::height; ++y) {
    if (y >= 416 && y < 432) continue;  // row 27, the labels' row
    EXPECT_TRUE(curveInRow(y, 275, 310)) << "down from band 7, y " << y;
    EXPECT_TRUE(curveInRow(y, 310, 345)) << "up to band 9, y " << y;
  }
  // The label "500" (columns 37 to 39 of row 27) paints its cells over the segment.
  expectGlyphCell(drawn.picture, 27, 37, '5', 7);
  expectGlyphCell(drawn.picture, 27, 38, '0', 7);
  expectGlyphCell(drawn.picture, 27, 39, '0', 7);
}

struct LabelCase {
  int row, column;
  std::string_view text;
  std::uint8_t colour;
};

TEST_F(Chart, WritesTheAxisLabelsInTheirCellsAndColours) {
  const Snapshot drawn = show(workedExample1()).drawn;
  const auto expectText = [&](int row, int column, std::string_view text, std::uint8_t colour) {
    SCOPED_TRACE(testing::Message() << "\"" << text << "\" at row " << row << " column " << column);
    EXPECT_EQ(drawn.cells.rowText(row).substr(static_cast<std::size_t>(column - 1), text.size()),
              text);
    // Checks the stored cell and the painted pixels separately, since either could be right
    // without the other. The trailing blanks count as text and must be painted too.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      EXPECT_EQ(drawn.cells.at(row, c).foreground, colour) << "column " << c;
      EXPECT_EQ(drawn.cells.at(row, c).background, 0) << "column " << c;
      expectGlyphCell(drawn.picture, row, c, static_cast<std::uint8_t>(text[i]), colour);
    }
  };
  // Each label with its two blank cells.
  const LabelCase labels[] = {
      {4, 6, "R  ", 13},  {6, 5, "60  ", 7},  {11, 5, "50  ", 7},  {17, 5, "40  ", 7},
      {23, 5, "30  ", 7}, {25, 5, "25  ", 7}, {27, 78, "f  ", 13},
  };
  for (const auto& c : labels) expectText(c.row, c.column, c.text, c.colour);
  // The frequencies, each ending within three pixels of its band's line.
  const LabelCase frequencies[] = {
      {27, 6, "100", 7},   {27, 11, "125", 7},  {27, 24, "250", 7},  {27, 37, "500", 7},
      {27, 49, "1000", 7}, {27, 62, "2000", 7}, {27, 71, "4000", 7},
  };
  // The whole row is built up, so a stray character between the labels fails as well.
  std::string row27(80, ' ');
  for (const auto& c : frequencies) {
    expectText(c.row, c.column, c.text, c.colour);
    row27.replace(static_cast<std::size_t>(c.column - 1), c.text.size(), c.text);
  }
  row27.replace(77, 1, "f");
  EXPECT_EQ(drawn.cells.rowText(27), row27);
  // rowText compares characters only, so the colour of the gaps needs its own check. Column 76 is
  // the second blank after "4000", which ends at column 74.
  for (int c = 6; c <= 76; ++c)
    EXPECT_EQ(drawn.cells.at(27, c).foreground, 7) << "row 27 column " << c;
  EXPECT_EQ(drawn.row, 28);  // "f" and its two blanks fill the row
  EXPECT_EQ(drawn.column, 1);
}

// ------------------------------------------------------------------ the pause and after

TEST_F(Chart, ScrollsUpOneRowWhileThePromptWaits) {
  const Showing s = show(workedExample1());
  EXPECT_EQ(s.prompt, "      PRESS KEY \" ENTER \"");
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      ASSERT_EQ(s.waiting.picture.at(x, y), s.drawn.picture.at(x, y + 16)) << x << ',' << y;
  for (int r = 1; r < 29; ++r)
    EXPECT_EQ(s.waiting.cells.rowText(r), s.drawn.cells.rowText(r + 1)) << "row " << r;
  EXPECT_EQ(s.waiting.cells.rowText(29), s.prompt + std::string(80 - s.prompt.size(), ' '));
  for (int c = 1; c <= 80; ++c)
    expectGlyphCell(s.waiting.picture, 29, c, s.waiting.cells.at(29, c).code, 15);
  for (int c = 1; c <= 80; ++c) expectGlyphCell(s.waiting.picture, 30, c, ' ', 15);
  EXPECT_EQ(s.waiting.row, 30);
  EXPECT_EQ(s.waiting.column, 1);
}

TEST_F(Chart, ReturnsToTheStartUpTextMode) {
  // Colours unlike the start-up ones, so that the 7 on 0 expected below cannot simply be left
  // over.
  display.setTextColour(Colour::white);
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  // Called directly and not through show(), whose endOpenLine could touch the screen after the
  // chart has returned.
  drawResponseChart(display, console, workedExample1(), pause);
  ASSERT_TRUE(waiting.has_value());
  EXPECT_FALSE(display.graphicsMode());
  EXPECT_EQ(display.cells(), TextScreen(25, 80, Cell{' ', 7, 0}));
  EXPECT_EQ(display.textColour(), 7);
  EXPECT_EQ(display.backgroundColour(), 0);
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 1);
}

TEST_F(Chart, GivesTheSamePictureEveryTimeWhateverTheScreenBefore) {
  const BandLevels R = workedExample1();
  // The reference showing starts from a fresh display; the second starts with another background,
  // text colour, cursor position and pen colour, any of which would show if the chart relied on
  // it.
  const Showing first = show(R);
  // The flow's finished screen and menu stand between two showings.
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  display.setTextColour(Colour::white);
  display.setTextPosition(7, 21);
  display.showText("menu");
  display.setPenColour(Colour::cyan);
  const Showing second = show(R);
  EXPECT_EQ(second.drawn.picture, first.drawn.picture);
  EXPECT_EQ(second.drawn.cells, first.drawn.cells);
  EXPECT_EQ(second.waiting.picture, first.waiting.picture);
  EXPECT_EQ(second.waiting.cells, first.waiting.cells);
}

// Band 17 maps to x 625, right of the frame but still on the screen, so a segment drawn to it
// would show.
TEST_F(Chart, IgnoresBand17) {
  BandLevels R = workedExample1();
  const Showing base = show(R);
  const float band17[] = {-1000.0f,
                          0.0f,
                          25.0f,
                          100.0f,
                          1e30f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float level : band17) {
    SCOPED_TRACE(level);
    R[17] = level;
    const Showing s = show(R);
    EXPECT_EQ(s.drawn.picture, base.drawn.picture);
    EXPECT_EQ(s.waiting.picture, base.waiting.picture);
  }
}

// ------------------------------------------------------------------ worked example 1

TEST_F(Chart, ShowsWorkedExample1AsTheGoldenPicture) {
  const char* root = std::getenv("ORMA_SOURCE_DIR");
  // Must stop the test here: a path cannot be built from a null pointer.
  ASSERT_NE(root, nullptr) << "ORMA_SOURCE_DIR is not set";
  const std::filesystem::path golden =
      std::filesystem::path(root) / "tests/chart/golden/example1.png";
  const std::filesystem::path actualPath =
      std::filesystem::path(root) / "tests/chart/golden/example1.actual.png";
  const Framebuffer actual = show(workedExample1()).waiting.picture;
  std::optional<Framebuffer> expected;
  std::string problem;
  // A golden file that cannot be read is noted and not fatal yet, so that the picture drawn is
  // still written out below.
  try {
    expected = readPng(golden.string());
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!expected || *expected != actual) {
    writePng(actual, actualPath.string());
    FAIL() << (expected ? "the chart differs from " + golden.string() : problem)
           << "; the picture drawn is in " << actualPath.string();
  }
  // Reached only on a match, as FAIL returns; clears away the picture left by an earlier failing
  // run.
  std::filesystem::remove(actualPath);
}

TEST_F(Chart, PictureAloneIsTheChartBeforeItsConsoleOutput) {
  // Besides the worked example, these are curves on the frame's bottom side (y 400), below the
  // screen (y 535) and above it (y −5).
  const BandLevels cases[] = {workedExample1(), flat(25), flat(10), flat(70)};
  for (const BandLevels& R : cases) {
    SCOPED_TRACE(R[1]);
    const Showing showing = show(R);
    DisplayFacility alone;
    alone.setBackgroundColour(Colour::magenta);  // whatever stood on the screen before
    alone.clearScreen();
    drawChartPicture(alone, R);
    EXPECT_TRUE(alone.graphicsMode());
    EXPECT_EQ(alone.framebuffer(), showing.drawn.picture);
  }
}

TEST_F(Chart, PictureOfWorkedExample1IsTheGoldenPictureBeforeThePause) {
  const char* root = std::getenv("ORMA_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ORMA_SOURCE_DIR is not set";
  DisplayFacility alone;
  drawChartPicture(alone, workedExample1());
  // The golden picture was compared above with the screen while the prompt waits, so it is
  // converted to the state before the pause first.
  EXPECT_EQ(alone.framebuffer(), test::chartBeforeThePause(readPng(test::goldenChartPath(root))));
}

}  // namespace
}  // namespace orma
