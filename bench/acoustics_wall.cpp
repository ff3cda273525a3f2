// One wall from material and thickness to its insulation index: computeFrequencyResponse and
// then fitNormativeCurve, over walls that reach every case of the limit frequency.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "acoustics/acoustics.hpp"

namespace {

struct Wall {
  const char* name;
  std::int32_t material;
  float h;
};

// Entries: 1 concrete, 2 brick, 3 light concrete, 4 a soft board, 5 steel.
orma::MaterialCatalog benchCatalog() {
  orma::MaterialCatalog catalog;
  catalog[1] = orma::Material{{}, 2500, 30, 3500};
  catalog[2] = orma::Material{{}, 1800, 10, 2000};
  catalog[3] = orma::Material{{}, 1200, 4, 1500};
  catalog[4] = orma::Material{{}, 1000, 1, 1000};
  catalog[5] = orma::Material{{}, 7800, 210, 5000};
  return catalog;
}

constexpr std::array<Wall, 10> walls{{
    {"below 45 Hz", 1, 0.80f},
    {"octave band 1", 1, 0.25f},
    {"octave band 2", 1, 0.12f},
    {"octave band 2, unshifted", 2, 0.20f},
    {"octave band 3", 1, 0.08f},
    {"octave band 4", 3, 0.10f},
    {"octave band 5", 4, 0.05f},
    {"octave band 6", 4, 0.03f},
    {"octave band 7", 4, 0.02f},
    {"above 4000 Hz", 5, 0.002f},
}};

void insulationIndex(benchmark::State& state, std::size_t first, std::size_t last) {
  const orma::MaterialCatalog catalog = benchCatalog();
  orma::InsulationResult result;
  for (auto _ : state) {
    for (std::size_t w = first; w < last; ++w) {
      orma::WallInput input{walls[w].material, walls[w].h};
      benchmark::DoNotOptimize(input);
      orma::computeFrequencyResponse(catalog, input, result);
      orma::fitNormativeCurve(result);
      benchmark::DoNotOptimize(result);
    }
  }
  // Time per wall, next to the time per iteration.
  state.counters["per_wall"] =
      benchmark::Counter(double(last - first), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_AllCases(benchmark::State& state) { insulationIndex(state, 0, walls.size()); }
BENCHMARK(BM_AllCases);

void BM_OneWall(benchmark::State& state) {
  const auto w = static_cast<std::size_t>(state.range(0));
  state.SetLabel(walls[w].name);
  insulationIndex(state, w, w + 1);
}
BENCHMARK(BM_OneWall)->DenseRange(0, int(walls.size()) - 1);

}  // namespace
