// Time and bytes of what the terminal is sent: the first paint of a text screen, the echo of
// one typed character, and the graphics picture in each of its three forms.
#include <benchmark/benchmark.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/display_chart.hpp"
#include "display/display_facility.hpp"
#include "display/frame.hpp"
#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_sixel.hpp"
#include "display/painter.hpp"
#include "display/png.hpp"
#include "records/cp866.hpp"

#ifdef ORMA_BENCH_LIBSIXEL
#include <sixel.h>
#endif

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
// character echoed, on a terminal showing `before`. Gives the bytes of that paint.
std::string measureEcho(benchmark::State& state, const DisplayFacility& before,
                        const TerminalCapabilities& terminal) {
  const ShownFrame shown = paintFrame(ShownFrame{}, before, terminal).shown;
  DisplayFacility after = before;
  after.consoleWrite("7");
  measure(state, [&] { return paintFrame(shown, after, terminal).bytes; });
  return paintFrame(shown, after, terminal).bytes;
}

void echo(benchmark::State& state) {
  TerminalCapabilities terminal;
  terminal.depth = state.range(0) != 0 ? ColourDepth::trueColour : ColourDepth::standard16;
  measureEcho(state, textScreen(), terminal);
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

// ---- the picture on terminals of every cell size

// The cell heights measured, 6 x 12 to 16 x 32 pixels, each cell width half of its height.
void cellSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("cell_height");
  for (const int height : {12, 14, 16, 18, 20, 24, 28, 32}) b->Arg(height);
  b->Unit(benchmark::kMillisecond);
}

CellSize cellOf(const benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  return CellSize{height / 2, height};
}

IndexedImage scaledChart(CellSize cell) {
  return scaleCellRows(chart().framebuffer(), 0, graphicsModeRows, cell);
}

// The size the bytes sent are weighed against: the same image as a PNG of 4 bits per pixel at
// libpng's default compression and filters.
std::size_t referencePngSize(const IndexedImage& image) {
  struct Sink {
    std::size_t size = 0;
  } sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(
      png, &sink,
      [](png_structp p, png_bytep, std::size_t n) {
        static_cast<Sink*>(png_get_io_ptr(p))->size += n;
      },
      [](png_structp) {});
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i)
    palette[i] = png_color{vgaPalette[i][0], vgaPalette[i][1], vgaPalette[i][2]};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return sink.size;
}

// The bytes sent against the reference PNG of the same image and against that of the picture
// at its own 640 x 480.
void weigh(benchmark::State& state, std::size_t bytes, const IndexedImage& image) {
  static const std::size_t picturePng = referencePngSize(scaledChart(CellSize{}));
  const std::size_t png = referencePngSize(image);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["png"] = static_cast<double>(png);
  state.counters["per_png"] = static_cast<double>(bytes) / static_cast<double>(png);
  state.counters["per_png640"] = static_cast<double>(bytes) / static_cast<double>(picturePng);
}

// The whole chart as the first paint sends it over the cleared terminal: scaled to the cells,
// black left to the background.
void sixel(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell = cellOf(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = encodeSixel(scaleCellRows(d.framebuffer(), 0, graphicsModeRows, cell),
                                        SixelBlack::background);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  weigh(state, bytes, scaledChart(cell));
}
BENCHMARK(sixel)->Apply(cellSizes);

// The same with black drawn, as the whole chart is sent again over a picture.
void sixelBlackDrawn(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell = cellOf(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = encodeSixel(scaleCellRows(d.framebuffer(), 0, graphicsModeRows, cell));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  weigh(state, bytes, scaledChart(cell));
}
BENCHMARK(sixelBlackDrawn)->Apply(cellSizes);

#ifdef ORMA_BENCH_LIBSIXEL
// The same image through libsixel, given the palette and the pixels as palette indices so that
// nothing is quantized: what the program's own encoder is measured against.
std::string libsixelImage(const IndexedImage& image) {
  std::array<unsigned char, 3 * vgaPalette.size()> palette{};
  for (std::size_t i = 0; i < vgaPalette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) palette[3 * i + k] = vgaPalette[i][k];
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  const auto append = [](char* data, int size, void* to) {
    static_cast<std::string*>(to)->append(data, static_cast<std::size_t>(size));
    return size;
  };
  if (SIXEL_FAILED(sixel_output_new(&output, append, &out, nullptr)) ||
      SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(vgaPalette.size()), nullptr)))
    std::abort();
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
  if (SIXEL_FAILED(sixel_encode(pixels.data(), image.width, image.height, 0, dither, output)))
    std::abort();
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  return out;
}

