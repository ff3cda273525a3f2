/*
 * Checks loading the material catalogue DAT1, and the readers that take names for the report or
 * read a catalogue quietly from a path. Tests write a DAT1 into the working directory, call the
 * loader and look at the catalogue entries, the screen bytes and the pause texts. Entries are
 * placed by the number on the line, while names for the report go by line position. The fixture's
 * members keep what an earlier load in the same test left unless they are cleared. Failures are
 * caught as run-time errors with a code, an operation and a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "records/catalogue.hpp"
#include "tests/support/catalogue_lines.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/run_time_error.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

using test::catalogueText;
using test::MaterialFields;
using test::materialLine;
using test::plainHeader;
using test::readFile;
using test::RecordingSink;
using test::runTimeErrorOf;
using test::TypedLines;
using test::writeFile;

/// The screen lines the console output makes: the text between line breaks.
std::vector<std::string> shownLines(const std::string& bytes) {
  // Starting with one empty line gives n line breaks n + 1 lines: a, CR LF, b becomes two lines,
  // and no output at all gives a single empty line.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // compare shortens its range at the end of the text, so a CR as the last byte is kept as an
    // ordinary character and nothing is read past the end.
    if (bytes.compare(i, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += bytes[i];
    }
  }
  return lines;
}

// The console output of a load: two empty lines, 7 header lines, then the table rows.
constexpr std::size_t firstHeaderShown = 2;
constexpr std::size_t firstRowShown = 9;

// The form a stored name has: code page 866, cut or padded with blanks to 13 characters. nameOf()
// gives the full array, padding included, so the two compare directly.
std::string name13(std::string_view utf8) {
  std::string name = cp866FromUtf8(utf8);
  name.resize(13, ' ');
  return name;
}

std::string nameOf(const Material& m) { return {m.name.data(), m.name.size()}; }

struct ShippedMaterial {
  int number;
  std::string_view name;
  float G, E, Cpr;
};

// The shipped catalogue as it must load.
constexpr ShippedMaterial shippedMaterials[] = {
    {1, "ЖЕЛЕЗОБЕТОН", 2500, 30.00f, 3500},
    {2, "БЕТОН ТЯЖЕЛЫЙ", 2400, 30.00f, 3610},
    {3, "КЕРАМЗИТОБЕТ.", 1400, 6.50f, 2200},
    {4, "ГАЗОБЕТОН", 600, 2.00f, 1860},
    {5, "КИРПИЧ КЕРАМ.", 1800, 12.60f, 2700},
    {6, "КИРПИЧ СИЛИК.", 1800, 10.80f, 2500},
    {7, "ГИПСОБЕТОН", 1200, 5.00f, 2080},
    {8, "ГИПСОКАРТОН", 850, 2.21f, 1690},
    {9, "СТЕКЛО", 2500, 68.00f, 5360},
    {10, "СТАЛЬ", 7800, 200.00f, 5270},
    {11, "АЛЮМИНИЙ", 2700, 70.00f, 5390},
    {12, "ФАНЕРА", 600, 5.25f, 3100},
    {13, "ДСП", 700, 3.00f, 2170},
    {14, "АСБЕСТОЦЕМЕНТ", 1800, 18.00f, 3230},
};

/// A catalogue with materials numbered as given, each with values derived from its number.
std::vector<std::string> numberedCatalogue(const std::vector<int>& numbers) {
  std::vector<std::string> lines = plainHeader();
  for (int n : numbers) {
    // Values are told apart by number: 5 gives G 500, E 5.5 and Cpr 1005. The first material
    // stands in lines[7], after the seven header lines, which the tests rely on when they replace
    // a line.
    lines.push_back(materialLine({.number = std::to_string(n),
                                  .name = "МАТЕРИАЛ " + std::to_string(n),
                                  .G = std::to_string(100 * n),
                                  .E = std::to_string(n) + ".5",
                                  .Cpr = std::to_string(1000 + n)}));
  }
  return lines;
}

std::vector<int> numbersFromTo(int first, int last) {
  std::vector<int> numbers;
  // Counts up or down by the order of the bounds, both included: (14, 1) gives 14, 13 and so on to
  // 1, and equal bounds give one number.
  for (int n = first; first <= last ? n <= last : n >= last; n += first <= last ? 1 : -1)
    numbers.push_back(n);
  return numbers;
}

// Holds what a load leaves behind. load() resets none of it: screen bytes and pauses are appended
// and entries stay in the catalogue, which lets a test see an entry that a load did not touch.
class CatalogueFile : public test::WorkingDirectory {
 protected:
  /// Loads "DAT1" into `catalog`, collecting what is shown and the pause texts.
  void load() {
    Console console(sink, input);
    loadMaterialCatalog(console, catalog,
                        [this](std::string_view text) { pauses.emplace_back(text); });
  }
  std::vector<std::string> shown() const { return shownLines(sink.bytes); }

  RecordingSink sink;
  TypedLines input;
  MaterialCatalog catalog;
  std::vector<std::string> pauses;
};

TEST_F(CatalogueFile, ShippedCatalogueLoadsTheMaterialTable) {
  copyShippedCatalogue();
  load();
  for (const ShippedMaterial& m : shippedMaterials) {
    SCOPED_TRACE(m.number);
    EXPECT_EQ(nameOf(catalog[m.number]), name13(m.name));
    EXPECT_EQ(catalog[m.number].G, m.G);
    EXPECT_EQ(catalog[m.number].E, m.E);
    EXPECT_EQ(catalog[m.number].Cpr, m.Cpr);
  }
  EXPECT_EQ(pauses, std::vector<std::string>{
                        std::string("         ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\""_cp)});
}

TEST_F(CatalogueFile, ShippedCatalogueShowsItsTableWithSeparatorsInTheirColumns) {
  copyShippedCatalogue();
  load();
  const std::vector<std::string> lines = shown();
  // Two empty lines, seven header lines and 14 rows make 23; a line break after the last row would
  // add a 24th.
  ASSERT_EQ(lines.size(), firstRowShown + 14);
  EXPECT_EQ(lines[firstRowShown],
            cp866FromUtf8(" 1.│ ЖЕЛЕЗОБЕТОН    │    2500.    │        30.0      │"
                          "      3500.       │"));
  // Rows and the frame lines of the header (file lines 3 to 7) carry their separators in the
  // same screen columns.
  const std::array<std::size_t, 5> separatorColumns = {4, 21, 35, 54, 73};
  // In code page 866 each of these signs is one byte, so a single-byte find is enough; in UTF-8 it
  // would match parts of other characters.
  const std::string frame = cp866FromUtf8("│┬┼┐┤");
  for (std::size_t i = firstHeaderShown + 2; i < lines.size(); ++i) {
    SCOPED_TRACE(utf8FromCp866(lines[i]));
    std::string line = lines[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // With the blanks gone the last character is the separator in column 73, so the width check
    // also fixes the right edge.
    ASSERT_EQ(line.size(), 73u);
    for (std::size_t column = 1; column <= line.size(); ++column) {
      const bool separator = frame.find(line[column - 1]) != std::string::npos;
      const bool expected = std::find(separatorColumns.begin(), separatorColumns.end(), column) !=
                            separatorColumns.end();
      EXPECT_EQ(separator, expected) << "screen column " << column;
    }
  }
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[firstHeaderShown][0], ' ');  // the heading, from screen column 1
}

TEST_F(CatalogueFile, EntriesFollowTheNumbersNotTheLineOrder) {
  writeFile("DAT1", catalogueText(numberedCatalogue(numbersFromTo(1, 14))));
  load();
  const MaterialCatalog inOrder = catalog;

  // Emptied so that values left from the first load cannot satisfy the comparison.
  catalog = {};
  sink.bytes.clear();
  writeFile("DAT1", catalogueText(numberedCatalogue(numbersFromTo(14, 1))));
  load();
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(nameOf(catalog[k]), name13("МАТЕРИАЛ " + std::to_string(k)));
    EXPECT_EQ(catalog[k].G, inOrder[k].G);
    EXPECT_EQ(catalog[k].E, inOrder[k].E);
    EXPECT_EQ(catalog[k].Cpr, inOrder[k].Cpr);
  }
  // The table lists the lines in file order.
  EXPECT_EQ(shown()[firstRowShown].substr(0, 3), "14.");
  EXPECT_EQ(shown()[firstRowShown + 13].substr(0, 3), " 1.");
}

TEST_F(CatalogueFile, LaterLineWithTheSameNumberWinsAndAnUnnamedEntryKeepsItsContents) {
  std::vector<int> numbers = numbersFromTo(1, 13);
  // Fourteen lines with 5 twice and 14 missing: the load finds its full count of lines, yet
  // nothing is stored in entry 14.
  numbers.push_back(5);
  std::vector<std::string> lines = numberedCatalogue(numbers);
  // Index 11 is the fifth material line. Its G of 1 against the later line's 500 shows which line
  // won.
  lines[7 + 4] = materialLine({.number = "5",
                               .name = "ПЕРВЫЙ",
                               .G = "1",
                               .E = "1.0",
                               .Cpr = "1"});  // the earlier line numbered 5
  writeFile("DAT1", catalogueText(lines));

  struct Case {
    const char* what;
    Material before14;
  };
  Material filled;
  filled.name = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'};
  filled.G = 1, filled.E = 2, filled.Cpr = 3;
  for (const Case& c : {Case{"first load", Material{}}, Case{"later load", filled}}) {
    SCOPED_TRACE(c.what);
    catalog = {};
    // Put in after the reset: the load must leave these values alone, whether they are the
    // defaults or were set before.
    catalog[14] = c.before14;
    load();
    EXPECT_EQ(nameOf(catalog[5]), name13("МАТЕРИАЛ 5"));
    EXPECT_EQ(catalog[5].G, 500);
    EXPECT_EQ(catalog[14].name, c.before14.name);
    EXPECT_EQ(catalog[14].G, c.before14.G);
    EXPECT_EQ(catalog[14].E, c.before14.E);
    EXPECT_EQ(catalog[14].Cpr, c.before14.Cpr);
  }
}

// The digits 30 without a point are scaled by five implied decimals, 30 × 0.00001 = 0.0003; a
// written point overrides that and gives 30.
TEST_F(CatalogueFile, ModulusFieldFollowsTheReadingRules) {
  struct Case {
    std::string_view E;
    float expectedE;
    float expectedCpr;
  };
  // With "30,5" the comma ends the field after "30" at column 46; the 9 skipped columns then
  // are 47-55 and "Спр" is read from 56-59, where the line holds 1234.
  const Case cases[] = {{"30", 0.0003f, 3500}, {"30.0", 30, 3500}, {"30,5", 0.0003f, 1234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.E);
    std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
    std::string line =
        materialLine({.number = "1", .name = "ОБРАЗЕЦ", .G = "2500", .E = c.E, .Cpr = "3500"});
    // Offset 55 is column 56. The 1234 stands there in all three cases, but when the modulus field
    // is not cut short it falls among the skipped columns, and Cpr comes from its own place as
    // 3500.
    line.replace(55, 4, "1234");
    lines[7] = line;
    writeFile("DAT1", catalogueText(lines));
    load();
    EXPECT_EQ(catalog[1].G, 2500);
    EXPECT_EQ(catalog[1].E, c.expectedE);
    EXPECT_EQ(catalog[1].Cpr, c.expectedCpr);
  }
}

TEST_F(CatalogueFile, HeaderLinesShowTheirCharactersTwoTo75) {
  std::string longLine = " ";
  for (int i = 0; i < 89; ++i) longLine += static_cast<char>('A' + i % 26);
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {longLine, longLine.substr(1, 74)},
      {" КОРОТКАЯ", cp866FromUtf8("КОРОТКАЯ")},
      {std::string(75, 'x'), std::string(74, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
    lines[0] = cp866FromUtf8(c.line);
    writeFile("DAT1", catalogueText(lines));
    // Without this the header at a fixed index would still be that of the first case.
    sink.bytes.clear();
    load();
    // Trailing blanks are cut before comparing, so the check holds whether or not a short line is
    // padded on the screen.
    std::string shownHeader = shown()[firstHeaderShown];
    while (!shownHeader.empty() && shownHeader.back() == ' ') shownHeader.pop_back();
    EXPECT_EQ(shownHeader, c.shown);
  }
}

TEST_F(CatalogueFile, LastLineWithoutLineEndIsRead) {
  std::string text = catalogueText(numberedCatalogue(numbersFromTo(1, 14)));
  // Takes off the final CR LF. Cpr, the last field of the line, shows whether the text was read up
  // to its end.
  text.resize(text.size() - 2);
  writeFile("DAT1", text);
  load();
  EXPECT_EQ(nameOf(catalog[14]), name13("МАТЕРИАЛ 14"));
  EXPECT_EQ(catalog[14].Cpr, 1014);
}

TEST_F(CatalogueFile, NumberThatNamesNoEntryIsShownButStoredNowhere) {
  for (const char* number : {"15", "0", "-3", "99"}) {
    SCOPED_TRACE(number);
    std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 13));
    // The fourteenth line bears the odd number, so the load still finds its full count of lines
    // and ends without error.
    lines.push_back(
        materialLine({.number = number, .name = "ЛИШНИЙ", .G = "4321", .E = "9.5", .Cpr = "1234"}));
    writeFile("DAT1", catalogueText(lines));
    catalog = {};
    sink.bytes.clear();
    load();
    for (int k = 1; k <= 13; ++k) EXPECT_EQ(catalog[k].G, static_cast<float>(100 * k));
    EXPECT_EQ(catalog[14].name, Material{}.name);
    EXPECT_EQ(catalog[14].G, 0);
    EXPECT_EQ(catalog[14].Cpr, 0);
    std::string number2 = number;
    // Right-aligns to the two columns of the number: 0 gains a blank in front, -3 stays. The
    // numbers may have at most two characters, since 2 - size() is unsigned and would wrap.
    number2.insert(0, 2 - number2.size(), ' ');
    EXPECT_EQ(shown()[firstRowShown + 13],
              number2 + cp866FromUtf8(".│ ЛИШНИЙ         │    4321.    │         9.5      │"
                                      "      1234.       │"));
  }
}

// One way a load can fail, with what must be on the screen by then. `what` also yields the test's
// name, so it must still be unique once everything but letters and digits is dropped.
struct FailureCase {
  const char* what;
  int materialLines;          // -1: no file at all
  std::string_view bad = {};  // a field to put into the first material line, at `column`
  std::size_t column = 0;
  std::string_view code;
  std::size_t linesShown;  // header lines and rows shown before the failure
};

// F6501 stands for running out of lines, F6101 for a bad integer field and F6103 for a bad real
// field. With eight materials 7 + 8 = 15 lines are shown; a bad first material line leaves the 7
// of the header.
const FailureCase failureCases[] = {
    {.what = "missing", .materialLines = -1, .code = "F6501", .linesShown = 0},
    {.what = "header only", .materialLines = 0, .code = "F6501", .linesShown = 7},
    {.what = "eight materials", .materialLines = 8, .code = "F6501", .linesShown = 15},
    {.what = "letter in the number",
     .materialLines = 14,
     .bad = "a1",
     .column = 2,
     .code = "F6101",
     .linesShown = 7},
    {.what = "letter in G",
     .materialLines = 14,
     .bad = "25x0",
     .column = 27,
     .code = "F6103",
     .linesShown = 7},
    {.what = "letter in E",
     .materialLines = 14,
     .bad = "3O.0",
     .column = 44,
     .code = "F6103",
     .linesShown = 7},
    {.what = "letter in Cpr",
     .materialLines = 14,
     .bad = "35#0",
     .column = 62,
     .code = "F6103",
     .linesShown = 7},
};

class CatalogueFailure : public CatalogueFile, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CatalogueFailure, StopsWithTheRunTimeError) {
  const FailureCase& c = GetParam();
  if (c.materialLines >= 0) {
    std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
    lines.resize(7 + static_cast<std::size_t>(c.materialLines));
    if (!c.bad.empty()) lines[7].replace(c.column - 1, c.bad.size(), c.bad);
    writeFile("DAT1", catalogueText(lines));
  }
  const auto e = runTimeErrorOf([&] { load(); });
  EXPECT_EQ(e.code, c.code);
  EXPECT_EQ(e.operation, "READ");
  EXPECT_EQ(e.file, "DAT1");
  EXPECT_NE(e.message.find("run-time error " + std::string(c.code) + ": READ(DAT1)"),
            std::string::npos);
  // Reading a missing DAT1 creates it empty, so the file exists in every case and the missing one
  // fails with the same code as one that ends too soon.
  EXPECT_TRUE(std::filesystem::exists("DAT1"));
  if (c.materialLines < 0) {
    EXPECT_EQ(readFile("DAT1"), "");
  }
  // What was read before the failure is on the screen; nothing of the failing line.
  if (c.linesShown == 0) {
    // Not even the two empty lines come out before the first header line has been read.
    EXPECT_EQ(sink.bytes, "");
  } else {
    EXPECT_EQ(shown().size(), firstHeaderShown + c.linesShown);
  }
  EXPECT_TRUE(pauses.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& test) {
                           std::string name;
                           for (const char ch : std::string_view(test.param.what))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

// ---------------------------------------------------------------- encodings

/// The shipped catalogue as a UTF-8 editor would save it.
std::string shippedInUtf8() {
  return test::transcoded(readFile(test::sourceDirectory() / "data" / "DAT1"), "CP866", "UTF-8");
}

TEST_F(CatalogueFile, Utf8TranscodingLoadsShowsAndNamesTheSame) {
  copyShippedCatalogue();
  load();
  const MaterialCatalog fromCp866 = catalog;
  const std::string shownFromCp866 = sink.bytes;
  MaterialNames namesFromCp866{};
  reloadMaterialNames(namesFromCp866);

  writeFile("DAT1", shippedInUtf8());
  catalog = {};
  sink.bytes.clear();
  load();
  EXPECT_EQ(sink.bytes, shownFromCp866);
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(nameOf(catalog[k]), nameOf(fromCp866[k]));
    EXPECT_EQ(catalog[k].G, fromCp866[k].G);
    EXPECT_EQ(catalog[k].E, fromCp866[k].E);
    EXPECT_EQ(catalog[k].Cpr, fromCp866[k].Cpr);
  }
  MaterialNames names{};
  reloadMaterialNames(names);
  EXPECT_EQ(names, namesFromCp866);
}

TEST_F(CatalogueFile, Utf8ColumnsAreCountedInCharacters) {
  // Names of two-byte letters, one of them outside code page 866, with a byte order mark in
  // front: every field after them is still read from its own columns.
  std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
  // Ten ASCII signs hold the place of the name until the text is UTF-8, since é has no place in
  // code page 866. The replacement has ten characters too but 16 bytes: counted in bytes, the
  // later fields would start six places off.
  lines[7] =
      materialLine({.number = "1", .name = "##########", .G = "2500", .E = "30.0", .Cpr = "3500"});
  std::string utf8 = "\xEF\xBB\xBF" + test::transcoded(catalogueText(lines), "CP866", "UTF-8");
  utf8.replace(utf8.find("##########"), 10, "Бетон armé");
  writeFile("DAT1", utf8);
  load();
  EXPECT_EQ(nameOf(catalog[1]), name13("Бетон arm?"));
  EXPECT_EQ(catalog[1].G, 2500);
  EXPECT_EQ(catalog[1].E, 30);
  EXPECT_EQ(catalog[1].Cpr, 3500);
  EXPECT_EQ(nameOf(catalog[2]), name13("МАТЕРИАЛ 2"));
  EXPECT_TRUE(shown()[firstHeaderShown].starts_with(cp866FromUtf8("ЗАГОЛОВОК 1 ")))
      << "the byte order mark is not shown";
}

TEST_F(CatalogueFile, OnlyTheLinesReadDecideTheEncoding) {
  // The 21 lines are UTF-8; code page 866 bytes after them, which are never read, change
  // nothing.
  const std::string utf8 = shippedInUtf8();
  writeFile("DAT1", utf8 + cp866FromUtf8("ПРИМЕЧАНИЕ\r\n"));
  load();
  const MaterialCatalog withNote = catalog;
  writeFile("DAT1", utf8);
  catalog = {};
  load();
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(nameOf(withNote[k]), nameOf(catalog[k]));
  EXPECT_EQ(nameOf(catalog[1]), name13("ЖЕЛЕЗОБЕТОН"));
}

TEST_F(CatalogueFile, TheInstalledCatalogueIsLookedForOnlyWhenDat1IsMissing) {
  copyShippedCatalogue();
  int looks = 0;
  // Given as a function so that the path is worked out on demand; the counter shows when that
  // happens.
  const InstalledCatalogue installed([&looks] {
    ++looks;
    return std::string("/usr/share/orma/DAT1");
  });
  Console console(sink, input);
  loadMaterialCatalog(
      console, catalog, [](std::string_view) {}, installed);
  EXPECT_EQ(looks, 0);
  std::filesystem::remove("DAT1");
  const auto e = runTimeErrorOf([&] {
    loadMaterialCatalog(
        console, catalog, [](std::string_view) {}, installed);
  });
  EXPECT_EQ(looks, 1);
  EXPECT_TRUE(e.reason.ends_with("cp /usr/share/orma/DAT1 DAT1")) << e.reason;
}

TEST_F(CatalogueFile, MissingCatalogueIsCreatedEmptyAndTheReasonNamesTheOneToCopy) {
  struct Case {
    std::string installed, copy;
  };
  // The command must survive a shell: a path with a blank is put in single quotes, and a quote
  // within it is written by closing the quotes, adding an escaped quote and opening them again.
  const Case cases[] = {
      {"/usr/share/orma/DAT1", "cp /usr/share/orma/DAT1 DAT1"},
      {"/opt/my orma/share/orma/DAT1", "cp '/opt/my orma/share/orma/DAT1' DAT1"},
      {"/tmp/it's/DAT1", "cp '/tmp/it'\\''s/DAT1' DAT1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    // The load of the previous case left an empty DAT1; with that in place the next one would
    // count as an empty catalogue, not a missing one.
    std::filesystem::remove("DAT1");
    Console console(sink, input);
    const auto e = runTimeErrorOf([&] {
      loadMaterialCatalog(
          console, catalog, [](std::string_view) {}, c.installed);
    });
    EXPECT_EQ(e.code, "F6501");
    EXPECT_EQ(e.operation, "READ");
    EXPECT_EQ(e.file, "DAT1");
    EXPECT_NE(e.reason.find("DAT1 was not in the working directory"), std::string::npos)
        << e.reason;
    EXPECT_TRUE(e.reason.ends_with(c.copy)) << e.reason;
    EXPECT_TRUE(std::filesystem::exists("DAT1"));
    EXPECT_EQ(readFile("DAT1"), "");
  }
  // An empty DAT1 that was there already says only that it ends.
  Console console(sink, input);
  const auto e = runTimeErrorOf([&] {
    loadMaterialCatalog(
        console, catalog, [](std::string_view) {}, "/x/DAT1");
  });
  EXPECT_EQ(e.code, "F6501");
  EXPECT_EQ(e.reason.find("not in the working directory"), std::string::npos) << e.reason;
}

class QuietCatalogue : public test::WorkingDirectory {};

// readMaterialCatalog takes a path and no console, and unlike the interactive load it leaves a
// missing file missing. The entries of an interactive load serve as the reference.
TEST_F(QuietCatalogue, ReadsAnyPathInEitherEncodingAndCreatesNothing) {
  copyShippedCatalogue();
  MaterialCatalog shown;
  {
    RecordingSink sink;
    TypedLines input;
    Console console(sink, input);
    loadMaterialCatalog(console, shown, [](std::string_view) {});
  }
  writeFile("utf8 catalogue", shippedInUtf8());
  for (const char* path : {"DAT1", "utf8 catalogue"}) {
    SCOPED_TRACE(path);
    MaterialCatalog quiet;
    readMaterialCatalog(path, quiet);
    for (int k = 1; k <= 14; ++k) {
      EXPECT_EQ(nameOf(quiet[k]), nameOf(shown[k]));
      EXPECT_EQ(quiet[k].Cpr, shown[k].Cpr);
    }
  }
  MaterialCatalog none;
  const auto e = runTimeErrorOf([&] { readMaterialCatalog("elsewhere/DAT2", none); });
  EXPECT_EQ(e.code, "F6501");
  EXPECT_EQ(e.file, "elsewhere/DAT2");
  EXPECT_FALSE(std::filesystem::exists("elsewhere/DAT2"));
  writeFile("short", catalogueText(plainHeader()));
  EXPECT_EQ(runTimeErrorOf([&] { readMaterialCatalog("short", none); }).code, "F6501");
}

// ---------------------------------------------------------------- names for the report

class NameReload : public test::WorkingDirectory {};

// The numbers run from 14 down to 1, so line position and number disagree: names[1] must be that
// of material 15 - 1 = 14.
TEST_F(NameReload, NameIIsTheNameOnLineSevenPlusI) {
  writeFile("DAT1", catalogueText(numberedCatalogue(numbersFromTo(14, 1))));
  MaterialNames names{};
  reloadMaterialNames(names);
  for (int i = 1; i <= 14; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(names[static_cast<std::size_t>(i)].data(), 13),
              name13("МАТЕРИАЛ " + std::to_string(15 - i)));
  }
}

TEST_F(NameReload, ReadsNoNumberOfTheMaterialLines) {
  // Whatever stands in the number and value columns, only columns 7-19 are read.
  struct Case {
    const char* what;
    MaterialFields fields;
    std::string_view name;  // name 1 afterwards, UTF-8
  };
  // Fields that would stop a load, such as a1 with F6101, or leave the line stored nowhere, such
  // as 15, must not matter here.
  const Case cases[] = {
      {"letter in the number",
       {.number = "a1", .name = "ПЕРВЫЙ", .G = "1", .E = "1.0", .Cpr = "1"},
       "ПЕРВЫЙ"},
      {"number naming no entry",
       {.number = "15", .name = "ЛИШНИЙ", .G = "1", .E = "1.0", .Cpr = "1"},
       "ЛИШНИЙ"},
      {"letters in every value",
       {.number = "1", .name = "ИМЯ", .G = "x", .E = "3O.0", .Cpr = "#"},
       "ИМЯ"},
      {"line ending inside the name",
       {.number = "1", .name = "КОР", .G = "", .E = "", .Cpr = ""},
       "КОР"},
      {"line ending before the name", {.number = "1", .name = "", .G = "", .E = "", .Cpr = ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
    lines[7] = materialLine(c.fields);
    writeFile("DAT1", catalogueText(lines));
    MaterialNames names{};
    reloadMaterialNames(names);
    EXPECT_EQ(std::string(names[1].data(), 13), name13(c.name));
    // The next name is checked too: a line that ends within its name must not draw characters from
    // the line after it.
    EXPECT_EQ(std::string(names[2].data(), 13), name13("МАТЕРИАЛ 2"));
  }
}

TEST_F(NameReload, MissingOrShortCatalogueStopsWithF6501) {
  // With -1 no file is written, with 0 the header alone and with 5 a file that ends after the
  // fifth name; in each case fourteen names are not to be had.
  for (int materialLines : {-1, 0, 5}) {
    SCOPED_TRACE(materialLines);
    std::filesystem::remove("DAT1");
    if (materialLines >= 0) {
      std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
      lines.resize(7 + static_cast<std::size_t>(materialLines));
      writeFile("DAT1", catalogueText(lines));
    }
    MaterialNames names{};
    const auto e = runTimeErrorOf([&] { reloadMaterialNames(names); });
    EXPECT_EQ(e.code, "F6501");
    EXPECT_EQ(e.file, "DAT1");
  }
}

}  // namespace
}  // namespace orma
