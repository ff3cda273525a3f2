#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "acoustics/acoustics.hpp"
#include "tests/support/worked_examples.hpp"

namespace orma {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t chosenEntry = 7;

// A catalogue whose other entries hold decoy values, so that reading the wrong entry shows.
MaterialCatalog catalogWith(float G, float Cpr) {
  MaterialCatalog catalog;
  for (int k = 1; k <= materialCount; ++k) {
    catalog[k] = Material{{}, 3.0f * float(k), 1, 10.0f * float(k)};
  }
  catalog[chosenEntry] = Material{{}, G, 0, Cpr};
  return catalog;
}

InsulationResult responseFor(float G, float Cpr, float h) {
  InsulationResult result;
  computeFrequencyResponse(catalogWith(G, Cpr), WallInput{chosenEntry, h}, result);
  return result;
}

// The quotient 115600 / X before it is stored, X = Спр·h·1.8 stored as a float: used only to
// check that an input really sits where a case says it does.
double limitQuotient(float Cpr, float h) {
  const float X = static_cast<float>(double(Cpr) * double(h) * double(1.8f));
  return 115600.0 / double(X);
}

long long hundredths(double value) { return std::llround(value * 100.0); }

// ---------------------------------------------------------------------------------------------
// Worked examples: "m", "fгр", R to 2 decimals, and the fit on top; beside them a wall the fit
// leaves where it is (its levels not quoted) and one capped in every band.

struct WallCase {
  test::WorkedExample wall;
  bool responseQuoted;
};

std::vector<WallCase> wallCases() {
  std::vector<WallCase> cases;
  for (const test::WorkedExample& example : test::workedExamples) cases.push_back({example, true});
  cases.push_back({{.name = "unshifted: 1800/2000 0.20",
                    .G = 1800,
                    .Cpr = 2000,
                    .h = 0.20f,
                    .m = 360.00,
                    .fgr = 125,
                    .DB = 0,
                    .Iv = 50},
                   false});
  cases.push_back({{.name = "heavy: every band at the cap",
                    .G = 7800,
                    .Cpr = 5000,
                    .h = 1.5f,
                    .m = 11700.00,
                    .fgr = 45,
                    .R = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60},
                    .DB = 7,
                    .Iv = 57},
                   true});
  return cases;
}

TEST(WorkedExamples, GiveTheQuotedResponseAndIndex) {
  for (const auto& [c, responseQuoted] : wallCases()) {
    SCOPED_TRACE(c.name);
    InsulationResult result = responseFor(c.G, c.Cpr, c.h);
    EXPECT_EQ(hundredths(double(result.m)), hundredths(c.m));
    EXPECT_EQ(result.fgr, c.fgr);
    if (responseQuoted) {
      for (std::size_t i = 1; i <= bandCount; ++i) {
        SCOPED_TRACE(testing::Message() << "band " << i << ", " << BandFrequencies[i] << " Hz");
        EXPECT_EQ(hundredths(double(result.R[i])), hundredths(c.R[i - 1])) << "R = " << result.R[i];
      }
    }
    fitNormativeCurve(result);
    EXPECT_EQ(result.DB, c.DB);
    EXPECT_EQ(result.Iv, c.Iv);
  }
}

// ---------------------------------------------------------------------------------------------
// The form of the response for each case and each octave band of the limit frequency, against
// the two lines computed here in double:
//   '4' L48(F_i)              '5' L58(F_i)
//   't' L48(62.5) − 2·4/3     'c' previous + 2         'd' previous − 2
//   '1' previous − 4/3        '2' two bands back − 8/3
// then capped at 60.

enum class Quotient { any, below45, atLeast45 };

struct ResponseForm {
  const char* name;
  float G, Cpr, h;
  Quotient quotient;  // where q = 115600 / X must lie
  float storedLimit;  // what q must store as before the case test; NaN: not checked
  float fgr;
  std::string_view form;
};

