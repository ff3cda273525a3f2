// A whole run from the title screen to the stop, scripted and in process (the catalogue read,
// the calculation, the chart drawn into the model, the fit and the report written), and the
// terminal bytes of each fixed screen's first paint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "dialog/screens.hpp"
#include "display/display_facility.hpp"
#include "display/painter.hpp"
#include "tests/support/temporary_folder.hpp"

namespace {

using namespace orma;

struct CountingSink final : ConsoleSink {
  std::size_t bytes = 0;
  void write(std::string_view cp866) override { bytes += cp866.size(); }
};

struct Script final : ConsoleSource {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::optional<std::string> readLine() override {
    if (next == lines.size()) return std::nullopt;
    return lines[next++];
  }
};

// A run works in a directory of its own holding the shipped catalogue.
struct ScratchDirectory {
  ScratchDirectory() {
    std::filesystem::copy_file(std::string(ORMA_SOURCE_DIR_DEFAULT) + "/data/DAT1",
                               folder / "DAT1");
  }
  test::TemporaryFolder folder{"orma-bench"};
  test::DirectoryChange inFolder{folder.path()};
};

// The answers of a whole run: material 1 unchanged, thickness .12 unchanged, then `repeats`
// times menu choice 2 and the same wall again, then the report.
std::vector<std::string> answers(int repeats) {
  std::vector<std::string> lines = {"", "", "", "1", "0", ".12", "0", ""};
  for (int k = 0; k < repeats; ++k)
    for (const char* line : {"2", "", "", "1", "0", ".12", "0", ""}) lines.emplace_back(line);
  lines.emplace_back("0");
  return lines;
}

// One whole run of the scripted answers; gives the console bytes written.
std::size_t runScript(std::vector<std::string> lines) {
  DisplayFacility display;
  CountingSink sink;
  Script script;
  script.lines = std::move(lines);
  Console console(sink, script);
  Program program{display, console};
  runProgram(program);
  console.finish();
  benchmark::DoNotOptimize(program.result.Iv);
  return sink.bytes;
}

void wholeRun(benchmark::State& state) {
  const ScratchDirectory scratch;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = runScript(answers(0));
  state.counters["console_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(wholeRun)->Unit(benchmark::kMicrosecond);

// Typed lines echoed into the screen, as the terminal and the page echo them.
struct EchoedScript final : ConsoleSource {
  explicit EchoedScript(DisplayFacility& screen) : display(screen) {}
  std::optional<std::string> readLine() override {
    if (next == lines.size()) return std::nullopt;
    display.consoleWrite(lines[next]);
    display.consoleWrite("\r\n");
    return lines[next++];
  }
  DisplayFacility& display;
  std::vector<std::string> lines;
  std::size_t next = 0;
};

// The same run as the terminal and the page run it: console output drawn into the screen and
// the answers echoed there, the screen's pixels kept.
void wholeRunOnScreen(benchmark::State& state) {
  const ScratchDirectory scratch;
  for (auto _ : state) {
    DisplayFacility display;
    ScreenSink sink(display);
    EchoedScript script(display);
    script.lines = answers(0);
    Console console(sink, script);
    Program program{display, console};
    runProgram(program);
    console.finish();
    benchmark::DoNotOptimize(program.result.Iv);
  }
}
BENCHMARK(wholeRunOnScreen)->Unit(benchmark::kMicrosecond);

// The work of one more wall through menu choice 2 (the information screen, the catalogue read
// and shown, the dialogs, the calculation and the chart): a run with 16 more walls less a run
// without, per wall.
void repeatedWall(benchmark::State& state) {
  const ScratchDirectory scratch;
  constexpr int repeats = 16;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    runScript(answers(0));
    const Clock::time_point single = Clock::now();
    runScript(answers(repeats));
    const Clock::time_point end = Clock::now();
    const std::chrono::duration<double> more = (end - single) - (single - start);
    state.SetIterationTime(std::max(0.0, more.count()) / repeats);
  }
}
BENCHMARK(repeatedWall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first paint of a fixed screen: every cell of the 80 x 25 screen, in both colour forms.
void firstPaint(benchmark::State& state, void (*show)(DisplayFacility&)) {
  const auto depth = state.range(0) ? ColourDepth::trueColour : ColourDepth::standard16;
  DisplayFacility display;
  show(display);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string paint = paintAll(display.cells(), depth);
    bytes = paint.size();
    benchmark::DoNotOptimize(paint.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(firstPaint, title, &showTitleScreen)->ArgName("truecolour")->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(firstPaint, information, &showInformationScreen)
    ->ArgName("truecolour")
    ->Arg(0)
    ->Arg(1);
BENCHMARK_CAPTURE(firstPaint, finished, &showFinishedScreen)->ArgName("truecolour")->Arg(0)->Arg(1);

}  // namespace
