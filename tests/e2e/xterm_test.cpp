// The program in a real graphics terminal: a private virtual X display with xterm showing sixel
// graphics, the answers typed as keystrokes, and every screen the user waits at read back as
// pixels and compared with the screen the program's own model holds at that moment. The chart
// of worked example 1 is also the golden picture of the chart tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "display/font.hpp"
#include "display/png.hpp"
#include "display/screen.hpp"
#include "tests/e2e/model_run.hpp"
#include "tests/e2e/screen_check.hpp"
#include "tests/e2e/terminal_test.hpp"
#include "tests/e2e/x_terminal.hpp"
#include "tests/support/temporary_folder.hpp"

#ifndef ORMA_BINARY
#error "ORMA_BINARY must name the program under test"
#endif

namespace orma {
namespace {

namespace fs = std::filesystem;
using namespace e2e;
using namespace xterminal;
using namespace std::chrono_literals;

constexpr int cellWidth = glyphWidth, cellHeight = glyphHeight;
constexpr auto patience = 20s;

// ------------------------------------------------------------------ the screens expected

RgbImage imageOf(const Framebuffer& picture) {
  RgbImage image(Framebuffer::width, Framebuffer::height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.at(x, y) = rgbOf(picture.at(x, y));
  return image;
}

// Text cells as the terminal draws them in the screen font: glyph pixels in the foreground
// colour, the rest in the background colour.
RgbImage imageOf(const TextScreen& cells) {
  RgbImage image(cells.columns() * cellWidth, cells.rows() * cellHeight);
  for (int r = 1; r <= cells.rows(); ++r)
    for (int c = 1; c <= cells.columns(); ++c) {
      const Cell& cell = cells.at(r, c);
      const Glyph& glyph = font8x16[cell.code];
      for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
          image.at((c - 1) * cellWidth + x, (r - 1) * cellHeight + y) =
              rgbOf(glyphPixel(glyph, x, y) ? cell.foreground : cell.background);
    }
  return image;
}

// The expected pixels of a shot; the cell of the terminal's own cursor, which stands at the
// text position (the terminal draws it over a picture too), is left out.
Expected expectedOf(const Shot& shot) {
  const Area cursor{(shot.column - 1) * cellWidth, (shot.row - 1) * cellHeight, cellWidth,
                    cellHeight};
  return Expected{shot.graphics ? imageOf(shot.picture) : imageOf(shot.cells), cursor};
}

// ------------------------------------------------------------------ the test

class ProgramInXterm : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    fs::create_directories(fonts);
  }

  // Polls the screen until the terminal shows the shot (or the time is up).
  testing::AssertionResult shows(const Shot& shot, const std::string& label) {
    const Expected expected = expectedOf(shot);
    const int x = session->originX(), y = session->originY();
    if (screenWhen(
            [&](const RgbImage& screen) { return compare(screen, x, y, expected).count == 0; },
            patience))
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << label << ": not shown within " << patience.count() << " s. "
           << keepEvidence(work, fileName(label), lastScreen, x, y, expected,
                           compare(lastScreen, x, y, expected), CellSize{cellWidth, cellHeight});
  }

