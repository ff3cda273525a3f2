/*
 * Draws the title, information and finished screens on a fresh DisplayFacility and compares them
 * cell by cell. The expected texts stand in tables that are used twice: expectTexts checks the
 * cells a text covers, and expectClearedElsewhere checks the remaining ones, so together they
 * account for the full 25 by 80 screen. Both count two blank cells after each text as part of it.
 * The tests also check the cursor and the text colour left behind, since the next screen starts
 * from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/screens.hpp"
#include "records/cp866.hpp"

namespace orma {
namespace {

struct ShownText {
  int row;
  int column;
  std::string_view text;  // UTF-8
  int foreground;
  int background;
};

// A cell can be blank by a written space or by code 0, and the two look the same.
bool blank(const Cell& cell) { return cell.code == ' ' || cell.code == 0; }

/// Each text in its cells and colours, followed by two blank cells in the same colours.
void expectTexts(const DisplayFacility& display, const std::vector<ShownText>& texts) {
  for (const ShownText& t : texts) {
    SCOPED_TRACE(std::string(t.text));
    const std::string cp866 = cp866FromUtf8(t.text);
    // Length is taken in code page 866, where one byte is one cell; in UTF-8 a Cyrillic letter
    // would count twice. The 24 characters from column 25 fill columns 25 to 48, and the two
    // blanks fill 49 and 50.
    const int length = static_cast<int>(cp866.size());
    for (int i = 0; i < length + 2; ++i) {
      const Cell& cell = display.cells().at(t.row, t.column + i);
      if (i < length)
        EXPECT_EQ(cell.code, static_cast<unsigned char>(cp866[static_cast<std::size_t>(i)])) << i;
      else
        EXPECT_TRUE(blank(cell)) << i;
      EXPECT_EQ(cell.foreground, t.foreground) << i;
      EXPECT_EQ(cell.background, t.background) << i;
    }
  }
}

/// Every cell outside the texts (and their two blank cells) is blank in the cleared colours.
void expectClearedElsewhere(const DisplayFacility& display, const std::vector<ShownText>& texts,
                            int foreground, int background) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool covered = false;
      for (const ShownText& t : texts) {
        // One past the last covered column: 25 + 24 + 2 = 51 for the first title text.
        const int end = t.column + static_cast<int>(cp866FromUtf8(t.text).size()) + 2;
        covered = covered || (row == t.row && column >= t.column && column < end);
      }
      if (covered) continue;
      const Cell& cell = display.cells().at(row, column);
      EXPECT_TRUE(blank(cell)) << row << "," << column;
      EXPECT_EQ(cell.foreground, foreground) << row << "," << column;
      EXPECT_EQ(cell.background, background) << row << "," << column;
    }
  }
}

// length leaves out the two blanks that follow the row, and lastBlock is the column of its last
// block character. Row 8 runs from column 18 to 60, but its last block is in column 59, so it ends
// in a blank of its own.
struct BannerRow {
  int row, column, length, lastBlock;
};
constexpr BannerRow bannerRows[] = {{8, 18, 43, 59},  {9, 22, 37, 58},  {10, 21, 39, 58},
                                    {11, 20, 42, 58}, {12, 19, 41, 58}, {13, 19, 43, 59}};

std::vector<ShownText> titleTexts() {
  return {
      {4, 25, "КАФЕДРА АРХИТЕКТУРЫ ТЕРК", 10, 0},
      {6, 33, "ПРОГРАММА", 13, 0},
      {16, 26, " ИЗОЛЯЦИЯ ВОЗДУШНОГО ШУМА", 13, 0},
      {17, 20, "ОДНОСЛОЙНЫМИ ОГРАЖДАЮЩИМИ КОНСТРУКЦИЯМИ", 13, 0},
      // Background 15 shows as light grey: the band covers columns 42 to 79.
      {24, 42, "  версия 1 * февраль  1994 (учебная)", 0, 7},
  };
}

TEST(TitleScreen, ShowsItsTextsInTheirPlacesAndColours) {
  DisplayFacility display;
  showTitleScreen(display);
  expectTexts(display, titleTexts());
  EXPECT_EQ(display.cells().at(24, 41).background, 0);
  EXPECT_EQ(display.cells().at(24, 80).background, 0);
  EXPECT_EQ(display.row(), 24);
  EXPECT_EQ(display.column(), 80);
  // This colour stays in force and becomes the foreground in which the information screen is
  // cleared.
  EXPECT_EQ(display.textColour(), 0);
}

TEST(TitleScreen, BannerRowsHaveTheirExtentAndOnlyBlocksHyphenAndBlanks) {
  DisplayFacility display;
  showTitleScreen(display);
  const unsigned char block = 0xB2, hyphen = 0xCD;  // '▓', '═'
  for (const BannerRow& b : bannerRows) {
    SCOPED_TRACE(b.row);
    int last = 0;
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = display.cells().at(b.row, column);
      const bool inText = column >= b.column && column < b.column + b.length + 2;
      if (!inText) {
        EXPECT_TRUE(blank(cell)) << column;
        continue;
      }
      EXPECT_EQ(cell.foreground, 15) << column;
      EXPECT_EQ(cell.background, 0) << column;
      const bool isHyphen = b.row == 11 && column >= 52 && column <= 54;
      if (isHyphen)
        EXPECT_EQ(cell.code, hyphen) << column;
      else
        EXPECT_TRUE(cell.code == block || blank(cell)) << column;
      if (cell.code == block) last = column;
    }
    // The first and the last block together fix both ends of the row; in between, blocks and
    // blanks may alternate freely.
    EXPECT_EQ(display.cells().at(b.row, b.column).code, block);
    EXPECT_EQ(last, b.lastBlock);
  }
}

TEST(TitleScreen, IsClearedLightGreyOnBlackAroundItsTexts) {
  DisplayFacility display;
  showTitleScreen(display);
  std::vector<ShownText> covered = titleTexts();
  // Stands in for the banner rows, of which only the length matters to expectClearedElsewhere. It
  // has to outlive `covered`, which keeps views into it.
  const std::string wide(80, 'x');
  for (const BannerRow& b : bannerRows)
    covered.push_back({b.row, b.column,
                       std::string_view(wide).substr(0, static_cast<std::size_t>(b.length)), 15,
                       0});
  expectClearedElsewhere(display, covered, 7, 0);
}

// The blanks around the words belong to the texts, because they carry the black background;
// trimmed, their cells would be expected in the light grey of the cleared screen.
std::vector<ShownText> informationTexts() {
  return {
      {6, 21, "╔════════════════════════════╗", 13, 0},
      {7, 21, "║ ПРОГРАММА   \" O R M A - 1\" ║", 13, 0},
      {8, 21, "╚════════════════════════════╜", 13, 0},
      {13, 21, " - РАСЧЕТ    И    ПОСТРОЕНИЕ    ", 11, 0},
      {14, 21, "   ЧАСТОТНОЙ  ХАРАКТЕРИСТИКИ    ", 11, 0},
      {15, 21, "   ИЗОЛЯЦИИ  ВОЗДУШНОГО ШУМА    ", 11, 0},
      {16, 21, " - ОПРЕДЕЛЕНИЕ ИНДЕКСА ИЗОЛЯЦИИ ", 11, 0},
      {17, 21, "   ВОЗДУШНОГО ШУМА  Iв          ", 11, 0},
      {21, 17, " ПРОГРАММА  РАБОТАЕТ В  ДИАЛОГОВОМ РЕЖИМЕ ", 15, 0},
      {22, 17, "    ДЛЯ   ВВОДА   ИСХОДНЫХ    ДАННЫХ      ", 15, 0},
      {23, 17, "   НАБЕРИТЕ НА КЛАВИАТУРЕ НУЖНУЮ ЦИФРУ    ", 15, 0},
      {24, 17, "    И ЗАТЕМ НАЖМИТЕ КЛАВИШУ \" ENTER \"     ", 15, 0},
  };
}

// The screen sets the background before it clears but not the foreground, so the cleared cells
// keep the text colour of the screen before: 0 after the title screen, 15 after the finished
// screen. The cursor ends in column 61, as 17 + 42 characters + 2 blanks.
TEST(InformationScreen, BlackBlocksOnLightGreyClearedInTheTextColourInForce) {
  struct Case {
    const char* after;
    void (*before)(DisplayFacility&);
    int clearedForeground;
  };
  const Case cases[] = {
      {"title screen", [](DisplayFacility& d) { showTitleScreen(d); }, 0},
      {"finished screen", [](DisplayFacility& d) { showFinishedScreen(d); }, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    DisplayFacility display;
    c.before(display);
    showInformationScreen(display);
    expectTexts(display, informationTexts());
    expectClearedElsewhere(display, informationTexts(), c.clearedForeground, 7);
    EXPECT_EQ(display.row(), 24);
    EXPECT_EQ(display.column(), 61);
    EXPECT_EQ(display.textColour(), 15);
  }
}

TEST(FinishedScreen, BlackBandOnMagenta) {
  DisplayFacility display;
  display.setScreenMode(graphicsMode18);  // the chart before it
  // Back in text mode the start-up foreground 7 is in force, and the cells around the band are
  // cleared in it. The band's 38 characters from column 21 and its two blanks leave the cursor in
  // column 61.
  display.setScreenMode(startupMode);
  showFinishedScreen(display);
  const std::vector<ShownText> texts = {{7, 21, "           РАСЧЕТ ЗАКОНЧЕН            ", 15, 0}};
  expectTexts(display, texts);
  expectClearedElsewhere(display, texts, 7, 5);
  EXPECT_EQ(display.row(), 7);
  EXPECT_EQ(display.column(), 61);
  EXPECT_EQ(display.textColour(), 15);
}

}  // namespace
}  // namespace orma
