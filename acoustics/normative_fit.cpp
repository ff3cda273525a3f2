// The insulation index: the normative curve shifted in whole decibels until the unfavourable
// deviations of the response meet their limits; "Iв" = 50 + "DB".
#include "acoustics/normative_fit.hpp"

namespace orma {

const BandLevels NormativeCurve{0,  27, 32, 37, 42, 45, 48, 51, 53,
                                55, 56, 56, 56, 56, 56, 55, 54, 52};

namespace {

// Iв = DB + 50: the index of the unshifted curve.
constexpr double unshiftedIndex = 50.0;

}  // namespace

void fitNormativeCurve(InsulationResult& result) {
  result.DB = detail::fitShift(result.R, [](const detail::FitStep&) {});
  // Iв := DB + 50, truncated toward zero; DB is a whole number far inside 32 bits: exact.
  result.Iv = static_cast<std::int32_t>(static_cast<double>(result.DB) + unshiftedIndex);
}

}  // namespace orma