const ResponseForm responseForms[] = {
    {"below 45 Hz", 300, 3500, 0.8f, Quotient::below45, nan, 45, "55555555555555555"},
    {"above 4000 Hz", 7800, 5000, 0.002f, Quotient::any, nan, 4000, "44444444444444444"},
    {"octave band 1", 800, 3500, 0.25f, Quotient::any, nan, 62.5f, "5cccccccccccccccc"},
    {"octave band 2", 2500, 3500, 0.12f, Quotient::any, nan, 125, "t5555555555555555"},
    {"octave band 3", 2500, 3500, 0.08f, Quotient::any, nan, 250, "44125555555555555"},
    {"octave band 4", 1200, 1500, 0.10f, Quotient::any, nan, 500, "44444125555555555"},
    {"octave band 5", 1000, 1000, 0.05f, Quotient::any, nan, 1000, "44444444125555555"},
    {"octave band 6", 1000, 1000, 0.03f, Quotient::any, nan, 2000, "44444444444125555"},
    {"octave band 7", 1000, 1000, 0.02f, Quotient::any, nan, 4000, "444444444444444d5"},

    // No float X gives q of exactly 45; these two neighbours bracket it. The first q lies below
    // 45 although it stores as 45, so the case test must look at q itself.
    {"q just below 45, stored as 45", 50, 1427.16052f, 1, Quotient::below45, 45.0f, 45,
     "55555555555555555"},
    {"q just above 45", 50, 1427.1604f, 1, Quotient::atLeast45, 45.0000038f, 62.5f,
     "5cccccccccccccccc"},

    // A stored limit frequency on an inner edge belongs to the band above.
    {"stored just below 90", 50, 713.580322f, 1, Quotient::any, 89.9999924f, 62.5f,
     "5cccccccccccccccc"},
    {"stored 90 (q just below 90)", 50, 713.580261f, 1, Quotient::any, 90.0f, 125,
     "t5555555555555555"},
    // Stored as 90 with the single-precision 1.8; the double 1.8 would store 89.9999924.
    {"stored 90 through the single-precision 1.8", 625, 8919.75391f, 0.08f, Quotient::any, 90.0f,
     125, "t5555555555555555"},
    {"stored just below 180", 50, 356.790161f, 1, Quotient::any, 179.999985f, 125,
     "t5555555555555555"},
    {"stored 180", 50, 356.790131f, 1, Quotient::any, 180.0f, 250, "44125555555555555"},
    {"stored just below 355", 50, 180.907684f, 1, Quotient::any, 354.999969f, 250,
     "44125555555555555"},
    {"stored 355", 50, 180.907669f, 1, Quotient::any, 355.0f, 500, "44444125555555555"},
    {"stored just below 710", 50, 90.4538422f, 1, Quotient::any, 709.999939f, 500,
     "44444125555555555"},
    {"stored 710", 50, 90.4538345f, 1, Quotient::any, 710.0f, 1000, "44444444125555555"},
    {"stored just below 1400", 50, 45.8730202f, 1, Quotient::any, 1399.99988f, 1000,
     "44444444125555555"},
    {"stored 1400", 50, 45.8730164f, 1, Quotient::any, 1400.0f, 2000, "44444444444125555"},
    {"stored just below 2800", 50, 22.9365101f, 1, Quotient::any, 2799.99976f, 2000,
     "44444444444125555"},
    {"stored 2800", 50, 22.9365082f, 1, Quotient::any, 2800.0f, 4000, "444444444444444d5"},

    // 4000 itself still lies in octave band 7; the next float above is past the limit.
    {"stored 4000", 50, 16.0555553f, 1, Quotient::any, 4000.0f, 4000, "444444444444444d5"},
    {"stored just above 4000", 500, 160.555542f, 0.1f, Quotient::any, 4000.00024f, 4000,
     "44444444444444444"},
};

double line(double f, float m, double offset) { return 20.0 * std::log10(f * double(m)) - offset; }

std::array<double, bandCount + 1> expectedLevels(std::string_view form, float m) {
  std::array<double, bandCount + 1> uncapped{};
  for (std::size_t i = 1; i <= bandCount; ++i) {
    const double F = double(BandFrequencies[i]);
    switch (form[i - 1]) {
      case '4': uncapped[i] = line(F, m, 48); break;
      case '5': uncapped[i] = line(F, m, 58); break;
      case 't': uncapped[i] = line(62.5, m, 48) - 2 * (4.0 / 3.0); break;
      case 'c': uncapped[i] = uncapped[i - 1] + 2; break;
      case 'd': uncapped[i] = uncapped[i - 1] - 2; break;
      case '1': uncapped[i] = uncapped[i - 1] - 4.0 / 3.0; break;
      case '2': uncapped[i] = uncapped[i - 2] - 8.0 / 3.0; break;
      default: ADD_FAILURE() << "bad form " << form;
    }
  }
  std::array<double, bandCount + 1> capped{};
  for (std::size_t i = 1; i <= bandCount; ++i) capped[i] = std::min(uncapped[i], 60.0);
  return capped;
}

