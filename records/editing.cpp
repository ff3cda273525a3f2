#include "records/editing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orma {

namespace {

constexpr int significantDigitsKept = 7;

void fillAsterisks(char* out, int width) { std::memset(out, '*', static_cast<std::size_t>(width)); }

}  // namespace

void editInteger(std::int32_t value, int width, char* out) {
  char digits[12];
  int count = 0;
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[count++] = '-';
  if (count > width) return fillAsterisks(out, width);
  const int pad = width - count;
  std::memset(out, ' ', static_cast<std::size_t>(pad));
  for (int k = 0; k < count; ++k) out[pad + k] = digits[count - 1 - k];
}

std::string editInteger(std::int32_t value, int width) {
  std::string s(static_cast<std::size_t>(width), ' ');
  editInteger(value, width, s.data());
  return s;
}

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr auto powersOfTen = [] {
  std::array<std::uint64_t, 20> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& entry : t) {
    entry = p;
    p *= 10;
  }
  return t;
}();
constexpr std::uint64_t sixteenDigitsLow = powersOfTen[15];
constexpr std::uint64_t sixteenDigitsHigh = powersOfTen[16];

constexpr u128 power(u128 base, int n) {
  u128 p = 1;
  for (int k = 0; k < n; ++k) p *= base;
  return p;
}

// 5^0 to 5^44 and 10^0 to 10^38 fit in 128 bits, with room for a 24-bit mantissa beside 5^44.
constexpr int largestFivePower = 44;
constexpr auto fivePowers = [] {
  std::array<u128, largestFivePower + 1> t{};
  for (int k = 0; k <= largestFivePower; ++k) t[static_cast<std::size_t>(k)] = power(5, k);
  return t;
}();
constexpr auto tenPowers = [] {
  std::array<u128, 39> t{};
  for (int k = 0; k <= 38; ++k) t[static_cast<std::size_t>(k)] = power(10, k);
  return t;
}();

// The first 16 significant digits through the C++ library, for the smallest magnitudes.
DecimalExpansion expandThroughLibrary(float value) {
  char buffer[32];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)),
                    std::chars_format::scientific, 15);
  DecimalExpansion d;  // buffer holds d.ddddddddddddddde[+-]xx
  d.negative = std::signbit(value);
  for (const char* p = buffer; *p != 'e'; ++p)
    if (*p != '.') d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const char* p = std::find(buffer, r.ptr, 'e') + 1;
  const bool exponentNegative = *p == '-';
  int exponent = 0;
  for (++p; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = (exponentNegative ? -exponent : exponent) + 1;
  return d;
}

}  // namespace

// The value is m * 2^k exactly. For a trial decimal exponent x, q = floor(|v| * 10^(15 - x)) is
// worked out in 128-bit integers with the remainder, so the rounding to 16 digits is exact.
DecimalExpansion expandDecimal(float value) {
  DecimalExpansion d;
  if (value == 0.0f || !std::isfinite(value)) return d;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t m = bits & 0x7FFFFF;
  int k;
  if (biased == 0) {
    k = -149;  // subnormal
  } else {
    m |= 0x800000;
    k = biased - 150;
  }
  const int binaryExponent = (63 - __builtin_clzll(m)) + k;  // 2^this <= |v| < 2^(this+1)
  int x = (binaryExponent * 78913) >> 18;  // floor(binaryExponent * log10(2)): x or x + 1
  if (15 - x > largestFivePower) return expandThroughLibrary(value);

  for (;;) {
    const int s = 15 - x;
    u128 q, remainder, half;  // half: half the divisor, in the units of the remainder
    if (s >= 0) {
      const u128 scaled = static_cast<u128>(m) * fivePowers[static_cast<std::size_t>(s)];
      const int shift = k + s;
      if (shift >= 0) {
        q = scaled << shift;
        remainder = 0;
        half = 1;
      } else {
        const int t = -shift;
        q = scaled >> t;
        remainder = scaled & ((static_cast<u128>(1) << t) - 1);
        half = static_cast<u128>(1) << (t - 1);
      }
    } else {
      const u128 numerator = static_cast<u128>(m) << k;  // k >= 0 here: |v| >= 10^16
      const u128 divisor = tenPowers[static_cast<std::size_t>(-s)];
      q = numerator / divisor;
      remainder = (numerator % divisor) * 2;  // compared with the divisor: twice the half
      half = divisor;
    }
    if (q >= sixteenDigitsHigh) {
      ++x;
      continue;
    }
    if (q < sixteenDigitsLow) {
      --x;
      if (15 - x > largestFivePower) return expandThroughLibrary(value);
      continue;
    }
    auto digits = static_cast<std::uint64_t>(q);
    if (remainder > half || (remainder == half && (digits & 1) != 0)) ++digits;  // ties to even
    if (digits == sixteenDigitsHigh) {
      digits = sixteenDigitsLow;
      ++x;
    }
    d.negative = std::signbit(value);
    d.digits = digits;
    d.exponent = x + 1;
    return d;
  }
}

