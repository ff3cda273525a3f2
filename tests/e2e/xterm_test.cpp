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
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "display/display_facility.hpp"
#include "display/font.hpp"
#include "display/png.hpp"
#include "display/screen.hpp"
#include "records/records.hpp"
#include "tests/e2e/xterm_session.hpp"
#include "tests/support/temporary_folder.hpp"

#ifndef ORMA_BINARY
#error "ORMA_BINARY must name the program under test"
#endif

namespace orma {
namespace {

namespace fs = std::filesystem;
using namespace xterm;
using namespace std::chrono_literals;

constexpr int cellWidth = glyphWidth, cellHeight = glyphHeight;
constexpr int tolerance = 3;  // per channel: sixel colours are whole percentages
constexpr auto patience = 20s;

// ------------------------------------------------------------------ the screens expected

// The screen as the model holds it at one moment.
struct Shot {
  bool graphics = false;
  Framebuffer picture;
  TextScreen cells = TextScreen();
  int row = 0, column = 0;
};

Shot shoot(const DisplayFacility& display) {
  return Shot{display.graphicsMode(), display.framebuffer(), display.cells(), display.row(),
              display.column()};
}

// What the user types at each wait of the run, in order, up to the closing menu. At the chart's
// pause a lone character is typed before Enter: it shows under the prompt and runs nothing.
struct Answer {
  std::string_view wait;
  std::string keys;
};
const Answer answers[] = {
    {"title screen", ""},
    {"information screen", ""},
    {"catalogue", ""},
    {"material number", "1"},
    {"material change box", "0"},
    {"thickness", ".12"},
    {"thickness change box", "0"},
    {"chart", "x"},
};
constexpr std::size_t chartWait = 7;

// A wait of the run: the screen while the program waits, and after the keys are typed.
struct Wait {
  Shot waiting;
  Shot typed;
};

struct EndOfScript {};

// The keyboard of the run in the model: each answer echoed into the screen as the terminal
// session echoes typed keys, a snapshot before and after; at the closing menu the run ends.
class ScriptedKeyboard final : public ConsoleSource {
 public:
  explicit ScriptedKeyboard(DisplayFacility& display) : display_(display) {}

  std::optional<std::string> readLine() override {
    if (waits.size() == std::size(answers)) {
      menu = shoot(display_);
      throw EndOfScript{};
    }
    const std::string& keys = answers[waits.size()].keys;
    Wait wait{shoot(display_), {}};
    display_.consoleWrite(keys);
    wait.typed = shoot(display_);
    display_.consoleWrite("\r\n");
    waits.push_back(wait);
    return keys;
  }

  std::vector<Wait> waits;
  std::optional<Shot> menu;

