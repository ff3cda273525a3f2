// The program in kitty on a private virtual X display: worked example 1 typed as keystrokes
// into terminals of 80 x 25 and 80 x 24, in kitty's own font and in one of 8 x 16 pixel cells.
// The graphics screen does not fit there: the chart's upper rows are scaled into the rows above
// the prompt, and kitty gets the picture at the exact pixel size of those cells. The screenshot
// must show it as the program scaled it, with every pixel of every grid line, of the frame and
// of the outer border lit in its colour, and the prompt and the typed answer below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/frame.hpp"
#include "display/graphics_scale.hpp"
#include "display/screen.hpp"
#include "tests/e2e/model_run.hpp"
#include "tests/e2e/screen_check.hpp"
#include "tests/e2e/terminal_test.hpp"
#include "tests/e2e/x_terminal.hpp"

#ifndef ORMA_BINARY
#error "ORMA_BINARY must name the program under test"
#endif
#ifndef ORMA_TERMINAL_PROBE
#error "ORMA_TERMINAL_PROBE must name the terminal probe"
#endif

namespace orma {
namespace {

namespace fs = std::filesystem;
using namespace e2e;
using namespace xterminal;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto patience = 30s;  // kitty draws in software here
// The picture's rows scaled into the terminal rows above the console rows, and their height.
constexpr int pictureRows = graphicsModeRows - consoleRows;
constexpr int pictureHeight = pictureRows * cellPixelHeight;
// Text is drawn in kitty's font, in colours that may be the nearest of the 256-colour table.
constexpr int textTolerance = 8;

// ------------------------------------------------------------------ the chart expected

// Where the scaled picture stands in the pixels of the rows above the console: the largest
// size of the picture's aspect that fits, rounded to whole pixels, centred across, at the top.
struct Placement {
  int left = 0, width = 0, height = 0;
};

Placement placementIn(int areaWidth, int areaHeight) {
  constexpr long long w = Framebuffer::width, h = pictureHeight;
  if (areaWidth * h <= areaHeight * w)
    return {0, areaWidth, static_cast<int>((2 * areaWidth * h + w) / (2 * w))};
  const int width = static_cast<int>((2 * areaHeight * w + h) / (2 * h));
  return {(areaWidth - width) / 2, width, areaHeight};
}

// For each source pixel, the target pixels standing for it: one when reducing, some when
// enlarging.
std::vector<std::vector<int>> coveringPixels(int source, int target) {
  std::vector<std::vector<int>> covering(static_cast<std::size_t>(source));
  const auto spans = pixelSpans(source, target);
  for (int t = 0; t < target; ++t)
    for (int s = spans[static_cast<std::size_t>(t)].first;
         s < spans[static_cast<std::size_t>(t)].second; ++s)
      covering[static_cast<std::size_t>(s)].push_back(t);
  return covering;
}

// A straight line of the picture: part of a pixel row or column in one colour, where lines of
// higher colours (the curves) may cross it.
struct Line {
  std::uint8_t colour = 0;
  bool horizontal = false;
  int at = 0;            // the row of a horizontal line, the column of a vertical one
  int from = 0, to = 0;  // its first and last pixel along it
};

std::string describe(const Line& line) {
  std::ostringstream text;
  text << hex(rgbOf(line.colour)) << (line.horizontal ? " row " : " column ") << line.at
       << (line.horizontal ? " from column " : " from row ") << line.from << " to " << line.to;
  return text.str();
}

// The lines of `colour` in the picture's upper rows: runs of pixels of that colour or a higher
// one with more of them in the colour itself than a text glyph has in a row or column.
std::vector<Line> linesOf(const Framebuffer& picture, std::uint8_t colour) {
  constexpr int length = cellPixelHeight + 1;
  std::vector<Line> lines;
  const auto scan = [&](bool horizontal) {
    const int count = horizontal ? pictureHeight : Framebuffer::width;
    const int along = horizontal ? Framebuffer::width : pictureHeight;
    for (int at = 0; at < count; ++at) {
      int start = -1, own = 0;
      for (int i = 0; i <= along; ++i) {
        const std::uint8_t p =
            i == along ? 0 : (horizontal ? picture.at(i, at) : picture.at(at, i));
        if (p >= colour) {
          if (start < 0) start = i, own = 0;
          own += p == colour ? 1 : 0;
          continue;
        }
        if (start >= 0 && own >= length) lines.push_back({colour, horizontal, at, start, i - 1});
        start = -1;
      }
    }
  };
  scan(true);
  scan(false);
  return lines;
}

// The chart's pixel area on the terminal: the rows above the console rows.
struct ChartArea {
  CellSize cell;
  int rows = 0;  // terminal rows of the scaled picture
  int width() const { return screenColumns * cell.width; }
  int height() const { return rows * cell.height; }
};

// What the lines of the picture show on the screen.
struct LineCheck {
  int found = 0;         // lines of the grid, the frame and the border in the picture
  std::string failures;  // one line of text for each broken one
};

// Every pixel standing for a pixel of a line of the picture, in the placement of the scaled
// picture on the screen, is lit in the colour the line-keeping reduction gives it: the highest
// palette index of the source pixels it stands for (the line's, or a curve's crossing it).
LineCheck checkLines(const RgbImage& screen, int originX, int originY, const Framebuffer& picture,
                     const ChartArea& area) {
  const Placement place = placementIn(area.width(), area.height());
  const auto across = pixelSpans(Framebuffer::width, place.width);
  const auto down = pixelSpans(pictureHeight, place.height);
  const auto columnsOf = coveringPixels(Framebuffer::width, place.width);
  const auto rowsOf = coveringPixels(pictureHeight, place.height);
  const auto blockColour = [&](int tx, int ty) {
    std::uint8_t c = 0;
    const auto [x0, x1] = across[static_cast<std::size_t>(tx)];
    const auto [y0, y1] = down[static_cast<std::size_t>(ty)];
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) c = std::max(c, picture.at(x, y));
    return c;
  };
  LineCheck check;
  std::ostringstream failures;
  std::vector<Line> lines = linesOf(picture, paletteIndex(Colour::lightGrey));
  for (const Line& l : linesOf(picture, paletteIndex(Colour::lightGreen))) lines.push_back(l);
  for (const Line& line : lines) {
    ++check.found;
    long pixels = 0, broken = 0;
    std::string first;
    for (int i = line.from; i <= line.to; ++i) {
      const int sx = line.horizontal ? i : line.at, sy = line.horizontal ? line.at : i;
      for (const int tx : columnsOf[static_cast<std::size_t>(sx)])
        for (const int ty : rowsOf[static_cast<std::size_t>(sy)]) {
          ++pixels;
          const Rgb want = rgbOf(blockColour(tx, ty));
          const int x = originX + place.left + tx, y = originY + ty;
          const bool inside = x < screen.width && y < screen.height;
          if (inside && near(screen.at(x, y), want)) continue;
          if (broken++ == 0)
            first = "at " + std::to_string(x - originX) + "," + std::to_string(y - originY) + ": " +
                    (inside ? hex(screen.at(x, y)) : "outside") + " instead of " + hex(want);
        }
    }
    if (broken > 0)
      failures << "\n  the line " << describe(line) << ": " << broken << " of " << pixels
               << " pixels not lit in its colour, the first " << first;
  }
  check.failures = failures.str();
  return check;
}

RgbImage imageOf(const IndexedImage& picture) {
  RgbImage image(picture.width, picture.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.at(x, y) = rgbOf(picture.at(x, y));
  return image;
}

// ------------------------------------------------------------------ text in kitty's font

bool blankGlyph(std::uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

// Whether the terminal rows from `top` show the model's rows from `first` (both from 1),
// `count` of them, as far as cells drawn in another font can say: every blank cell wholly in
// its background colour, something drawn in every other cell and in the cursor's (the
// terminal's cursor, which tells a typed character from the cursor that stood in its place).
bool cellsShown(const RgbImage& screen, int originX, int originY, CellSize cell,
                const TextScreen& cells, int first, int top, int count, int cursorRow,
                int cursorColumn) {
  for (int k = 0; k < count; ++k)
    for (int c = 1; c <= cells.columns(); ++c) {
      const int row = top + k;
      const bool cursor = row == cursorRow && c == cursorColumn;
      const Cell& model = cells.at(first + k, c);
      const Rgb background = rgbOf(model.background);
      const bool blank =
          !cursor && (blankGlyph(model.code) || model.foreground == model.background);
      bool drawn = false;
      for (int y = 0; y < cell.height && !drawn; ++y)
        for (int x = 0; x < cell.width && !drawn; ++x) {
          const int sx = originX + (c - 1) * cell.width + x;
          const int sy = originY + (row - 1) * cell.height + y;
          if (sx >= screen.width || sy >= screen.height) return false;
          drawn = !near(screen.at(sx, sy), background, textTolerance);
        }
      if (drawn == blank) return false;
    }
  return true;
}

// ------------------------------------------------------------------ the test

struct KittyCase {
  const char* name;
  int rows;
  bool cells8x16;  // else kitty's default font
};

void PrintTo(const KittyCase& c, std::ostream* out) {
  *out << "80 x " << c.rows << (c.cells8x16 ? ", cells of 8 x 16 pixels" : ", kitty's own font");
}

const KittyCase kittyCases[] = {
    {"DefaultFont80x25", 25, false},
    {"DefaultFont80x24", 24, false},
    {"Cells8x16At80x25", 25, true},
    {"Cells8x16At80x24", 24, true},
};

class ProgramInKitty : public TerminalTest, public testing::WithParamInterface<KittyCase> {
 protected:
  // A shell script that records the terminal's size into `sizeFile`, then runs `then` (none:
  // waits for a line, so that the terminal stays until the session ends).
  std::string script(const std::string& name, const fs::path& sizeFile, const std::string& then) {
    const std::string path = (work / name).string();
    std::ofstream out(path);
    out << "#!/bin/sh\n'" << ORMA_TERMINAL_PROBE << "' winsize '" << sizeFile.string()
        << "' || exit 1\n";
    out << (then.empty() ? "read line\n" : "exec '" + then + "'\n");
    out.close();
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // The terminal's size once the script has recorded it: rows, columns, pixels across and
  // down. Fails the test when it does not come within the time.
  std::optional<std::array<int, 4>> recordedSize(const fs::path& sizeFile) {
    const auto end = Clock::now() + patience;
    do {
      std::ifstream in(sizeFile);
      std::array<int, 4> size{};
      if (in >> size[0] >> size[1] >> size[2] >> size[3]) return size;
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < end);
    ADD_FAILURE() << "the terminal's size was not recorded within " << patience.count() << " s";
    return std::nullopt;
  }
};

TEST_P(ProgramInKitty, ShowsTheChartsLinesWholeWithThePromptBelow) {
  const KittyCase& kase = GetParam();
  ASSERT_TRUE(installed({"Xvfb", "kitty", "xdotool", "xwd"}));
  ASSERT_TRUE(catalogueCopied());
  const ModelRun model = runModel(run);
  ASSERT_EQ(model.waits.size(), answers.size());
  const Wait& chart = model.waits[chartWait];
  ASSERT_TRUE(chart.waiting.graphics) << "the model shows no graphics screen at the chart's pause";

  TerminalLook look;
  look.kind = TerminalKind::kitty;
  look.rows = kase.rows;
  look.vgaColours = false;
  if (kase.cells8x16) {
    // The change of cell size that makes the default font's cells 8 x 16 pixels.
    const fs::path sizeFile = work / "default-size";
    session = std::make_unique<TerminalSession>(work.string(), "", run.string(),
                                                script("measure.sh", sizeFile, ""), look);
    const auto size = recordedSize(sizeFile);
    ASSERT_TRUE(size);
    session.reset();
    look.cellWidthChange = cellPixelWidth - (*size)[2] / (*size)[1];
    look.cellHeightChange = cellPixelHeight - (*size)[3] / (*size)[0];
  }

  const fs::path sizeFile = work / "size";
  session = std::make_unique<TerminalSession>(work.string(), "", run.string(),
                                              script("start.sh", sizeFile, ORMA_BINARY), look);
  const auto size = recordedSize(sizeFile);
  ASSERT_TRUE(size);
  ASSERT_EQ((*size)[0], kase.rows) << "rows of the terminal";
  ASSERT_EQ((*size)[1], screenColumns) << "columns of the terminal";
  ASSERT_EQ((*size)[2] % screenColumns, 0) << "pixels across: " << (*size)[2];
  ASSERT_EQ((*size)[3] % kase.rows, 0) << "pixels down: " << (*size)[3];
  const CellSize cell{(*size)[2] / screenColumns, (*size)[3] / kase.rows};
  std::fprintf(stderr, "kitty's cells: %d x %d pixels\n", cell.width, cell.height);
  if (kase.cells8x16) {
    ASSERT_EQ(cell, CellSize{}) << "the cells are not 8 x 16 pixels";
  }
  ASSERT_GE(session->windowWidth(), (*size)[2]);
  ASSERT_GE(session->windowHeight(), (*size)[3]);
  const int ox = session->originX(), oy = session->originY();

  // The graphics screen: the scaled picture, the console rows under it at full size.
  const ChartArea area{cell, kase.rows - consoleRows};
  const Expected picture{
      imageOf(scalePicture(chart.waiting.picture, 0, pictureRows, area.width(), area.height())),
      {}};
  const auto pictureShown = [&](const RgbImage& screen) {
    return compare(screen, ox, oy, picture).count == 0;
  };
  const auto consoleShown = [&](const RgbImage& screen, const Shot& shot) {
    return cellsShown(screen, ox, oy, cell, shot.cells, pictureRows + 1, area.rows + 1, consoleRows,
                      area.rows + shot.row - pictureRows, shot.column);
  };
  // A text screen of 25 rows: on 24 rows, the view of the 24 of them that the program chose.
  const int viewRows = std::min(kase.rows, textModeRows);
  const auto textShown = [&](const RgbImage& screen, const Shot& shot) {
    for (int first = 1; first + viewRows - 1 <= textModeRows; ++first) {
      const int cursorRow = shot.row - first + 1;
      if (cursorRow >= 1 && cursorRow <= viewRows &&
          cellsShown(screen, ox, oy, cell, shot.cells, first, 1, viewRows, cursorRow, shot.column))
        return true;
    }
    return false;
  };
  const auto shows = [&](const Shot& shot) {
    return [&, shot](const RgbImage& screen) {
      return shot.graphics ? pictureShown(screen) && consoleShown(screen, shot)
                           : textShown(screen, shot);
    };
  };
  const std::string name = std::string("kitty-") + kase.name;

  for (std::size_t i = 0; i < answers.size(); ++i) {
    const Answer& answer = answers[i];
    const std::string label(answer.wait);
    std::optional<RgbImage> screen = screenWhen(shows(model.waits[i].waiting), patience);
    const RgbImage& seen = screen ? *screen : lastScreen;
    keepShot(seen, name + "-" + fileName(label));
    if (i == chartWait) {
      // The lines are checked on what shows even when the picture is not the one expected:
      // they tell how it differs.
      const LineCheck lines = checkLines(seen, ox, oy, chart.waiting.picture, area);
      EXPECT_GE(lines.found, 20) << "the model's chart has fewer lines than its grid and frame";
      EXPECT_TRUE(lines.failures.empty())
          << "lines of the chart broken on the screen (cells " << cell.width << " x " << cell.height
          << ", picture area " << area.width() << " x " << area.height() << "):" << lines.failures;
      if (!screen)
        FAIL() << label << ": the scaled picture and the prompt not shown within "
               << patience.count() << " s. "
               << keepEvidence(work, "chart", seen, ox, oy, picture, compare(seen, ox, oy, picture),
                               cell);
      // The prompt's glyphs stand below the lowest lit pixel of the picture.
      int pictureBottom = -1, promptTop = -1;
      for (int y = oy; y < oy + kase.rows * cell.height && promptTop < 0; ++y)
        for (int x = ox; x < ox + area.width(); ++x)
          if (seen.at(x, y) != Rgb{}) {
            if (y < oy + area.height())
              pictureBottom = y;
            else
              promptTop = y;
            break;
          }
      EXPECT_GE(pictureBottom, oy) << "nothing of the picture shows";
      EXPECT_GT(promptTop, pictureBottom) << "the prompt does not show below the picture";
    }
    if (!screen) {
      writeRgbPng(seen, (work / (fileName(label) + ".png")).string());
      FAIL() << label << " not shown within " << patience.count() << " s; screenshot in "
             << work.string();
    }
    if (!answer.keys.empty()) {
      session->type(answer.keys);
      screen = screenWhen(shows(model.waits[i].typed), patience);
      if (!screen) writeRgbPng(lastScreen, (work / (fileName(label) + "-typed.png")).string());
      ASSERT_TRUE(screen) << label << ": the typed " << answer.keys << " not shown within "
                          << patience.count() << " s; screenshot in " << work.string();
      keepShot(*screen, name + "-" + fileName(label) + "-typed");
    }
    session->press("Return");
  }
  const std::optional<RgbImage> menu = screenWhen(shows(model.menu), patience);
  ASSERT_TRUE(menu) << "the finished screen and the menu not shown";
  keepShot(*menu, name + "-menu");
  session->type("0");
  session->press("Return");
  EXPECT_TRUE(session->waitForTerminalExit(patience))
      << "the program did not end after menu answer 0";
  EXPECT_TRUE(fs::exists(run / "RES")) << "no report file RES was written";
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProgramInKitty, testing::ValuesIn(kittyCases),
                         [](const testing::TestParamInfo<KittyCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace orma
