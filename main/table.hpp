// The rows of `orma table`, written as they are worked out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "acoustics/acoustics.hpp"
#include "main/command_line.hpp"

namespace orma {

/// Where the table's text goes: `send` takes the text written so far (and may empty it) once it
/// has grown past a chunk and at the end; `advance` is told after each wall how many are done.
struct TableSink {
  std::function<void(std::string& text)> send;
  std::function<void(std::int64_t done)> advance = {};
};

/// The walls of every listed material of `catalog` at every thickness, ordered by material and
/// then thickness, as CSV (a header, then a row each) or as a JSON array (an object each).
/// A wall whose calculation fails throws its ArithmeticFailure after the rows before it have
/// been sent.
void writeTable(const MaterialCatalog& catalog, const TableCommand& command, const TableSink& sink);

}  // namespace orma
