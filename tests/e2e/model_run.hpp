// Worked example 1 as the user types it in a terminal, run in the program's own screen model:
// what the screen holds at every wait, for the end-to-end tests in real terminals to compare
// with what the terminal shows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_facility.hpp"
#include "display/screen.hpp"

namespace orma::e2e {

/// The screen as the model holds it at one moment.
struct Shot {
  bool graphics = false;
  Framebuffer picture;
  TextScreen cells = TextScreen();
  int row = 0, column = 0;  ///< the text position, from 1
};

/// What the user types at one wait of the run.
struct Answer {
  std::string_view wait;  ///< what the screen shows
  std::string keys;       ///< typed before Enter
};

/// The answers of the run, in order, up to the closing menu. At the chart's pause a lone
/// character is typed before Enter: it shows under the prompt and runs nothing.
extern const std::vector<Answer> answers;
/// The chart's pause among the answers.
inline constexpr std::size_t chartWait = 7;

/// A wait of the run: the screen while the program waits, and after the keys are typed.
struct Wait {
  Shot waiting;
  Shot typed;
};

/// The run up to the closing menu: every wait, then the finished screen with the menu.
struct ModelRun {
  std::vector<Wait> waits;
  Shot menu;
};

/// Runs the program in the model in `dir` (which holds DAT1). Throws std::runtime_error when
/// the run does not reach the closing menu.
ModelRun runModel(const std::filesystem::path& dir);

}  // namespace orma::e2e
