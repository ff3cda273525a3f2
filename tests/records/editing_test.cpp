// Number editing (Iw, Fw.d) and the reading of numeric fields.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "records/editing.hpp"

namespace orma {
namespace {

// A value, the width and decimals of its Fw.d field, and the exact characters expected. The text
// is as long as the field is wide, whether it holds the number or asterisks.
struct RealCase {
  float value;
  int width, decimals;
  std::string_view shown;
};

// The sign and the point take up width too: -0.12 with two decimals is "-.12", four characters, so
// F3.2 shows asterisks. Width is judged after rounding: 999.96 with one decimal becomes 1000.0,
// six characters, and no longer fits F5.1. Infinity and NaN fill the field with asterisks as well.
const RealCase realCases[] = {
    {100.0f, 5, 0, " 100."},
    {2500.0f, 5, 0, "2500."},
    {35.4f, 5, 0, "  35."},
    {35.5f, 5, 0, "  36."},
    {0.4f, 5, 0, "   0."},
    {0.5f, 5, 0, "   1."},
    {2.5f, 5, 0, "   3."},  // a tie rounds away from zero
    {62.5f, 5, 0, "  63."},
    {45.0f, 5, 0, "  45."},
    {4000.0f, 5, 0, "4000."},
    {9999.4f, 5, 0, "9999."},
    {9999.5f, 5, 0, "*****"},  // rounds to 10000., six characters
    {10000.0f, 5, 0, "*****"},
    {-3.0f, 4, 0, " -3."},
    {-0.3f, 4, 0, "  0."},  // rounds to zero: no sign
    {-0.6f, 4, 0, " -1."},
    {-99.0f, 4, 0, "-99."},
    {-100.0f, 4, 0, "****"},
    {0.12f, 5, 2, "  .12"},  // no zero before the point
    {0.0f, 5, 2, "  .00"},
    {-0.0f, 5, 2, "  .00"},  // negative zero counts as zero
    {-0.0f, 5, 0, "   0."},
    {0.0f, 4, 0, "  0."},
    {0.125f, 5, 2, "  .13"},
    {0.006f, 5, 2, "  .01"},  // the carry reaches the last decimal place
    {0.004f, 5, 2, "  .00"},
    {-0.004f, 5, 2, "  .00"},
    {-0.0004f, 5, 2, "  .00"},  // far below the last place: no sign
    {0.0004f, 4, 0, "  0."},
    {-0.12f, 5, 2, " -.12"},
    {-0.12f, 3, 2, "***"},
    {9.96f, 5, 1, " 10.0"},  // carry out of all nines
    {99.96f, 5, 1, "100.0"},
    {999.96f, 5, 1, "*****"},
    {30.0f, 9, 5, " 30.00000"},
    {123.45678f, 9, 5, "123.45680"},  // seven significant digits, then zeros
    {300.0f, 7, 2, " 300.00"},
    {0.3f, 9, 5, "   .30000"},
    {0.0003f, 9, 5, "   .00030"},
    {1234567.0f, 12, 3, " 1234567.000"},
    {123456789.0f, 12, 0, "  123456800."},
    {16777217.0f, 10, 0, " 16777220."},  // the float is 16777216: digits 1677722 then 0
    {0.1f, 20, 17, "  .10000000000000000"},
    {1.0e-10f, 6, 3, "  .000"},
    {3.0f, 2, 0, "3."},
    {3.0f, 1, 0, "*"},
    {0.5f, 2, 1, ".5"},
    {std::numeric_limits<float>::infinity(), 5, 1, "*****"},
    {std::numeric_limits<float>::quiet_NaN(), 4, 0, "****"},
};

TEST(RealEditing, FollowsTheFieldRules) {
  for (const RealCase& c : realCases) {
    SCOPED_TRACE(testing::Message() << c.value << " F" << c.width << '.' << c.decimals);
    EXPECT_EQ(editReal(c.value, c.width, c.decimals), c.shown);
  }
}

// An independent rendering of the same rules: the 16 digits come from the C library's printf,
// and the rounding is done on a scaled integer instead of on a digit string.
std::string referenceReal(float value, int width, int decimals) {
  // This must come before the digits are taken: the text for infinity or NaN has no 'e', and the
  // loop below stops only there.
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  char text[40];
  // One digit before the point and 15 after it make 16 digits. The absolute value keeps a minus
  // out of the digit loop; the sign is added at the end.
  std::snprintf(text, sizeof text, "%.15e", std::fabs(static_cast<double>(value)));
  std::int64_t n = 0;  // the 16 digits as an integer: |v| = n * 10^(x - 15)
  for (const char* p = text; *p != 'e'; ++p)
    if (*p != '.') n = n * 10 + (*p - '0');
  // The power of ten printf shows: 2.5 prints as 2.500000000000000e+00, so n is 2500000000000000
  // and x is 0.
  const int x = std::atoi(std::strchr(text, 'e') + 1);
  // The number of digits before the point: 1 for 2.5, 3 for 123.45678, 0 for 0.12 and negative for
  // smaller values. Zero has no leading digit and is given 0.
  const int e = n == 0 ? 0 : x + 1;
  // At most seven significant digits survive. For 123.45678 with five decimals, e is 3 and only 7
  // - 3 = 4 decimals are kept. For 123456789 the result is 7 - 9 = -2, which means rounding to
  // hundreds.
  const int kept = std::min(decimals, 7 - e);  // decimals the rounding keeps
  const int dropped = 15 - x - kept;           // digits of n dropped by it
  std::int64_t r;
  if (dropped <= 0) {
    r = n;
    for (int k = 0; k < -dropped; ++k) r *= 10;
  } else if (dropped > 17) {
    // n is below 10^16, while half of 10^18 is 5 * 10^17, so the rounded result is certainly 0.
    // Leaving early also keeps the power of ten within 64 bits. 1.0e-10 with three decimals comes
    // here with 22 digits to drop.
    r = 0;
  } else {
    std::int64_t p = 1;
    for (int k = 0; k < dropped; ++k) p *= 10;
    // 2.5 with no decimals drops 15 digits: (2500000000000000 + 500000000000000) / 10^15 = 3, so
    // the tie goes up. The sign plays no part yet, which makes a negative tie go away from zero
    // too.
    r = (n + p / 2) / p;  // half away from zero on the magnitude
  }
  std::string before, after;
  const std::string digits = std::to_string(r);
  // If all digits were rounded away, both parts stay empty, and the zeros come from the steps
  // after this block.
  if (r != 0) {
    if (kept <= 0) {
      // The rounded digits all stand before the point, and the places lost to the seven-digit
      // limit are refilled: 1234568 with kept = -2 becomes 123456800.
      before = digits + std::string(static_cast<std::size_t>(-kept), '0');
    } else {
      // Zeros on the left make sure that at least one digit remains before the point. 0.12 with
      // two decimals has r = 12, is padded to "012" and splits into "0" and "12".
      const std::string padded =
          std::string(
              static_cast<std::size_t>(std::max(0, kept + 1 - static_cast<int>(digits.size()))),
              '0') +
          digits;
      before = padded.substr(0, padded.size() - static_cast<std::size_t>(kept));
      after = padded.substr(padded.size() - static_cast<std::size_t>(kept));
      // A lone zero before the point is not shown when there are decimals: ".12", not "0.12".
      if (before == "0") before.clear();
    }
  }
  // Fills the decimals beyond the seventh significant digit: "4568" becomes "45680" for 123.45678
  // in F9.5. For r = 0 it supplies all the decimals.
  after.resize(static_cast<std::size_t>(decimals), '0');
  // The minus depends on the rounded number, so -0.3 without decimals is "0." and not "-0.". The
  // zero before the point appears only when no decimals follow, as the point would otherwise stand
  // alone.
  std::string shown = (std::signbit(value) && r != 0 ? "-" : "") +
                      (before.empty() && decimals == 0 ? "0" : before) + "." + after;
  if (shown.size() > static_cast<std::size_t>(width))
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - shown.size(), ' ') + shown;
}

TEST(RealEditing, AgreesWithAnIndependentRounding) {
  struct Field {
    int width, decimals;
  };
  // Narrow fields force asterisks for many values, while F16.7 and F30.12 ask for more digits than
  // the seven that are significant.
  constexpr Field fields[] = {{5, 0},  {4, 0}, {5, 1},  {5, 2},  {7, 2},  {9, 5},
                              {12, 3}, {3, 0}, {10, 8}, {16, 7}, {30, 12}};
  // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-10, 12);
  std::uniform_int_distribution<int> sign(0, 1);
  for (int k = 0; k < 60000; ++k) {
    float v;
    // The four kinds of value take turns, 15000 of each.
    switch (k % 4) {
      case 0:  // any magnitude
        v = mantissa(random) * std::pow(10.0f, static_cast<float>(exponent(random)));
        break;
      case 1:  // halves, quarters and eighths: exact ties of the decimal expansion
        // Dividing by 8 is exact for integers this small. 20 / 8 = 2.5 is a tie without decimals,
        // and 1 / 8 = 0.125 is one at two decimals.
        v = static_cast<float>(random() % 200000) / 8.0f;
        break;
      case 2:  // values typed with a few decimals
        v = static_cast<float>(random() % 1000000) / 1000.0f;
        break;
      default:  // next to a power of ten, where the digit count changes
        // The remainder keeps the sign of the exponent, so the powers run from 10^-7 to 10^7.
        // nextafter moves one float step, downwards with 0 as its goal and upwards with 1.0e30.
        v = std::nextafter(std::pow(10.0f, static_cast<float>(exponent(random) % 8)),
                           sign(random) != 0 ? 0.0f : 1.0e30f);
        break;
    }
    // Applied to all four kinds, so a zero drawn above can also become negative zero.
    if (sign(random) != 0) v = -v;
    for (const Field& f : fields) {
      const std::string expected = referenceReal(v, f.width, f.decimals);
      const std::string shown = editReal(v, f.width, f.decimals);
      // The hexadecimal form gives the float exactly, where the decimal form may be shared by
      // neighbouring values.
      ASSERT_EQ(shown, expected) << std::hexfloat << v << std::defaultfloat << " = " << v << " F"
                                 << f.width << '.' << f.decimals;
    }
  }
}

// The C library's printf gives the 16 digits independently of the 128-bit arithmetic.
void expectPrintfDigits(float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", std::fabs(static_cast<double>(v)));
  // Sixteen decimal digits stay below 10^16 and fit easily into 64 bits.
  std::uint64_t digits = 0;
  for (const char* p = text; *p != 'e'; ++p)
    if (*p != '.') digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  // printf puts the point after the first digit, the expansion before it, hence the 1: 0.5 is
  // 5.0e-01 here and has exponent 0 in the expansion. Zero is fixed at exponent 0.
  const int exponent = v == 0.0f ? 0 : std::atoi(std::strchr(text, 'e') + 1) + 1;
  const DecimalExpansion d = expandDecimal(v);
  ASSERT_EQ(d.digits, digits) << std::hexfloat << v << " is " << text;
  ASSERT_EQ(d.exponent, exponent) << std::hexfloat << v << " is " << text;
  // Negative zero must be reported as not negative, though its sign bit is set.
  ASSERT_EQ(d.negative, v != 0.0f && std::signbit(v)) << std::hexfloat << v;
}

TEST(DecimalExpansion, GivesTheSixteenDigitsPrintfGives) {
  std::mt19937 random(866);
  for (int k = 0; k < 1000000; ++k) {
    // A random bit pattern reaches tiny and huge magnitudes, both signs and the subnormal numbers
    // alike, which a uniform choice of values would hardly do.
    const auto bits = static_cast<std::uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinity and NaN have no digits, and the digit loop of the helper would find no 'e' to stop
    // at.
    if (!std::isfinite(v)) continue;
    // A failed ASSERT inside the helper returns from the helper alone. This wrapper ends the test
    // too, so that one fault is not reported up to a million times.
    ASSERT_NO_FATAL_FAILURE(expectPrintfDigits(v));
  }
  // Around every power of ten, where the exponent changes, and the extremes.
  for (int p = -45; p <= 38; ++p) {
    float v = std::pow(10.0f, static_cast<float>(p));
    // Starts 40 floats below the power, and the 80 steps of the next loop then cross it. Near the
    // smallest powers the walk down reaches 0 and stays there.
    for (int k = 0; k < 40; ++k) v = std::nextafter(v, 0.0f);
    for (int k = 0; k < 80; ++k, v = std::nextafter(v, 1.0e38f))
      ASSERT_NO_FATAL_FAILURE(expectPrintfDigits(v));
  }
  // Both zeros and the ends of the range are named outright. The last value is 2^-24, whose
  // decimal form 59604644775390625 has 17 digits ending in 5, so cutting it to 16 digits is an
  // exact tie.
  for (const float v : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                        -std::numeric_limits<float>::max(), 5.9604644775390625e-8f})
    ASSERT_NO_FATAL_FAILURE(expectPrintfDigits(v));
}

