// The normative curve fit step by step: the shift "s" of the normative curve, the sum "S" and
// mean "A" of the unfavourable deviations, and the rule that moved the curve at each evaluation.
// fitNormativeCurve runs it without watching; tests watch every step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "acoustics/acoustics.hpp"

namespace orma::detail {

/// What the fit did after one evaluation.
enum class FitAction {
  raise,              ///< A < 1: the curve goes up 1 dB
  lowerForDeviation,  ///< a deviation above 8 dB: the curve goes down 1 dB
  lowerForMean,       ///< A > 2: the curve goes down 1 dB
  stop,               ///< A is 1 or 2 and no deviation exceeds 8 dB
  stopAlternating,    ///< the next move would undo the previous one: the lower shift is kept
};

/// One evaluation of the fit, dB.
struct FitStep {
  std::int32_t s = 0;                 ///< shift of the curve evaluated
  std::int32_t S = 0;                 ///< sum of the positive deviations
  std::int32_t A = 0;                 ///< S div 17
  std::int32_t largestDeviation = 0;  ///< largest d_i, favourable or not
  FitAction action = FitAction::stop;
};

/// The mean deviation, whole dB, must be 1 or 2; no single deviation may exceed 8 dB.
inline constexpr std::int32_t lowestMeanDeviation = 1;
inline constexpr std::int32_t highestMeanDeviation = 2;
inline constexpr std::int32_t largestAllowedDeviation = 8;

/// A level truncated toward zero to a 16-bit whole number of dB. Levels beyond the 16-bit range
/// saturate at its ends and a level that is not a number counts as 0 dB, so that no level can
/// make the conversion overflow. Responses of computeFrequencyResponse lie far inside the range
/// (about −1000 to 60 dB), where this is plain truncation: 34.79 → 34, −3.70 → −3.
inline std::int16_t truncatedLevel(float level) {
  constexpr float highest = std::numeric_limits<std::int16_t>::max();  // 32767, exact
  constexpr float lowest = std::numeric_limits<std::int16_t>::min();   // −32768, exact
  if (std::isnan(level)) return 0;
  if (level >= highest) return std::numeric_limits<std::int16_t>::max();
  if (level <= lowest) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(level);
}

/// Fits the normative curve to R[1..17] and returns the shift "DB", whole dB. `observe` is called
/// with every evaluation, in order.
///
/// d_i = N_i + s − r_i, S = Σ d_i over d_i > 0, A = S div 17; then, in this order: A < 1 raises
/// the curve; a d_i above 8 lowers it; A > 2 lowers it; otherwise the fit stops, and
/// DB = −down, or +up when up ≠ 0.
///
/// The deviations grow with s, so raises happen only below the first shift a at which S reaches
/// 17, and a lowering that follows a raise (or a raise that follows a lowering) can only be
/// between a − 1 and a: some deviation exceeds 8 dB at a while S < 17 at a − 1. Such a response
/// never ends under the rules, so the fit stops as soon as a move would return to the shift it
/// came from and keeps the lower one, a − 1: the conservative rating, with the smaller
/// deviations. DB is then that shift. The fit moves one way until it stops, so with 16-bit r_i it
/// ends after at most about 33 000 evaluations, and for responses of computeFrequencyResponse
/// after |DB| + 1.
///
/// d_i, S and s are kept in 32 bits so that even saturated levels cannot wrap them.
template <class StepObserver>
float fitShift(const BandLevels& R, StepObserver&& observe) {
  std::array<std::int16_t, bandCount + 1> N{};
  std::array<std::int16_t, bandCount + 1> r{};
  for (std::size_t i = 1; i <= bandCount; ++i) {
    N[i] = truncatedLevel(NormativeCurve[i]);
    r[i] = truncatedLevel(R[i]);
  }

  std::int32_t s = 0;
  std::int32_t up = 0;
  std::int32_t down = 0;
  std::int32_t lastMove = 0;  // +1 after a raise, −1 after a lowering

  for (;;) {
    FitStep step;
    step.s = s;
    step.largestDeviation = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 1; i <= bandCount; ++i) {
      // d_i = N_i + s − r_i
      const std::int32_t d = N[i] + s - r[i];
      if (d > 0) step.S += d;
      if (d > step.largestDeviation) step.largestDeviation = d;
    }
    // A = S div 17 (S ≥ 0, so this truncates)
    step.A = step.S / std::int32_t{bandCount};

    std::int32_t move = 0;
    if (step.A < lowestMeanDeviation) {
      step.action = FitAction::raise;
      move = +1;
    } else if (step.largestDeviation > largestAllowedDeviation) {
      step.action = FitAction::lowerForDeviation;
      move = -1;
    } else if (step.A > highestMeanDeviation) {
      step.action = FitAction::lowerForMean;
      move = -1;
    } else {
      step.action = FitAction::stop;
    }

    if (move != 0 && move == -lastMove) {
      step.action = FitAction::stopAlternating;
      observe(step);
      const std::int32_t lowerShift = move < 0 ? s - 1 : s;
      return static_cast<float>(lowerShift);
    }
    observe(step);
    if (move == 0) break;

    s += move;
    if (move > 0) {
      ++up;
    } else {
      ++down;
    }
    lastMove = move;
  }

  // DB := 0; if down ≠ 0, DB := −down; then if up ≠ 0, DB := +up.
  float DB = 0;
  if (down != 0) DB = static_cast<float>(-down);
  if (up != 0) DB = static_cast<float>(up);
  return DB;
}

}  // namespace orma::detail
