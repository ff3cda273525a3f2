// The first 16 significant digits of a float, exactly, in 64-bit integer arithmetic.
//
// They are worked out here rather than taken from std::to_chars or "%.15e": in bench_records
// an Fw.d field then takes about 65 ns against 160 ns through std::to_chars and 470 ns through
// snprintf, and only this stays within the 100 ns a field may take; it also needs nothing the
// browser build's C++ library lacks (no floating-point to_chars, no 128-bit integers).
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/editing.hpp"

namespace orma {

namespace {

constexpr std::uint64_t sixteenDigitsLow = 1'000'000'000'000'000;    // 10^15
constexpr std::uint64_t sixteenDigitsHigh = 10'000'000'000'000'000;  // 10^16

// A natural number in 32-bit limbs, least significant first. 192 bits hold the largest product
// needed, a 24-bit mantissa times 5^60 (the smallest subnormal, 1.4e-45, is scaled by 10^60).
constexpr std::size_t limbCount = 6;
using Wide = std::array<std::uint32_t, limbCount>;

constexpr Wide times(const Wide& a, std::uint32_t factor) {
  Wide product{};
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbCount; ++i) {
    const std::uint64_t p = std::uint64_t{a[i]} * factor + carry;
    product[i] = static_cast<std::uint32_t>(p);
    carry = p >> 32;
  }
  return product;
}

constexpr int largestFivePower = 60;
constexpr auto fivePowers = [] {
  std::array<Wide, largestFivePower + 1> t{};
  t[0][0] = 1;
  for (std::size_t s = 1; s < t.size(); ++s) t[s] = times(t[s - 1], 5);
  return t;
}();

constexpr std::uint64_t limbAt(const Wide& a, std::size_t i) { return i < limbCount ? a[i] : 0; }

// The 64 bits of `a` from bit n up.
constexpr std::uint64_t bitsFrom(const Wide& a, int n) {
  const auto i = static_cast<std::size_t>(n / 32);
  const int r = n % 32;
  const std::uint64_t low = limbAt(a, i) | (limbAt(a, i + 1) << 32);
  return r == 0 ? low : (low >> r) | (limbAt(a, i + 2) << (64 - r));
}

constexpr bool bitAt(const Wide& a, int n) {
  return ((a[static_cast<std::size_t>(n / 32)] >> (n % 32)) & 1) != 0;
}

constexpr bool anyBitBelow(const Wide& a, int n) {
  const auto whole = static_cast<std::size_t>(n / 32);
  for (std::size_t i = 0; i < whole; ++i)
    if (a[i] != 0) return true;
  const int r = n % 32;
  return r != 0 && (a[whole] & ((std::uint32_t{1} << r) - 1)) != 0;
}

// An integer part, and whether rounding to nearest (ties to even) takes the next integer.
struct Rounded {
  std::uint64_t whole;
  bool up;
};

constexpr Rounded roundedHalfEven(std::uint64_t whole, bool aboveHalf, bool atHalf) {
  return {whole, aboveHalf || (atHalf && (whole & 1) != 0)};
}

// m * 2^k * 10^s for s >= 0: m * 5^s, then shifted by k + s.
constexpr Rounded scaledUp(std::uint32_t m, int k, int s) {
  const Wide p = times(fivePowers[static_cast<std::size_t>(s)], m);
  const int shift = k + s;
  if (shift >= 0) return {bitsFrom(p, 0) << shift, false};
  const int t = -shift;  // the bits shifted out; the one below the integer part is the half
  const bool half = bitAt(p, t - 1);
  const bool rest = anyBitBelow(p, t - 1);
  return roundedHalfEven(bitsFrom(p, t), half && rest, half && !rest);
}

// m * 2^k * 10^s for s < 0, where |v| >= 10^16: m * 2^(k + s) divided by 5^-s, which is below
// 2^54. The dividend is taken 9 bits at a time, so that the remainder shifted stays in 64 bits.
constexpr Rounded scaledDown(std::uint32_t m, int k, int s) {
  const std::uint64_t divisor = bitsFrom(fivePowers[static_cast<std::size_t>(-s)], 0);
  std::uint64_t q = m / divisor, r = m % divisor;
  for (int left = k + s; left > 0;) {
    const int step = left < 9 ? left : 9;
    r <<= step;
    q = (q << step) | (r / divisor);
    r %= divisor;
    left -= step;
  }
  return roundedHalfEven(q, 2 * r > divisor, 2 * r == divisor);
}

}  // namespace

// The value is m * 2^k exactly. For the decimal exponent x with 10^x <= |v| < 10^(x+1), the
// digits are |v| * 10^(15 - x) rounded to an integer; x is estimated from the binary exponent
// (it is that estimate or one more), and the scaling tells which.
DecimalExpansion expandDecimal(float value) {
  DecimalExpansion d;
  if (value == 0.0f || !std::isfinite(value)) return d;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t m = bits & 0x7FFFFF;
  int k = -149;  // subnormal
  if (biased != 0) {
    m |= 0x800000;
    k = biased - 150;
  }
  const int binaryExponent = 31 - std::countl_zero(m) + k;  // 2^this <= |v| < 2^(this+1)
  int x = (binaryExponent * 78913) >> 18;                   // floor(binaryExponent * log10(2))

  Rounded r{};
  for (;;) {
    const int s = 15 - x;
    r = s >= 0 ? scaledUp(m, k, s) : scaledDown(m, k, s);
    if (r.whole < sixteenDigitsHigh) break;
    ++x;
  }
  std::uint64_t digits = r.whole + (r.up ? 1 : 0);
  if (digits == sixteenDigitsHigh) {
    digits = sixteenDigitsLow;
    ++x;
  }
  d.negative = std::signbit(value);
  d.digits = digits;
  d.exponent = x + 1;
  return d;
}

}  // namespace orma
