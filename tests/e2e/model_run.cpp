#include "tests/e2e/model_run.hpp"

#include <optional>
#include <stdexcept>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "records/records.hpp"
#include "tests/support/temporary_folder.hpp"

namespace orma::e2e {

const std::vector<Answer> answers = {
    {"title screen", ""},
    {"information screen", ""},
    {"catalogue", ""},
    {"material number", "1"},
    {"material change box", "0"},
    {"thickness", ".12"},
    {"thickness change box", "0"},
    {"chart", "x"},
};

namespace {

Shot shoot(const DisplayFacility& display) {
  return Shot{display.graphicsMode(), display.framebuffer(), display.cells(), display.row(),
              display.column()};
}

struct EndOfScript {};

// The keyboard of the run in the model: each answer echoed into the screen as the terminal
// session echoes typed keys, a snapshot before and after; at the closing menu the run ends.
class ScriptedKeyboard final : public ConsoleSource {
 public:
  explicit ScriptedKeyboard(DisplayFacility& display) : display_(display) {}

  std::optional<std::string> readLine() override {
    if (waits.size() == answers.size()) {
      menu = shoot(display_);
      throw EndOfScript{};
    }
    const std::string& keys = answers[waits.size()].keys;
    Wait wait{shoot(display_), {}};
    display_.consoleWrite(keys);
    wait.typed = shoot(display_);
    display_.consoleWrite("\r\n");
    waits.push_back(wait);
    return keys;
  }

  std::vector<Wait> waits;
  std::optional<Shot> menu;

 private:
  DisplayFacility& display_;
};

}  // namespace

ModelRun runModel(const std::filesystem::path& dir) {
  test::DirectoryChange here(dir);
  DisplayFacility display;
  ScreenSink sink(display);
  ScriptedKeyboard keys(display);
  Console console(sink, keys);
  Program program{display, console};
  try {
    runProgram(program);
  } catch (const EndOfScript&) {
  }
  if (!keys.menu) throw std::runtime_error("the model run did not reach the closing menu");
  return ModelRun{keys.waits, *keys.menu};
}

}  // namespace orma::e2e
