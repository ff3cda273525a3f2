// The frequency response of a single-layer element: two straight lines on a logarithmic
// frequency axis, L48 below the limit frequency and L58 from it up, joined by a transition whose
// form depends on the octave band of the limit frequency, and capped at 60 dB.
//
// Every stored quantity ("m", X, "fгр", T, each R[i]) is a float. Each expression between two
// stores is evaluated in double from the stored float operands, so every step below widens its
// operands, computes, and narrows once when it stores.
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "acoustics/acoustics.hpp"

namespace orma {

const BandLevels BandFrequencies{0,   100, 125,  160,  200,  250,  320,  400,  500,
                                 630, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000};

const std::array<OctaveBand, octaveBandCount + 1> OctaveBands{{
    {0, 0, 0},  // unused
    {45, 90, 62.5f},
    {90, 180, 125},
    {180, 355, 250},
    {355, 710, 500},
    {710, 1400, 1000},
    {1400, 2800, 2000},
    {2800, 5600, 4000},
}};

namespace {

// X = Спр·h·1.8 and fгр = 115600 / X: the limit frequency of the plate, Hz.
constexpr float limitFactor = 1.8f;
constexpr double limitNumerator = 115600.0;

// The limit frequency kept below 45 Hz (the whole response on L58) and above 4000 Hz (the whole
// response on L48).
constexpr double lowestLimitFrequency = 45.0;
constexpr float highestLimitFrequency = 4000.0f;

// L48(f) = 20·lg(f·m) − 48 and L58(f) = 20·lg(f·m) − 58, dB.
constexpr double levelScale = 20.0;
constexpr double offsetBelowLimit = 48.0;
constexpr double offsetAboveLimit = 58.0;

// One third-octave step of the transition between the lines: 4/3 dB in single precision
// (1.3333334).
constexpr float transitionStep = 4.0f / 3.0f;
// The rise per band of the response of octave band 1, and the fall from 2500 to 3200 Hz in
// octave band 7, dB.
constexpr double bandStep = 2.0;
// Octave band 2 starts its transition on a virtual band at 62.5 Hz, two third-octave steps below
// the 100 Hz band.
constexpr double virtualBandFrequency = 62.5;

// No level exceeds 60 dB.
constexpr float levelCap = 60.0f;

// The bands of the transitions by octave band, 1-based.
constexpr std::size_t firstBand = 1;
constexpr std::size_t lastBand = bandCount;
constexpr std::size_t band2500Hz = 15;
constexpr std::size_t band3200Hz = 16;

// The reasons the calculation stops with.
constexpr std::string_view divisionByZeroReason =
    "floating-point division by zero while computing the limit frequency (X = Cpr*h*1.8 is 0)";
constexpr std::string_view limitNotANumberReason =
    "invalid floating-point value while computing the limit frequency "
    "(fgr = 115600/X is not a number)";
constexpr std::string_view logarithmReason =
    "logarithm of a non-positive value while computing the frequency response "
    "(f*m <= 0: the surface density m = G*h is not above 0)";
constexpr std::string_view productNotANumberReason =
    "invalid floating-point value while computing the frequency response "
    "(f*m is not a number: the surface density m = G*h is not a number)";

double wide(float value) { return static_cast<double>(value); }
float stored(double value) { return static_cast<float>(value); }

// 20·lg(f·m) − offset, with f·m formed in double; the logarithm of a product that is not above
// 0 (or not a number) is a failed operation.
float lineLevel(double f, float m, double offset) {
  const double fm = f * wide(m);
  if (std::isnan(fm)) throw ArithmeticFailure(Failure::invalidValue, productNotANumberReason);
  if (!(fm > 0.0)) throw ArithmeticFailure(Failure::logarithmOfNonPositive, logarithmReason);
  return stored(levelScale * std::log10(fm) - offset);
}

// L48(f) = 20·lg(f·m) − 48
float L48(double f, float m) { return lineLevel(f, m, offsetBelowLimit); }
// L58(f) = 20·lg(f·m) − 58
float L58(double f, float m) { return lineLevel(f, m, offsetAboveLimit); }

void onL48(BandLevels& R, std::size_t from, std::size_t to, float m) {
  for (std::size_t i = from; i <= to; ++i) R[i] = L48(wide(BandFrequencies[i]), m);
}
void onL58(BandLevels& R, std::size_t from, std::size_t to, float m) {
  for (std::size_t i = from; i <= to; ++i) R[i] = L58(wide(BandFrequencies[i]), m);
}

// The octave band k (1 to 7) that holds f, lower ≤ f < upper; 0 when none does (f not a number).
std::size_t octaveBandOf(float f) {
  for (std::size_t k = 1; k <= octaveBandCount; ++k) {
    if (OctaveBands[k].lower <= f && f < OctaveBands[k].upper) return k;
  }
  return 0;
}

// The response for a limit frequency inside octave band k.
void buildTransition(std::size_t k, float m, BandLevels& R) {
  switch (k) {
    case 1:
      // R[1] = L58(100); R[i] = R[i−1] + 2
      R[firstBand] = L58(wide(BandFrequencies[firstBand]), m);
      for (std::size_t i = firstBand + 1; i <= lastBand; ++i) {
        R[i] = stored(wide(R[i - 1]) + bandStep);
      }
      return;
    case 2: {
      // T = 20·lg(62.5·m) − 48; R[1] = T − 2·(4/3); R[2..17] = L58
      const float T = L48(virtualBandFrequency, m);
      R[firstBand] = stored(wide(T) - 2.0 * wide(transitionStep));
      onL58(R, firstBand + 1, lastBand, m);
      return;
    }
    case 7:
      // R[1..15] = L48; R[16] = R[15] − 2; R[17] = L58(4000)
      onL48(R, firstBand, band2500Hz, m);
      R[band3200Hz] = stored(wide(R[band2500Hz]) - bandStep);
      R[lastBand] = L58(wide(BandFrequencies[lastBand]), m);
      return;
    default: {
      // Octave bands 3 to 6: j0 = 3k − 7 is the band at half the kept "fгр".
      // R[1..j0] = L48; R[j0+1] = R[j0] − 4/3; R[j0+2] = (R[j0] − 4/3) − 4/3; the rest L58.
      const std::size_t j0 = 3 * k - 7;
      onL48(R, firstBand, j0, m);
      const double firstStepDown = wide(R[j0]) - wide(transitionStep);
      R[j0 + 1] = stored(firstStepDown);
      R[j0 + 2] = stored(firstStepDown - wide(transitionStep));
      onL58(R, j0 + 3, lastBand, m);
      return;
    }
  }
}

}  // namespace

void computeFrequencyResponse(const MaterialCatalog& catalog, const WallInput& wall,
                              InsulationResult& result) {
  if (!namesEntry(wall.material)) {
    throw std::out_of_range("material number N is not 1 to 14");
  }
  const Material& material = catalog[wall.material];
  const float h = wall.h;

  // m = G·h
  const float m = stored(wide(material.G) * wide(h));

  // X = (Спр·h)·1.8
  const float X = stored(wide(material.Cpr) * wide(h) * wide(limitFactor));
  if (X == 0.0f) throw ArithmeticFailure(Failure::divisionByZero, divisionByZeroReason);

  // q = 115600 / X; the case test looks at q itself before it is stored as "fгр".
  const double q = limitNumerator / wide(X);
  float fgr = stored(q);

  BandLevels R{};
  if (q < lowestLimitFrequency) {
    fgr = stored(lowestLimitFrequency);
    onL58(R, firstBand, lastBand, m);
  } else if (fgr > highestLimitFrequency) {
    fgr = highestLimitFrequency;
    onL48(R, firstBand, lastBand, m);
  } else {
    const std::size_t k = octaveBandOf(fgr);
    if (k == 0) throw ArithmeticFailure(Failure::invalidValue, limitNotANumberReason);
    fgr = OctaveBands[k].centre;
    buildTransition(k, m, R);
  }

  // R[i] > 60 → 60; exactly 60 and below stay.
  for (std::size_t i = firstBand; i <= lastBand; ++i) {
    if (R[i] > levelCap) R[i] = levelCap;
  }

  result.m = m;
  result.fgr = fgr;
  result.R = R;
}

}  // namespace orma