  const fs::path fonts = work / "fonts";
};

TEST_F(ProgramInXterm, ShowsEveryWaitOfWorkedExample1PixelForPixel) {
  ASSERT_TRUE(installed({"Xvfb", "xterm", "xdotool", "xwd"}));
  ASSERT_TRUE(catalogueCopied());

  // What the screen must show at every wait, from the program's own model.
  const ModelRun model = runModel(run);
  ASSERT_EQ(model.waits.size(), answers.size());
  const Wait& chart = model.waits[chartWait];
  ASSERT_TRUE(chart.waiting.graphics) << "the model shows no graphics screen at the chart's pause";
  const std::string golden = (source / "tests/chart/golden/example1.png").string();
  ASSERT_TRUE(readPng(golden) == chart.waiting.picture)
      << "the chart of the model run is not the picture of " << golden;
  // The echo of the answer is the one change: the glyph in the first cell of row 30.
  long changed = 0;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      if (chart.typed.picture.at(x, y) != chart.waiting.picture.at(x, y)) {
        ++changed;
        ASSERT_TRUE(x < cellWidth && y >= 29 * cellHeight)
            << "the echo changed pixel " << x << ',' << y;
      }
  ASSERT_GT(changed, 0) << "the typed answer does not show on the chart";
  ASSERT_FALSE(model.menu.graphics);

  TerminalLook look;
  look.font = writeScreenFont(fonts.string());
  session = std::make_unique<TerminalSession>(work.string(), fonts.string(), run.string(),
                                              ORMA_BINARY, look);
  ASSERT_EQ(session->windowWidth(), look.columns * cellWidth)
      << "the terminal's cells are not 8 x 16 pixels";
  ASSERT_EQ(session->windowHeight(), look.rows * cellHeight)
      << "the terminal's cells are not 8 x 16 pixels";

  for (std::size_t i = 0; i < answers.size(); ++i) {
    const Answer& answer = answers[i];
    const std::string label(answer.wait);
    ASSERT_TRUE(shows(model.waits[i].waiting, label + " waiting"));
    if (!answer.keys.empty()) {
      session->type(answer.keys);
      ASSERT_TRUE(shows(model.waits[i].typed, label + " typed " + answer.keys));
    }
    session->press("Return");
  }
  // Enter at the chart's pause: the graphics screen is gone, the finished screen and the menu
  // stand in its place.
  ASSERT_TRUE(shows(model.menu, "finished screen and menu"));

  // Menu answer 0: the report is written and the program ends, and with it the terminal.
  session->type("0");
  session->press("Return");
  EXPECT_TRUE(session->waitForTerminalExit(patience))
      << "the program did not end after menu answer 0";
  EXPECT_TRUE(fs::exists(run / "RES")) << "no report file RES was written";
}

// ------------------------------------------------------------------ small terminals

bool within(const Rgb& shown, const std::array<std::uint8_t, 3>& want, int limit) {
  return std::abs(shown.r - want[0]) <= limit && std::abs(shown.g - want[1]) <= limit &&
         std::abs(shown.b - want[2]) <= limit;
}

// The rows and columns of the screenshot where a run of at least `length` pixels is near the
// colour: the sides of a rectangle's outline.
struct Runs {
  std::vector<int> rows, columns;
};

Runs runsOf(const RgbImage& image, const std::array<std::uint8_t, 3>& colour, int length) {
  Runs runs;
  for (int y = 0; y < image.height; ++y) {
    int run = 0, longest = 0;
    for (int x = 0; x < image.width; ++x) {
      run = within(image.at(x, y), colour, pixelTolerance) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= length) runs.rows.push_back(y);
  }
  for (int x = 0; x < image.width; ++x) {
    int run = 0, longest = 0;
    for (int y = 0; y < image.height; ++y) {
      run = within(image.at(x, y), colour, pixelTolerance) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= length / 2) runs.columns.push_back(x);
  }
  return runs;
}

// xterm as installed (its own 16 colours, no COLORTERM), 80 x 24 and 80 x 25: the information
// screen's grey is the VGA grey, and the chart's green outer border is whole, top, bottom and
// both sides, above the prompt.
TEST_F(ProgramInXterm, SmallTerminalsShowTheWholeChartInTheVgaColours) {
  ASSERT_TRUE(installed({"Xvfb", "xterm", "xdotool", "xwd"}));
  ASSERT_TRUE(catalogueCopied());
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    TerminalLook look;
    look.rows = rows;
    look.font = writeScreenFont(fonts.string());
    look.vgaColours = false;
    session = std::make_unique<TerminalSession>(work.string(), fonts.string(), run.string(),
                                                ORMA_BINARY, look);
    const auto waitFor = [&](const std::function<bool(const RgbImage&)>& ready, const char* what) {
      if (const std::optional<RgbImage> shot = screenWhen(ready, patience)) return *shot;
      writeRgbPng(lastScreen, (work / (std::string(what) + ".png")).string());
      ADD_FAILURE() << what << " not shown; screenshot in " << work.string();
      return lastScreen;
    };
    const auto cell = [&](const RgbImage& shot, int row, int column) {
      return shot.at(session->originX() + (column - 1) * cellWidth,
                     session->originY() + (row - 1) * cellHeight);
    };
    // The title's pause, then the information screen, whose prompt is black on light grey at
    // the foot of the screen (on 24 rows the view leaves out row 1: one row higher).
    waitFor([&](const RgbImage& shot) { return cell(shot, rows, 1) != Rgb{}; }, "title");
    std::this_thread::sleep_for(300ms);
    session->press("Return");
    const int promptRow = 24 - (25 - rows);
    const RgbImage info = waitFor(
        [&](const RgbImage& shot) { return cell(shot, promptRow, 30) != Rgb{}; }, "information");
    keepShot(info, "xterm-" + std::to_string(rows) + "-information");
    const Rgb grey = cell(info, promptRow, 30);
    EXPECT_TRUE(within(grey, vgaPalette[7], 8))
        << "the information screen's grey is " << hex(grey) << ", not #AAAAAA";
    for (const std::string keys : {"", "", "1", "0", ".12", "0"}) {
      if (!keys.empty()) session->type(keys);
      session->press("Return");
      std::this_thread::sleep_for(300ms);
    }
    const int width = 80 * cellWidth, height = rows * cellHeight;
    const RgbImage chart = waitFor(
        [&](const RgbImage& shot) {
          const Runs green = runsOf(shot, vgaPalette[10], width / 2);
          return green.rows.size() >= 2 && green.columns.size() >= 2;
        },
        "chart");
    keepShot(chart, "xterm-" + std::to_string(rows) + "-chart");
    const Runs green = runsOf(chart, vgaPalette[10], width / 2);
    ASSERT_GE(green.rows.size(), 2u);
    ASSERT_GE(green.columns.size(), 2u);
    // Top and bottom inside the window, above the prompt's row; the sides far apart.
    EXPECT_GT(green.rows.front(), session->originY());
    EXPECT_LT(green.rows.back(), session->originY() + height - 2 * cellHeight);
    EXPECT_GT(green.rows.back() - green.rows.front(), height / 2);
    EXPECT_GT(green.columns.back() - green.columns.front(), width / 2);
    session->press("Return");
    session->type("0");
    session->press("Return");
    EXPECT_TRUE(session->waitForTerminalExit(patience));
    session.reset();
  }
}