// A value, the width of its Iw field and the exact characters expected.
struct IntegerCase {
  std::int32_t value;
  int width;
  std::string_view shown;
};

// The sign counts as a character: -5 fits I2 but not I1. The smallest value needs eleven
// characters, so I10 shows asterisks. It is written as a subtraction because 2147483648 itself
// does not fit in an int.
constexpr IntegerCase integerCases[] = {
    {47, 5, "   47"},
    {0, 3, "  0"},
    {-5, 2, "-5"},
    {-5, 1, "*"},
    {14, 2, "14"},
    {100, 2, "**"},
    {2147483647, 10, "2147483647"},
    {-2147483647 - 1, 11, "-2147483648"},
    {-2147483647 - 1, 10, "**********"},
    {7, 1, "7"},
};

TEST(IntegerEditing, RightJustifiesOrFillsWithAsterisks) {
  for (const IntegerCase& c : integerCases) {
    SCOPED_TRACE(testing::Message() << c.value << " I" << c.width);
    EXPECT_EQ(editInteger(c.value, c.width), c.shown);
  }
}

TEST(IntegerEditing, AgreesWithPrintfWhereTheNumberFits) {
  std::mt19937 random(7);
  for (int k = 0; k < 20000; ++k) {
    // The whole 32-bit range is covered, negative numbers included, since the cast reinterprets
    // the upper half as negative.
    const auto v = static_cast<std::int32_t>(random());
    // Widths run from 1 to 12 in turn. The longest number has eleven characters, so there are
    // cases on both sides of the limit.
    const int width = 1 + k % 12;
    char text[32];
    // printf widens the field when the number is too long and returns the length it needed. A
    // length above the width therefore marks the numbers that must show asterisks.
    const int length = std::snprintf(text, sizeof text, "%*" PRId32, width, v);
    const std::string expected =
        length > width ? std::string(static_cast<std::size_t>(width), '*') : text;
    ASSERT_EQ(editInteger(v, width), expected) << v << " I" << width;
  }
}

