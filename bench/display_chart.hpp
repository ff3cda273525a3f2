// The chart-like graphics screen the display benchmarks and the terminal probe draw: mode 18
// with the chart's frame, its grid and two curves.
#pragma once

#include "display/display_facility.hpp"

namespace orma {

/// Mode 18 and the chart: the screen frame, the plot frame with its grid, two curves.
inline void drawChart(DisplayFacility& d) {
  d.setScreenMode(graphicsMode18);
  d.setPenColour(Colour::lightGreen);
  d.drawRectangle(rectangleOutline, 4, 40, 636, 450);
  d.setPenColour(Colour::lightGrey);
  d.drawRectangle(rectangleOutline, 65, 60, 590, 400);
  for (int i = 1; i <= 15; ++i) {
    d.movePen(65 + 35 * (i - 1), 60);
    d.drawLineTo(65 + 35 * (i - 1), 400);
  }
  for (const int y : {400, 355, 265, 171, 85}) {
    d.movePen(65, y);
    d.drawLineTo(590, y);
  }
  constexpr int normative[16] = {382, 337, 292, 247, 220, 193, 166, 148,
                                 130, 121, 121, 121, 121, 121, 130, 139};
  d.setPenColour(Colour::lightMagenta);
  for (int i = 0; i < 15; ++i) {
    d.movePen(65 + 35 * i, normative[i]);
    d.drawLineTo(65 + 35 * (i + 1), normative[i + 1]);
  }
  d.setPenColour(Colour::lightCyan);
  for (int i = 0; i < 15; ++i) {
    d.movePen(65 + 35 * i, normative[i] + 40 - 3 * i);
    d.drawLineTo(65 + 35 * (i + 1), normative[i + 1] + 37 - 3 * i);
  }
}

/// The pause prompt below the chart, from row 28 on, as console output (it scrolls the screen).
inline void showChartPrompt(DisplayFacility& d) {
  d.consoleWrite("\r\n\r\n      PRESS KEY \" ENTER \"\r\n");
}

}  // namespace orma
