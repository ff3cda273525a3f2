// Reading numeric fields and typed entries, and the run-time errors of those that are no numbers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "records/cp866.hpp"
#include "records/editing.hpp"

namespace orma {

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
  // Until a '#' the digits are decimal and may turn out to be a base; after it they are digits
  // of that base only (base 10 written out included): no sign, no second '#'.
  bool baseGiven = false;
  unsigned base = 10;
  std::size_t hashAt = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (isBlank(c)) continue;
    if ((c == '+' || c == '-') && !signSeen && !anyDigit && !baseGiven) {
      signSeen = true;
      negative = c == '-';
      continue;
    }
    if (c == '#' && !baseGiven && anyDigit) {
      if (tooLarge || magnitude < 2 || magnitude > 36)
        return faultAt<std::int32_t>(NumberFault::badBase, field, i);
      baseGiven = true;
      base = static_cast<unsigned>(magnitude);
      hashAt = i;
      magnitude = 0;
      anyDigit = false;
      continue;
    }
    const int d = baseGiven ? digitValue(c) : (isDigit(c) ? c - '0' : -1);
    if (d < 0 || static_cast<unsigned>(d) >= base)
      return faultAt<std::int32_t>(NumberFault::badCharacter, field, i);
    anyDigit = true;
    if (!tooLarge) {
      magnitude = magnitude * base + static_cast<unsigned>(d);
      tooLarge = magnitude > largest;
    }
  }
  if (baseGiven && !anyDigit)
    return faultAt<std::int32_t>(NumberFault::missingDigits, field, hashAt);
  if (tooLarge) return faultAt<std::int32_t>(NumberFault::tooLarge, field, 0);
  NumberReading<std::int32_t> r;
  const auto m = static_cast<std::int32_t>(magnitude);
  r.value = negative ? -m : m;
  return r;
}

namespace {

// What the characters of a real field say: the sign, where the significant digits are (from the
// first digit that is not a leading zero up to the end of the mantissa, blanks and the point
// among them) and how many there are, whether a point stood among the digits and how many
// digits followed it, and the exponent.
struct RealText {
  bool negative = false;
  std::size_t significantFrom = 0, mantissaEnd = 0;
  long significantDigits = 0;
  bool pointSeen = false;
  long fractionDigits = 0;
  long exponent = 0;
};

// Reads the characters in order: sign, mantissa, then an exponent letter or sign and digits.
// Gives the reading that names a fault, or one without a fault.
NumberReading<float> scanRealField(std::string_view field, RealText& text) {
  constexpr long exponentLimit = 1000000;
  enum class Part { sign, mantissa, exponentStart, exponentDigits } part = Part::sign;
  bool exponentNegative = false, exponentDigit = false, anyMantissaDigit = false;
  std::size_t exponentAt = 0;
  text.mantissaEnd = field.size();
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (isBlank(c)) continue;
    switch (part) {
      case Part::sign:
        part = Part::mantissa;
        if (c == '+' || c == '-') {
          text.negative = c == '-';
          continue;
        }
        [[fallthrough]];
      case Part::mantissa:
        if (isDigit(c)) {
          anyMantissaDigit = true;
          if (c != '0' || text.significantDigits > 0) {
            if (text.significantDigits == 0) text.significantFrom = i;
            ++text.significantDigits;
          }
          if (text.pointSeen) ++text.fractionDigits;
          continue;
        }
        if (c == '.' && !text.pointSeen) {
          text.pointSeen = true;
          continue;
        }
        if (anyMantissaDigit && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
          part = Part::exponentStart;
          exponentAt = text.mantissaEnd = i;
          continue;
        }
        if (anyMantissaDigit && (c == '+' || c == '-')) {
          part = Part::exponentDigits;
          exponentAt = text.mantissaEnd = i;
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
        text.exponent = std::min(text.exponent * 10 + (c - '0'), exponentLimit);
        continue;
    }
  }
  if ((part == Part::exponentStart || part == Part::exponentDigits) && !exponentDigit)
    return faultAt<float>(NumberFault::missingDigits, field, exponentAt);
  if (exponentNegative) text.exponent = -text.exponent;
  return {};
}

// The value of what was read, rounded once to the nearest single-precision real.
NumberReading<float> realValue(const RealText& text, std::string_view field, int impliedDecimals) {
  NumberReading<float> r;
  const float zero = text.negative ? -0.0f : 0.0f;
  if (text.significantDigits == 0) {
    r.value = zero;
    return r;
  }
  const long scale = text.exponent - (text.pointSeen ? text.fractionDigits : impliedDecimals);
  const long magnitudeExponent = text.significantDigits + scale;  // |v| < 10^this
  if (magnitudeExponent > 40) return faultAt<float>(NumberFault::tooLarge, field, 0);
  if (magnitudeExponent < -50) {
    r.value = zero;
    return r;
  }
  // Digits and a power of ten, no decimal point: the text means the same in every locale. It is
  // made in one piece, ended by the first of the zero bytes it starts with.
  constexpr std::size_t exponentRoom = 2 + std::numeric_limits<long>::digits10 + 2;
  std::string digits(static_cast<std::size_t>(text.significantDigits) + exponentRoom, '\0');
  char* out = digits.data();
  for (std::size_t i = text.significantFrom; i < text.mantissaEnd; ++i)
    if (isDigit(field[i])) *out++ = field[i];
  *out++ = 'e';
  std::to_chars(out, digits.data() + digits.size() - 1, scale);
  const float v = std::strtof(digits.c_str(), nullptr);
  if (std::isinf(v)) return faultAt<float>(NumberFault::tooLarge, field, 0);
  r.value = text.negative ? -v : v;
  return r;
}

}  // namespace

NumberReading<float> readRealField(std::string_view field, int impliedDecimals) {
  RealText text;
  const NumberReading<float> scanned = scanRealField(field, text);
  if (scanned.fault != NumberFault::none) return scanned;
  return realValue(text, field, impliedDecimals);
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
  constexpr unsigned char firstBeyondAscii = 0x80, noBreakSpace = 0xFF;
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F) return std::string("'") + c + "'";
  static constexpr char hex[] = "0123456789ABCDEF";
  const std::string code = {'0', 'x', hex[b >> 4], hex[b & 0xF]};
  // A letter or sign beyond ASCII is shown as it was typed; controls and the no-break space,
  // which would show as nothing or a blank, by their code alone.
  if (b < firstBeyondAscii || b == noBreakSpace) return "the byte " + code;
  std::string s = "'";
  appendUtf8(s, cp866Unicode[b]);
  return s + "' (byte " + code + ")";
}

}  // namespace orma