TEST(FrequencyResponse, TakesTheFormOfItsCaseAndOctaveBand) {
  for (const auto& c : responseForms) {
    SCOPED_TRACE(c.name);
    const double q = limitQuotient(c.Cpr, c.h);
    if (c.quotient == Quotient::below45) {
      ASSERT_LT(q, 45.0);
    }
    if (c.quotient == Quotient::atLeast45) {
      ASSERT_GE(q, 45.0);
    }
    if (!std::isnan(c.storedLimit)) {
      ASSERT_EQ(static_cast<float>(q), c.storedLimit) << "q = " << q;
    }

    const InsulationResult result = responseFor(c.G, c.Cpr, c.h);
    EXPECT_EQ(result.fgr, c.fgr);
    const auto expected = expectedLevels(c.form, result.m);
    for (std::size_t i = 1; i <= bandCount; ++i) {
      SCOPED_TRACE(testing::Message() << "band " << i << " (" << c.form[i - 1] << ")");
      // 1e-4 dB: far below any step of the form, far above float rounding.
      EXPECT_NEAR(double(result.R[i]), expected[i], 1e-4);
    }
  }
}

// Where an intermediate is stored matters in the last bits. Each row is an input at which the
// other choice gives a different float, and checks the stored one: R[j0+2] from the unstored
// difference R[j0] − 4/3, T of octave band 2 stored before its two steps, R[16] of octave band 7
// from the stored R[15], f·m formed in double, and the climb of octave band 1 from each stored
// level.

constexpr double third = double(4.0f / 3.0f);  // the single-precision 4/3

float store(double value) { return static_cast<float>(value); }

struct StoreCase {
  const char* name;
  float G, Cpr, h;
  std::size_t band;
  float (*stored)(const InsulationResult&);     // as the response must store it
  float (*otherwise)(const InsulationResult&);  // the other choice
};

template <std::size_t j0>
float twoStepsUnstored(const InsulationResult& r) {
  return store(double(r.R[j0]) - third - third);
}
template <std::size_t j0>
float twoStepsStored(const InsulationResult& r) {
  return store(double(store(double(r.R[j0]) - third)) - third);
}

const StoreCase storeCases[] = {
    {"octave band 3, R[4]", 500, 2500, 0.1f, 4, twoStepsUnstored<2>, twoStepsStored<2>},
    {"octave band 4, R[7]", 544.030029f, 1500, 0.1f, 7, twoStepsUnstored<5>, twoStepsStored<5>},
    {"octave band 5, R[10]", 500, 700, 0.1f, 10, twoStepsUnstored<8>, twoStepsStored<8>},
    {"octave band 6, R[13]", 500, 350, 0.1f, 13, twoStepsUnstored<11>, twoStepsStored<11>},
    {"octave band 2, R[1] from the stored T", 2000, 3500, 0.12f, 1,
     [](const InsulationResult& r) {
       const float T = store(20.0 * std::log10(62.5 * double(r.m)) - 48);
       return store(double(T) - 2 * third);
     },
     [](const InsulationResult& r) {
       return store(20.0 * std::log10(62.5 * double(r.m)) - 48 - 2 * third);
     }},
    {"octave band 7, R[16] from the stored R[15]", 200.001801f, 1000, 0.02f, 16,
     [](const InsulationResult& r) { return store(double(r.R[15]) - 2); },
     [](const InsulationResult& r) {
       return store(20.0 * std::log10(2500 * double(r.m)) - 48 - 2);
     }},
    {"L48 at 2000 Hz with f*m in double", 1000.73999f, 1000, 0.02f, 14,
     [](const InsulationResult& r) { return store(20.0 * std::log10(2000.0 * double(r.m)) - 48); },
     [](const InsulationResult& r) {
       return store(20.0 * std::log10(double(2000.0f * r.m)) - 48);
     }},
    {"octave band 1, R[11] climbing from each stored level", 20.0958996f, 3500, 0.25f, 11,
     [](const InsulationResult& r) {
       float level = r.R[1];
       for (int i = 2; i <= 11; ++i) level = store(double(level) + 2);
       return level;
     },
     [](const InsulationResult& r) { return store(double(r.R[1]) + 2 * (11 - 1)); }},
};