void editReal(float value, int width, int decimals, char* out) {
  if (!std::isfinite(value)) return fillAsterisks(out, width);

  // 1. Sign, exponent e with 10^(e-1) <= |v| < 10^e, and the 16 significant digits.
  const DecimalExpansion expansion = expandDecimal(value);
  bool negative = expansion.negative;
  int e = expansion.exponent;

  // 2. Nothing would show before the last decimal place.
  if (e < -decimals) {
    const int length = decimals == 0 ? 2 : decimals + 1;
    if (length > width) return fillAsterisks(out, width);
    const int pad = width - length;
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    char* p = out + pad;
    if (decimals == 0) *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<std::size_t>(decimals));
    return;
  }

  // 3. Round to n significant digits, ties away from zero on the decimal digits. Zero has the
  //    digit 0, which rounds to zero in any place.
  int n = std::min(e + decimals, significantDigitsKept);
  std::uint64_t kept = expansion.digits / powersOfTen[static_cast<std::size_t>(16 - n)];
  const std::uint64_t firstDropped =
      expansion.digits / powersOfTen[static_cast<std::size_t>(15 - n)] % 10;
  if (firstDropped >= 5) {
    ++kept;
    if (kept == powersOfTen[static_cast<std::size_t>(
                    n)]) {  // a carry out of all nines (or of no digits at all)
      if (n == 0) n = 1;
      kept = powersOfTen[static_cast<std::size_t>(n - 1)];
      ++e;
    }
  }
  if (kept == 0) negative = false;
  char keptDigits[significantDigitsKept];
  for (int k = n - 1; k >= 0; --k) {
    keptDigits[k] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }

  // 4. The text: sign, digits before the point, "0" only when there are none and no decimals,
  //    the point, the decimals.
  const int before = std::max(e, 0);
  const int length =
      (negative ? 1 : 0) + before + (before == 0 && decimals == 0 ? 1 : 0) + 1 + decimals;
  // 5. Right-justified, or asterisks.
  if (length > width) return fillAsterisks(out, width);
  const int pad = width - length;
  std::memset(out, ' ', static_cast<std::size_t>(pad));
  char* p = out + pad;
  if (negative) *p++ = '-';
  const auto digitAt = [&](int k) { return k >= 0 && k < n ? keptDigits[k] : '0'; };
  for (int k = 0; k < before; ++k) *p++ = digitAt(k);
  if (before == 0 && decimals == 0) *p++ = '0';
  *p++ = '.';
  for (int k = e; k < e + decimals; ++k) *p++ = digitAt(k);
}

std::string editReal(float value, int width, int decimals) {
  std::string s(static_cast<std::size_t>(width), ' ');
  editReal(value, width, decimals, s.data());
  return s;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of bases up to 36; -1 when it is none.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

template <class T>
NumberReading<T> faultAt(NumberFault fault, std::string_view field, std::size_t i) {
  NumberReading<T> r;
  r.fault = fault;
  r.offset = i;
  r.offending = i < field.size() ? field[i] : '\0';
  return r;
}

}  // namespace

NumberReading<std::int32_t> readIntegerField(std::string_view field) {
  constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
  bool negative = false, signSeen = false, anyDigit = false, tooLarge = false;
  std::uint64_t magnitude = 0;
  unsigned base = 10;
  std::size_t hashAt = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (isBlank(c)) continue;
    if ((c == '+' || c == '-') && !signSeen && !anyDigit && base == 10) {
      signSeen = true;
      negative = c == '-';
      continue;
    }
    if (c == '#' && base == 10 && anyDigit) {
      if (tooLarge || magnitude < 2 || magnitude > 36)
        return faultAt<std::int32_t>(NumberFault::badBase, field, i);
      base = static_cast<unsigned>(magnitude);
      hashAt = i;
      magnitude = 0;
      anyDigit = false;
      continue;
    }
    const int d = base == 10 ? (isDigit(c) ? c - '0' : -1) : digitValue(c);
    if (d < 0 || static_cast<unsigned>(d) >= base)
      return faultAt<std::int32_t>(NumberFault::badCharacter, field, i);
    anyDigit = true;
    if (!tooLarge) {
      magnitude = magnitude * base + static_cast<unsigned>(d);
      tooLarge = magnitude > largest;
    }
  }
  if (base != 10 && !anyDigit)
    return faultAt<std::int32_t>(NumberFault::missingDigits, field, hashAt);
  if (tooLarge) return faultAt<std::int32_t>(NumberFault::tooLarge, field, 0);
  NumberReading<std::int32_t> r;
  const auto m = static_cast<std::int32_t>(magnitude);
  r.value = negative ? -m : m;
  return r;
}

