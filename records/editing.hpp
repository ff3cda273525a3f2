// Number editing: a value into the characters of an Iw or Fw.d field, and the characters of a
// numeric field (or a typed entry) back into a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "failures/failure.hpp"

namespace orma {

/// A finite value in decimal: |v| = digits * 10^(exponent - 16), with digits the value's first 16
/// significant digits (rounded to nearest, ties to even, as the C library prints them), so that
/// 10^(exponent-1) <= |v| < 10^exponent. Zero (of either sign) is digits 0 with exponent 0, and
/// so are infinities and NaN, which have no digits.
struct DecimalExpansion {
  bool negative = false;
  int exponent = 0;
  std::uint64_t digits = 0;
};
DecimalExpansion expandDecimal(float value);

/// Iw: the decimal digits, "-" before a negative value, right-justified in `width` columns;
/// `width` asterisks when the text is wider. Writes exactly `width` characters to `out`.
void editInteger(std::int32_t value, int width, char* out);
std::string editInteger(std::int32_t value, int width);

/// Fw.d: the value rounded to `decimals` places (at most 7 significant digits, ties away from
/// zero on its 16-digit decimal expansion), the point always written, no zero before the point
/// when there are decimals, right-justified in `width` columns; `width` asterisks when the text
/// is wider (and for infinities and NaN). Writes exactly `width` characters to `out`.
void editReal(float value, int width, int decimals, char* out);
std::string editReal(float value, int width, int decimals);

/// Why the characters of a numeric field are not a number.
enum class NumberFault : std::uint8_t {
  none,
  badCharacter,   ///< `offending` is not part of the number
  badBase,        ///< base#digits with a base outside 2 to 36
  missingDigits,  ///< nothing after '#', or an exponent without digits
  tooLarge,       ///< beyond 2147483647 in magnitude, or beyond the range of a real
};

/// The outcome of reading a numeric field. `offset` is the index in the field of the character
/// the fault was found at (0 for a number too large as a whole).
template <class T>
struct NumberReading {
  T value{};
  NumberFault fault = NumberFault::none;
  std::size_t offset = 0;
  char offending = 0;
};

/// An integer field: blanks and tabs ignored, an optional sign, then decimal digits or
/// base#digits (base 2 to 36, then one or more digits of that base, 0-9 and letters, with no
/// sign and no second '#'); empty (or a lone sign) is 0.
NumberReading<std::int32_t> readIntegerField(std::string_view field);

/// A real field: blanks and tabs ignored, an optional sign, digits with an optional point, an
/// optional exponent (E or D and an optionally signed integer, or a sign right after the
/// digits). Without a point the last `impliedDecimals` digits are the fraction. Empty is 0.
/// Rounded once, to the nearest single-precision real.
NumberReading<float> readRealField(std::string_view field, int impliedDecimals);

/// A numeric field read into a target of type T: an integer field (no implied decimals) for an
/// integer, a real field for a real.
template <class T>
NumberReading<T> readNumberField(std::string_view field, int impliedDecimals) {
  if constexpr (std::is_same_v<T, float>) {
    return readRealField(field, impliedDecimals);
  } else {
    static_assert(std::is_same_v<T, std::int32_t>, "a number is an integer or a real");
    return readIntegerField(field);
  }
}

/// The run-time error a number that cannot be read stops the program with: the failure
/// (integerTooLarge, notAnInteger for any other fault of an integer, notAReal for any fault of a
/// real) and the reason, told of `subject` ("the entry", "the field").
struct NumberFailure {
  Failure failure;
  std::string reason;
};
NumberFailure describeFailure(const NumberReading<std::int32_t>& reading, std::string_view subject);
NumberFailure describeFailure(const NumberReading<float>& reading, std::string_view subject);

/// A character for a message (UTF-8): a printable ASCII character in quotes as it is ('a'), a
/// code page 866 letter or sign beyond ASCII in quotes as UTF-8 with its code ('ж' (byte 0xA6)),
/// a control byte or the no-break space by its code alone (the byte 0x1B).
std::string describeCharacter(char c);

}  // namespace orma