TEST(FrequencyResponse, StoresWhereTheFormulaStores) {
  for (const auto& c : storeCases) {
    SCOPED_TRACE(c.name);
    const InsulationResult result = responseFor(c.G, c.Cpr, c.h);
    const float expected = c.stored(result);
    ASSERT_NE(expected, c.otherwise(result)) << "the row no longer tells the two apart";
    EXPECT_EQ(result.R[c.band], expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The 60 dB cap, at the top band of an element below 45 Hz (R[17] = L58(4000)).

struct CapCase {
  float G;
  float levelBeforeCap;
  float kept;
};

const CapCase capCases[] = {
    {794.328003f, 59.9999962f, 59.9999962f},  // just below: stays
    {794.328369f, 60.0f, 60.0f},              // exactly 60: stays
    {794.32843f, 60.0000038f, 60.0f},         // just above: capped
};

TEST(FrequencyResponse, CapsAt60) {
  constexpr float Cpr = 7000;
  constexpr float h = 0.25f;
  for (const auto& c : capCases) {
    SCOPED_TRACE(testing::Message() << "G = " << c.G);
    ASSERT_LT(limitQuotient(Cpr, h), 45.0);
    const InsulationResult result = responseFor(c.G, Cpr, h);
    ASSERT_EQ(static_cast<float>(line(4000, result.m, 58)), c.levelBeforeCap);
    EXPECT_EQ(result.R[bandCount], c.kept);
  }
}

// ---------------------------------------------------------------------------------------------
// Failed arithmetic: the whole message, and the result left as it was.

const std::string divisionByZero =
    "\r\nrun-time error M6103: MATH\r\n"
    "- floating-point division by zero while computing the limit frequency "
    "(X = Cpr*h*1.8 is 0)\r\n";
const std::string logarithm =
    "\r\nrun-time error M6201: MATH\r\n"
    "- logarithm of a non-positive value while computing the frequency response "
    "(f*m <= 0: the surface density m = G*h is not above 0)\r\n";
const std::string limitNotANumber =
    "\r\nrun-time error M6101: MATH\r\n"
    "- invalid floating-point value while computing the limit frequency "
    "(fgr = 115600/X is not a number)\r\n";
const std::string productNotANumber =
    "\r\nrun-time error M6101: MATH\r\n"
    "- invalid floating-point value while computing the frequency response "
    "(f*m is not a number: the surface density m = G*h is not a number)\r\n";

struct FailureCase {
  const char* name;
  float G, Cpr, h;
  const std::string& message;
};

const FailureCase failureCases[] = {
    {"h = 0", 2500, 3500, 0, divisionByZero},
    {"h = -0", 2500, 3500, -0.0f, divisionByZero},
    {"Cpr = 0", 2500, 0, 0.1f, divisionByZero},
    {"X underflows to 0", 2500, 1e-30f, 1e-30f, divisionByZero},
    {"G = 0", 0, 3500, 0.1f, logarithm},
    {"G < 0", -2500, 3500, 0.1f, logarithm},
    {"h < 0 (q < 0, below 45 Hz)", 2500, 3500, -0.1f, logarithm},
    {"h < 0 with G = 0", 0, 3500, -0.1f, logarithm},
    {"m underflows to 0", 1e-30f, 3500, 1e-20f, logarithm},
    {"h not a number", 2500, 3500, nan, limitNotANumber},
    {"Cpr not a number", 2500, nan, 0.1f, limitNotANumber},
    {"G not a number", nan, 3500, 0.1f, productNotANumber},
};

TEST(FrequencyResponse, StopsOnFailedArithmeticWithItsMessage) {
  for (const auto& c : failureCases) {
    SCOPED_TRACE(c.name);
    InsulationResult result;
    result.m = 1;
    result.fgr = 2;
    result.R.fill(3);
    try {
      computeFrequencyResponse(catalogWith(c.G, c.Cpr), WallInput{chosenEntry, c.h}, result);
      ADD_FAILURE() << "no failure";
    } catch (const ArithmeticFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
    EXPECT_EQ(result.m, 1.0f);
    EXPECT_EQ(result.fgr, 2.0f);
    for (std::size_t i = 1; i <= bandCount; ++i) EXPECT_EQ(result.R[i], 3.0f) << "band " << i;
  }
}

TEST(FrequencyResponse, RejectsAMaterialNumberOutsideTheCatalogue) {
  const MaterialCatalog catalog = catalogWith(2500, 3500);
  for (const std::int32_t N : {0, -1, materialCount + 1, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(testing::Message() << "N = " << N);
    InsulationResult result;
    EXPECT_THROW(computeFrequencyResponse(catalog, WallInput{N, 0.1f}, result), std::out_of_range);
  }
}

TEST(FrequencyResponse, ReadsEntryNAndLeavesTheFitAlone) {
  MaterialCatalog catalog;
  for (int k = 1; k <= materialCount; ++k) catalog[k] = Material{{}, 100.0f * float(k), 1, 3500};
  for (const std::int32_t N : {1, 8, materialCount}) {
    SCOPED_TRACE(testing::Message() << "N = " << N);
    InsulationResult result;
    result.DB = -5;
    result.Iv = 45;
    computeFrequencyResponse(catalog, WallInput{N, 0.5f}, result);
    EXPECT_EQ(result.m, 50.0f * float(N));
    EXPECT_EQ(result.DB, -5.0f);
    EXPECT_EQ(result.Iv, 45);
  }
}

}  // namespace
}  // namespace orma