void sixelByLibsixel(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell = cellOf(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out =
        libsixelImage(scaleCellRows(d.framebuffer(), 0, graphicsModeRows, cell));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  weigh(state, bytes, scaledChart(cell));
}
BENCHMARK(sixelByLibsixel)->Apply(cellSizes);
#endif

// The two parts of the sixel chart on their own: scaling to the cells, and the encoder.
void scaleChart(benchmark::State& state) {
  const DisplayFacility d = chart();
  const CellSize cell = cellOf(state);
  for (auto _ : state) {
    IndexedImage image = scaleCellRows(d.framebuffer(), 0, graphicsModeRows, cell);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(scaleChart)->Apply(cellSizes);

void sixelEncoder(benchmark::State& state) {
  const IndexedImage image = scaledChart(cellOf(state));
  for (auto _ : state) {
    const std::string out = encodeSixel(image, SixelBlack::background);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(sixelEncoder)->Apply(cellSizes);

// The chart as a kitty transfer of the image at the terminal's own pixel size: the PNG of the
// scaled chart in base64.
void kittyExactSize(benchmark::State& state) {
  const IndexedImage image = scaledChart(cellOf(state));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<unsigned char> png =
        encodePng(image.pixels.data(), image.width, image.height);
    const std::string out =
        base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  weigh(state, bytes, image);
}
BENCHMARK(kittyExactSize)->Apply(cellSizes);

// The band a character typed at the prompt re-sends: three cell rows at the bottom.
void sixelBand(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] { return encodeSixel(scaleCellRows(d.framebuffer(), 27, 3, CellSize{})); });
}
BENCHMARK(sixelBand)->Unit(benchmark::kMillisecond);

// The whole chart through the kitty protocol as it is sent, scaled to 8 x 16 pixel cells.
void kitty(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] {
    return kittyImage(scaleCellRows(d.framebuffer(), 0, graphicsModeRows, CellSize{}),
                      screenColumns, graphicsModeRows, 1, 0);
  });
  weigh(state, static_cast<std::size_t>(state.counters["bytes"]), scaledChart(CellSize{}));
}
BENCHMARK(kitty)->Unit(benchmark::kMillisecond);

void kittyRow(benchmark::State& state) {
  const DisplayFacility d = chart();
  measure(state, [&] {
    return kittyImage(scaleCellRows(d.framebuffer(), 29, 1, CellSize{}), screenColumns, 1, 129, 1);
  });
}
BENCHMARK(kittyRow)->Unit(benchmark::kMillisecond);

// A character typed at the chart's prompt, as the session sends it. Only the changed cell row
// goes again (for sixel widened to whole bands of six pixel rows): `images` counts the images
// sent.
void typedUnderChart(benchmark::State& state) {
  TerminalCapabilities terminal;
  terminal.rows = 31;
  terminal.protocol = state.range(0) != 0 ? GraphicsProtocol::kitty : GraphicsProtocol::sixel;
  const std::string bytes = measureEcho(state, chart(), terminal);
  const std::string_view image = terminal.protocol == GraphicsProtocol::kitty ? "a=T" : "\x1bP";
  std::size_t images = 0;
  for (std::size_t at = bytes.find(image); at != std::string::npos; at = bytes.find(image, at + 1))
    ++images;
  state.counters["images"] = static_cast<double>(images);
}
BENCHMARK(typedUnderChart)->ArgName("kitty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
