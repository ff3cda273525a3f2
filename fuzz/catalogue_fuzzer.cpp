// Loads an arbitrary DAT1 as the material catalogue, then reads its names again as the report
// does. Every input either loads or ends in a run-time error; nothing else may happen, and no
// table row may reach outside the catalogue. The bytes are read from memory through the same
// channel a file is read through, so that no input waits for the disk, and decoded as a
// catalogue file is (code page 866, or UTF-8).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "records/catalogue.hpp"
#include "records/records.hpp"

namespace {

struct NullSink : orma::ConsoleSink {
  void write(std::string_view) override {}
};

struct NoInput : orma::ConsoleSource {
  std::optional<std::string> readLine() override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  NullSink sink;
  NoInput input;
  orma::Console console(sink, input);
  orma::MaterialCatalog catalog;
  try {
    orma::TextFile file = orma::catalogueInMemory("DAT1", bytes);
    orma::loadMaterialCatalog(file, console, catalog, [](std::string_view) {});
    orma::TextFile again = orma::catalogueInMemory("DAT1", bytes);
    orma::MaterialNames names{};
    orma::reloadMaterialNames(again, names);
  } catch (const orma::RunTimeError&) {
  }
  return 0;
}
