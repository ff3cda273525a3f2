// Number editing and field reading of the record engine, per number.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "records/editing.hpp"
#include "records/records.hpp"

namespace {

struct Field {
  // The pair drives a real edit with `width` characters in all and `decimals` digits after the
  // point.
  int width, decimals;
};
// The widest entry takes 16 characters, which fits the 32-character output buffer of the benchmark
// that walks this list.
constexpr Field fields[] = {{5, 0}, {4, 0}, {5, 1}, {5, 2}, {7, 2}, {9, 5}, {12, 3}, {16, 7}};

// Values over many magnitudes, signs, exact ties and values that overflow their field.
std::vector<float> spreadOfValues() {
  // The fixed seed repeats the same sequence in each run, so timings of two builds compare like
  // with like.
  std::mt19937 random(1994);
  std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-6, 6);
  std::vector<float> values(4096);
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Every third value is a multiple of 1/8 below 2500, which a float holds exactly. A draw of
    // 1001 gives 125.125, a true tie at two decimals. The others run from about 1e-6 to 1e7, so
    // the large ones cannot fit a width of 5.
    float v = k % 3 == 0 ? static_cast<float>(random() % 20000) / 8.0f
                         : mantissa(random) * std::pow(10.0f, static_cast<float>(exponent(random)));
    values[k] = random() % 2 != 0 ? -v : v;
  }
  return values;
}

void editRealOverASpread(benchmark::State& state) {
  const std::vector<float> values = spreadOfValues();
  std::array<char, 32> out{};
  std::size_t k = 0;
  for (auto _ : state) {
    // 4096 is a multiple of the eight fields, so value k meets field k % 8 on every pass and the
    // pairs never change.
    const Field& f = fields[k % std::size(fields)];
    orma::editReal(values[k % values.size()], f.width, f.decimals, out.data());
    benchmark::DoNotOptimize(out);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(editRealOverASpread);

void editIntegerOverASpread(benchmark::State& state) {
  std::mt19937 random(7);
  std::vector<std::int32_t> values(4096);
  // The cast comes before the subtraction, so the result goes negative instead of wrapping as
  // unsigned; the range is -100000 to 100000.
  for (auto& v : values) v = static_cast<std::int32_t>(random() % 200001) - 100000;
  std::array<char, 16> out{};
  std::size_t k = 0;
  for (auto _ : state) {
    // Widths cycle through 5 to 8. The value -100000 needs 7 characters, so the narrower widths
    // also meet numbers that do not fit.
    orma::editInteger(values[k % values.size()], 5 + static_cast<int>(k % 4), out.data());
    benchmark::DoNotOptimize(out);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(editIntegerOverASpread);

void formatReportTableRow(benchmark::State& state) {
  // The layout is a compile-time constant, so the loop times the formatting and not the parsing of
  // the layout text.
  constexpr orma::RecordLayout row =
      orma::layout<R"L((12X, "│", 5X, F5.0, 6X, "│", 7X, F5.0, 5X, "│", 5X, F5.0, 5X, "│"))L">;
  for (auto _ : state) {
    auto records = orma::formatRecords(row, {1000.0f, 56.0f, 47.25f});
    benchmark::DoNotOptimize(records);
  }
  // One row edits three numbers; counting each keeps the rate per number, as in the other
  // benchmarks here.
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(formatReportTableRow);

void readRealFields(benchmark::State& state) {
  // The samples mix leading blanks, a written decimal point, none at all, an exponent and a minus
  // sign.
  const std::array<std::string, 6> texts = {"  3000000", "   30.000", "  2500",
                                            "1.5E3",     " -0.125",   "       30"};
  std::size_t k = 0;
  for (auto _ : state) {
    auto r = orma::readRealField(texts[k % texts.size()], 5);
    benchmark::DoNotOptimize(r);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readRealFields);

}  // namespace
