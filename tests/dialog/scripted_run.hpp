// Whole runs of the program flow without a terminal: the screen model, console output drawn
// into it, and a script of typed lines that are echoed into it the way the terminal echoes them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "display/display_facility.hpp"
#include "records/records.hpp"
#include "terminal/command.hpp"
#include "terminal/signals.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/working_directory.hpp"

namespace orma::test {

/// One line the user types (UTF-8), or the end of input; `check` runs while the program waits
/// for it, with the screen as it stands then.
struct Typed {
  std::optional<std::string> line;
  std::function<void()> check = {};
};

/// Typed lines in order, each echoed into the screen followed by CR LF.
class ScriptedSource final : public ConsoleSource {
 public:
  explicit ScriptedSource(DisplayFacility& display) : display_(display) {}
  std::optional<std::string> readLine() override {
    if (script.empty()) {
      ADD_FAILURE() << "the program asked for more input than the script holds";
      return std::nullopt;
    }
    Typed next = std::move(script.front());
    script.pop_front();
    ++linesRead;
    if (next.check) next.check();
    if (!next.line) return std::nullopt;
    const std::string line = cp866FromUtf8(*next.line);
    display_.consoleWrite(line);
    display_.consoleWrite("\r\n");
    return line;
  }
  std::deque<Typed> script;
  int linesRead = 0;

 private:
  DisplayFacility& display_;
};

/// The answers of a plain run: every pause answered with Enter, material 1, thickness 0.12,
/// no changes, menu answer 0.
enum StandardStep : std::size_t {
  titlePause,
  informationPause,
  cataloguePause,
  materialNumber,
  materialChange,
  thickness,
  thicknessChange,
  chartPause,
  menuChoice,
};

inline std::vector<Typed> standardScript() {
  std::vector<Typed> script;
  for (const char* line : {"", "", "", "1", "0", "0.12", "0", "", "0"}) script.push_back({line});
  return script;
}

/// One run of the program in its own working directory holding the shipped catalogue.
class ScriptedRun : public WorkingDirectory {
 protected:
  void SetUp() override {
    WorkingDirectory::SetUp();
    copyShippedCatalogue();
  }
  /// Runs the whole flow on the script; the script must be used up.
  void run(const std::vector<Typed>& script) {
    source.script.assign(script.begin(), script.end());
    runProgram(program);
    EXPECT_TRUE(source.script.empty()) << source.script.size() << " typed lines left over";
  }
  static std::string expectedReport() {
    return readFile(sourceDirectory() / "tests" / "dialog" / "expected" / "RES");
  }
  /// Row `row` from `column`, `length` cells, as UTF-8.
  std::string screenText(int row, int column, std::size_t length) const {
    const std::string text = display.cells().rowText(row);
    return utf8FromCp866(text.substr(static_cast<std::size_t>(column - 1), length));
  }
  /// How often a code page 866 text occurs in the console output.
  std::size_t occurrences(std::string_view cp866) const {
    std::size_t count = 0;
    for (std::size_t at = sink.bytes.find(cp866); at != std::string::npos;
         at = sink.bytes.find(cp866, at + 1))
      ++count;
    return count;
  }

  DisplayFacility display;
  ScreenSink screen{display};
  RecordingSink sink{screen};  // console output onto the screen, also kept as bytes
  ScriptedSource source{display};
  Console console{sink, source};
  Program program{display, console, {runCommand, throwIfInterrupted}};
};

}  // namespace orma::test
