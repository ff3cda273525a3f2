// Airborne sound insulation of a single-layer wall or floor: the frequency response R(f) at
// 17 bands, the surface density, the limit frequency, and the normative curve fit that gives
// the insulation index.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "failures/failure.hpp"

namespace orma {

inline constexpr int materialCount = 14;
inline constexpr int bandCount = 17;

/// True when material number k names a catalogue entry: 1 to 14.
constexpr bool namesEntry(std::int32_t k) { return k >= 1 && k <= materialCount; }

/// One catalogue entry. "G" density in kg/m³, "E" modulus in 10⁹ Pa, "Спр" speed of sound in
/// the material in m/s. The name is 13 code page 866 characters.
struct Material {
  std::array<char, 13> name{};  // 13 characters of code 0 before the first load
  float G = 0;
  float E = 0;
  float Cpr = 0;  // "Спр"
};

/// Entries 1 to 14; index 0 is never used, so entry K is `entries[K]`.
struct MaterialCatalog {
  std::array<Material, materialCount + 1> entries{};
  Material& operator[](int k) { return entries.at(static_cast<std::size_t>(k)); }
  const Material& operator[](int k) const { return entries.at(static_cast<std::size_t>(k)); }
};

/// The confirmed dialog answers: material number N (1 to 14 name an entry) and thickness "h"
/// in metres.
struct WallInput {
  std::int32_t material = 0;
  float h = 0;
};

/// Levels in dB for bands 1 to 17; index 0 is never used, so R[i] is band i.
using BandLevels = std::array<float, bandCount + 1>;

struct InsulationResult {
  float m = 0;    ///< surface density, kg/m²
  float fgr = 0;  ///< "fгр", limit frequency kept, Hz: 45, 62.5, 125, 250, 500, 1000, 2000 or 4000
  BandLevels R{};       ///< insulation, dB
  float DB = 0;         ///< shift of the normative curve, whole dB
  std::int32_t Iv = 0;  ///< "Iв", insulation index, 50 + DB
};

/// A failed arithmetic operation (division by zero, logarithm of a value not above zero, a
/// value that is not a number). what() is the whole message for the error output: CR LF,
/// "run-time error M6103: MATH" (or M6101, M6201: the failure's code), CR LF, "- " and the
/// reason, CR LF.
class ArithmeticFailure : public StopError {
 public:
  ArithmeticFailure(Failure failure, std::string_view reason)
      : StopError(failure, "MATH", reason) {}
};

/// The 17 calculation frequencies, Hz; BandFrequencies[i] for band i (index 0 unused).
extern const BandLevels BandFrequencies;

inline constexpr int octaveBandCount = 7;

/// One octave band of the limit frequency, Hz. It holds the frequencies f with
/// lower ≤ f < upper; `centre` is the "fгр" kept for a limit frequency inside it.
struct OctaveBand {
  float lower = 0;
  float upper = 0;
  float centre = 0;
};

/// The octave bands 1 to 7 (45 to 5600 Hz, centres 62.5 to 4000 Hz); index 0 is never used.
extern const std::array<OctaveBand, octaveBandCount + 1> OctaveBands;

/// The normative curve "Rн", dB, unshifted; NormativeCurve[i] for band i (index 0 unused).
extern const BandLevels NormativeCurve;

/// Sets "m", "fгр" and R[1..17] from entry `wall.material` of the catalogue and "h".
/// The material number must be 1 to 14; any other throws std::out_of_range. Throws
/// ArithmeticFailure for X = 0, for f·m ≤ 0 and for a limit frequency or product f·m that is not
/// a number; on a throw `result` is left as it was. "DB" and "Iв" are not touched.
void computeFrequencyResponse(const MaterialCatalog& catalog, const WallInput& wall,
                              InsulationResult& result);

/// Sets "DB" and "Iв" from R[1..17] by the normative curve fit. Always ends, for any R.
void fitNormativeCurve(InsulationResult& result);

}  // namespace orma
