/*
 * Drives one run from the title screen to the stop message, with all state kept in the Program
 * passed in. The material and thickness dialogs fill the wall input, the frequency response is
 * computed from it, and the chart and closing menu follow. The menu either redraws the chart from
 * the same result, starts again at the information screen, or lets the run go on. Only then is the
 * normative curve fitted and the report written, so the fit always applies to the last wall
 * entered.
 */
#include "dialog/program.hpp"

#include <cmath>
#include <functional>

#include "chart/chart.hpp"
#include "dialog/screens.hpp"
#include "records/catalogue.hpp"
#include "records/report.hpp"

namespace orma {

namespace {

constexpr std::string_view titlePause = "   ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\""_cp;
constexpr std::string_view informationPause =
    "                  ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ \"ENTER\" "_cp;

constexpr RecordLayout twoRecordBreaks = layout<R"L((/, /))L">;

constexpr RecordLayout materialPrompt =
    layout<R"L((10X, "ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА КОНСТРУКЦИИ В ТАБЛ.1"))L">;

constexpr RecordLayout noSuchMaterial =
    layout<R"L((10X, "НЕТ МАТЕРИАЛА С ТАКИМ НОМЕРОМ: ВВЕДИТЕ ЧИСЛО ОТ 1 ДО 14"))L">;

// The edit fields take their values in order: number (I2), name (A13), G (F5.0), E (F9.5) and Cpr
// (F5.0). The value list in materialDialog must keep this order.
constexpr RecordLayout materialBlock =
    layout<R"L((/, /, /, /, /, /, /, /, /, /, /, /,)L"
           R"L( 27X, "МАТЕРИАЛ ", I2, 3X, A13, /, /,)L"
           R"L( 15X, "  G, кг/м.куб             E, Па           Спр, м/с", /,)L"
           R"L( 22X, F5.0, 12X, F9.5, 10X, F5.0, /))L">;

constexpr RecordLayout changeBox =
    layout<R"L((/, /,)L"
           R"L( 17X, "┌──────────────────────────────────────────────┐", /,)L"
           R"L( 17X, "│        ВЫ ХОТИТЕ ВНЕСТИ ИЗМЕНЕНИЯ ?          │", /,)L"
           R"L( 17X, "│  ЕСЛИ ДА -  ВВЕДИТЕ 1, ЕСЛИ НЕТ - ВВЕДИТЕ 0  │", /,)L"
           R"L( 17X, "└──────────────────────────────────────────────┘", /, /))L">;

constexpr RecordLayout thicknessPrompt = layout<R"L((10X, "ТОЛЩИНА КОНСТРУКЦИИ - h, [ м ] "))L">;

constexpr RecordLayout thicknessNotPositive = layout<R"L((10X, "ТОЛЩИНА ДОЛЖНА БЫТЬ БОЛЬШЕ 0"))L">;

// Two decimals are for display only: 0.004 is echoed as 0.00, while the calculation uses the
// stored value.
constexpr RecordLayout thicknessEcho =
    layout<R"L((/, 10X, "ТОЛЩИНА КОНСТРУКЦИИ h =", F5.2, " [м]"))L">;

constexpr RecordLayout menuBox = layout<R"L((/, /,)L"
                                        R"L( 21X, " ┌────────────────────────────────────┐", /,)L"
                                        R"L( 21X, " │  ДЛЯ    РАСПЕЧАТКИ    РЕЗУЛЬТАТОВ  │", /,)L"
                                        R"L( 21X, " │             ВВЕДИТЕ 0              │", /,)L"
                                        R"L( 21X, " │  ДЛЯ ПОВТОРНОГО ПРОСМОТРА ГРАФИКА  │", /,)L"
                                        R"L( 21X, " │             ВВЕДИТЕ 1              │", /,)L"
                                        R"L( 21X, " │  ДЛЯ     ПОВТОРНОГО       РАСЧЕТА  │", /,)L"
                                        R"L( 21X, " │             ВВЕДИТЕ 2              │", /,)L"
                                        R"L( 21X, " └────────────────────────────────────┘"))L">;

// The comparison alone already rejects NaN, zero and negatives; isfinite adds the rejection of
// positive infinity.
bool meaningfulThickness(float h) { return std::isfinite(h) && h > 0; }

/// The material dialog: the catalogue, the material number (asked until it names an entry),
/// the chosen material and the change box, until the answer is 0.
void materialDialog(Program& p, const std::function<void(std::string_view)>& pause) {
  do {
    // Loading sits inside the loop, so asking for a change also reads the catalogue again.
    loadMaterialCatalog(p.console, p.catalog, pause, p.installedCatalogue);
    for (;;) {
      writeRecords(p.console, materialPrompt);
      readConsoleNumber(p.console, p.wall.material);
      // This check guards the catalogue lookup below, which uses the number as its index.
      if (namesEntry(p.wall.material)) break;
      writeRecords(p.console, noSuchMaterial);
    }
    const Material& chosen = p.catalog[p.wall.material];
    // The name is passed with its explicit size, so it needs no terminating zero.
    writeRecords(p.console, materialBlock,
                 {p.wall.material, std::string_view(chosen.name.data(), chosen.name.size()),
                  chosen.G, chosen.E, chosen.Cpr});
    writeRecords(p.console, changeBox);
    // Any answer other than 0 repeats the dialog, not just the 1 the box offers.
    readConsoleNumber(p.console, p.materialAnswer);
  } while (p.materialAnswer != 0);
}

/// The thickness dialog: the thickness (asked until it is above 0), its echo and the change
/// box, until the answer is 0.
void thicknessDialog(Program& p) {
  do {
    for (;;) {
      writeRecords(p.console, thicknessPrompt);
      readConsoleNumber(p.console, p.wall.h);
      if (meaningfulThickness(p.wall.h)) break;
      writeRecords(p.console, thicknessNotPositive);
    }
    writeRecords(p.console, thicknessEcho, {p.wall.h});
    writeRecords(p.console, changeBox);
    readConsoleNumber(p.console, p.thicknessAnswer);
  } while (p.thicknessAnswer != 0);
}

}  // namespace

void runProgram(Program& p) {
  // Binds the console and command host once, so the chart and the catalogue loader can pause
  // without knowing about either. It holds p by reference and must not outlive this call.
  const std::function<void(std::string_view)> pause = [&p](std::string_view text) {
    pausePrompt(p.console, text, p.commands);
  };

  showTitleScreen(p.display);
  writeRecords(p.console, twoRecordBreaks);
  pause(titlePause);

  // The title stays outside this loop: choice 2 returns to the information screen and runs both
  // dialogs again.
  do {
    showInformationScreen(p.display);
    writeRecords(p.console, twoRecordBreaks);
    pause(informationPause);

    // The dialog screen: magenta, in the text colour the information screen left (white).
    p.display.setBackgroundColour(Colour::magenta);
    p.display.clearScreen();
    materialDialog(p, pause);
    thicknessDialog(p);

    // Computed once per pass; choice 1 redraws from the stored levels without a new calculation.
    computeFrequencyResponse(p.catalog, p.wall, p.result);
    do {
      // The chart returns with the start-up text mode restored, so the finished screen and menu do
      // not start in graphics mode.
      drawResponseChart(p.display, p.console, p.result.R, pause);
      showFinishedScreen(p.display);
      writeRecords(p.console, menuBox);
      writeRecords(p.console, twoRecordBreaks);
      // Besides 1 and 2, any number, such as 0 or 7, leaves both loops and leads to the report.
      readConsoleNumber(p.console, p.menuChoice);
    } while (p.menuChoice == 1);
  } while (p.menuChoice == 2);

  // The chart needs only the levels R, so the fit can wait until here, but it must precede the
  // report, which is given the same result.
  fitNormativeCurve(p.result);
  writeReport(p.result, p.wall, p.catalog);
  p.display.setScreenMode(startupMode);
  stopProgram(p.console, stopMessage);
}

}  // namespace orma