// The value counts only without a fault, the offset only with one. Offsets start at 0 and point
// into the field as given.
struct IntegerFieldCase {
  std::string_view field;
  std::int32_t value;
  NumberFault fault;
  std::size_t offset;
};

// A base stands before '#', and the digits after it are read in that base: "16#FF" is 15 * 16 + 15
// = 255 and "2#101" is 4 + 1 = 5. A sign belongs before the base. The limit is on the magnitude,
// so -2147483648 is refused although 32 bits could hold it. A field without any digits, even a
// lone "-", reads as 0, but digits missing after '#' are a fault.
constexpr IntegerFieldCase integerFieldCases[] = {
    {"", 0, NumberFault::none, 0},
    {"   ", 0, NumberFault::none, 0},
    {" 7", 7, NumberFault::none, 0},
    {"1 2\t3", 123, NumberFault::none, 0},  // blanks and tabs are ignored wherever they stand
    {"-14", -14, NumberFault::none, 0},
    {"+ 3", 3, NumberFault::none, 0},
    {"-", 0, NumberFault::none, 0},
    {"16#FF", 255, NumberFault::none, 0},
    {"-16#ff", -255, NumberFault::none, 0},
    {"2#101", 5, NumberFault::none, 0},
    {"36#Z", 35, NumberFault::none, 0},
    {"2147483647", 2147483647, NumberFault::none, 0},
    {"-2147483647", -2147483647, NumberFault::none, 0},
    {"0000000000002147483647", 2147483647, NumberFault::none, 0},
    {"a2", 0, NumberFault::badCharacter, 0},
    {"2a", 0, NumberFault::badCharacter, 1},
    {"1.5", 0, NumberFault::badCharacter, 1},
    {"1e5", 0, NumberFault::badCharacter, 1},
    {"--1", 0, NumberFault::badCharacter, 1},
    {"1-", 0, NumberFault::badCharacter, 1},
    {"8#8", 0, NumberFault::badCharacter, 2},
    {"#5", 0, NumberFault::badCharacter, 0},
    {"16#-1", 0, NumberFault::badCharacter, 3},
    {"1#0", 0, NumberFault::badBase, 1},
    {"37#1", 0, NumberFault::badBase, 2},
    {"16#", 0, NumberFault::missingDigits, 2},
    // Base 10 written out follows the same rules as every other base: after '#' only digits.
    {"10#5", 5, NumberFault::none, 0},
    {"-10#5", -5, NumberFault::none, 0},
    {"0 10 # 1 2", 12, NumberFault::none, 0},
    {"10#", 0, NumberFault::missingDigits, 2},
    {"10#  ", 0, NumberFault::missingDigits, 2},
    {"10#+5", 0, NumberFault::badCharacter, 3},
    {"10#-5", 0, NumberFault::badCharacter, 3},
    {"10#10#5", 0, NumberFault::badCharacter, 5},
    {"10#A", 0, NumberFault::badCharacter, 3},
    {"16#+F", 0, NumberFault::badCharacter, 3},
    {"2#10#1", 0, NumberFault::badCharacter, 4},
    {"-#5", 0, NumberFault::badCharacter, 1},
    {"2147483648", 0, NumberFault::tooLarge, 0},
    {"-2147483648", 0, NumberFault::tooLarge, 0},
    {"99999999999999999999999", 0, NumberFault::tooLarge, 0},
    {"16#80000000", 0, NumberFault::tooLarge, 0},
    {"10#2147483648", 0, NumberFault::tooLarge, 0},
    {"99999999999x", 0, NumberFault::badCharacter, 11},  // the wrong character is named first
};

