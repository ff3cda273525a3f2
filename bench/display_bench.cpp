// Time and bytes of what the terminal is sent: the first paint of a text screen, the echo of
// one typed character, and the graphics picture in each of its three forms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/display_chart.hpp"
#include "display/display_facility.hpp"
#include "display/frame.hpp"
#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_sixel.hpp"
#include "display/painter.hpp"
#include "records/cp866.hpp"

namespace {

using namespace orma;

// Every cell written: a catalogue-like table, white on magenta, with box drawing.
DisplayFacility textScreen() {
  DisplayFacility d;
  d.setBackgroundColour(Colour::magenta);
  d.setTextColour(Colour::white);
  d.clearScreen();
  for (int row = 1; row <= textModeRows; ++row) {
    d.setTextPosition(row, 1);
    d.setTextColour(row % 3 == 0 ? Colour::yellow : Colour::white);
    d.showText(
        "│ 12 │ КИРПИЧ ГЛИНЯНЫЙ │ 1800. │  3.00000 │ 2400. │ ПЕНОБЕТОН   │ ░▒▓ │ ЖЕЛЕЗОБ │"_cp);
  }
  d.setTextPosition(22, 1);
  return d;
}

// The chart with its frequency labels and the prompt, after its scroll.
DisplayFacility chart() {
  DisplayFacility d;
  drawChart(d);
  d.setTextColour(Colour::lightGrey);
  d.setTextPosition(27, 6);
  d.showText("100  125          250          500"_cp);
  d.setTextPosition(28, 1);
  showChartPrompt(d);
  return d;
}

// Runs `send`, which gives the bytes sent to the terminal, and reports their count.
template <class Send>
void measure(benchmark::State& state, Send send) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = send();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void firstPaint(benchmark::State& state) {
  const DisplayFacility d = textScreen();
  measure(state, [&] { return paintAll(d.cells(), ColourDepth::standard16); });
}
BENCHMARK(firstPaint);

// One typed character after a paint, as the session sends it: the paint of the screen with the
// character echoed, on a terminal showing the screen before.
void echo(benchmark::State& state) {
  TerminalCapabilities terminal;
  terminal.depth = state.range(0) != 0 ? ColourDepth::trueColour : ColourDepth::standard16;
  const DisplayFacility before = textScreen();
  const ShownFrame shown = paintFrame(ShownFrame{}, before, terminal).shown;
  DisplayFacility after = before;
  after.consoleWrite("7");
  measure(state, [&] { return paintFrame(shown, after, terminal).bytes; });
}
BENCHMARK(echo)->Arg(0)->Arg(1);

void braille(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] {
    PaintState pen;
    std::string out;
    paintCells(out, nullptr, brailleCells(d.framebuffer(), d.cells()), ColourDepth::standard16,
               pen);
    return out;
  });
}
BENCHMARK(braille)->Unit(benchmark::kMillisecond);

// Argument: the terminal's cell height (width half of it); 16 is the picture's own size.
void sixel(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell{static_cast<int>(state.range(0)) / 2, static_cast<int>(state.range(0))};
  measure(state,
          [&] { return encodeSixel(scaleCellRows(d.framebuffer(), 0, graphicsModeRows, cell)); });
}
BENCHMARK(sixel)->Arg(16)->Arg(20)->Arg(12)->Unit(benchmark::kMillisecond);

// The band a character typed at the prompt re-sends: three cell rows at the bottom.
void sixelBand(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] { return encodeSixel(scaleCellRows(d.framebuffer(), 27, 3, CellSize{})); });
}
BENCHMARK(sixelBand)->Unit(benchmark::kMillisecond);

void kitty(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] { return kittyImage(d.framebuffer(), 0, graphicsModeRows, 1, 0); });
}
BENCHMARK(kitty)->Unit(benchmark::kMillisecond);

void kittyRow(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] { return kittyImage(d.framebuffer(), 29, 1, 129, 1); });
}
BENCHMARK(kittyRow)->Unit(benchmark::kMillisecond);

}  // namespace
