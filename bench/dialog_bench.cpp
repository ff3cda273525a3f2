// A whole run from the title screen to the stop, scripted and in process (the catalogue read,
// the calculation, the chart drawn into the model, the fit and the report written), and the
// terminal bytes of each fixed screen's first paint.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialog/program.hpp"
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

void wholeRun(benchmark::State& state) {
  // The run works in a directory of its own holding the shipped catalogue.
  const test::TemporaryFolder folder("orma-bench");
  std::filesystem::copy_file(std::string(ORMA_SOURCE_DIR_DEFAULT) + "/data/DAT1", folder / "DAT1");
  const test::DirectoryChange inFolder(folder.path());
  std::size_t bytes = 0;
  for (auto _ : state) {
    DisplayFacility display;
    CountingSink sink;
    Script script;
    script.lines = {"", "", "", "1", "0", ".12", "0", "", "0"};
    Console console(sink, script);
    Program program{display, console};
    runProgram(program);
    console.finish();
    bytes = sink.bytes;
    benchmark::DoNotOptimize(program.result.Iv);
  }
  state.counters["console_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(wholeRun)->Unit(benchmark::kMicrosecond);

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
