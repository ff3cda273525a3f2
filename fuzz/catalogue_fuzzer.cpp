// Loads an arbitrary DAT1 as the material catalogue. Every input either loads or ends in a
// run-time error; nothing else may happen, and no table row may reach outside the catalogue.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// The catalogue is read from the working directory: work in a private one.
const bool inPrivateDirectory = [] {
  char pattern[] = "/tmp/orma-fuzz-XXXXXX";
  return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!inPrivateDirectory) std::abort();
  const int fd = open("DAT1", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);

  NullSink sink;
  NoInput input;
  orma::Console console(sink, input);
  orma::MaterialCatalog catalog;
  try {
    orma::loadMaterialCatalog(console, catalog, [](std::string_view) {});
    orma::MaterialNames names{};
    orma::reloadMaterialNames(names);
  } catch (const orma::RunTimeError&) {
  }
  return 0;
}
