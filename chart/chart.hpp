// The frequency response chart: the calculated curve against the normative one on the
// 640 x 480 16-colour screen.
#pragma once

#include <functional>
#include <string_view>

#include "acoustics/acoustics.hpp"
#include "display/display_facility.hpp"
#include "records/records.hpp"

namespace orma {

/// The column of band i: 65 + 35 (i - 1).
float bandX(int i);
/// The row of a level R in dB: 400 - 9 (R - 25), evaluated in double and stored as a float,
/// without limits.
float levelToY(float R);

/// The pause prompt the chart waits at (the program's own, handed in by the flow).
using PausePrompt = std::function<void(std::string_view text)>;

/// Draws the chart from R[1..16] on the 640 x 480 graphics screen, axis labels included: the
/// picture as it stands before any console output. The screen is left in graphics mode.
void drawChartPicture(DisplayFacility& display, const BandLevels& R);

/// Draws the chart from R[1..16], waits at the pause prompt and restores the start-up text mode.
void drawResponseChart(DisplayFacility& display, Console& console, const BandLevels& R,
                       const PausePrompt& pause);

}  // namespace orma
