// Feeds arbitrary console lines to the number reader, for an integer and for a real target.
// Every input either gives a value or ends in a run-time error; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.hpp"

namespace {

struct NullSink : orma::ConsoleSink {
  void write(std::string_view) override {}
};

struct LineSource : orma::ConsoleSource {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::optional<std::string> readLine() override {
    if (next == lines.size()) return std::nullopt;
    return lines[next++];
  }
};

LineSource splitLines(const std::uint8_t* data, std::size_t size) {
  LineSource source;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      source.lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  source.lines.push_back(line);
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool integer : {true, false}) {
    NullSink sink;
    LineSource source = splitLines(data, size);
    orma::Console console(sink, source);
    try {
      if (integer) {
        std::int32_t n = 0;
        orma::readConsoleNumber(console, n);
      } else {
        float h = 0;
        orma::readConsoleNumber(console, h);
      }
    } catch (const orma::RunTimeError&) {
    }
  }
  return 0;
}
