// `orma table` over the shipped catalogue: 14 materials x 10,000 thicknesses, 140,000 walls,
// from 1 mm to 10 m (where thick walls reach the 60 dB cap in many bands) and from 0.05 mm to
// 0.5 m (where few do). Each benchmark reports walls per second: the calculation alone
// (frequency response and normative fit), with the ratings, the whole table written as CSV in
// process, and the program itself writing it to /dev/null (process start included).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "main/command_line.hpp"
#include "main/table.hpp"
#include "main/wall_output.hpp"
#include "records/catalogue.hpp"

namespace {

using namespace orma;

// Both ranges read start:end:step and give 10,000 thicknesses each (10 / 0.001 and 0.5 / 0.00005),
// so thick and thin runs cover equally many walls.
constexpr const char* thickWalls = "0.001:10:0.001";
constexpr const char* thinWalls = "0.00005:0.5:0.00005";

std::string shippedCatalogue() { return std::string(ORMA_SOURCE_DIR_DEFAULT) + "/data/DAT1"; }

TableCommand benchTable(const char* thicknesses) {
  // The argument array holds only views, so the path needs a named string that outlives the parse.
  const std::string catalogue = shippedCatalogue();
  const std::array<std::string_view, 5> arguments = {"table", "--thickness", thicknesses,
                                                     "--catalogue", catalogue};
  // Going through the program's own parser gives the in-process benchmarks the same materials and
  // thicknesses as the launched program, which receives the same options.
  return std::get<TableCommand>(parseCommandLine(arguments));
}

MaterialCatalog benchCatalog() {
  MaterialCatalog catalog;
  readMaterialCatalog(shippedCatalogue(), catalog);
  return catalog;
}

std::int64_t wallsOf(const TableCommand& table) {
  return static_cast<std::int64_t>(table.materials.size()) * table.thicknesses.count;
}

void countWalls(benchmark::State& state, std::int64_t walls) {
  // The library multiplies this kind of counter by the iteration count and divides by the elapsed
  // time. With 140,000 walls, 5 iterations in 2 s report 350,000 walls per second.
  state.counters["walls_per_second"] =
      benchmark::Counter(static_cast<double>(walls), benchmark::Counter::kIsIterationInvariantRate);
}

void calculationAlone(benchmark::State& state, const char* thicknesses) {
  const TableCommand table = benchTable(thicknesses);
  const MaterialCatalog catalog = benchCatalog();
  // One result object serves all walls, so creating it stays outside the timing.
  InsulationResult result;
  for (auto _ : state) {
    for (const std::int32_t material : table.materials) {
      for (std::int64_t k = 0; k < table.thicknesses.count; ++k) {
        // The response has to come first, because the fit takes nothing but this result as its
        // input.
        computeFrequencyResponse(catalog, WallInput{material, table.thicknesses.at(k)}, result);
        fitNormativeCurve(result);
        benchmark::DoNotOptimize(result);
      }
    }
  }
  countWalls(state, wallsOf(table));
}
BENCHMARK_CAPTURE(calculationAlone, thick, thickWalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculationAlone, thin, thinWalls)->Unit(benchmark::kMillisecond);

void calculationAndRatings(benchmark::State& state, const char* thicknesses) {
  const TableCommand table = benchTable(thicknesses);
  const MaterialCatalog catalog = benchCatalog();
  for (auto _ : state) {
    for (const std::int32_t material : table.materials) {
      for (std::int64_t k = 0; k < table.thicknesses.count; ++k) {
        // Each wall yields a fresh result by value, so the gap to the calculation-only benchmark
        // includes that cost as well as the ratings.
        WallResult wall = calculateWall(catalog, material, table.thicknesses.at(k));
        benchmark::DoNotOptimize(wall);
      }
    }
  }
  countWalls(state, wallsOf(table));
}
BENCHMARK_CAPTURE(calculationAndRatings, thick, thickWalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calculationAndRatings, thin, thinWalls)->Unit(benchmark::kMillisecond);

void tableToCsvInProcess(benchmark::State& state, const char* thicknesses) {
  const TableCommand table = benchTable(thicknesses);
  const MaterialCatalog catalog = benchCatalog();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Resetting in each iteration makes the final count the size of one table, not the sum over
    // all iterations.
    bytes = 0;
    // The sink only counts, so no output cost enters the timing. It empties the string after
    // counting, so text already counted is not counted again if the string is reused.
    writeTable(catalog, table, TableSink{.send = [&bytes](std::string& text) {
                 bytes += text.size();
                 text.clear();
               }});
  }
  countWalls(state, wallsOf(table));
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(tableToCsvInProcess, thick, thickWalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tableToCsvInProcess, thin, thinWalls)->Unit(benchmark::kMillisecond);

void programToDevNull(benchmark::State& state, const char* thicknesses) {
  // Parsed here only for the wall count; the child process parses the same options itself.
  const TableCommand table = benchTable(thicknesses);
  // Building the path before the fork leaves the child no string to allocate between fork and
  // exec.
  const std::string catalogue = shippedCatalogue();
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      // The redirected descriptor survives the exec, so the program's standard output goes to
      // /dev/null.
      dup2(null, STDOUT_FILENO);
      execl(ORMA_BINARY, ORMA_BINARY, "table", "--thickness", thicknesses, "--catalogue",
            catalogue.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl failed. _exit skips the exit handlers and stdio buffers copied from
      // the parent, and the status 127 makes the check below report the failure.
      _exit(127);
    }
    int status = 0;
    // Waiting inside the loop makes an iteration last until the program has ended.
    waitpid(child, &status, 0);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is tested first; death
    // by a signal also counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("orma table failed");
      break;
    }
  }
  countWalls(state, wallsOf(table));
}
// Real time is needed because the parent sleeps in waitpid while the child works; the parent's own
// CPU time would make the rate far too high.
BENCHMARK_CAPTURE(programToDevNull, thick, thickWalls)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(programToDevNull, thin, thinWalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
