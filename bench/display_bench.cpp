// Time and bytes of what the terminal is sent: the first paint of a text screen, the echo of
// one typed character, and the graphics picture in each of its three forms.
#include <benchmark/benchmark.h>

#include <string>

#include "display/display_facility.hpp"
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
  d.setBackgroundColour(5);
  d.setTextColour(15);
  d.clearScreen();
  for (int row = 1; row <= 25; ++row) {
    d.setTextPosition(row, 1);
    d.setTextColour(row % 3 == 0 ? 14 : 15);
    d.showText("│ 12 │ КИРПИЧ ГЛИНЯНЫЙ │ 1800. │  3.00000 │ 2400. │ ПЕНОБЕТОН   │ ░▒▓ │ ЖЕЛЕЗОБ │"_cp);
  }
  d.setTextPosition(22, 1);
  return d;
}

// The chart: frame, grid, two curves, labels and the prompt, after its scroll.
DisplayFacility chart() {
  DisplayFacility d;
  d.setScreenMode(18);
  d.setPenColour(10);
  d.drawRectangle(2, 4, 40, 636, 450);
  d.setPenColour(7);
  d.drawRectangle(2, 65, 60, 590, 400);
  for (int i = 1; i <= 15; ++i) {
    d.movePen(65 + 35 * (i - 1), 60);
    d.drawLineTo(65 + 35 * (i - 1), 400);
  }
  for (const int y : {400, 355, 265, 171, 85}) {
    d.movePen(65, y);
    d.drawLineTo(590, y);
  }
  constexpr int normative[16] = {382, 337, 292, 247, 220, 193, 166, 148, 130, 121, 121, 121, 121, 121, 130, 139};
  d.setPenColour(13);
  for (int i = 0; i < 15; ++i) {
    d.movePen(65 + 35 * i, normative[i]);
    d.drawLineTo(65 + 35 * (i + 1), normative[i + 1]);
  }
  d.setPenColour(11);
  for (int i = 0; i < 15; ++i) {
    d.movePen(65 + 35 * i, normative[i] + 40 - 3 * i);
    d.drawLineTo(65 + 35 * (i + 1), normative[i + 1] + 37 - 3 * i);
  }
  d.setTextColour(7);
  d.setTextPosition(27, 6);
  d.showText("100  125          250          500"_cp);
  d.setTextPosition(28, 1);
  d.consoleWrite("\r\n\r\n      PRESS KEY \" ENTER \"\r\n");
  return d;
}

void firstPaint(benchmark::State& state) {
  const DisplayFacility d = textScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = paintAll(d.cells(), ColourDepth::standard16);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(firstPaint);

// One typed character after a paint, as the session sends it: cursor hidden, the changed cell,
// the cursor at the text position (its cell's colours selected in advance), cursor shown.
void echo(benchmark::State& state) {
  const ColourDepth depth = state.range(0) != 0 ? ColourDepth::trueColour : ColourDepth::standard16;
  const DisplayFacility before = textScreen();
  PaintState known;
  std::string first;
  const TerminalGrid shown = terminalCells(before.cells());
  paintCells(first, nullptr, shown, depth, known);
  const TerminalCell& next = shown.at(before.row(), before.column());
  selectColours(first, next.foreground, next.background, depth, known);
  moveCursor(first, before.row(), before.column(), known);
  DisplayFacility after = before;
  after.consoleWrite("7");
  std::size_t bytes = 0;
  for (auto _ : state) {
    PaintState pen = known;
    std::string out = "\x1b[?25l";
    paintCells(out, &shown, terminalCells(after.cells()), depth, pen);
    moveCursor(out, after.row(), after.column(), pen);
    out += "\x1b[?25h";
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(echo)->Arg(0)->Arg(1);

void braille(benchmark::State& state) {
  const DisplayFacility d = chart();
  std::size_t bytes = 0;
  for (auto _ : state) {
    PaintState pen;
    std::string out;
    paintCells(out, nullptr, brailleCells(d.framebuffer(), d.cells()), ColourDepth::standard16, pen);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(braille)->Unit(benchmark::kMillisecond);

// Argument: the terminal's cell height (width half of it); 16 is the picture's own size.
void sixel(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell{static_cast<int>(state.range(0)) / 2, static_cast<int>(state.range(0))};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = encodeSixel(scaleCellRows(d.framebuffer(), 0, 30, cell));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sixel)->Arg(16)->Arg(20)->Arg(12)->Unit(benchmark::kMillisecond);

// The band a character typed at the prompt re-sends: three cell rows at the bottom.
void sixelBand(benchmark::State& state) {
  const DisplayFacility d = chart();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = encodeSixel(scaleCellRows(d.framebuffer(), 27, 3, CellSize{}));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sixelBand)->Unit(benchmark::kMillisecond);

void kitty(benchmark::State& state) {
  const DisplayFacility d = chart();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = kittyImage(d.framebuffer(), 0, 30, 1, 0);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(kitty)->Unit(benchmark::kMillisecond);

void kittyRow(benchmark::State& state) {
  const DisplayFacility d = chart();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = kittyImage(d.framebuffer(), 29, 1, 129, 1);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(kittyRow)->Unit(benchmark::kMillisecond);

}  // namespace
