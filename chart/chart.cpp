#include "chart/chart.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orma {

namespace {

using namespace std::string_view_literals;

constexpr Colour borderColour = Colour::lightGreen;
constexpr Colour gridColour = Colour::lightGrey;
constexpr Colour normativeColour = Colour::lightMagenta;
constexpr Colour calculatedColour = Colour::lightCyan;
constexpr Colour labelColour = Colour::lightGrey;
constexpr Colour axisNameColour = Colour::lightMagenta;  // R and f

constexpr std::size_t drawnBands = 16;  // 100 Hz to 3200 Hz; band 17 has no place on the chart

struct Box {
  double x1, y1, x2, y2;
};
constexpr Box border{4, 40, 636, 450};
constexpr Box frame{65, 60, 590, 400};

/// Rows of the 25, 30, 40, 50 and 60 dB lines; the 50 dB line stands 4 pixels above its level.
constexpr std::array<double, 5> levelLineRows = {400, 355, 265, 171, 85};

/// levelToY of the normative curve Rн of bands 1 to 16 (index 0 unused).
constexpr std::array<double, drawnBands + 1> normativeRows = {
    0, 382, 337, 292, 247, 220, 193, 166, 148, 130, 121, 121, 121, 121, 121, 130, 139};

struct Label {
  int row, column;
  Colour colour;
  std::string_view text;  // with the two blank cells (code 0) that follow every label
};
constexpr std::array<Label, 10> axisLabels = {{
    {4, 6, axisNameColour, "R\0\0"sv},
    {6, 5, labelColour, "60\0\0"sv},
    {11, 5, labelColour, "50\0\0"sv},
    {17, 5, labelColour, "40\0\0"sv},
    {23, 5, labelColour, "30\0\0"sv},
    {25, 5, labelColour, "25\0\0"sv},
    {27, 6, labelColour, "100  125          250          500\0\0"sv},
    {27, 40, labelColour, "         1000         2000\0\0"sv},
    {27, 66, labelColour, "     4000\0\0"sv},
    {27, 78, axisNameColour, "f\0\0"sv},
}};

constexpr std::string_view pauseText = "      PRESS KEY \" ENTER \"";

double x(std::size_t band) { return static_cast<double>(bandX(static_cast<int>(band))); }

}  // namespace

float bandX(int i) { return 65.0f + 35.0f * static_cast<float>(i - 1); }

// 400 − 9 (R − 25), evaluated in double from the stored level and stored once as a float.
float levelToY(float R) {
  return static_cast<float>(400.0 - 9.0 * (static_cast<double>(R) - 25.0));
}

void drawChartPicture(DisplayFacility& display, const BandLevels& R) {
  display.clearScreen();
  display.setScreenMode(graphicsMode18);

  display.setPenColour(borderColour);
  display.drawRectangle(rectangleOutline, border.x1, border.y1, border.x2, border.y2);
  display.setPenColour(gridColour);
  display.drawRectangle(rectangleOutline, frame.x1, frame.y1, frame.x2, frame.y2);
  // Band lines 1 to 15; the frame's right side stands at band 16.
  for (std::size_t i = 1; i < drawnBands; ++i) {
    display.movePen(x(i), frame.y1);
    display.drawLineTo(x(i), frame.y2);
  }
  for (const double y : levelLineRows) {
    display.movePen(frame.x1, y);
    display.drawLineTo(frame.x2, y);
  }

  display.setPenColour(normativeColour);
  for (std::size_t i = 1; i < drawnBands; ++i) {
    display.movePen(x(i), normativeRows[i]);
    display.drawLineTo(x(i + 1), normativeRows[i + 1]);
  }

  std::array<float, drawnBands + 1> calculatedRows{};
  for (std::size_t i = 1; i <= drawnBands; ++i) calculatedRows[i] = levelToY(R[i]);
  display.setPenColour(calculatedColour);
  for (std::size_t i = 1; i < drawnBands; ++i) {
    display.movePen(x(i), static_cast<double>(calculatedRows[i]));
    display.drawLineTo(x(i + 1), static_cast<double>(calculatedRows[i + 1]));
  }

  display.setTextWindow(1, 1, graphicsModeRows, screenColumns);
  std::optional<Colour> colour;
  for (const Label& label : axisLabels) {
    if (label.colour != colour) {
      colour = label.colour;
      display.setTextColour(label.colour);
    }
    display.setTextPosition(label.row, label.column);
    display.showText(label.text);
  }
}

void drawResponseChart(DisplayFacility& display, Console& console, const BandLevels& R,
                       const PausePrompt& pause) {
  drawChartPicture(display, R);

  // One empty record after the labels' row, then the prompt: the chart scrolls up one row.
  writeRecords(console, layout<R"L((/))L">);
  pause(pauseText);
  display.setScreenMode(startupMode);
}

}  // namespace orma