TEST(NumberFields, IntegerFieldsReadOrNameTheFault) {
  for (const IntegerFieldCase& c : integerFieldCases) {
    SCOPED_TRACE(c.field);
    const NumberReading<std::int32_t> r = readIntegerField(c.field);
    EXPECT_EQ(r.fault, c.fault);
    if (c.fault == NumberFault::none) {
      EXPECT_EQ(r.value, c.value);
    } else {
      EXPECT_EQ(r.offset, c.offset);
    }
  }
}

// As for integers, with the number of decimals assumed when the field has no point of its own.
struct RealFieldCase {
  std::string_view field;
  int impliedDecimals;
  float value;
  NumberFault fault;
  std::size_t offset;
};

const RealFieldCase realFieldCases[] = {
    {"", 5, 0.0f, NumberFault::none, 0},
    {"    ", 0, 0.0f, NumberFault::none, 0},
    {"  3000000", 5, 30.0f, NumberFault::none, 0},  // the last d digits are the fraction
    {"       30", 5, 0.0003f, NumberFault::none, 0},
    {"   30.000", 5, 30.0f, NumberFault::none, 0},  // a point governs
    {"30.", 5, 30.0f, NumberFault::none, 0},
    {"30", 0, 30.0f, NumberFault::none, 0},
    {"2500", 0, 2500.0f, NumberFault::none, 0},
    {" 2 5 0 0 ", 0, 2500.0f, NumberFault::none, 0},
    {"-.5", 0, -0.5f, NumberFault::none, 0},
    {"+1.25", 3, 1.25f, NumberFault::none, 0},
    {"1.5E3", 0, 1500.0f, NumberFault::none, 0},
    {"1.5e+3", 0, 1500.0f, NumberFault::none, 0},
    {"1.5D3", 0, 1500.0f, NumberFault::none, 0},
    {"1.5d-3", 0, 0.0015f, NumberFault::none, 0},
    {"1.5+3", 0, 1500.0f, NumberFault::none, 0},  // a sign right after the digits
    {"1.5-3", 0, 0.0015f, NumberFault::none, 0},
    {"15-1", 1, 0.15f, NumberFault::none, 0},  // implied decimals and an exponent
    {"15E1", 1, 15.0f, NumberFault::none, 0},
    {"1 . 5 E 1", 0, 15.0f, NumberFault::none, 0},
    {".", 0, 0.0f, NumberFault::none, 0},
    {"000000000000000000000000000012.5", 0, 12.5f, NumberFault::none, 0},
    {"0.1", 0, 0.1f, NumberFault::none, 0},
    // 1 + 2^-24 lies halfway between two reals: it goes to the even one, and any digit beyond it
    // that is not 0, blanks among the digits or not, takes it up.
    {"1.000000059604644775390625", 0, 1.0f, NumberFault::none, 0},
    {"1.0000000596 0464477539 06250001", 0, 1.00000012f, NumberFault::none, 0},
    {"10000000596046447753906250001-28", 0, 1.00000012f, NumberFault::none, 0},
    {"1E-50", 0, 0.0f, NumberFault::none, 0},
    {"3.4E38", 0, 3.4e38f, NumberFault::none, 0},
    {"3.4028235E38", 0, 3.4028235e38f, NumberFault::none, 0},  // the largest real
    {"3.5E38", 0, 0.0f, NumberFault::tooLarge, 0},
    {"1E-40", 0, 1e-40f, NumberFault::none, 0},      // below the normal reals, still held
    {"1.4E-45", 0, 1.4e-45f, NumberFault::none, 0},  // the smallest real
    {"7E-46", 0, 0.0f, NumberFault::none, 0},        // nearer 0 than the smallest: 0
    {"1E39", 0, 0.0f, NumberFault::tooLarge, 0},
    {"1E999999999999999", 0, 0.0f, NumberFault::tooLarge, 0},
    {"1x", 0, 0.0f, NumberFault::badCharacter, 1},
    {"1.2.3", 0, 0.0f, NumberFault::badCharacter, 3},
    {"E5", 0, 0.0f, NumberFault::badCharacter, 0},
    {"+-1", 0, 0.0f, NumberFault::badCharacter, 1},
    {"1E5.0", 0, 0.0f, NumberFault::badCharacter, 3},
    {"1E+-5", 0, 0.0f, NumberFault::badCharacter, 3},
    {"1,5", 0, 0.0f, NumberFault::badCharacter, 1},
    {"1E", 0, 0.0f, NumberFault::missingDigits, 1},
    {"1.5+", 0, 0.0f, NumberFault::missingDigits, 3},
};