// Every one of the 16 colours, shown by the terminal session in xterm as installed, is the VGA
// colour within 8 per channel (xterm says it takes 24-bit colour when asked).
TEST_F(ProgramInXterm, ShowsThePaletteColoursInXtermAsInstalled) {
  ASSERT_TRUE(installed({"Xvfb", "xterm", "xdotool", "xwd"}));
  TerminalLook look;
  look.rows = 25;
  look.font = writeScreenFont(fonts.string());
  look.vgaColours = false;
  const std::string probe = (work / "palette.sh").string();
  {
    std::ofstream script(probe);
    script << "#!/bin/sh\nexec '" << ORMA_TERMINAL_PROBE << "' palette\n";
  }
  fs::permissions(probe, fs::perms::owner_all);
  session =
      std::make_unique<TerminalSession>(work.string(), fonts.string(), run.string(), probe, look);
  const auto block = [&](const RgbImage& shot, int colour) {
    return shot.at(session->originX() + 2 * colour * cellWidth + 4,
                   session->originY() + 2 * cellHeight + 8);
  };
  RgbImage shot;
  const auto end = std::chrono::steady_clock::now() + patience;
  do {
    std::this_thread::sleep_for(200ms);
    shot = session->screenshot();
  } while (block(shot, 15) == Rgb{} && std::chrono::steady_clock::now() < end);
  keepShot(shot, "xterm-palette");
  for (int c = 0; c < 16; ++c) {
    const Rgb shown = block(shot, c);
    std::fprintf(stderr, "colour %2d: %s (VGA %s)\n", c, hex(shown).c_str(),
                 hex(rgbOf(static_cast<std::uint8_t>(c))).c_str());
    EXPECT_TRUE(within(shown, vgaPalette[static_cast<std::size_t>(c)], 8))
        << "colour " << c << " shows as " << hex(shown);
  }
  session->press("Return");
  EXPECT_TRUE(session->waitForTerminalExit(patience));
}

}  // namespace
}  // namespace orma
