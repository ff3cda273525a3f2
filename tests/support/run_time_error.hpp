// What a run-time error a test expects says, caught in one place.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "records/records.hpp"

namespace orma::test {

/// The parts of a caught RunTimeError; all empty when none was thrown.
struct CaughtRunTimeError {
  std::string code, operation, file, reason;
  std::string message;  ///< what(): the whole text for the error output
};

/// Runs `action` and returns the RunTimeError it stops with. When it ends without one, the test
/// fails at the caller's line.
template <class Action>
CaughtRunTimeError runTimeErrorOf(Action&& action,
                                  std::source_location where = std::source_location::current()) {
  try {
    action();
  } catch (const RunTimeError& e) {
    return {std::string(e.code()), e.operation(), e.file(), e.reason(), e.what()};
  }
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no run-time error";
  return {};
}

}  // namespace orma::test
