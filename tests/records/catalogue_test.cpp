#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "records/catalogue.hpp"
#include "tests/records/working_directory.hpp"

namespace orma {
namespace {

using testing::catalogueText;
using testing::materialLine;
using testing::plainHeader;
using testing::readFile;
using testing::writeFile;

/// Console output collected as bytes; no input.
class RecordingSink final : public ConsoleSink {
 public:
  void write(std::string_view cp866) override { bytes += cp866; }
  std::string bytes;
};

class NoInput final : public ConsoleSource {
 public:
  std::optional<std::string> readLine() override { return std::nullopt; }
};

/// The screen lines the console output makes: the text between line breaks.
std::vector<std::string> shownLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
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
    lines.push_back(materialLine(std::to_string(n), "МАТЕРИАЛ " + std::to_string(n),
                                 std::to_string(100 * n), std::to_string(n) + ".5",
                                 std::to_string(1000 + n)));
  }
  return lines;
}

std::vector<int> numbersFromTo(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; first <= last ? n <= last : n >= last; n += first <= last ? 1 : -1)
    numbers.push_back(n);
  return numbers;
}

class CatalogueFile : public testing::WorkingDirectory {
 protected:
  /// Loads "DAT1" into `catalog`, collecting what is shown and the pause texts.
  void load() {
    Console console(sink, input);
    loadMaterialCatalog(console, catalog,
                        [this](std::string_view text) { pauses.emplace_back(text); });
  }
  std::vector<std::string> shown() const { return shownLines(sink.bytes); }

  RecordingSink sink;
  NoInput input;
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
  ASSERT_EQ(lines.size(), firstRowShown + 14);
  EXPECT_EQ(lines[firstRowShown],
            cp866FromUtf8(" 1.│ ЖЕЛЕЗОБЕТОН    │    2500.    │        30.0      │"
                          "      3500.       │"));
  // Rows and the frame lines of the header (file lines 3 to 7) carry their separators in the
  // same screen columns.
  const std::array<std::size_t, 5> separatorColumns = {4, 21, 35, 54, 73};
  const std::string frame = cp866FromUtf8("│┬┼┐┤");
  for (std::size_t i = firstHeaderShown + 2; i < lines.size(); ++i) {
    SCOPED_TRACE(utf8FromCp866(lines[i]));
    std::string line = lines[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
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
  numbers.push_back(5);
  std::vector<std::string> lines = numberedCatalogue(numbers);
  lines[7 + 4] = materialLine("5", "ПЕРВЫЙ", "1", "1.0", "1");  // the earlier line numbered 5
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
    std::string line = materialLine("1", "ОБРАЗЕЦ", "2500", c.E, "3500");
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
    sink.bytes.clear();
    load();
    std::string shownHeader = shown()[firstHeaderShown];
    while (!shownHeader.empty() && shownHeader.back() == ' ') shownHeader.pop_back();
    EXPECT_EQ(shownHeader, c.shown);
  }
}

TEST_F(CatalogueFile, LastLineWithoutLineEndIsRead) {
  std::string text = catalogueText(numberedCatalogue(numbersFromTo(1, 14)));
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
    lines.push_back(materialLine(number, "ЛИШНИЙ", "4321", "9.5", "1234"));
    writeFile("DAT1", catalogueText(lines));
    catalog = {};
    sink.bytes.clear();
    load();
    for (int k = 1; k <= 13; ++k) EXPECT_EQ(catalog[k].G, static_cast<float>(100 * k));
    EXPECT_EQ(catalog[14].name, Material{}.name);
    EXPECT_EQ(catalog[14].G, 0);
    EXPECT_EQ(catalog[14].Cpr, 0);
    std::string number2 = number;
    number2.insert(0, 2 - number2.size(), ' ');
    EXPECT_EQ(shown()[firstRowShown + 13],
              number2 + cp866FromUtf8(".│ ЛИШНИЙ         │    4321.    │         9.5      │"
                                      "      1234.       │"));
  }
}

struct FailureCase {
  const char* what;
  int materialLines;     // -1: no file at all
  std::string_view bad;  // a field to put into the first material line
  std::size_t column;
  std::string_view code;
  std::size_t linesShown;  // header lines and rows shown before the failure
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
  try {
    load();
    FAIL() << "no run-time error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.operation(), "READ");
    EXPECT_EQ(e.file(), "DAT1");
    EXPECT_NE(std::string(e.what()).find("run-time error " + std::string(c.code) + ": READ(DAT1)"),
              std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::exists("DAT1"));
  if (c.materialLines < 0) {
    EXPECT_EQ(readFile("DAT1"), "");
  }
  // What was read before the failure is on the screen; nothing of the failing line.
  if (c.linesShown == 0) {
    EXPECT_EQ(sink.bytes, "");
  } else {
    EXPECT_EQ(shown().size(), firstHeaderShown + c.linesShown);
  }
  EXPECT_TRUE(pauses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueFailure,
    ::testing::Values(FailureCase{"missing", -1, "", 0, "F6501", 0},
                      FailureCase{"header only", 0, "", 0, "F6501", 7},
                      FailureCase{"eight materials", 8, "", 0, "F6501", 15},
                      FailureCase{"letter in the number", 14, "a1", 2, "F6101", 7},
                      FailureCase{"letter in G", 14, "25x0", 27, "F6103", 7},
                      FailureCase{"letter in E", 14, "3O.0", 44, "F6103", 7},
                      FailureCase{"letter in Cpr", 14, "35#0", 62, "F6103", 7}),
    [](const auto& test) {
      std::string name;
      for (const char ch : std::string_view(test.param.what))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// ---------------------------------------------------------------- names for the report

class NameReload : public testing::WorkingDirectory {};

TEST_F(NameReload, NameKIsTheNameOnTheLineNumberedK) {
  writeFile("DAT1", catalogueText(numberedCatalogue(numbersFromTo(14, 1))));
  MaterialNames names{};
  reloadMaterialNames(names);
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::string(names[static_cast<std::size_t>(k)].data(), 13),
              name13("МАТЕРИАЛ " + std::to_string(k)));
  }
}

TEST_F(NameReload, NumbersThatNameNoEntryAreIgnored) {
  std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 13));
  lines.push_back(materialLine("15", "ЛИШНИЙ", "1", "1.0", "1"));
  writeFile("DAT1", catalogueText(lines));
  MaterialNames names{};
  names[14] = {'K', 'E', 'P', 'T', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const auto kept = names[14];
  reloadMaterialNames(names);
  EXPECT_EQ(names[14], kept);
  EXPECT_EQ(std::string(names[13].data(), 13), name13("МАТЕРИАЛ 13"));
}

TEST_F(NameReload, MissingOrShortCatalogueStopsWithF6501) {
  for (int materialLines : {-1, 0, 5}) {
    SCOPED_TRACE(materialLines);
    std::filesystem::remove("DAT1");
    if (materialLines >= 0) {
      std::vector<std::string> lines = numberedCatalogue(numbersFromTo(1, 14));
      lines.resize(7 + static_cast<std::size_t>(materialLines));
      writeFile("DAT1", catalogueText(lines));
    }
    MaterialNames names{};
    try {
      reloadMaterialNames(names);
      ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code(), "F6501");
      EXPECT_EQ(e.file(), "DAT1");
    }
  }
}

}  // namespace
}  // namespace orma
