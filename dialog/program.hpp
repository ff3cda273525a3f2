// The program flow: the fixed sequence from the title screen to the stop, with the material
// and thickness dialogs, their change boxes and the closing menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "acoustics/acoustics.hpp"
#include "dialog/pause.hpp"
#include "display/display_facility.hpp"
#include "records/catalogue.hpp"
#include "records/records.hpp"

namespace orma {

/// The text the run ends with, code page 866.
inline constexpr std::string_view stopMessage = "РАСЧЕТ ЗАКОНЧЕН. РЕЗУЛЬТАТ - В ФАЙЛЕ RES"_cp;

/// Everything one run works on: the screen, the console, where typed commands run, and the
/// data of the run, all 0 at start.
struct Program {
  DisplayFacility& display;
  Console& console;
  CommandHost commands{};
  /// The catalogue installed with the program, named when "DAT1" is missing.
  InstalledCatalogue installedCatalogue{};

  MaterialCatalog catalog{};
  WallInput wall{};
  std::int32_t materialAnswer = 0;   ///< change box of the material dialog: 0 goes on
  std::int32_t thicknessAnswer = 0;  ///< change box of the thickness dialog: 0 goes on
  std::int32_t menuChoice = 0;       ///< closing menu: 1 chart again, 2 anew, else the report
  InsulationResult result{};
};

/// Runs the whole sequence up to and including the stop message, then returns; the caller
/// ends the process with status 0. Failed transfers and arithmetic throw RunTimeError and
/// ArithmeticFailure; a stop signal throws what the console and the command host throw for it.
void runProgram(Program& program);

}  // namespace orma