TEST(NumberFields, RealFieldsReadOrNameTheFault) {
  for (const RealFieldCase& c : realFieldCases) {
    SCOPED_TRACE(testing::Message()
                 << '"' << c.field << "\" with " << c.impliedDecimals << " implied decimals");
    const NumberReading<float> r = readRealField(c.field, c.impliedDecimals);
    EXPECT_EQ(r.fault, c.fault);
    if (c.fault == NumberFault::none) {
      // An exact comparison: the reading must give the very float the compiler gives for the
      // literal, not just a close one.
      EXPECT_EQ(r.value, c.value);
    }
    // Only these two faults have a position to check here; for a number that is too large the
    // offset is not compared.
    if (c.fault == NumberFault::badCharacter || c.fault == NumberFault::missingDigits) {
      EXPECT_EQ(r.offset, c.offset);
    }
  }
}

TEST(NumberFields, LongFieldsAreReadWhole) {
  const std::string zeros(10000, '0');
  EXPECT_EQ(readIntegerField(zeros + "7").value, 7);
  EXPECT_EQ(readRealField(zeros + "2.5", 0).value, 2.5f);
  // The 1 stands at the 10001st decimal place, and the exponent 10001 moves it back before the
  // point. Neither part may overflow or vanish before they are combined.
  EXPECT_EQ(readRealField("0." + zeros + "1E10001", 0).value, 1.0f);
  // All ten thousand zeros are taken as decimals, which leaves 1.
  EXPECT_EQ(readRealField("1" + zeros, 10000).value, 1.0f);
}

