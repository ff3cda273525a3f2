// Number editing: Iw and Fw.d fields.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "records/editing.hpp"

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

constexpr auto powersOfTen = [] {
  std::array<std::uint64_t, 20> t{};
  std::uint64_t p = 1;
  for (std::uint64_t& entry : t) {
    entry = p;
    p *= 10;
  }
  return t;
}();

}  // namespace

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
    // A carry out of all nines (or of no digits at all).
    if (kept == powersOfTen[static_cast<std::size_t>(n)]) {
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

}  // namespace orma
