#include "main/installed_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temporary_folder.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  test::writeFile(path, "x");
}

TEST(InstalledFiles, CatalogueLiesBesideTheProgram) {
  const test::TemporaryFolder root;
  const fs::path prefix = root / "usr";
  const fs::path build = root / "build";

  // Installed: PREFIX/bin/orma finds PREFIX/share/orma/DAT1.
  touch(prefix / "share" / "orma" / "DAT1");
  EXPECT_EQ(installedCatalogueFor((prefix / "bin" / "orma").string()),
            prefix / "share" / "orma" / "DAT1");
  // Run from its build folder: data/DAT1 beside it.
  touch(build / "data" / "DAT1");
  EXPECT_EQ(installedCatalogueFor((build / "orma").string()), build / "data" / "DAT1");
  // Neither: where an installation would have it.
  EXPECT_EQ(installedCatalogueFor((root / "elsewhere" / "bin" / "orma").string()),
            root / "elsewhere" / "share" / "orma" / "DAT1");
  // A folder named DAT1 is no catalogue.
  fs::create_directories(root / "odd" / "data" / "DAT1");
  EXPECT_EQ(installedCatalogueFor((root / "odd" / "orma").string()),
            root / "share" / "orma" / "DAT1");
}

TEST(InstalledFiles, TheRunningTestFindsNoCatalogueOfItsOwn) {
  // The test program lies in the build folder's tests/main: neither place holds a catalogue, so
  // the answer is where an installation would put it, beside tests/.
  const fs::path catalogue(installedCatalogue());
  EXPECT_EQ(catalogue.filename(), "DAT1");
  EXPECT_EQ(catalogue.parent_path().filename(), "orma");
  EXPECT_EQ(catalogue.parent_path().parent_path().filename(), "share");
}

class InstalledFilesHere : public test::WorkingDirectory {};

// Programs named by relative paths and at the root: the installed place is worked out from the
// text alone, ".." undoing the name before it, never climbing above the root; the build folder's
// place is the folder as named.
TEST_F(InstalledFilesHere, RelativeAndRootProgramsFindTheirPlaces) {
  const struct {
    const char* executable;
    const char* installed;
    const char* built;
  } cases[] = {
      {"orma", "../share/orma/DAT1", "data/DAT1"},
      {"bin/orma", "share/orma/DAT1", "bin/data/DAT1"},
      {"./bin//orma", "share/orma/DAT1", "./bin/data/DAT1"},
      {"a/../../bin/orma", "../share/orma/DAT1", "a/../../bin/data/DAT1"},
      {"/orma", "/share/orma/DAT1", "/data/DAT1"},
      {"/usr/local/bin/orma", "/usr/local/share/orma/DAT1", "/usr/local/bin/data/DAT1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(installedCatalogueFor(c.executable), c.installed);
  }
  // Only the build folder's catalogue there: that one.
  touch(directory() / "bin" / "data" / "DAT1");
  EXPECT_EQ(installedCatalogueFor("bin/orma"), "bin/data/DAT1");
  touch(directory() / "share" / "orma" / "DAT1");
  EXPECT_EQ(installedCatalogueFor("bin/orma"), "share/orma/DAT1");
}

class DefaultCatalogue : public test::WorkingDirectory {};

TEST_F(DefaultCatalogue, IsTheWorkingDirectorysDat1WhenThereIsOne) {
  EXPECT_EQ(defaultCatalogue(), installedCatalogue());
  touch(directory() / "DAT1");
  EXPECT_EQ(defaultCatalogue(), "DAT1");
}

}  // namespace
}  // namespace orma