NumberReading<float> readRealField(std::string_view field, int impliedDecimals) {
  constexpr long exponentLimit = 1000000;
  enum class Part { sign, mantissa, exponentStart, exponentDigits } part = Part::sign;
  bool negative = false, pointSeen = false, exponentNegative = false, exponentDigit = false;
  std::string mantissa;  // significant digits, without leading zeros
  long fractionDigits = 0, exponent = 0;
  bool anyMantissaDigit = false;
  std::size_t exponentAt = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (isBlank(c)) continue;
    switch (part) {
      case Part::sign:
        part = Part::mantissa;
        if (c == '+' || c == '-') {
          negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case Part::mantissa:
        if (isDigit(c)) {
          anyMantissaDigit = true;
          if (c != '0' || !mantissa.empty()) mantissa += c;
          if (pointSeen) ++fractionDigits;
          continue;
        }
        if (c == '.' && !pointSeen) {
          pointSeen = true;
          continue;
        }
        if (anyMantissaDigit && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
          part = Part::exponentStart;
          exponentAt = i;
          continue;
        }
        if (anyMantissaDigit && (c == '+' || c == '-')) {
          part = Part::exponentDigits;
          exponentAt = i;
          exponentNegative = c == '-';
          continue;
        }
        return faultAt<float>(NumberFault::badCharacter, field, i);
      case Part::exponentStart:
        part = Part::exponentDigits;
        if (c == '+' || c == '-') {
          exponentNegative = c == '-';
          continue;
        }
        [[fallthrough]];
      case Part::exponentDigits:
        if (!isDigit(c)) return faultAt<float>(NumberFault::badCharacter, field, i);
        exponentDigit = true;
        exponent = std::min(exponent * 10 + (c - '0'), exponentLimit);
        continue;
    }
  }
  if ((part == Part::exponentStart || part == Part::exponentDigits) && !exponentDigit)
    return faultAt<float>(NumberFault::missingDigits, field, exponentAt);

  NumberReading<float> r;
  if (mantissa.empty()) {
    r.value = negative ? -0.0f : 0.0f;
    return r;
  }
  const long scale =
      (exponentNegative ? -exponent : exponent) - (pointSeen ? fractionDigits : impliedDecimals);
  const long magnitudeExponent = static_cast<long>(mantissa.size()) + scale;  // |v| < 10^this
  if (magnitudeExponent > 40) return faultAt<float>(NumberFault::tooLarge, field, 0);
  if (magnitudeExponent < -50) {
    r.value = negative ? -0.0f : 0.0f;
    return r;
  }
  // Digits and a power of ten, no decimal point: the text means the same in every locale.
  std::string text = mantissa;
  text += 'e';
  text += std::to_string(scale);
  const float v = std::strtof(text.c_str(), nullptr);
  if (std::isinf(v)) return faultAt<float>(NumberFault::tooLarge, field, 0);
  r.value = negative ? -v : v;
  return r;
}

namespace {

NumberFailure failureOf(NumberFault fault, char offending, bool integer, std::string_view subject) {
  const Failure failure = !integer                         ? Failure::notAReal
                          : fault == NumberFault::tooLarge ? Failure::integerTooLarge
                                                           : Failure::notAnInteger;
  std::string reason(subject);
  switch (fault) {
    case NumberFault::tooLarge:
      reason += integer ? " holds a number beyond 2147483647 in magnitude"
                        : " holds a number too large for a single-precision real";
      break;
    case NumberFault::badBase: reason += " gives a base before '#' that is not 2 to 36"; break;
    case NumberFault::missingDigits:
      reason += integer ? " has no digits after '#'" : " has an exponent without digits";
      break;
    case NumberFault::none:
    case NumberFault::badCharacter:
      reason += " holds " + describeCharacter(offending) + ", which is not part of " +
                (integer ? "an integer" : "a real number");
      break;
  }
  return {failure, reason};
}

}  // namespace

NumberFailure describeFailure(const NumberReading<std::int32_t>& reading,
                              std::string_view subject) {
  return failureOf(reading.fault, reading.offending, true, subject);
}

NumberFailure describeFailure(const NumberReading<float>& reading, std::string_view subject) {
  return failureOf(reading.fault, reading.offending, false, subject);
}

std::string describeCharacter(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s = "the byte 0x";
  s += hex[b >> 4];
  s += hex[b & 0xF];
  return s;
}

}  // namespace orma
