// A test in a fresh temporary working directory of its own, for the files the program reads and
// writes by name ("DAT1", "RES"), and the file helpers such tests use.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/temporary_folder.hpp"

namespace orma::test {

/// The repository root: ORMA_SOURCE_DIR when set (ctest), else the one the build was made from.
inline std::filesystem::path sourceDirectory() {
  if (const char* dir = std::getenv("ORMA_SOURCE_DIR"); dir != nullptr && *dir != '\0') return dir;
  return ORMA_SOURCE_DIR_DEFAULT;
}

/// A file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Replaces a file's bytes.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A test in its own empty working directory, removed afterwards.
class WorkingDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace();
    change_.emplace(folder_->path());
  }
  void TearDown() override {
    change_.reset();
    folder_.reset();
  }

  /// Puts the shipped catalogue into the working directory.
  void copyShippedCatalogue() const {
    std::filesystem::copy_file(sourceDirectory() / "data" / "DAT1", directory() / "DAT1",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& directory() const { return folder_->path(); }

 private:
  std::optional<TemporaryFolder> folder_;
  std::optional<DirectoryChange> change_;
};

}  // namespace orma::test
