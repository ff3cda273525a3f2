// The golden picture of worked example 1 and the chart as drawn before its pause.
#pragma once

#include <filesystem>

#include "display/png.hpp"
#include "display/screen.hpp"

namespace orma::test {

/// tests/chart/golden/example1.png: the screen of worked example 1 while the chart's pause
/// prompt waits.
inline std::filesystem::path goldenChartPath(const std::filesystem::path& sourceDirectory) {
  return sourceDirectory / "tests" / "chart" / "golden" / "example1.png";
}

/// The chart as drawn, before the console output under it, from the picture while the pause
/// waits. The prompt went to the last text row and scrolled the whole screen up one row, so the
/// chart as drawn is that picture one row lower, down to the row above the prompt: the first
/// row, which scrolled away, and the last, where the prompt was written, are black (the chart
/// lies between y = 40 and the frequency labels' row 27).
inline Framebuffer chartBeforeThePause(const Framebuffer& waiting) {
  constexpr int row = cellPixelHeight;
  Framebuffer drawn;
  for (int y = row; y < Framebuffer::height - row; ++y)
    for (int x = 0; x < Framebuffer::width; ++x) drawn.set(x, y, waiting.at(x, y - row));
  return drawn;
}

}  // namespace orma::test
