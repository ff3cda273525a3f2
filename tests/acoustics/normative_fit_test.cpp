#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "acoustics/acoustics.hpp"
#include "acoustics/normative_fit.hpp"
#include "tests/acoustics/wall_response.hpp"

namespace orma {
namespace {

using test::responseFor;

using detail::FitAction;
using detail::FitStep;

std::vector<FitStep> traceOf(const BandLevels& R, float* DB = nullptr) {
  std::vector<FitStep> steps;
  const float shift = detail::fitShift(R, [&](const FitStep& step) { steps.push_back(step); });
  if (DB != nullptr) *DB = shift;
  return steps;
}

// A response whose deviations from the unshifted curve are d (band 1 first): R_i = N_i − d_i,
// moved by `fraction` away from zero, which truncation toward zero must drop again.
BandLevels responseWithDeviations(const std::array<int, bandCount>& d, float fraction) {
  BandLevels R{};
  for (std::size_t i = 1; i <= bandCount; ++i) {
    const float level = NormativeCurve[i] - float(d[i - 1]);
    R[i] = level < 0 ? level - fraction : level + fraction;
  }
  return R;
}

// ---------------------------------------------------------------------------------------------
// Whole traces: s, S, A and the largest deviation at every evaluation.

struct TraceCase {
  const char* name;
  float G, Cpr, h;
  std::vector<FitStep> steps;
};

const TraceCase traceCases[] = {
    {"worked example 3 (m 200, fгр 250)",
     2500,
     3500,
     0.08f,
     {{0, 89, 5, 11, FitAction::lowerForDeviation},
      {-1, 78, 4, 10, FitAction::lowerForDeviation},
      {-2, 67, 3, 9, FitAction::lowerForDeviation},
      {-3, 57, 3, 8, FitAction::lowerForMean},
      {-4, 47, 2, 7, FitAction::stop}}},
    {"worked example 1 (m 300, fгр 125)",
     2500,
     3500,
     0.12f,
     {{0, 60, 3, 8, FitAction::lowerForMean}, {-1, 49, 2, 7, FitAction::stop}}},
    {"unshifted (m 360, fгр 125)", 1800, 2000, 0.20f, {{0, 39, 2, 6, FitAction::stop}}},
    {"every band at 60",
     7800,
     5000,
     1.5f,
     {{0, 0, 0, -4, FitAction::raise},
      {1, 0, 0, -3, FitAction::raise},
      {2, 0, 0, -2, FitAction::raise},
      {3, 0, 0, -1, FitAction::raise},
      {4, 0, 0, 0, FitAction::raise},
      {5, 5, 0, 1, FitAction::raise},
      {6, 12, 0, 2, FitAction::raise},
      {7, 20, 1, 3, FitAction::stop}}},
};

TEST(NormativeFit, TracesEveryEvaluation) {
  for (const auto& c : traceCases) {
    SCOPED_TRACE(c.name);
    float DB = 0;
    const auto steps = traceOf(responseFor(c.G, c.Cpr, c.h), &DB);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "evaluation " << k);
      EXPECT_EQ(steps[k].s, c.steps[k].s);
      EXPECT_EQ(steps[k].S, c.steps[k].S);
      EXPECT_EQ(steps[k].A, c.steps[k].A);
      EXPECT_EQ(steps[k].largestDeviation, c.steps[k].largestDeviation);
      EXPECT_EQ(steps[k].action, c.steps[k].action);
    }
    EXPECT_EQ(DB, float(c.steps.back().s));
  }
}

// ---------------------------------------------------------------------------------------------
// The rules on responses built from their deviations at s = 0.

struct RuleCase {
  const char* name;
  std::array<int, bandCount> deviations;
  float fraction;
  float DB;
  FitAction last;
  std::size_t evaluations;
};

