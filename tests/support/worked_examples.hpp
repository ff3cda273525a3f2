// The seven worked examples of the calculation: one wall each, with its surface density, limit
// frequency, the 17 levels to their two decimals and the fit of the normative curve.
#pragma once

#include <array>
#include <cstdint>

#include "acoustics/acoustics.hpp"

namespace orma::test {

struct WorkedExample {
  const char* name;
  float G, Cpr, h;
  double m;
  float fgr;
  std::array<double, bandCount> R = {};  // band 1 (100 Hz) first
  float DB;
  std::int32_t Iv;
};

inline constexpr WorkedExample workedExamples[] = {
    {.name = "1: concrete 0.12, octave band 2",
     .G = 2500,
     .Cpr = 3500,
     .h = 0.12f,
     .m = 300.00,
     .fgr = 125,
     .R = {34.79, 33.48, 35.62, 37.56, 39.50, 41.65, 43.58, 45.52, 47.53, 49.60, 51.54, 53.48,
           55.62, 57.56, 59.50, 60.00, 60.00},
     .DB = -1,
     .Iv = 49},
    {.name = "2: 1200/1500 0.10, octave band 4",
     .G = 1200,
     .Cpr = 1500,
     .h = 0.10f,
     .m = 120.00,
     .fgr = 500,
     .R = {33.58, 35.52, 37.67, 39.60, 41.54, 40.21, 38.88, 37.56, 39.57, 41.65, 43.58, 45.52,
           47.67, 49.60, 51.54, 53.69, 55.62},
     .DB = -8,
     .Iv = 42},
    {.name = "3: concrete 0.08, octave band 3",
     .G = 2500,
     .Cpr = 3500,
     .h = 0.08f,
     .m = 200.00,
     .fgr = 250,
     .R = {38.02, 39.96, 38.63, 37.29, 35.98, 38.12, 40.06, 42.00, 44.01, 46.08, 48.02, 49.96,
           52.10, 54.04, 55.98, 58.12, 60.00},
     .DB = -4,
     .Iv = 46},
    // Fit by hand: s = −14 gives S = 51, A = 3 (lower); s = −15 gives S = 41, A = 2, largest 6.
    {.name = "4: 1000/1000 0.02, octave band 7",
     .G = 1000,
     .Cpr = 1000,
     .h = 0.02f,
     .m = 20.00,
     .fgr = 4000,
     .R = {18.02, 19.96, 22.10, 24.04, 25.98, 28.12, 30.06, 32.00, 34.01, 36.08, 38.02, 39.96,
           42.10, 44.04, 45.98, 43.98, 40.06},
     .DB = -15,
     .Iv = 35},
    // Fit by hand: S = 8 at s = 0 and 14 at s = 1 (raise, raise); S = 22, A = 1, largest 4 at 2.
    {.name = "5: concrete 0.25, octave band 1",
     .G = 2500,
     .Cpr = 3500,
     .h = 0.25f,
     .m = 625.00,
     .fgr = 62.5f,
     .R = {37.92, 39.92, 41.92, 43.92, 45.92, 47.92, 49.92, 51.92, 53.92, 55.92, 57.92, 59.92,
           60.00, 60.00, 60.00, 60.00, 60.00},
     .DB = 2,
     .Iv = 52},
    {.name = "6: concrete 0.80, below 45 Hz",
     .G = 2500,
     .Cpr = 3500,
     .h = 0.80f,
     .m = 2000.00,
     .fgr = 45,
     .R = {48.02, 49.96, 52.10, 54.04, 55.98, 58.12, 60.00, 60.00, 60.00, 60.00, 60.00, 60.00,
           60.00, 60.00, 60.00, 60.00, 60.00},
     .DB = 7,
     .Iv = 57},
    {.name = "7: steel 0.002, above 4000 Hz",
     .G = 7800,
     .Cpr = 5000,
     .h = 0.002f,
     .m = 15.60,
     .fgr = 4000,
     .R = {15.86, 17.80, 19.94, 21.88, 23.82, 25.97, 27.90, 29.84, 31.85, 33.92, 35.86, 37.80,
           39.94, 41.88, 43.82, 45.97, 47.90},
     .DB = -17,
     .Iv = 33},
};

}  // namespace orma::test
