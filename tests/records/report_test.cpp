/*
 * Writes the report file "RES" from set results and checks it by bytes, by records and by columns.
 * The fixture gives each test a directory with the shipped catalogue "DAT1", loads that into
 * memory and fills in a wall and its results, so no calculation runs here. The tests then change
 * one of these inputs, or the files around them, call writeReport and read "RES" back from disk.
 * The last tests make opening, reading or writing fail, and check both the error and what had
 * reached the file by then.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "records/catalogue.hpp"
#include "records/report.hpp"
#include "tests/support/catalogue_lines.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/run_time_error.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

using test::catalogueText;
using test::fileRecords;
using test::materialLine;
using test::plainHeader;
using test::readFile;
using test::sourceDirectory;
using test::writeFile;

/// A report written in its own directory from a loaded catalogue and results set by the test.
class ReportFile : public test::WorkingDirectory {
 protected:
  // The order matters: the base class sets up the working directory, the catalogue is copied into
  // it, and only then can it be loaded.
  void SetUp() override {
    WorkingDirectory::SetUp();
    copyShippedCatalogue();
    loadCatalogue();
    wall = {1, 0.12f};
    result.m = 300;
    result.fgr = 125;
    // Bands are counted from 1 to bandCount, so element 0 of R is not a band.
    for (int i = 1; i <= bandCount; ++i) result.R[static_cast<std::size_t>(i)] = 40;
    result.DB = -1;
    result.Iv = 49;
  }
  // Loads the "DAT1" of the working directory into catalog. A test that writes its own "DAT1" must
  // call this again, or the report still uses the entries loaded in SetUp.
  void loadCatalogue() {
    test::RecordingSink sink;
    test::TypedLines input;
    Console console(sink, input);
    loadMaterialCatalog(console, catalog, [](std::string_view) {});
  }
  std::vector<std::string> written() const { return fileRecords(readFile("RES")); }
  /// Columns first..first+width-1 of record `number` (both from 1).
  std::string field(int number, std::size_t first, std::size_t width) const {
    // A record that ends before the field gives an empty string, so the comparison fails with a
    // readable difference instead of substr throwing. A record number past the end does throw,
    // from at(). For example, field(22, 30, 26) reads 26 bytes from offset 29 of records[21].
    const std::vector<std::string> records = written();
    const std::string& record = records.at(static_cast<std::size_t>(number - 1));
    return record.size() < first ? std::string() : record.substr(first - 1, width);
  }

  MaterialCatalog catalog;
  WallInput wall;
  InsulationResult result;
};

TEST_F(ReportFile, HasSixtyRecordsEndedByCrLf) {
  writeReport(result, wall, catalog);
  const std::string bytes = readFile("RES");
  ASSERT_GE(bytes.size(), 2u);
  // The last record needs its line end too, which a split into records alone might not show.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  const std::vector<std::string> records = written();
  EXPECT_EQ(records.size(), 60u);
  for (const std::string& record : records)
    EXPECT_EQ(record.find_first_of("\r\n"), std::string::npos);
}

TEST_F(ReportFile, WorkedExampleGivesTheExpectedReportByteForByte) {
  // Material 1 of the shipped catalogue, h = 0.12: the response, "m", "fгр", "DB" and "Iв" of
  // the worked example. The expected file was checked column by column against the record table.
  constexpr float R[] = {34.79f, 33.48f, 35.62f, 37.56f, 39.50f, 41.65f, 43.58f, 45.52f, 47.53f,
                         49.60f, 51.54f, 53.48f, 55.62f, 57.56f, 59.50f, 60.00f, 60.00f};
  // The local table counts from 0 and result.R from 1, hence the shift.
  for (int i = 1; i <= bandCount; ++i) result.R[static_cast<std::size_t>(i)] = R[i - 1];
  writeReport(result, wall, catalog);
  // Both sides are converted only so that a mismatch prints as readable text. Each code page 866
  // byte has its own character, so equal texts still mean equal bytes.
  EXPECT_EQ(utf8FromCp866(readFile("RES")),
            utf8FromCp866(readFile(sourceDirectory() / "tests" / "dialog" / "expected" / "RES")));
}

// The set function changes copies of the fixture's result and wall. Record and column count from
// 1, and as many columns are compared as shown has characters.
struct NumberCase {
  const char* what;
  std::function<void(InsulationResult&, WallInput&)> set;
  int record;
  std::size_t column;
  std::string_view shown;
};

TEST_F(ReportFile, NumbersStandInTheirFieldsWithTheirEditing) {
  // Band n stands in record 37 + n: R[1] in 38, R[17] in 54. Ties go up, 62.5 to 63 and 35.5 to
  // 36. A thickness of 100 would need the six characters "100.00" in a field of five, so the field
  // is filled with asterisks. Cases with an empty function check columns that the fixture's values
  // already fill.
  const NumberCase cases[] = {
      {"fгр 62.5", [](InsulationResult& r, WallInput&) { r.fgr = 62.5f; }, 58, 37, "  63."},
      {"fгр 45", [](InsulationResult& r, WallInput&) { r.fgr = 45; }, 58, 37, "  45."},
      {"fгр 4000", [](InsulationResult& r, WallInput&) { r.fgr = 4000; }, 58, 37, "4000."},
      {"R 35.5", [](InsulationResult& r, WallInput&) { r.R[1] = 35.5f; }, 38, 54, "  36."},
      {"R 35.4", [](InsulationResult& r, WallInput&) { r.R[1] = 35.4f; }, 38, 54, "  35."},
      {"R 60 at 4000 Hz", [](InsulationResult& r, WallInput&) { r.R[17] = 60; }, 54, 54, "  60."},
      {"Iв 47", [](InsulationResult& r, WallInput&) { r.Iv = 47; }, 60, 34, "   47 [Дб]"},
      {"DB -3", [](InsulationResult& r, WallInput&) { r.DB = -3; }, 59, 46, " -3. [Дб]"},
      {"DB 7", [](InsulationResult& r, WallInput&) { r.DB = 7; }, 59, 46, "  7."},
      {"h 0.12", [](InsulationResult&, WallInput& w) { w.h = 0.12f; }, 26, 36, "  .12 [м]"},
      {"h 100", [](InsulationResult&, WallInput& w) { w.h = 100; }, 26, 36, "*****"},
      {"m 300", [](InsulationResult& r, WallInput&) { r.m = 300; }, 27, 53, " 300.00 [кг/м.кв]"},
      {"m 28.8", [](InsulationResult& r, WallInput&) { r.m = 28.8f; }, 27, 53, "  28.80"},
      {"frequency 100", [](InsulationResult&, WallInput&) {}, 38, 19, " 100."},
      {"frequency 3200", [](InsulationResult&, WallInput&) {}, 53, 19, "3200."},
      {"Rн 52", [](InsulationResult&, WallInput&) {}, 54, 38, "  52."},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies keep one case's change from reaching the next.
    InsulationResult r = result;
    WallInput w = wall;
    c.set(r, w);
    writeReport(r, w, catalog);
    // The field width must come from the converted text: "   47 [Дб]" is 10 bytes in code page 866
    // but 12 in UTF-8.
    const std::string shown = cp866FromUtf8(c.shown);
    EXPECT_EQ(utf8FromCp866(field(c.record, c.column, shown.size())), c.shown);
  }
}

TEST_F(ReportFile, MaterialBlockNamesTheEntryTheCalculationUsed) {
  // Lines numbered 14 down to 1: line 7 + N holds material 15 - N, not N.
  std::vector<std::string> lines = plainHeader();
  for (int n = 14; n >= 1; --n)
    lines.push_back(materialLine({.number = std::to_string(n),
                                  .name = "ИМЯ " + std::to_string(n),
                                  .G = std::to_string(100 * n),
                                  .E = std::to_string(n) + ".0",
                                  .Cpr = std::to_string(1000 + n)}));
  writeFile("DAT1", catalogueText(lines));
  // SetUp loaded the shipped catalogue, so the reversed one has to be loaded before the report can
  // use it.
  loadCatalogue();
  wall.material = 3;
  writeReport(result, wall, catalog);
  EXPECT_EQ(utf8FromCp866(field(22, 30, 26)), " МАТЕРИАЛ  - ИМЯ 3        ");
  EXPECT_EQ(field(24, 16, 5), " 300.");
  EXPECT_EQ(field(24, 35, 9), "  3.00000");
  EXPECT_EQ(field(24, 59, 5), "1003.");
}

TEST_F(ReportFile, CatalogueChangedAfterTheCalculationStillGivesTheWholeReport) {
  // The catalogue as it was loaded names and describes the material; what "DAT1" holds by the
  // time of the report is read only for the names, so a number field there cannot fail.
  wall.material = 2;
  // This report from the untouched catalogue is the one that each changed "DAT1" must reproduce
  // byte for byte.
  writeReport(result, wall, catalog);
  const std::string unchanged = readFile("RES");
  struct Case {
    const char* what;
    int line;
    std::size_t column;
    std::string_view text;
  };
  const Case cases[] = {
      {"letter in the number of the material's line", 9, 2, "a2"},
      {"letter in the number of the first line", 8, 2, "x1"},
      {"letters in the values", 9, 27, "25x0 "},
      {"another name on the material's line", 9, 7, "ДРУГОЕ ИМЯ   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the shipped lines, so the changes do not add up.
    std::vector<std::string> lines = fileRecords(readFile(sourceDirectory() / "data" / "DAT1"));
    const std::string text = cp866FromUtf8(c.text);
    lines.at(static_cast<std::size_t>(c.line - 1)).replace(c.column - 1, text.size(), text);
    writeFile("DAT1", catalogueText(lines));
    EXPECT_NO_THROW(writeReport(result, wall, catalog));
    EXPECT_EQ(readFile("RES"), unchanged);
  }
  // Equal reports could all be wrong in the same way, so the name is checked once by itself. By
  // now "DAT1" holds the other name, and the report still shows the loaded one.
  EXPECT_EQ(utf8FromCp866(field(22, 30, 26)), " МАТЕРИАЛ  - БЕТОН ТЯЖЕЛЫЙ");
}

// The old file has 100 lines, each longer than 60 characters. If it were overwritten without being
// cut to length, its tail would remain after record 60.
TEST_F(ReportFile, ReplacesAnOlderLongerReport) {
  std::string old;
  for (int i = 0; i < 100; ++i)
    old += "OLDER REPORT LINE " + std::to_string(i) + " " + std::string(60, '#') + "\r\n";
  writeFile("RES", old);
  writeReport(result, wall, catalog);
  const std::string first = readFile("RES");
  EXPECT_EQ(fileRecords(first).size(), 60u);
  EXPECT_EQ(first.find("OLDER"), std::string::npos);
  // A second report over the first gives the same file.
  writeReport(result, wall, catalog);
  EXPECT_EQ(readFile("RES"), first);
}

TEST_F(ReportFile, ReportThatCannotBeCreatedStopsBeforeWriting) {
  // A directory with the report's name makes the open fail for every user, root included, which
  // removing write permission would not do.
  std::filesystem::create_directory("RES");
  const auto e = test::runTimeErrorOf([&] { writeReport(result, wall, catalog); });
  EXPECT_EQ(e.operation, "OPEN");
  EXPECT_EQ(e.file, "RES");
  EXPECT_NE(e.message.find(": OPEN("), std::string::npos) << e.message;
  EXPECT_NE(e.message.find("RES"), std::string::npos) << e.message;
  EXPECT_TRUE(std::filesystem::is_empty("RES"));
}

TEST_F(ReportFile, MissingOrShortCatalogueStopsAfterTheHeaderBox) {
  // -1 stands for no file at all, 0 for an empty one, and 10 for one that breaks off after the
  // line of material 3. All three must give the same READ error, even the missing file.
  for (int lines : {-1, 0, 10}) {
    SCOPED_TRACE(lines);
    std::filesystem::remove("DAT1");
    // Without this the second and third rounds could pass on the "RES" left by the round before.
    std::filesystem::remove("RES");
    if (lines >= 0) {
      std::vector<std::string> text = fileRecords(readFile(sourceDirectory() / "data" / "DAT1"));
      text.resize(static_cast<std::size_t>(lines));
      writeFile("DAT1", catalogueText(text));
    }
    const auto e = test::runTimeErrorOf([&] { writeReport(result, wall, catalog); });
    EXPECT_EQ(e.message.find("run-time error F6501: READ(DAT1)"), 2u) << e.message;
    const std::vector<std::string> records = written();
    // The 19 records written before the catalogue is read must be in the file although the report
    // then stops. The last of them is the bottom edge of the box.
    ASSERT_EQ(records.size(), 19u);
    EXPECT_EQ(records[0], "");
    EXPECT_EQ(utf8FromCp866(records[18]),
              "            └───────────────────────────────────────────────────────┘");
  }
}

TEST_F(ReportFile, RefusedWriteStopsWithWriteError) {
  // A file-size limit refuses the write the way a full disk does, also for root.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // Only the soft limit is lowered, so the old value can be set again without privileges. 1000
  // bytes are too few for the 60 records. SIGXFSZ is ignored because by default it would end the
  // test process, while ignored it lets the write return an error.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto e = test::runTimeErrorOf([&] { writeReport(result, wall, catalog); });
  // The limit holds for the whole process, so it is lifted before the check, and before the signal
  // gets its old handler back.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_NE(e.message.find(": WRITE(RES)"), std::string::npos) << e.message;
}

}  // namespace
}  // namespace orma