const RuleCase ruleCases[] = {
    {"S = 17: A = 1 accepted", {4, 4, 4, 5}, 0, 0, FitAction::stop, 1},
    {"S = 16: raised, then S = 33", {4, 4, 4, 4}, 0, 1, FitAction::stop, 2},
    {"S = 50: A = 2 accepted", {8, 8, 8, 8, 8, 8, 2}, 0, 0, FitAction::stop, 1},
    {"S = 51: lowered, then S = 44", {8, 8, 8, 8, 8, 8, 3}, 0, -1, FitAction::stop, 2},
    {"a single 8 accepted",
     {8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     0,
     0,
     FitAction::stop,
     1},
    {"a single 9 lowers, at band 1",
     {9, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
     0,
     -1,
     FitAction::stop,
     2},
    {"a single 9 lowers, at band 17",
     {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 9},
     0,
     -1,
     FitAction::stop,
     2},
    {"an 8 at band 17 counts in S",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 8},
     0,
     0,
     FitAction::stop,
     1},

    // Fractions that rounding would keep: truncation drops them.
    {"S = 17 with fractions", {4, 4, 4, 5}, 0.75f, 0, FitAction::stop, 1},
    {"a single 9 with fractions",
     {9, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
     0.75f,
     -1,
     FitAction::stop,
     2},
    // R[1] = −3.7 truncates to −3, d = 30 (−4 would give 31): the lowering stops at s = −22,
    // where d_1 = 8 and the other 16 bands give 1 each.
    {"negative level truncates toward zero",
     {30, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23},
     0.7f,
     -22,
     FitAction::stop,
     23},

    // Responses that never satisfy both limits: a deviation above 8 dB where S first reaches 17.
    // The fit stops between the two alternating shifts at the lower one.
    {"alternating after lowering", {20}, 0, -4, FitAction::stopAlternating, 5},
    {"alternating after raising",
     {3, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5},
     0,
     5,
     FitAction::stopAlternating,
     7},
};

TEST(NormativeFit, FollowsTheRulesInOrder) {
  for (const auto& c : ruleCases) {
    SCOPED_TRACE(c.name);
    InsulationResult result;
    result.R = responseWithDeviations(c.deviations, c.fraction);
    const auto steps = traceOf(result.R);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.size(), c.evaluations);
    EXPECT_EQ(steps.back().action, c.last);

    fitNormativeCurve(result);
    EXPECT_EQ(result.DB, c.DB);
    EXPECT_EQ(result.Iv, 50 + std::int32_t(c.DB));
  }
}

// In an alternation the shift kept is the lower of the two, and the deviations there are the
// smaller ones: at the upper shift some deviation exceeds 8 dB.
TEST(NormativeFit, AlternationKeepsTheLowerShift) {
  for (const auto& c : ruleCases) {
    if (c.last != FitAction::stopAlternating) continue;
    SCOPED_TRACE(c.name);
    float DB = 0;
    const auto steps = traceOf(responseWithDeviations(c.deviations, c.fraction), &DB);
    const auto& last = steps.back();
    const auto& before = steps[steps.size() - 2];
    EXPECT_EQ(std::abs(last.s - before.s), 1);
    const auto& lower = last.s < before.s ? last : before;
    const auto& upper = last.s < before.s ? before : last;
    EXPECT_EQ(DB, float(lower.s));
    EXPECT_GT(upper.largestDeviation, detail::largestAllowedDeviation);
    EXPECT_LT(lower.A, detail::lowestMeanDeviation);
  }
}

// ---------------------------------------------------------------------------------------------
// A constant response of level c: the deviations depend only on s − r, with r = c truncated.
// Raised from below (r > 53), the fit stops where S first reaches 17, at s = r − 53 (every band
// at 60 ends at +7). Lowered from above (r < 50), it stops at the first s from above with S ≤ 50
// and no deviation above 8, at s = r − 50 (S = 50, largest 6; one step higher S = 61). Between,
// the unshifted curve is accepted. Levels beyond the 16-bit range saturate; a level that is not
// a number counts as 0.

struct ConstantCase {
  const char* name;
  float level;
  std::int32_t DB;
};

constexpr float infinity = std::numeric_limits<float>::infinity();

const ConstantCase constantCases[] = {
    {"60", 60, 7},
    {"54", 54, 1},
    {"53.9 truncates to 53", 53.9f, 0},
    {"50", 50, 0},
    {"49.9 truncates to 49", 49.9f, -1},
    {"0.5 truncates to 0", 0.5f, -50},
    {"-0.5 truncates to 0", -0.5f, -50},
    {"-3.7 truncates to -3", -3.7f, -53},
    {"32766.9 truncates to 32766", 32766.9f, 32766 - 53},
    {"32767", 32767, 32767 - 53},
    {"1e10 saturates at 32767", 1e10f, 32767 - 53},
    {"infinity saturates at 32767", infinity, 32767 - 53},
    {"-32767.9 truncates to -32767", -32767.9f, -32767 - 50},
    {"-1e10 saturates at -32768", -1e10f, -32768 - 50},
    {"-infinity saturates at -32768", -infinity, -32768 - 50},
    {"not a number counts as 0", std::numeric_limits<float>::quiet_NaN(), -50},
};

TEST(NormativeFit, ConstantResponsesEndAtAFixedDistanceFromTheirLevel) {
  for (const auto& c : constantCases) {
    SCOPED_TRACE(c.name);
    InsulationResult result;
    result.R.fill(c.level);
    fitNormativeCurve(result);
    EXPECT_EQ(result.DB, float(c.DB));
    EXPECT_EQ(result.Iv, 50 + c.DB);
  }
}

// ---------------------------------------------------------------------------------------------
// Every response of the frequency response calculation: the fit ends by the rules after
// |DB| + 1 evaluations, with A of 1 or 2 and no deviation above 8 dB, and Iв = 50 + DB ≤ 57.

struct Sweep {
  const char* name;
  float G, Cpr;
};

const Sweep sweeps[] = {
    {"concrete", 2500, 3500}, {"brick", 1800, 2000}, {"light concrete", 1200, 1500},
    {"wood", 600, 4000},      {"steel", 7800, 5000}, {"foam", 30, 300},
    {"very light", 1, 1000},
};

TEST(NormativeFit, EndsByTheRulesForEveryComputedResponse) {
  for (const auto& sweep : sweeps) {
    for (double h = 0.0005; h < 5.0; h *= 1.05) {
      SCOPED_TRACE(testing::Message() << sweep.name << ", h = " << h);
      InsulationResult result;
      MaterialCatalog catalog;
      catalog[1] = Material{{}, sweep.G, 0, sweep.Cpr};
      computeFrequencyResponse(catalog, WallInput{1, float(h)}, result);
      float DB = 0;
      const auto steps = traceOf(result.R, &DB);
      const auto& last = steps.back();
      ASSERT_EQ(last.action, FitAction::stop);
      EXPECT_EQ(steps.size(), std::size_t(std::abs(last.s)) + 1);
      EXPECT_EQ(DB, float(last.s));
      EXPECT_GE(last.A, 1);
      EXPECT_LE(last.A, 2);
      EXPECT_LE(last.largestDeviation, 8);

      fitNormativeCurve(result);
      EXPECT_EQ(result.DB, DB);
      EXPECT_EQ(result.Iv, 50 + last.s);
      EXPECT_LE(result.Iv, 57);
    }
  }
}

}  // namespace
}  // namespace orma