 private:
  DisplayFacility& display_;
};

// The working directory for the length of a scope.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous_;
};

// The run in the program's own model, in `dir` (which holds DAT1), up to the closing menu.
struct ModelRun {
  std::vector<Wait> waits;
  Shot menu;
};

ModelRun runModel(const fs::path& dir) {
  InDirectory here(dir);
  DisplayFacility display;
  ScreenSink sink(display);
  ScriptedKeyboard keys(display);
  Console console(sink, keys);
  Program program{display, console};
  try {
    runProgram(program);
  } catch (const EndOfScript&) {
  }
  if (!keys.menu) throw std::runtime_error("the model run did not reach the closing menu");
  return ModelRun{keys.waits, *keys.menu};
}

Rgb rgbOf(std::uint8_t colour) {
  const auto& c = vgaPalette[colour & 15];
  return Rgb{c[0], c[1], c[2]};
}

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

// A rectangle of the expected image left out of the comparison.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool holds(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The expected pixels of a shot, and what of them is not compared: the cell of the terminal's
// own cursor, which stands at the text position (the terminal draws it over a picture too).
struct Expected {
  RgbImage image;
  Area skipped;
};

Expected expectedOf(const Shot& shot) {
  const Area cursor{(shot.column - 1) * cellWidth, (shot.row - 1) * cellHeight, cellWidth,
                    cellHeight};
  return Expected{shot.graphics ? imageOf(shot.picture) : imageOf(shot.cells), cursor};
}

// ------------------------------------------------------------------ comparing with the screen

struct Difference {
  int x, y;  // in the expected image
  Rgb expected, shown;
};

struct Comparison {
  long count = 0;
  std::vector<Difference> first;  // the first few, in reading order
};

bool near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

Comparison compare(const RgbImage& screen, int originX, int originY, const Expected& expected) {
  Comparison result;
  for (int y = 0; y < expected.image.height; ++y)
    for (int x = 0; x < expected.image.width; ++x) {
      if (expected.skipped.holds(x, y)) continue;
      const int sx = originX + x, sy = originY + y;
      const Rgb want = expected.image.at(x, y);
      const bool inside = sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height;
      const Rgb got = inside ? screen.at(sx, sy) : Rgb{};
      if (inside && near(want, got)) continue;
      ++result.count;
      if (result.first.size() < 8) result.first.push_back({x, y, want, got});
    }
  return result;
}

std::string hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// Writes the whole screenshot, the expected pixels and a difference image (differing pixels
// red, the others the expected ones dimmed) into `dir`; returns the failure message.
std::string keepEvidence(const fs::path& dir, const std::string& name, const RgbImage& screen,
                         int originX, int originY, const Expected& expected,
                         const Comparison& comparison) {
  std::ostringstream message;
  message << comparison.count << " pixels differ from the expected screen (origin " << originX
          << ',' << originY << " of the screenshot); the first:";
  for (const Difference& d : comparison.first)
    message << "\n  (" << d.x << ',' << d.y << ") cell row " << d.y / cellHeight + 1 << " column "
            << d.x / cellWidth + 1 << ": expected " << hex(d.expected) << ", shown "
            << hex(d.shown);
  RgbImage diff = expected.image;
  for (int y = 0; y < diff.height; ++y)
    for (int x = 0; x < diff.width; ++x) {
      const int sx = originX + x, sy = originY + y;
      const bool inside = sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height;
      Rgb& p = diff.at(x, y);
      if (expected.skipped.holds(x, y) || (inside && near(p, screen.at(sx, sy))))
        p = Rgb{static_cast<std::uint8_t>(p.r / 3), static_cast<std::uint8_t>(p.g / 3),
                static_cast<std::uint8_t>(p.b / 3)};
      else
        p = Rgb{255, 0, 0};
    }
  const std::string base = (dir / name).string();
  try {
    writeRgbPng(screen, base + ".screen.png");
    writeRgbPng(expected.image, base + ".expected.png");
    writeRgbPng(diff, base + ".diff.png");
    message << "\nscreenshot " << base << ".screen.png, expected " << base
            << ".expected.png, difference " << base << ".diff.png";
  } catch (const std::exception& e) {
    message << "\n(could not write the pictures: " << e.what() << ")";
  }
  return message.str();
}

std::string fileName(std::string_view label) {
  std::string name;
  for (const char ch : label) name += (ch == ' ' || ch == ',' || ch == ':') ? '-' : ch;
  return name;
}

// ------------------------------------------------------------------ the test

class ProgramInXterm : public testing::Test {
 protected:
  void SetUp() override {
    run = work / "run";
    fonts = work / "fonts";
    fs::create_directories(run);
    fs::create_directories(fonts);
  }

  void TearDown() override {
    std::string options;
    if (session)
      for (const std::string& a : session->terminalArguments()) options += " '" + a + "'";
    session.reset();
    if (HasFailure()) {
      folder.keep();
      std::fprintf(stderr,
                   "the screenshots and logs of this run are kept in %s\nxterm options:%s\n",
                   work.c_str(), options.c_str());
    }
  }

  // Polls the screen until the terminal shows the shot (or the time is up).
  testing::AssertionResult shows(const Shot& shot, const std::string& label) {
    const Expected expected = expectedOf(shot);
    const auto end = std::chrono::steady_clock::now() + patience;
    RgbImage screen;
    Comparison comparison;
    for (;;) {
      screen = session->screenshot();
      comparison = compare(screen, session->originX(), session->originY(), expected);
      if (comparison.count == 0) return testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(50ms);
    }
    return testing::AssertionFailure()
           << label << ": not shown within " << patience.count() << " s. "
           << keepEvidence(work, fileName(label), screen, session->originX(), session->originY(),
                           expected, comparison);
  }

