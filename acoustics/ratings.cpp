// Rw, C and Ctr (ISO 717-1) and STC (ASTM E413) from the calculated response. Both searches move
// a curve in 1 dB steps; the deviations only grow as the curve rises, so the highest position
// that meets the limits is found by bisection between a position that surely meets them and one
// that surely does not.
#include "acoustics/ratings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace orma {

namespace {

constexpr std::size_t ratedBandCount = 16;

// ISO 717-1, one-third-octave bands: the reference values for airborne sound insulation, and
// the sound level spectra for the adaptation terms (A-weighted, normalised to an overall level
// of 0 dB): spectrum No. 1, pink noise, gives C; spectrum No. 2, urban traffic noise, gives Ctr.
struct IsoBand {
  int frequency;     // Hz
  int reference;     // dB
  int pinkNoise;     // dB
  int trafficNoise;  // dB
};
constexpr std::array<IsoBand, ratedBandCount> isoBands{{
    {100, 33, -29, -20},
    {125, 36, -26, -20},
    {160, 39, -23, -18},
    {200, 42, -21, -16},
    {250, 45, -19, -15},
    {315, 48, -17, -14},
    {400, 51, -15, -13},
    {500, 52, -13, -12},
    {630, 53, -12, -11},
    {800, 54, -11, -9},
    {1000, 55, -10, -8},
    {1250, 56, -9, -9},
    {1600, 56, -9, -10},
    {2000, 56, -9, -11},
    {2500, 56, -9, -13},
    {3150, 56, -9, -15},
}};

// 10^(Lᵢ/10) of the two spectra, worked out once.
std::array<double, ratedBandCount> spectrumPower(int IsoBand::*spectrum) {
  std::array<double, ratedBandCount> power{};
  for (std::size_t j = 0; j < ratedBandCount; ++j)
    power[j] = std::pow(10.0, isoBands[j].*spectrum / 10.0);
  return power;
}
const std::array<double, ratedBandCount> pinkNoisePower = spectrumPower(&IsoBand::pinkNoise);
const std::array<double, ratedBandCount> trafficNoisePower = spectrumPower(&IsoBand::trafficNoise);

// ASTM E413: the sound transmission class contour, relative to its value at 500 Hz.
struct AstmBand {
  int frequency;  // Hz
  int contour;    // dB
};
constexpr std::array<AstmBand, ratedBandCount> astmBands{{
    {125, -16},
    {160, -13},
    {200, -10},
    {250, -7},
    {315, -4},
    {400, -1},
    {500, 0},
    {630, 1},
    {800, 2},
    {1000, 3},
    {1250, 4},
    {1600, 4},
    {2000, 4},
    {2500, 4},
    {3150, 4},
    {4000, 4},
}};

// The program's bands the tables stand on: ISO 717-1 on bands 1 to 16 (100 to 3200 Hz), ASTM
// E413 on bands 2 to 17 (125 to 4000 Hz).
constexpr std::size_t isoFirstBand = 1;
constexpr std::size_t astmFirstBand = 2;

// Rw is the reference curve's value at 500 Hz, STC the contour's.
constexpr std::size_t isoBand500Hz = 7;
constexpr std::size_t astmBand500Hz = 6;
static_assert(isoBands[isoBand500Hz].frequency == 500);
static_assert(astmBands[astmBand500Hz].frequency == 500);

// The limits: unfavourable deviations of at most 32.0 dB in all (in tenths of a dB for Rw);
// deficiencies of at most 32 dB in all and 8 dB in any band for STC.
constexpr long isoDeviationLimitTenths = 320;
constexpr long astmDeficiencySumLimit = 32;
constexpr long astmDeficiencyLimit = 8;

constexpr float levelLimit = 1000.0f;

/// A level within ±1000 dB; not a number counts as the lowest.
double ratedLevel(float level) {
  if (std::isnan(level)) return -static_cast<double>(levelLimit);
  return static_cast<double>(std::clamp(level, -levelLimit, levelLimit));
}

/// x rounded to a whole number, half away from zero, for x of at most 28 significant bits and
/// below 2^24 in magnitude: x ± 0.5 is then exact (or, below 2^-26, cannot reach 1), and the
/// conversion cuts toward zero.
long roundedHalfAway(double x) { return static_cast<long>(x + std::copysign(0.5, x)); }

/// The level in tenths of a dB, rounded half away from zero. Ten times a float is exact in
/// double, so the rounding sees the stored value itself.
long tenthsOf(float level) { return roundedHalfAway(ratedLevel(level) * 10.0); }

/// The level in whole dB, rounded half away from zero.
long wholeDecibelsOf(float level) { return roundedHalfAway(ratedLevel(level)); }

/// The lowest and the highest value of one column of a table.
template <class Band, std::size_t N>
constexpr std::pair<long, long> valueRange(const std::array<Band, N>& table, int Band::*column) {
  long lowest = table[0].*column, highest = lowest;
  for (const Band& band : table) {
    lowest = std::min<long>(lowest, band.*column);
    highest = std::max<long>(highest, band.*column);
  }
  return {lowest, highest};
}

/// a / b rounded toward minus infinity, for b > 0.
long floorDiv(long a, long b) { return a / b - (a % b < 0 ? 1 : 0); }

/// The highest position in [low, high) that meets the limits, when `meets` holds at `low`, fails
/// at `high` and never holds again above a position where it fails. Bisection: at most
/// log2(high − low) + 1 evaluations.
template <class Meets>
long highestPosition(long low, long high, Meets meets) {
  while (high - low > 1) {
    const long middle = low + (high - low) / 2;
    if (meets(middle)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

using RatedLevels = std::array<long, ratedBandCount>;

/// R of the 16 bands from `firstBand` on, rounded by `rounding`.
template <class Rounding>
RatedLevels ratedLevels(const BandLevels& R, std::size_t firstBand, Rounding rounding) {
  RatedLevels r;  // every element set below
  for (std::size_t j = 0; j < ratedBandCount; ++j) r[j] = rounding(R[firstBand + j]);
  return r;
}

/// Rw from R of bands 1 to 16 in tenths of a dB.
std::int32_t weightedIndexOf(const RatedLevels& r) {
  // Σ max(0, 10·(refᵢ + s) − rᵢ) ≤ 320: the unfavourable deviations at shift s, in tenths.
  const auto meets = [&r](long s) {
    long sum = 0;
    for (std::size_t j = 0; j < ratedBandCount; ++j)
      sum += std::max(0L, 10 * (isoBands[j].reference + s) - r[j]);
    return sum <= isoDeviationLimitTenths;
  };
  // At `low` the whole curve lies at or below the lowest level: no deviation. At `high` it lies
  // more than 32 dB above the highest level in every band.
  const auto [lowest, highest] = std::minmax_element(r.begin(), r.end());
  const auto [lowestReference, highestReference] = valueRange(isoBands, &IsoBand::reference);
  const long low = floorDiv(*lowest, 10) - highestReference;
  const long high = floorDiv(*highest, 10) + 1 - lowestReference + isoDeviationLimitTenths / 10;
  const long s = highestPosition(low, high, meets);
  return static_cast<std::int32_t>(isoBands[isoBand500Hz].reference + s);
}

/// 10^(−t/100) for a level of t tenths of a dB, |t| ≤ 10 000: with t = 100·q + f and
/// 0 ≤ f < 100, the product 10^(−q)·10^(−f/100) of two tables worked out once.
constexpr long levelLimitDecades = static_cast<long>(levelLimit) / 10;
const auto wholeDecades = [] {
  std::array<double, 2 * levelLimitDecades + 1> table{};
  for (long q = -levelLimitDecades; q <= levelLimitDecades; ++q)
    table[static_cast<std::size_t>(q + levelLimitDecades)] =
        std::pow(10.0, -static_cast<double>(q));
  return table;
}();
const auto decadeParts = [] {
  std::array<double, 100> table{};
  for (std::size_t f = 0; f < table.size(); ++f)
    table[f] = std::pow(10.0, -static_cast<double>(f) / 100.0);
  return table;
}();
double transmissionFactor(long tenths) {
  const long q = floorDiv(tenths, 100);
  const long f = tenths - 100 * q;
  return wholeDecades[static_cast<std::size_t>(q + levelLimitDecades)] *
         decadeParts[static_cast<std::size_t>(f)];
}

/// 10^(−Rᵢ/10) of bands 1 to 16, from R in tenths of a dB: the transmission factors.
using Transmission = std::array<double, ratedBandCount>;
Transmission transmissionOf(const RatedLevels& r) {
  Transmission tau;  // every element set below
  for (std::size_t j = 0; j < ratedBandCount; ++j) tau[j] = transmissionFactor(r[j]);
  return tau;
}

/// C or Ctr from the transmission factors: X = −10·lg Σ 10^((Lᵢ − Rᵢ)/10), written as
/// −10·lg Σ 10^(Lᵢ/10)·10^(−Rᵢ/10); the term is X − Rw.
std::int32_t adaptationTermOf(const Transmission& tau, std::int32_t Rw, NoiseSpectrum spectrum) {
  const std::array<double, ratedBandCount>& power =
      spectrum == NoiseSpectrum::pinkNoise ? pinkNoisePower : trafficNoisePower;
  double sum = 0;
  for (std::size_t j = 0; j < ratedBandCount; ++j) sum += power[j] * tau[j];
  const double X = -10.0 * std::log10(sum);
  return static_cast<std::int32_t>(std::lround(X - Rw));
}

/// STC from R of bands 2 to 17 in whole dB.
std::int32_t transmissionClassOf(const RatedLevels& r) {
  // With the contour at c (its value at 500 Hz): Σ max(0, c + offᵢ − rᵢ) ≤ 32 and every
  // max(0, c + offᵢ − rᵢ) ≤ 8.
  const auto meets = [&r](long c) {
    long sum = 0;
    for (std::size_t j = 0; j < ratedBandCount; ++j) {
      const long deficiency = std::max(0L, c + astmBands[j].contour - r[j]);
      if (deficiency > astmDeficiencyLimit) return false;
      sum += deficiency;
    }
    return sum <= astmDeficiencySumLimit;
  };
  // At `low` the contour lies at or below the lowest level; at `high` at least 9 dB above the
  // highest level in every band.
  const auto [lowest, highest] = std::minmax_element(r.begin(), r.end());
  const auto [lowestContour, highestContour] = valueRange(astmBands, &AstmBand::contour);
  const long low = *lowest - highestContour;
  const long high = *highest - lowestContour + astmDeficiencyLimit + 1;
  return static_cast<std::int32_t>(highestPosition(low, high, meets));
}

}  // namespace

std::int32_t weightedSoundReductionIndex(const BandLevels& R) {
  return weightedIndexOf(ratedLevels(R, isoFirstBand, tenthsOf));
}

std::int32_t spectrumAdaptationTerm(const BandLevels& R, std::int32_t Rw, NoiseSpectrum spectrum) {
  return adaptationTermOf(transmissionOf(ratedLevels(R, isoFirstBand, tenthsOf)), Rw, spectrum);
}

std::int32_t soundTransmissionClass(const BandLevels& R) {
  return transmissionClassOf(ratedLevels(R, astmFirstBand, wholeDecibelsOf));
}

SoundRatings rateResponse(const BandLevels& R) {
  const RatedLevels tenths = ratedLevels(R, isoFirstBand, tenthsOf);
  const Transmission tau = transmissionOf(tenths);
  SoundRatings ratings;
  ratings.Rw = weightedIndexOf(tenths);
  ratings.C = adaptationTermOf(tau, ratings.Rw, NoiseSpectrum::pinkNoise);
  ratings.Ctr = adaptationTermOf(tau, ratings.Rw, NoiseSpectrum::trafficNoise);
  ratings.STC = transmissionClassOf(ratedLevels(R, astmFirstBand, wholeDecibelsOf));
  return ratings;
}

}  // namespace orma
