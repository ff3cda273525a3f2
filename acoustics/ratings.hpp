// Today's single-number ratings of a response, beside the normative index: the weighted sound
// reduction index Rw with its spectrum adaptation terms C and Ctr (ISO 717-1), and the sound
// transmission class STC (ASTM E413).
#pragma once

#include <cstdint>

#include "acoustics/acoustics.hpp"

namespace orma {

/// The ratings of one response, whole dB.
struct SoundRatings {
  std::int32_t Rw = 0;   ///< weighted sound reduction index, ISO 717-1
  std::int32_t C = 0;    ///< spectrum adaptation term, pink noise (spectrum No. 1), ISO 717-1
  std::int32_t Ctr = 0;  ///< spectrum adaptation term, urban traffic (spectrum No. 2), ISO 717-1
  std::int32_t STC = 0;  ///< sound transmission class, ASTM E413
};

/// Rw, ISO 717-1: R of bands 1 to 16 (100 to 3200 Hz, the last standing for 3150 Hz), each
/// rounded to 0.1 dB (half away from zero), against the reference curve shifted in 1 dB steps to
/// its highest position whose unfavourable deviations (R below the curve) sum to at most 32.0 dB;
/// Rw is that curve's value at 500 Hz.
std::int32_t weightedSoundReductionIndex(const BandLevels& R);

/// The spectrum of sound a term C or Ctr is worked out for: ISO 717-1 spectrum No. 1 (pink
/// noise, A-weighted) or No. 2 (urban traffic noise, A-weighted).
enum class NoiseSpectrum { pinkNoise, trafficNoise };

/// C or Ctr, ISO 717-1: X = −10·lg Σ 10^((Lᵢ − Rᵢ)/10) over bands 1 to 16 with the Rᵢ rounded
/// to 0.1 dB and Lᵢ the spectrum's levels; the term is X − Rw rounded to a whole dB (half away
/// from zero).
std::int32_t spectrumAdaptationTerm(const BandLevels& R, std::int32_t Rw, NoiseSpectrum spectrum);

/// STC, ASTM E413: R of bands 2 to 17 (125 to 4000 Hz), each rounded to a whole dB (half away
/// from zero), against the highest contour whose deficiencies (R below the contour) sum to at
/// most 32 dB with none above 8 dB; STC is that contour's value at 500 Hz.
std::int32_t soundTransmissionClass(const BandLevels& R);

/// Rw, C, Ctr and STC of R[1..17].
///
/// Every rating is total and ends after a bounded search: levels are taken within ±1000 dB
/// (every response of computeFrequencyResponse lies inside), and a level that is not a number
/// counts as −1000 dB, the least insulation.
SoundRatings rateResponse(const BandLevels& R);

}  // namespace orma
