// One showing of the chart into the screen model: the 31 lines, two rectangles, ten labels
// and the console's scroll of the whole picture.
#include <benchmark/benchmark.h>

#include "chart/chart.hpp"
#include "dialog/screen_sink.hpp"

namespace {

class NoInput : public orma::ConsoleSource {
 public:
  std::optional<std::string> readLine() override { return std::string(); }
};

void BM_DrawResponseChart(benchmark::State& state) {
  orma::MaterialCatalog catalog;
  catalog[1].G = 2500;
  catalog[1].Cpr = 3500;
  orma::InsulationResult result;
  orma::computeFrequencyResponse(catalog, orma::WallInput{1, 0.12f}, result);

  orma::DisplayFacility display;
  orma::ScreenSink sink(display);
  NoInput keys;
  orma::Console console(sink, keys);
  std::uint8_t seen = 0;
  const orma::PausePrompt pause = [&](std::string_view text) {
    console.writeLine(text);
    seen = display.framebuffer().at(590, 384);  // the frame's corner, scrolled up
  };
  for (auto _ : state) {
    orma::drawResponseChart(display, console, result.R, pause);
    console.endOpenLine();
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_DrawResponseChart);

}  // namespace
