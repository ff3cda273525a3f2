// What a run-time error a test expects says, caught in one place.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "records/records.hpp"

namespace orma::test {

/// The parts of a caught RunTimeError; all empty when none was thrown.
struct CaughtRunTimeError {
  std::string code, operation, file, reason;
  std::string message;  ///< what(): the whole text for the error output
};

/// Runs `action` and returns the RunTimeError it stops with. When it ends without one, the test
/// fails at the caller's line (taken by the compiler's builtins: the browser build's C++ library
/// has no <source_location>).
template <class Action>
CaughtRunTimeError runTimeErrorOf(Action&& action, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE()) {
  try {
    action();
  } catch (const RunTimeError& e) {
    return {std::string(e.code()), e.operation(), e.file(), e.reason(), e.what()};
  }
  ADD_FAILURE_AT(file, line) << "no run-time error";
  return {};
}

}  // namespace orma::test
