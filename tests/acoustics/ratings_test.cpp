#include "acoustics/ratings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "acoustics/acoustics.hpp"
#include "tests/acoustics/wall_response.hpp"

namespace orma {
namespace {

using test::responseFor;

// The reference curve of Rw (bands 1 to 16) and the STC contour relative to 500 Hz (bands 2 to
// 17), written out again here so that a wrong value in the program's tables shows.
constexpr std::array<float, 16> isoReference = {33, 36, 39, 42, 45, 48, 51, 52,
                                                53, 54, 55, 56, 56, 56, 56, 56};
constexpr std::array<float, 16> stcContour = {-16, -13, -10, -7, -4, -1, 0, 1,
                                              2,   3,   4,   4,  4,  4,  4, 4};

BandLevels flat(float level) {
  BandLevels R{};
  R.fill(level);
  return R;
}

/// Bands 1 to 16 on the reference curve moved by `shift`; band 17 at 60 dB.
BandLevels onReferenceCurve(float shift) {
  BandLevels R = flat(60);
  for (std::size_t j = 0; j < 16; ++j) R[j + 1] = isoReference[j] + shift;
  return R;
}

/// Bands 2 to 17 on the STC contour whose 500 Hz value is `stc`, moved by `shift`; band 1 at 0.
BandLevels onStcContour(float stc, float shift) {
  BandLevels R = flat(0);
  for (std::size_t j = 0; j < 16; ++j) R[j + 2] = stc + stcContour[j] + shift;
  return R;
}

template <class Change>
BandLevels changed(BandLevels R, Change change) {
  change(R);
  return R;
}

struct RatingCase {
  std::string name;
  BandLevels R;
  SoundRatings expected;
};

// Every expectation worked out by hand from the tables, the roundings and the limits: the
// highest curve position whose sum (and, for STC, largest single deviation) stays within the
// limit, and X = −10·lg Σ 10^((Lᵢ − Rᵢ)/10) for C and Ctr.
const std::vector<RatingCase> ratingCases = {
    // A flat curve at L: Rw = STC = L. Rw: at shift −2 the deviations above 50 dB are
    // 1+2+3+4·5 = 26 ≤ 32; at −1 they are 35. STC: at 50 the deficiencies are 1+2+3+4·6 = 30;
    // at 51, 40. C and Ctr are −10·lg Σ 10^(Lᵢ/10): −0.01 and +0.02, both 0.
    {"flat 50 dB", flat(50), {50, 0, 0, 50}},
    // No floor below the ratings: a very light element rates below 0.
    {"flat -20 dB", flat(-20), {-20, 0, 0, -20}},

    // 32.0 dB is allowed: on the curve moved up 10 dB, the shift 12 leaves 2.0 dB in each of the
    // 16 bands, 32.0 in all (Rw 52 + 12); 0.1 dB more is too much (Rw 63).
    {"deviations exactly 32.0 dB", onReferenceCurve(10), {64, -2, -6, 63}},
    {"deviations 32.1 dB",
     changed(onReferenceCurve(10), [](BandLevels& R) { R[1] = 42.9f; }),
     {63, -1, -5, 63}},
    // R is rounded to 0.1 dB before the sum: 42.95 counts as 43.0 (32.0), 42.94 as 42.9 (32.1).
    {"42.95 dB rounds up to 32.0",
     changed(onReferenceCurve(10), [](BandLevels& R) { R[1] = 42.95f; }),
     {64, -2, -6, 63}},
    {"42.94 dB rounds down to 32.1",
     changed(onReferenceCurve(10), [](BandLevels& R) { R[1] = 42.94f; }),
     {63, -1, -5, 63}},
    // Ties in tenths go away from zero. 43.25 counts as 43.3 (a deviation of 1.7) and 45.7 as
    // 45.7 (2.3): 32.0 in all; rounding the tie to even or down (43.2) would give 32.1.
    {"a tie at +43.25 dB rounds away from zero",
     changed(onReferenceCurve(10),
             [](BandLevels& R) {
               R[1] = 43.25f;
               R[2] = 45.7f;
             }),
     {64, -2, -6, 63}},
    // On the curve moved down 90 dB: −56.75 counts as −56.8 (a deviation of 1.8 at shift −88)
    // and −54.3 as −54.3 (2.3): 32.1, so the shift is −89 and Rw −37. Rounding the tie upwards
    // (−56.7) would give 32.0 and −36.
    {"a tie at -56.75 dB rounds away from zero",
     changed(onReferenceCurve(-90),
             [](BandLevels& R) {
               R[1] = -56.75f;
               R[2] = -54.3f;
               R[17] = 0;
             }),
     {-37, -1, -5, -36}},

    // The 8 dB rule decides: 70 dB everywhere but 40 dB at 500 Hz. The sum alone would allow the
    // contour up to 66 (26 dB at 500 Hz); no deficiency may exceed 8 dB, so STC is 48.
    {"a dip that the 8 dB rule rates",
     changed(flat(70), [](BandLevels& R) { R[8] = 40; }),
     {67, -14, -15, 48}},
    // The STC sum may be exactly 32: the contour of 50 moved down 2 dB leaves 2 dB in each band.
    // One dB more in one band is 33: STC 49.
    {"deficiencies exactly 32 dB", onStcContour(50, -2), {48, -19, -28, 50}},
    {"deficiencies 33 dB",
     changed(onStcContour(50, -2), [](BandLevels& R) { R[7] = 46; }),
     {48, -19, -28, 49}},
    // STC rounds R to whole dB with ties away from zero: 50.5 at 1000 Hz counts as 51 (32 in
    // all), where 50 would make 33; −32.5 at 500 Hz on the contour of −30 counts as −33 (33 in
    // all), where −32 would make 32.
    {"a tie at +50.5 dB rounds away from zero",
     changed(onStcContour(50, -2), [](BandLevels& R) { R[11] = 50.5f; }),
     {48, -19, -28, 50}},
    {"a tie at -32.5 dB rounds away from zero",
     changed(onStcContour(-30, -2), [](BandLevels& R) { R[8] = -32.5f; }),
     {-30, -1, -4, -31}},

    // Worked examples of the frequency response, from the calculation itself.
    {"worked example 1 (m 300, fгр 125)", responseFor(2500, 3500, 0.12f), {50, -1, -5, 50}},
    {"worked example 2 (m 120, fгр 500)", responseFor(1200, 1500, 0.10f), {44, 0, -2, 45}},
    {"worked example 3 (m 200, fгр 250)", responseFor(2500, 3500, 0.08f), {47, -1, -3, 47}},
    {"worked example 4 (m 20, fгр 4000)", responseFor(1000, 1000, 0.02f), {36, -1, -5, 36}},
    {"worked example 6 (m 2000, below 45 Hz)", responseFor(2500, 3500, 0.80f), {60, -1, -2, 60}},
    {"worked example 7 (m 15.6, above 4000 Hz)", responseFor(7800, 5000, 0.002f), {34, -1, -5, 34}},
};

TEST(Ratings, RateHandCheckedResponses) {
  for (const RatingCase& c : ratingCases) {
    SCOPED_TRACE(c.name);
    const SoundRatings r = rateResponse(c.R);
    EXPECT_EQ(r.Rw, c.expected.Rw);
    EXPECT_EQ(r.C, c.expected.C);
    EXPECT_EQ(r.Ctr, c.expected.Ctr);
    EXPECT_EQ(r.STC, c.expected.STC);
  }
}

TEST(Ratings, EachStandardReadsOnlyItsOwnBands) {
  // ISO 717-1 reads bands 1 to 16, ASTM E413 bands 2 to 17.
  const BandLevels base = responseFor(2500, 3500, 0.12f);
  const SoundRatings expected = rateResponse(base);
  for (const float level : {-1000.0f, 0.0f, 200.0f}) {
    SCOPED_TRACE(level);
    BandLevels R = base;
    R[17] = level;
    EXPECT_EQ(weightedSoundReductionIndex(R), expected.Rw);
    EXPECT_EQ(spectrumAdaptationTerm(R, expected.Rw, NoiseSpectrum::pinkNoise), expected.C);
    EXPECT_EQ(spectrumAdaptationTerm(R, expected.Rw, NoiseSpectrum::trafficNoise), expected.Ctr);
    R = base;
    R[1] = level;
    EXPECT_EQ(soundTransmissionClass(R), expected.STC);
  }
  // Band 0 is no band at all.
  BandLevels R = base;
  R[0] = -1000;
  EXPECT_EQ(rateResponse(R).Rw, expected.Rw);
  EXPECT_EQ(rateResponse(R).STC, expected.STC);
}

TEST(Ratings, EndForAnyLevels) {
  // Far outside what the calculation gives, the ratings still end, at the limits of ±1000 dB;
  // a level that is not a number counts as the lowest.
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(rateResponse(flat(inf)).Rw, 1000);
  EXPECT_EQ(rateResponse(flat(inf)).STC, 1000);
  EXPECT_EQ(rateResponse(flat(-inf)).Rw, -1000);
  EXPECT_EQ(rateResponse(flat(1e30f)).STC, 1000);
  EXPECT_EQ(rateResponse(flat(nan)).Rw, -1000);
  EXPECT_EQ(rateResponse(flat(nan)).STC, -1000);
  const SoundRatings mixed = rateResponse(changed(flat(inf), [](BandLevels& R) { R[8] = -inf; }));
  EXPECT_EQ(mixed.STC, -1000 + 8);  // the 8 dB rule at the lowest level
  EXPECT_GT(mixed.Rw, -1000);
  EXPECT_LT(mixed.C, 0);
}

}  // namespace
}  // namespace orma
