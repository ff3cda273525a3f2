// A fresh temporary working directory for tests of the files the program reads and writes by
// name ("DAT1", "RES"), with helpers to build catalogue files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp866.hpp"

namespace orma::testing {

/// The repository root: ORMA_SOURCE_DIR when set (ctest), else the one the build was made from.
inline std::filesystem::path sourceDirectory() {
  if (const char* dir = std::getenv("ORMA_SOURCE_DIR"); dir != nullptr && *dir != '\0') return dir;
  return ORMA_SOURCE_DIR_DEFAULT;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The records of a file with CR LF line ends; a last line without a line end counts too.
inline std::vector<std::string> fileRecords(std::string_view bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) {
      records.emplace_back(bytes.substr(start));
      break;
    }
    records.emplace_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

/// One material line of a catalogue file in its columns: number in 2-3, name in 7-19, "G" in
/// 27-30, "E" from 44, "Спр" in 62-65. Texts are UTF-8; the line is code page 866.
inline std::string materialLine(std::string_view number, std::string_view name, std::string_view G,
                                std::string_view E, std::string_view Cpr) {
  std::string line(80, ' ');
  const auto put = [&line](std::size_t column, std::string_view cp866) {
    line.replace(column - 1, cp866.size(), cp866);
  };
  put(2, cp866FromUtf8(number));
  put(7, cp866FromUtf8(name));
  put(27, cp866FromUtf8(G));
  put(44, cp866FromUtf8(E));
  put(62, cp866FromUtf8(Cpr));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

/// Seven header lines " ЗАГОЛОВОК 1" to " ЗАГОЛОВОК 7" (code page 866).
inline std::vector<std::string> plainHeader() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 7; ++i) lines.push_back(cp866FromUtf8(" ЗАГОЛОВОК " + std::to_string(i)));
  return lines;
}

/// A catalogue file: the lines, each ended by CR LF.
inline std::string catalogueText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// A test in its own empty working directory, removed afterwards.
class WorkingDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orma-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  /// Puts the shipped catalogue into the working directory.
  void copyShippedCatalogue() const {
    std::filesystem::copy_file(sourceDirectory() / "data" / "DAT1", directory_ / "DAT1",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_, previous_;
};

}  // namespace orma::testing