  test::TemporaryFolder folder{"orma-xterm"};
  fs::path work = folder.path(), run, fonts;
  std::unique_ptr<XtermSession> session;
};

TEST_F(ProgramInXterm, ShowsEveryWaitOfWorkedExample1PixelForPixel) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"})
    ASSERT_TRUE(onPath(tool)) << tool
                              << " is not installed: scripts/bootstrap installs the packages "
                              << "xvfb, xterm, xdotool and x11-apps";
  const char* root = std::getenv("ORMA_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ORMA_SOURCE_DIR is not set";
  fs::copy_file(fs::path(root) / "data/DAT1", run / "DAT1");

  // What the screen must show at every wait, from the program's own model.
  const ModelRun model = runModel(run);
  ASSERT_EQ(model.waits.size(), std::size(answers));
  const Wait& chart = model.waits[chartWait];
  ASSERT_TRUE(chart.waiting.graphics) << "the model shows no graphics screen at the chart's pause";
  const std::string golden = (fs::path(root) / "tests/chart/golden/example1.png").string();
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
  session = std::make_unique<XtermSession>(work.string(), fonts.string(), run.string(), ORMA_BINARY,
                                           look);
  ASSERT_EQ(session->windowWidth(), look.columns * cellWidth)
      << "the terminal's cells are not 8 x 16 pixels";
  ASSERT_EQ(session->windowHeight(), look.rows * cellHeight)
      << "the terminal's cells are not 8 x 16 pixels";

  for (std::size_t i = 0; i < std::size(answers); ++i) {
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
      run = within(image.at(x, y), colour, tolerance) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= length) runs.rows.push_back(y);
  }
  for (int x = 0; x < image.width; ++x) {
    int run = 0, longest = 0;
    for (int y = 0; y < image.height; ++y) {
      run = within(image.at(x, y), colour, tolerance) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest >= length / 2) runs.columns.push_back(x);
  }
  return runs;
}

// Keeps a screenshot where ORMA_SHOT_DIR says, for a person to look at.
void keepShot(const RgbImage& image, const std::string& name) {
  if (const char* dir = std::getenv("ORMA_SHOT_DIR"); dir != nullptr && *dir != '\0')
    writeRgbPng(image, std::string(dir) + "/" + name + ".png");
}

// xterm as installed (its own 16 colours, no COLORTERM), 80 x 24 and 80 x 25: the information
// screen's grey is the VGA grey, and the chart's green outer border is whole, top, bottom and
// both sides, above the prompt.
TEST_F(ProgramInXterm, SmallTerminalsShowTheWholeChartInTheVgaColours) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"}) ASSERT_TRUE(onPath(tool)) << tool;
  const char* root = std::getenv("ORMA_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ORMA_SOURCE_DIR is not set";
  fs::copy_file(fs::path(root) / "data/DAT1", run / "DAT1");
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    TerminalLook look;
    look.rows = rows;
    look.font = writeScreenFont(fonts.string());
    look.vgaColours = false;
    session = std::make_unique<XtermSession>(work.string(), fonts.string(), run.string(),
                                             ORMA_BINARY, look);
    const auto waitFor = [&](const std::function<bool(const RgbImage&)>& ready, const char* what) {
      const auto end = std::chrono::steady_clock::now() + patience;
      RgbImage shot;
      do {
        shot = session->screenshot();
        if (ready(shot)) return shot;
        std::this_thread::sleep_for(100ms);
      } while (std::chrono::steady_clock::now() < end);
      writeRgbPng(shot, (work / (std::string(what) + ".png")).string());
      ADD_FAILURE() << what << " not shown; screenshot in " << work.string();
      return shot;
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
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"}) ASSERT_TRUE(onPath(tool)) << tool;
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
      std::make_unique<XtermSession>(work.string(), fonts.string(), run.string(), probe, look);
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
