// The three fixed text screens: the title, the information screen and the finished screen.
#pragma once

#include "display/display_facility.hpp"

namespace orma {

/// The title screen: department, program name, the ORMA-1 banner, the subject and the version
/// band. Leaves text colour 0 on background 15 and the text position at row 24, column 80.
void showTitleScreen(DisplayFacility& display);

/// The information screen on light grey: the program frame, what it computes and how to answer.
/// Leaves text colour 15 on background 0 and the text position at row 24, column 61.
void showInformationScreen(DisplayFacility& display);

/// The finished screen on magenta with its "РАСЧЕТ ЗАКОНЧЕН" band. Leaves text colour 15 on
/// background 0 and the text position at row 7, column 61.
void showFinishedScreen(DisplayFacility& display);

}  // namespace orma