// The flag chooses the type the field is read as; the code and the reason must then both match.
struct FailureCase {
  bool integer;
  std::string_view field;
  std::string_view code;
  std::string_view reason;
};

// The code depends on the type as well as on the fault: a number too large is F6100 for an integer
// but F6103 for a real. Missing digits are worded after '#' for the one and after the exponent for
// the other.
constexpr FailureCase failureCases[] = {
    {true, "a2", "F6101", "the entry holds 'a', which is not part of an integer"},
    {true, "1#0", "F6101", "the entry gives a base before '#' that is not 2 to 36"},
    {true, "16#", "F6101", "the entry has no digits after '#'"},
    {true, "2147483648", "F6100", "the entry holds a number beyond 2147483647 in magnitude"},
    {false, "1x", "F6103", "the entry holds 'x', which is not part of a real number"},
    {false, "1E", "F6103", "the entry has an exponent without digits"},
    {false, "1E39", "F6103", "the entry holds a number too large for a single-precision real"},
};

TEST(NumberFields, FaultsBecomeTheirRunTimeErrors) {
  for (const FailureCase& c : failureCases) {
    SCOPED_TRACE(c.field);
    // The second argument is the subject of the reason, which is why the texts above begin with
    // "the entry".
    const NumberFailure f =
        c.integer ? describeFailure(readNumberField<std::int32_t>(c.field, 0), "the entry")
                  : describeFailure(readNumberField<float>(c.field, 0), "the entry");
    EXPECT_EQ(failureCode(f.failure), c.code);
    EXPECT_EQ(f.reason, c.reason);
  }
}

TEST(NumberFields, MessagesShowCharactersSafely) {
  struct Case {
    char c;
    std::string_view shown;
  };
  // Printable ASCII appears in quotes alone. Control characters, which could not be seen or would
  // disturb the output, appear only as their code.
  constexpr Case cases[] = {
      {'a', "'a'"},
      {',', "','"},
      {'\x1B', "the byte 0x1B"},
      {'\0', "the byte 0x00"},
      {'\x7F', "the byte 0x7F"},
      // Letters and signs beyond ASCII as they were typed, in UTF-8, with their code.
      {'\xA0', "'а' (byte 0xA0)"},
      {'\x86', "'Ж' (byte 0x86)"},
      {'\xEF', "'я' (byte 0xEF)"},
      {'\xF0', "'Ё' (byte 0xF0)"},
      {'\xB3', "'│' (byte 0xB3)"},
      {'\xFC', "'№' (byte 0xFC)"},
      {'\xFF', "the byte 0xFF"},  // a no-break space, which would show as a blank
  };
  for (const Case& c : cases) {
    // Going through unsigned char shows the code as 0 to 255; where char is signed, 0xFF would
    // otherwise be traced as -1.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(describeCharacter(c.c), c.shown);
  }
}

}  // namespace
}  // namespace orma
