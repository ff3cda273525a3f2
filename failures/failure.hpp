// The failures that stop a run: their codes, in one table, and the one text the error output
// shows for each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orma {

/// What went wrong, one entry of `failureTable` each.
enum class Failure : std::uint8_t {
  integerTooLarge,         ///< an integer beyond 2147483647 in magnitude
  notAnInteger,            ///< any other fault of an integer field or entry
  notAReal,                ///< any fault of a real field or entry
  openFailed,              ///< a file neither opened nor created
  writeRefused,            ///< a write refused: disk full, a file open for reading only
  endOfFile,               ///< a read past the end, or refused
  repeatCountBelowOne,     ///< an entry r*v with r below 1
  quotedEntry,             ///< an entry in quotes or parentheses where a number is due
  invalidValue,            ///< arithmetic on a value that is not a number
  divisionByZero,          ///< a floating-point division by zero
  logarithmOfNonPositive,  ///< the logarithm of a value not above zero
};

/// A failure with the code the error output shows for it.
struct FailureCode {
  Failure failure;
  std::string_view code;
};

/// Every failure and its code, in the order of the enumeration.
inline constexpr std::array<FailureCode, 11> failureTable{{
    {Failure::integerTooLarge, "F6100"},
    {Failure::notAnInteger, "F6101"},
    {Failure::notAReal, "F6103"},
    {Failure::openFailed, "F6414"},
    {Failure::writeRefused, "F6422"},
    {Failure::endOfFile, "F6501"},
    {Failure::repeatCountBelowOne, "F6502"},
    {Failure::quotedEntry, "F6504"},
    {Failure::invalidValue, "M6101"},
    {Failure::divisionByZero, "M6103"},
    {Failure::logarithmOfNonPositive, "M6201"},
}};

constexpr bool failureTableInOrder() {
  for (std::size_t i = 0; i < failureTable.size(); ++i)
    if (static_cast<std::size_t>(failureTable[i].failure) != i) return false;
  return true;
}
static_assert(failureTableInOrder(), "failureTable lists the failures in enumeration order");

/// The code of a failure, e.g. "F6501".
constexpr std::string_view failureCode(Failure failure) {
  return failureTable[static_cast<std::size_t>(failure)].code;
}

/// The text of a failure for the error output: CR LF, "run-time error ", the code, ": ", the
/// place ("READ(DAT1)", "MATH"), CR LF, "- ", the reason, CR LF.
std::string failureMessage(Failure failure, std::string_view place, std::string_view reason);

/// A failure that stops the run. what() is its whole text for the error output.
class StopError : public std::runtime_error {
 public:
  StopError(Failure failure, std::string_view place, std::string_view reason)
      : std::runtime_error(failureMessage(failure, place, reason)), failure_(failure) {}
  Failure failure() const { return failure_; }
  std::string_view code() const { return failureCode(failure_); }

 private:
  Failure failure_;
};

}  // namespace orma
