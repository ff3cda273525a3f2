/*
 * Works out one wall per material and thickness and gathers the rows in a single text buffer. The
 * buffer goes to sink.send when it has reached chunk bytes and once more at the end; what the sink
 * leaves in it stays ahead of the next rows.
 */
#include "main/table.hpp"

#include "failures/failure.hpp"
#include "main/wall_output.hpp"

namespace orma {

namespace {

constexpr std::size_t chunk = 1 << 16;

}  // namespace

void writeTable(const MaterialCatalog& catalog, const TableCommand& command,
                const TableSink& sink) {
  const bool json = command.format == OutputFormat::json;
  std::string text;
  // Twice the chunk, because the size is looked at only after a whole row has been appended and so
  // can pass the limit.
  text.reserve(2 * chunk);
  if (json) {
    text += "[";
  } else {
    appendCsvHeader(text);
  }
  std::int64_t done = 0;
  try {
    for (const std::int32_t material : command.materials) {
      // What every row (object) of the material begins with, made once.
      const std::string materialStart = json ? jsonMaterialFields(material, catalog[material])
                                             : csvMaterialColumns(material, catalog[material]);
      for (std::int64_t k = 0; k < command.thicknesses.count; ++k) {
        const WallResult wall = calculateWall(catalog, material, command.thicknesses.at(k));
        if (json) {
          // done counts across all materials, so only the first object of the whole array goes
          // without a comma.
          text += done == 0 ? "\n" : ",\n";
          appendJsonObject(text, materialStart, wall);
        } else {
          appendCsvRow(text, materialStart, wall);
        }
        ++done;
        if (sink.advance) sink.advance(done);
        if (text.size() >= chunk) sink.send(text);
      }
    }
  } catch (const StopError&) {
    try {
      sink.send(text);
    } catch (const StopError&) {
      // The output failed too; the calculation's failure is the one to tell.
    }
    throw;
  }
  // With no walls the bracket closes at once, which gives [].
  if (json) text += done == 0 ? "]\n" : "\n]\n";
  sink.send(text);
}

}  // namespace orma
