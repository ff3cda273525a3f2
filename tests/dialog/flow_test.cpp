/*
 * Runs the whole dialog inside the test process against a script of typed lines and compares the
 * screen, the bytes sent to the console and the file RES. A test takes the standard script,
 * changes or inserts lines at named steps, hangs checks on steps where the program stands waiting,
 * and then starts the run. Steps are plain indices into the script, so insertions and changes
 * depend on each other's order. Where a detour ends in the standard answers again, the report has
 * to equal the standard one, which shows that the detour left nothing behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "dialog/program.hpp"
#include "tests/dialog/scripted_run.hpp"
#include "tests/support/catalogue_lines.hpp"
#include "tests/support/run_time_error.hpp"

namespace orma {
namespace {

using test::cataloguePause;
using test::chartPause;
using test::fileRecords;
using test::informationPause;
using test::materialChange;
using test::materialNumber;
using test::menuChoice;
using test::readFile;
using test::ScriptedRun;
using test::standardScript;
using test::thickness;
using test::thicknessChange;
using test::titlePause;
using test::Typed;
using test::writeFile;

constexpr std::string_view titlePrompt = "   ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\""_cp;
constexpr std::string_view informationPrompt =
    "                  ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ \"ENTER\" "_cp;
// The letter H in this text and in titlePrompt is the Latin one, while informationPrompt has the
// Cyrillic letter. With Cyrillic letters this text would also be found inside informationPrompt,
// and the counts of shown catalogues below would be too high.
constexpr std::string_view cataloguePrompt = "         ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\""_cp;
constexpr std::string_view materialPrompt = "ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА КОНСТРУКЦИИ В ТАБЛ.1"_cp;
constexpr std::string_view thicknessPrompt = "ТОЛЩИНА КОНСТРУКЦИИ - h, [ м ] "_cp;
constexpr std::string_view changeBoxBottom = "└──────────────────────────────────────────────┘"_cp;
constexpr std::string_view noSuchMaterial = "НЕТ МАТЕРИАЛА С ТАКИМ НОМЕРОМ"_cp;
constexpr std::string_view thicknessNotPositive = "ТОЛЩИНА ДОЛЖНА БЫТЬ БОЛЬШЕ 0"_cp;
constexpr std::string_view department = "КАФЕДРА"_cp;
constexpr std::string_view boxCharacters = "┌┐└┘│─"_cp;

/// The standard script with `extra` typed lines inserted before step `at`.
std::vector<Typed> withInserted(std::vector<Typed> script, std::size_t at,
                                const std::vector<Typed>& extra) {
  // Steps before `at` keep their index; a step at or after it moves up by extra.size(), so its
  // line or check has to be set before the insertion.
  script.insert(script.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
  return script;
}

/// The standard script with menu answer 2 and a second pass through every dialog.
std::vector<Typed> scriptWithNewCalculation() {
  std::vector<Typed> script = standardScript();
  script[menuChoice].line = "2";
  // In order: information pause, catalogue pause, material 1, no change, thickness 0.12, no
  // change, chart pause, menu answer 0. There is no title pause because answer 2 returns to the
  // information screen.
  for (const char* line : {"", "", "1", "0", "0.12", "0", "", "0"}) script.push_back({line});
  return script;
}
constexpr std::size_t secondInformationPause = menuChoice + 1;

TEST_F(ScriptedRun, StandardRunWritesTheReportAndEndsWithTheStopMessage) {
  run(standardScript());
  EXPECT_EQ(readFile("RES"), expectedReport());

  // The stop message alone at the top left of a cleared text screen, in the start-up colours.
  EXPECT_FALSE(display.graphicsMode());
  std::string first(stopMessage);
  first.resize(80, ' ');
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    std::string text = display.cells().rowText(row);
    // Cells that were never written hold code 0 and look the same as blanks, so both are compared
    // as blanks.
    for (char& c : text) c = c == '\0' ? ' ' : c;
    EXPECT_EQ(text, row == 1 ? first : std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(display.cells().at(row, column).foreground, 7);
      EXPECT_EQ(display.cells().at(row, column).background, 0);
    }
  }
  EXPECT_FALSE(console.lineOpen());
}

// The first title text is drawn in row 4 and stands in row 1 here; the next one has moved from row
// 6 to row 3. The prompt is left in row 24 with the cursor below it.
TEST_F(ScriptedRun, TitleScreenWaitsScrolledUpThreeRows) {
  std::vector<Typed> script = standardScript();
  script[titlePause].check = [this] {
    EXPECT_EQ(screenText(1, 25, 24), "КАФЕДРА АРХИТЕКТУРЫ ТЕРК");
    EXPECT_EQ(screenText(3, 33, 9), "ПРОГРАММА");
    EXPECT_EQ(screenText(24, 1, 44), utf8FromCp866(titlePrompt));
    EXPECT_EQ(display.row(), 25);
    EXPECT_EQ(display.column(), 1);
  };
  run(script);
}

// The screen is reached from two states. The first time it is cleared in text colour 0, left by
// the title screen, and its frame moves from row 6 to row 2. After the menu it is cleared in
// colour 15, left by the finished screen, and the frame moves to row 3.
TEST_F(ScriptedRun, InformationScreenScrollsFourRowsFirstAndThreeAfterMenuAnswerTwo) {
  struct Showing {
    std::size_t step;
    int frameRow;          // drawn in row 6
    int promptForeground;  // the colour the screen was cleared in
  };
  const Showing showings[] = {{informationPause, 2, 0}, {secondInformationPause, 3, 15}};
  std::vector<Typed> script = scriptWithNewCalculation();
  for (const Showing& s : showings) {
    script[s.step].check = [this, s] {
      SCOPED_TRACE(s.step);
      EXPECT_EQ(screenText(s.frameRow, 21, 30), "╔════════════════════════════╗");
      EXPECT_EQ(screenText(s.frameRow + 1, 21, 30), "║ ПРОГРАММА   \" O R M A - 1\" ║");
      EXPECT_EQ(screenText(24, 1, 57), utf8FromCp866(informationPrompt));
      for (int column = 1; column <= 57; ++column) {
        EXPECT_EQ(display.cells().at(24, column).foreground, s.promptForeground) << column;
        EXPECT_EQ(display.cells().at(24, column).background, 7) << column;
      }
      EXPECT_EQ(display.row(), 25);
      EXPECT_EQ(display.column(), 1);
      // The information screen, never the title screen again.
      for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(display.cells().rowText(row).find(department), std::string::npos) << row;
    };
  }
  run(script);
  // Two calculations with equal answers leave one report, not two in a row.
  EXPECT_EQ(readFile("RES"), expectedReport());
}

TEST_F(ScriptedRun, MenuAnswerTwoReloadsTheCatalogueAsItNowIs) {
  std::vector<Typed> script = scriptWithNewCalculation();
  // The file is replaced while the program waits on the second information screen, which is after
  // the first load and before the second. Index 7 is the record of material 1.
  script[secondInformationPause].check = [] {
    std::vector<std::string> lines = fileRecords(readFile("DAT1"));
    lines[7] = test::materialLine(
        {.number = " 1", .name = "НОВЫЙ", .G = "2000", .E = "25.0", .Cpr = "3500"});
    writeFile("DAT1", test::catalogueText(lines));
  };
  run(script);
  EXPECT_EQ(occurrences(cataloguePrompt), 2u);
  EXPECT_EQ(occurrences(cp866FromUtf8(" 1.│ НОВЫЙ")), 1u);
  const std::vector<std::string> records = fileRecords(readFile("RES"));
  ASSERT_EQ(records.size(), 60u);
  EXPECT_EQ(utf8FromCp866(records[21].substr(29)), " МАТЕРИАЛ  - НОВЫЙ        ");
  EXPECT_EQ(records[23].substr(15, 5), "2000.");
  EXPECT_EQ(records[23].substr(34, 9), " 25.00000");
  // 240.00 is the new G of 2000 times the thickness 0.12, so the new record has reached the
  // calculation and not just the heading.
  EXPECT_EQ(records[26].substr(52, 7), " 240.00");
}

class MaterialChangeAnswer : public ScriptedRun,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(MaterialChangeAnswer, AnythingButZeroRepeatsTheWholeMaterialDialog) {
  const std::string answer = GetParam();
  std::vector<Typed> script = standardScript();
  script[materialChange].line = answer;
  const bool repeats = answer != "0";
  // The repeated dialog takes a catalogue pause, a material number and a change answer. Choosing 1
  // and then 0 returns to the standard data, which is why the report stays the standard one.
  if (repeats) script = withInserted(script, materialChange + 1, {{""}, {"1"}, {"0"}});
  run(script);

  EXPECT_EQ(occurrences(cataloguePrompt), repeats ? 2u : 1u);
  EXPECT_EQ(occurrences(materialPrompt), repeats ? 2u : 1u);
  EXPECT_EQ(occurrences(thicknessPrompt), 1u);
  if (repeats) {
    // Between the first change box and the second material prompt: the whole catalogue again.
    const std::string& t = sink.bytes;
    const std::size_t from = t.find(changeBoxBottom);
    const std::size_t to = t.find(materialPrompt, t.find(materialPrompt) + 1);
    const std::string between = t.substr(from, to - from);
    EXPECT_NE(between.find("ТАБЛИЦА 1."_cp), std::string::npos);
    for (const char* name : {"ЖЕЛЕЗОБЕТОН", "ГИПСОКАРТОН", "АСБЕСТОЦЕМЕНТ"})
      EXPECT_NE(between.find(cp866FromUtf8(name)), std::string::npos) << name;
    EXPECT_NE(between.find(cataloguePrompt), std::string::npos);
  }
  EXPECT_EQ(readFile("RES"), expectedReport());
}

INSTANTIATE_TEST_SUITE_P(Answers, MaterialChangeAnswer,
                         ::testing::Values("0", "1", "2", "-1", "100"));

class ThicknessChangeAnswer : public ScriptedRun,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ThicknessChangeAnswer, AnythingButZeroRepeatsOnlyTheThicknessDialog) {
  const std::string answer = GetParam();
  std::vector<Typed> script = standardScript();
  script[thicknessChange].line = answer;
  const bool repeats = answer != "0";
  if (repeats) script = withInserted(script, thicknessChange + 1, {{"0.12"}, {"0"}});
  run(script);

  EXPECT_EQ(occurrences(thicknessPrompt), repeats ? 2u : 1u);
  EXPECT_EQ(occurrences(cataloguePrompt), 1u);
  EXPECT_EQ(occurrences(materialPrompt), 1u);
  if (repeats) {
    // After the thickness change box only line breaks and the prompt's own blanks come before
    // the prompt again: nothing of the material dialog, no clearing.
    const std::string& t = sink.bytes;
    const std::size_t second = t.find(thicknessPrompt, t.find(thicknessPrompt) + 1);
    // Both change boxes end in the same bottom line, so the search goes backwards from the second
    // thickness prompt to the nearest box and then steps over that line. A clearing sequence in
    // between would show up as a character other than CR, LF or blank.
    const std::size_t box = t.rfind(changeBoxBottom, second) + changeBoxBottom.size();
    EXPECT_EQ(t.substr(box, second - box).find_first_not_of("\r\n "), std::string::npos);
  }
  EXPECT_EQ(readFile("RES"), expectedReport());
}

INSTANTIATE_TEST_SUITE_P(Answers, ThicknessChangeAnswer,
                         ::testing::Values("0", "1", "2", "-1", "100"));

TEST_F(ScriptedRun, MenuAnswerOneShowsTheSameChartAgainAndTheSameReport) {
  std::vector<Typed> script = standardScript();
  script[menuChoice].line = "1";
  // The added lines are chart pause, menu answer 1, chart pause, menu answer 0. The chart is
  // therefore on the screen at chartPause, menuChoice + 1 and menuChoice + 3.
  script = withInserted(script, menuChoice + 1, {{""}, {"1"}, {""}, {"0"}});
  std::vector<Framebuffer> charts;
  for (std::size_t step : {std::size_t{chartPause}, menuChoice + 1, menuChoice + 3}) {
    script[step].check = [this, &charts] {
      EXPECT_TRUE(display.graphicsMode());
      charts.push_back(display.framebuffer());
    };
  }
  run(script);
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_TRUE(charts[0] == charts[1]);
  EXPECT_TRUE(charts[0] == charts[2]);
  EXPECT_EQ(occurrences(materialPrompt), 1u);
  EXPECT_EQ(readFile("RES"), expectedReport());
}

class ClosingMenuAnswer : public ScriptedRun, public ::testing::WithParamInterface<const char*> {};

// No line follows the menu answer in these scripts: a number other than 1 and 2 closes the dialog
// at once and is not asked again, unlike a wrong material number.
TEST_P(ClosingMenuAnswer, AnyOtherAnswerWritesTheReportAndStops) {
  std::vector<Typed> script = standardScript();
  script[menuChoice].line = GetParam();
  run(script);
  EXPECT_EQ(readFile("RES"), expectedReport());
  EXPECT_EQ(display.cells().rowText(1).substr(0, stopMessage.size()), stopMessage);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingMenuAnswer, ::testing::Values("0", "3", "-1", "100"));

/// An integer typed as base#digits; '%' stands for the standard answer at the prompt.
struct BaseForm {
  const char* name;
  const char* form;
  bool read;  // false: the entry stops the run with F6101 on the console
};

// After "base#" come digits of that base only: at least one, no sign, no second '#'. Base 10
// written out is a base like any other.
constexpr BaseForm baseForms[] = {
    {"TenAndDigits", "10#%", true},      {"TwoAndDigits", "2#%", true},
    {"LeadingZeros", "36#00%", true},    {"SignBeforeTheBase", "+10#%", true},
    {"TenWithoutDigits", "10#", false},  {"TenWithPlus", "10#+%", false},
    {"TenWithMinus", "10#-%", false},    {"TenTwice", "10#10#%", false},
    {"TwoWithoutDigits", "2#", false},   {"SixteenWithMinus", "16#-%", false},
    {"SixteenWithPlus", "16#+%", false}, {"TwoTwice", "2#10#%", false},
    {"BaseOne", "1#%", false},           {"BaseThirtySeven", "37#%", false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BaseForm. Without it a failing case would be printed as raw bytes.
void PrintTo(const BaseForm& form, std::ostream* out) { *out << '"' << form.form << '"'; }

class BaseFormAtAPrompt
    : public ScriptedRun,
      public ::testing::WithParamInterface<std::tuple<test::StandardStep, BaseForm>> {};

// The standard answers put in for '%' are 0 or 1, which have the same value in every base from 2
// to 36, so the accepted forms must give the standard report. At the material prompt 36#00%
// becomes 36#001 and is read as 1, while 10#10#% becomes 10#10#1 and is refused.
TEST_P(BaseFormAtAPrompt, ReadsAsAtEveryIntegerPrompt) {
  const auto& [step, form] = GetParam();
  std::vector<Typed> script = standardScript();
  std::string entry = form.form;
  if (const std::size_t at = entry.find('%'); at != std::string::npos)
    entry.replace(at, 1, *script[step].line);
  SCOPED_TRACE(entry);
  script[step].line = entry;
  if (form.read) {
    run(script);
    EXPECT_EQ(readFile("RES"), expectedReport());
    return;
  }
  source.script.assign(script.begin(), script.end());
  const auto e = test::runTimeErrorOf([&] { runProgram(program); });
  EXPECT_EQ(e.code, "F6101");
  EXPECT_EQ(e.operation, "READ");
  EXPECT_EQ(e.file, "CON");
  // Steps count from 0, hence the + 1. A higher count would mean that the program had asked again
  // instead of stopping.
  EXPECT_EQ(source.linesRead, static_cast<int>(step) + 1) << "stopped at the entry itself";
  // This holds at the menu too: RES is not created before the menu answer has been read.
  EXPECT_FALSE(std::filesystem::exists("RES"));
}

std::string baseFormCaseName(
    const ::testing::TestParamInfo<std::tuple<test::StandardStep, BaseForm>>& info) {
  const auto& [step, form] = info.param;
  // GoogleTest wants unique case names without punctuation, so the form with its '#' cannot serve
  // as one. The last branch takes whatever prompt is not named before it; a fifth prompt needs its
  // own branch, or its names would clash with those of ThicknessChange.
  const char* prompt = step == materialNumber   ? "Material"
                       : step == materialChange ? "MaterialChange"
                       : step == menuChoice     ? "Menu"
                                                : "ThicknessChange";
  return std::string(prompt) + form.name;
}

INSTANTIATE_TEST_SUITE_P(Forms, BaseFormAtAPrompt,
                         ::testing::Combine(::testing::Values(materialNumber, materialChange,
                                                              thicknessChange, menuChoice),
                                            ::testing::ValuesIn(baseForms)),
                         baseFormCaseName);

TEST_F(ScriptedRun, ClosingMenuStandsInItsRowsAndColumns) {
  std::vector<Typed> script = standardScript();
  script[menuChoice].check = [this] {
    for (int row = 9; row <= 18; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const Cell& cell = display.cells().at(row, column);
        const bool box = boxCharacters.find(static_cast<char>(cell.code)) != std::string::npos;
        const bool expected = row >= 10 && row <= 17 && column >= 22 && column <= 59 &&
                              (row == 10 || row == 17 || column == 22 || column == 59);
        EXPECT_EQ(box, expected) << "row " << row << " column " << column;
        EXPECT_EQ(cell.foreground, 7);
        EXPECT_EQ(cell.background, 5);
      }
    }
    EXPECT_EQ(screenText(11, 22, 38), "│  ДЛЯ    РАСПЕЧАТКИ    РЕЗУЛЬТАТОВ  │");
    // The text of the finished screen is still in its row 7, so the menu has not scrolled it. It
    // starts in column 21 with 11 blanks, which puts its first letter in column 32.
    EXPECT_EQ(screenText(7, 32, 15), "РАСЧЕТ ЗАКОНЧЕН");
    EXPECT_EQ(display.row(), 21);
    EXPECT_EQ(display.column(), 1);
  };
  run(script);
}

class MaterialNumberOutsideTheCatalogue : public ScriptedRun,
                                          public ::testing::WithParamInterface<const char*> {};

// A refused number costs one message and one more prompt. The single cataloguePrompt shows that
// the catalogue is not shown again, unlike after a change answer.
TEST_P(MaterialNumberOutsideTheCatalogue, IsAskedAgainWithoutTouchingTheCatalogue) {
  std::vector<Typed> script = standardScript();
  script[materialNumber].line = GetParam();
  script = withInserted(script, materialNumber + 1, {{"1"}});
  run(script);
  EXPECT_EQ(occurrences(noSuchMaterial), 1u);
  EXPECT_EQ(occurrences(materialPrompt), 2u);
  EXPECT_EQ(occurrences(cataloguePrompt), 1u);
  EXPECT_EQ(occurrences("МАТЕРИАЛ  1   ЖЕЛЕЗОБЕТОН"_cp), 1u);
  EXPECT_EQ(readFile("RES"), expectedReport());
}

// 15 has to stay above the highest number in the catalogue. 2147483647 is the largest 32-bit int,
// so a range check that added 1 to the entry would overflow. The comma is an entry without a
// number.
INSTANTIATE_TEST_SUITE_P(Numbers, MaterialNumberOutsideTheCatalogue,
                         ::testing::Values("0", "15", "-1", "2147483647", ","));

class ThicknessNotAboveZero : public ScriptedRun,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ThicknessNotAboveZero, IsAskedAgain) {
  std::vector<Typed> script = standardScript();
  script[thickness].line = GetParam();
  script = withInserted(script, thickness + 1, {{"0.12"}});
  run(script);
  EXPECT_EQ(occurrences(thicknessNotPositive), 1u);
  EXPECT_EQ(occurrences(thicknessPrompt), 2u);
  EXPECT_EQ(readFile("RES"), expectedReport());
}

INSTANTIATE_TEST_SUITE_P(Thicknesses, ThicknessNotAboveZero,
                         ::testing::Values("0", "-0.12", "0.0", ",", "-1E-3"));

struct PauseLine {
  const char* what;
  std::optional<std::string> line;
  bool leavesFile;
};

class TitlePauseLine : public ScriptedRun, public ::testing::WithParamInterface<PauseLine> {};

TEST_P(TitlePauseLine, ContinuesAndRunsOnlyTwoOrMoreCharacters) {
  // With COMSPEC unset the command goes to the system shell, which creates mark in the working
  // directory. "m  " loses its trailing blanks and is left with one character, so nothing is run.
  // End of input counts as an empty line here, and the dialog goes on.
  unsetenv("COMSPEC");
  std::vector<Typed> script = standardScript();
  script[titlePause].line = GetParam().line;
  run(script);
  EXPECT_EQ(std::filesystem::exists("mark"), GetParam().leavesFile);
  if (GetParam().leavesFile) {
    EXPECT_EQ(readFile("mark"), "ran\n");
  }
  EXPECT_EQ(readFile("RES"), expectedReport());
}

INSTANTIATE_TEST_SUITE_P(Lines, TitlePauseLine,
                         ::testing::Values(PauseLine{"empty", "", false},
                                           PauseLine{"one", "m", false},
                                           PauseLine{"trailing", "m  ", false},
                                           PauseLine{"endOfInput", std::nullopt, false},
                                           PauseLine{"command", "   echo ran > mark", true}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(ScriptedRun, MissingCatalogueStopsWithF6501AndLeavesAnEmptyOne) {
  std::filesystem::remove("DAT1");
  // Two lines are enough, because the catalogue is read after the information pause and before its
  // own pause.
  source.script = {{""}, {""}};
  EXPECT_NE(test::runTimeErrorOf([&] {
              runProgram(program);
            }).message.find("run-time error F6501: READ(DAT1)"),
            std::string::npos);
  // Opening DAT1 creates it when it is missing, so the failure is reported by the READ and not by
  // the open.
  EXPECT_EQ(readFile("DAT1"), "");
  EXPECT_FALSE(std::filesystem::exists("RES"));
}

}  // namespace
}  // namespace orma
