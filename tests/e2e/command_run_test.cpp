// The real program's command line: help and version, usage errors that leave the folder as it
// was, calc against the interactive run, table rows and their order, the chart as a PNG, the
// catalogue's default and encodings, and the table's progress on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "acoustics/acoustics.hpp"
#include "display/png.hpp"
#include "records/cp866.hpp"
#include "records/editing.hpp"
#include "tests/e2e/run.hpp"
#include "tests/e2e/tmux.hpp"
#include "tests/support/catalogue_lines.hpp"
#include "tests/support/golden_chart.hpp"
#include "tests/support/worked_examples.hpp"

namespace orma::e2e {
namespace {

namespace fs = std::filesystem;
using test::catalogueText;
using test::fileRecords;

// The newline at the end is part of the text, so ends_with also proves that nothing follows the
// pointer.
const std::string helpPointer = "Try 'orma --help' for more information.\n";

/// The first line of a run-time error message (CR LF, the line, CR LF, "- " and the reason).
std::string errorHead(const std::string& err) {
  // The note in the result makes the caller's comparison fail while still showing the whole
  // message.
  if (!err.starts_with("\r\n")) return "(no leading CR LF) " + err;
  // The search starts at 2 to pass the leading CR LF. In "\r\nabc\r\n- x" it finds 5, and 5 - 2 =
  // 3 characters give "abc". With no second CR LF the count is huge and substr takes the rest.
  return err.substr(2, err.find("\r\n", 2) - 2);
}

/// The names in a folder.
std::vector<std::string> filesIn(const std::string& folder) {
  // A directory iterator promises no order, so the result suits comparison with an empty list or a
  // single name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

/// A workplace without any file.
struct EmptyPlace : Workplace {
  // fs::remove just returns false when there is no such file.
  EmptyPlace() { fs::remove(file("DAT1")); }
};

/// The shipped catalogue with material 1's line replaced.
std::string catalogueWithMaterial1(std::string_view G, std::string_view Cpr) {
  auto lines = fileRecords(shippedCatalogue());
  // The materials' lines start at index 7, so material n stands at index 6 + n.
  lines.at(7) =
      test::materialLine({.number = "1", .name = "ОБРАЗЕЦ", .G = G, .E = "30.0", .Cpr = Cpr});
  return catalogueText(lines);
}

// ---------------------------------------------------------------- small JSON and CSV readers

/// The number after "key": in a JSON object.
double jsonNumber(const std::string& json, const std::string& key) {
  // Both quotes are part of the search, so "C" does not match "Cpr" or "Ctr".
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) {
    // The failure is recorded without ending the test; the 0 only gives the caller a number to go
    // on with.
    ADD_FAILURE() << "no " << key << " in " << json;
    return 0;
  }
  // The 3 steps over the two quotes and the colon. For "m" that is 1 + 3 = 4 characters, and
  // strtod stops by itself at the comma or brace after the number.
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

/// The 17 numbers of "R":[…], as floats.
std::vector<float> jsonLevels(const std::string& json) {
  // Stays empty when there is no "R" array, which the caller's check for 17 levels then reports.
  std::vector<float> R;
  const std::size_t at = json.find("\"R\":[");
  if (at == std::string::npos) return R;
  const char* p = json.c_str() + at + 5;
  while (*p != ']' && *p != '\0') {
    char* end = nullptr;
    // Reads straight to float, without rounding to double on the way, because the levels are later
    // compared exactly with computed floats.
    R.push_back(std::strtof(p, &end));
    p = *end == ',' ? end + 1 : end;
  }
  return R;
}

// Splits at LF and drops it. A last line without LF still counts, and a final LF adds no empty
// line: "a\nb" gives two lines and "a\n" gives one.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    result.push_back(text.substr(start, end - start));
  if (start < text.size()) result.push_back(text.substr(start));
  return result;
}

// The list starts with one empty field, so n commas always give n + 1 fields. Quotes have no
// special meaning here, so this fits only rows whose names hold no comma.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// ---------------------------------------------------------------- help, version, usage

TEST(CommandRun, HelpAndVersionGoToStandardOutput) {
  // Without a DAT1 in the folder, the runs below also show that help and version need no catalogue
  // there.
  EmptyPlace place;
  const Outcome help = runCommand(place, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: orma\n")) << help.out;
  for (const char* word : {"orma calc --material N --thickness H", "orma table", "orma chart",
                           "--catalogue FILE", "--format", "--output FILE.png", "Exit status"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  // The short option, and --help after a subcommand, must both give the very same text as the
  // plain --help.
  EXPECT_EQ(runCommand(place, {"-h"}).out, help.out);
  EXPECT_EQ(runCommand(place, {"table", "--help"}).out, help.out);

  const Outcome version = runCommand(place, {"--version"});
  EXPECT_EQ(version.status, 0);
  // The compiler joins these adjacent literals, so ORMA_VERSION must be defined as a quoted
  // string.
  EXPECT_EQ(version.out, "orma " ORMA_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(filesIn(place.path()).empty()) << "no DAT1 is left behind";
}

TEST(CommandRun, UsageErrorsExitTwoAndLeaveTheFolderAsItWas) {
  // Besides unknown words and missing options, these cover a material past the 14th, thicknesses
  // that are zero, negative or not a number, a zero step, a range that runs backwards, and one
  // that would ask for about 100 million thicknesses (1000 / 0.00001).
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"calculate"},
      {"calc"},
      {"calc", "--material", "15", "--thickness", "0.12"},
      {"calc", "--material", "1", "--thickness", "0"},
      {"calc", "--material", "1", "--thickness", "-1"},
      {"calc", "--material", "1", "--thickness", "nan"},
      {"calc", "--material", "1", "--thickness", "0.12", "--format", "xml"},
      {"calc", "--material", "1", "--thickness", "0.12", "--bogus"},
      {"table", "--thickness", "0.1:0.2:0"},
      {"table", "--thickness", "0.3:0.1:0.1"},
      {"table", "--thickness", "0.00001:1000:0.00001"},
      {"table", "--materials", "0-3", "--thickness", "0.1:0.2:0.1"},
      {"chart", "--material", "99", "--thickness", "0.12", "--output", "chart.png"},
      {"chart", "--material", "1", "--thickness", "0.12"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    // A new folder for each case, so a file left by one run cannot be blamed on another.
    EmptyPlace place;
    const Outcome run = runCommand(place, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // One line saying what is wrong, then the pointer to --help.
    ASSERT_TRUE(run.err.ends_with("\n" + helpPointer)) << run.err;
    // Cuts off the pointer and the newline before it. The ASSERT above guarantees that both are
    // there, so the subtraction cannot wrap round.
    const std::string first = run.err.substr(0, run.err.size() - helpPointer.size() - 1);
    EXPECT_TRUE(first.starts_with("orma")) << first;
    EXPECT_EQ(first.find('\n'), std::string::npos) << first;
    EXPECT_TRUE(filesIn(place.path()).empty()) << "nothing is created";
  }
}

// ---------------------------------------------------------------- calc

/// A float as the shortest text that reads back to it, as it would be typed.
std::string typed(float value) {
  // to_chars writes no terminating zero, so the string is built from the start and the returned
  // end. Called without a precision it gives the shortest text that reads back exactly: 0.12f
  // becomes "0.12", not "0.119999997".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

/// A field of the report's record whose label ends with `label`, `width` characters long.
std::string reportField(const std::vector<std::string>& report, const std::string& label,
                        std::size_t width) {
  // The report is searched in code page 866, where each character is one byte, so both the offset
  // after the label and the width count characters.
  const std::string cp866Label = cp866FromUtf8(label);
  for (const std::string& record : report) {
    const std::size_t at = record.find(cp866Label);
    if (at != std::string::npos) return record.substr(at + cp866Label.size(), width);
  }
  // Reached only when no record holds the label; the empty result then also fails the caller's
  // comparison.
  ADD_FAILURE() << "no " << label << " in the report";
  return "";
}

// Works out each wall three ways: by calc, by an interactive run that writes RES, and by calling
// computeFrequencyResponse in the test. The example's printed values are matched within a
// tolerance, the three ways with each other exactly or as the report edits them.
TEST(CommandRun, CalcOfTheWorkedExamplesIsWhatTheInteractiveRunReports) {
  for (const test::WorkedExample& example : test::workedExamples) {
    SCOPED_TRACE(example.name);
    const std::string h = typed(example.h);
    Workplace place;
    // The example's numbers are written as their shortest exact text, so that nothing is lost on
    // the way into the catalogue and the results can be compared exactly further down.
    place.write("DAT1", catalogueWithMaterial1(typed(example.G), typed(example.Cpr)));
    const Outcome calc =
        runCommand(place, {"calc", "--material", "1", "--thickness", h, "--format", "json"});
    ASSERT_EQ(calc.status, 0) << calc.err;
    const std::string& json = calc.out;
    // jsonNumber returns a double; the cast brings m back to the float that the exact comparison
    // below needs.
    const auto m = static_cast<float>(jsonNumber(json, "m"));
    const auto fgr = static_cast<float>(jsonNumber(json, "fgr"));
    const auto DB = static_cast<int>(jsonNumber(json, "DB"));
    const auto Iv = static_cast<int>(jsonNumber(json, "Iv"));
    const std::vector<float> R = jsonLevels(json);
    // The loops below index 0 to 16, so a wrong count has to end the test here.
    ASSERT_EQ(R.size(), 17u) << json;

    // The worked example's values, to their two decimals.
    EXPECT_NEAR(m, example.m, 0.005);
    EXPECT_EQ(fgr, example.fgr);
    // 0.005 is half a unit of the second decimal, the most that rounding to two places can change
    // a value.
    for (std::size_t i = 0; i < 17; ++i) EXPECT_NEAR(R[i], example.R[i], 0.005) << "band " << i + 1;
    EXPECT_EQ(DB, static_cast<int>(example.DB));
    EXPECT_EQ(Iv, 50 + DB);

    // The interactive run with the same answers: its report shows the very same values.
    const Outcome run = runStream(place, "\n\n\n1\n0\n" + h + "\n0\n\n0\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The interactive run leaves its report in the file RES in its working folder.
    const std::vector<std::string> report = fileRecords(place.read("RES"));
    // The report's text is compared with the JSON value edited to the same width and decimals, so
    // the widths given to reportField and editReal must stay equal.
    EXPECT_EQ(reportField(report, "m = ", 7), editReal(m, 7, 2));
    EXPECT_EQ(reportField(report, "fгр = ", 5), editReal(fgr, 5, 0));
    EXPECT_EQ(reportField(report, "DB = ", 4), editReal(static_cast<float>(DB), 4, 0));
    EXPECT_EQ(reportField(report, "Iв = ", 5), editInteger(Iv, 5));
    for (std::size_t i = 0; i < 17; ++i) {
      // The table's rows are records 38 to 54, the calculated level in their columns 54 to 58.
      EXPECT_EQ(report.at(37 + i).substr(53, 5), editReal(R[i], 5, 0)) << "band " << i + 1;
    }

    // And the calculation itself, in this process: the JSON reads back to the same floats.
    MaterialCatalog catalog;
    // Index 1 is material 1, the one that WallInput names below.
    catalog[1].G = example.G;
    catalog[1].Cpr = example.Cpr;
    InsulationResult result;
    computeFrequencyResponse(catalog, WallInput{1, example.h}, result);
    EXPECT_EQ(m, result.m);
    // The result's levels count from 1 and the JSON's from 0. Exact equality holds only if the
    // JSON carries enough digits to restore each float.
    for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(R[i], result.R[i + 1]) << "band " << i + 1;
  }
}

TEST(CommandRun, CalcFormatsAgree) {
  Workplace place;
  const std::vector<std::string> wall = {"calc", "--material", "1", "--thickness", "0.12"};
  // Adds the format to the same wall and returns standard output. It uses EXPECT because an ASSERT
  // may only stand in a function that returns void.
  auto with = [&](std::string format) {
    std::vector<std::string> arguments = wall;
    arguments.insert(arguments.end(), {"--format", format});
    const Outcome run = runCommand(place, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  // No --format here: the default has to equal an explicit "text".
  const std::string text = runCommand(place, wall).out;
  EXPECT_EQ(text, with("text"));
  EXPECT_NE(text.find("material 1: ЖЕЛЕЗОБЕТОН\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nRw   50 "), std::string::npos) << text;
  EXPECT_NE(text.find("\nSTC  50 "), std::string::npos) << text;

  const std::vector<std::string> csv = lines(with("csv"));
  ASSERT_EQ(csv.size(), 2u);
  const std::vector<std::string> header = csvFields(csv[0]), row = csvFields(csv[1]);
  // Equal lengths let a column found in the header be used as an index into the row.
  ASSERT_EQ(header.size(), row.size());
  const std::string json = with("json");
  EXPECT_EQ(lines(json).size(), 1u);
  EXPECT_TRUE(json.starts_with("{\"material\":1,\"name\":\"ЖЕЛЕЗОБЕТОН\",")) << json;
  for (const char* field :
       {"G", "E", "Cpr", "h", "m", "fgr", "DB", "Iv", "Rw", "C", "Ctr", "STC"}) {
    SCOPED_TRACE(field);
    // A field missing from the header gives the index header.size(), which the ASSERT below stops
    // before the row is read out of range.
    const auto column = std::find(header.begin(), header.end(), field) - header.begin();
    ASSERT_LT(column, static_cast<long>(header.size()));
    EXPECT_EQ(std::strtod(row[static_cast<std::size_t>(column)].c_str(), nullptr),
              jsonNumber(json, field));
  }
}

// ---------------------------------------------------------------- table

TEST(CommandRun, TableRowsComeByMaterialThenThickness) {
  Workplace place;
  // The materials are asked for out of order, as 3 and then 1 to 2, yet the rows must come in
  // rising order.
  const Outcome csv =
      runCommand(place, {"table", "--materials", "3,1-2", "--thickness", "0.1:0.3:0.1"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = lines(csv.out);
  // A header and 3 materials times 3 thicknesses. The end of the range counts too, although 0.1 +
  // 0.1 + 0.1 in doubles is slightly more than 0.3.
  ASSERT_EQ(rows.size(), 1u + 9u);
  EXPECT_TRUE(rows[0].starts_with("material,name,G,E,Cpr,h,m,fgr,R100,"));
  const char* materials[] = {"1", "1", "1", "2", "2", "2", "3", "3", "3"};
  const char* thicknesses[] = {"0.1", "0.2", "0.3"};
  for (std::size_t k = 0; k < 9; ++k) {
    const std::vector<std::string> fields = csvFields(rows[k + 1]);
    EXPECT_EQ(fields.at(0), materials[k]) << rows[k + 1];
    // Compared as text, so a thickness must print as "0.3" without any rounding digits.
    EXPECT_EQ(fields.at(5), thicknesses[k % 3]) << rows[k + 1];
  }
  // Each row is calc's row of the same wall.
  const Outcome calc =
      runCommand(place, {"calc", "--material", "2", "--thickness", "0.2", "--format", "csv"});
  // Row 0 is the header, so rows[5] is k = 4: material 2, and 4 % 3 = 1 gives thickness 0.2.
  EXPECT_EQ(lines(calc.out).at(1), rows[5]);

  const Outcome json = runCommand(
      place, {"table", "--materials", "3,1-2", "--thickness", "0.1:0.3:0.1", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> elements = lines(json.out);
  // The opening and closing brackets stand on lines of their own around the nine elements.
  ASSERT_EQ(elements.size(), 1u + 9u + 1u);
  EXPECT_EQ(elements.front(), "[");
  EXPECT_EQ(elements.back(), "]");
  for (std::size_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const std::string& element = elements[k + 1];
    EXPECT_TRUE(element.starts_with(std::string("{\"material\":") + materials[k] + ",")) << element;
    // Each element but the last ends in a comma, as a JSON array requires.
    EXPECT_EQ(element.ends_with("},"), k < 8) << element;
    EXPECT_EQ(jsonNumber(element, "h"), std::strtod(thicknesses[k % 3], nullptr));
  }

  // No --materials: all 14.
  const std::vector<std::string> all =
      lines(runCommand(place, {"table", "--thickness", "0.1:0.2:0.1"}).out);
  ASSERT_EQ(all.size(), 1u + 28u);
  // Two thicknesses per material: k = 0 and 1 give material 1, k = 26 and 27 give material 14.
  for (std::size_t k = 0; k < 28; ++k)
    EXPECT_EQ(csvFields(all[k + 1]).at(0), std::to_string(k / 2 + 1));
}

TEST(CommandRun, TableStopsAtAFailingWallAfterTheRowsBeforeIt) {
  auto lines8to21 = fileRecords(shippedCatalogue());
  // Index 8 is material 2. Its line can be read, but with Cpr at 0 the calculation fails, so the
  // run gets past the catalogue and stops in the middle of the table.
  lines8to21.at(8) = test::materialLine(
      {.number = "2", .name = "БЕЗ ЗВУКА", .G = "2400", .E = "30.0", .Cpr = "   0"});
  Workplace place;
  place.write("DAT1", catalogueText(lines8to21));
  const Outcome csv =
      runCommand(place, {"table", "--materials", "1-3", "--thickness", "0.1:0.2:0.1"});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(errorHead(csv.err), "run-time error M6103: MATH") << csv.err;
  const std::vector<std::string> rows = lines(csv.out);
  // Material 3 could be calculated, but it must not appear: the first failing wall ends the run.
  ASSERT_EQ(rows.size(), 3u) << csv.out;  // the header and material 1's two rows
  EXPECT_TRUE(rows[2].starts_with("1,")) << rows[2];

  const Outcome json = runCommand(
      place, {"table", "--materials", "1-3", "--thickness", "0.1:0.2:0.1", "--format", "json"});
  EXPECT_EQ(json.status, 1);
  // Again three lines: the opening bracket and material 1's two elements, with no closing bracket
  // after the failure.
  EXPECT_EQ(lines(json.out).size(), 3u) << json.out;
  // The interactive run stops with the same message for that material.
  const Outcome run = runStream(place, "\n\n\n2\n0\n.1\n0\n\n0\n");
  EXPECT_EQ(run.status, 1);
  // The whole of standard error must match, not just the first line.
  EXPECT_EQ(csv.err, run.err);
}

// ---------------------------------------------------------------- chart

TEST(CommandRun, ChartOfWorkedExample1IsTheGoldenPictureBeforeThePause) {
  Workplace place;
  const Outcome run = runCommand(
      place, {"chart", "--material", "1", "--thickness", "0.12", "--output", "example1.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // readPng throws for any other size or for a colour outside the palette, so reading the file
  // back already checks its form.
  const Framebuffer picture = readPng(place.file("example1.png"));
  const Framebuffer golden = readPng(test::goldenChartPath(sourceDirectory()).string());
  EXPECT_TRUE(picture == test::chartBeforeThePause(golden))
      << "the chart differs from the golden picture moved down one text row";
}

TEST(CommandRun, ChartWritesNothingWhenTheWallFails) {
  struct Case {
    // An empty catalogue text keeps the DAT1 that the folder already has.
    std::string catalogue;
    std::string output;
    std::string head;
  };
  // The first case fails in the calculation, the second when the output file is opened in a folder
  // that does not exist.
  const Case cases[] = {
      {catalogueWithMaterial1("2500", "   0"), "chart.png", "run-time error M6103: MATH"},
      {"", "no such folder/chart.png", "run-time error F6414: OPEN(no such folder/chart.png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    Workplace place;
    if (!c.catalogue.empty()) place.write("DAT1", c.catalogue);
    const Outcome run = runCommand(
        place, {"chart", "--material", "1", "--thickness", "0.12", "--output", c.output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(errorHead(run.err), c.head) << run.err;
    // Neither a partly written picture nor the missing folder may be left next to DAT1.
    EXPECT_EQ(filesIn(place.path()), std::vector<std::string>{"DAT1"});
  }
}

// ---------------------------------------------------------------- the catalogue

/// Where a program run from the build folder finds the shipped catalogue.
std::string buildCatalogue() {
  // Worked out from the program's own path, so it does not depend on the folder that a test runs
  // in.
  return (fs::path(programPath()).parent_path() / "data" / "DAT1").string();
}

TEST(CommandRun, CatalogueIsDat1HereElseTheInstalledOne) {
  EmptyPlace empty;
  const Outcome installed =
      runCommand(empty, {"calc", "--material", "1", "--thickness", "0.12", "--format", "csv"});
  EXPECT_EQ(installed.status, 0) << installed.err;
  // The leading newline ties the match to the start of the row below the header.
  EXPECT_NE(installed.out.find("\n1,ЖЕЛЕЗОБЕТОН,2500,30,3500,"), std::string::npos)
      << installed.out;
  // The installed catalogue is read where it is; no copy is put in the working folder.
  EXPECT_TRUE(filesIn(empty.path()).empty());

  Workplace here;
  // Values unlike the installed ones, so the output shows which catalogue was read.
  here.write("DAT1", catalogueWithMaterial1("1234", "2345"));
  const Outcome local =
      runCommand(here, {"calc", "--material", "1", "--thickness", "0.12", "--format", "csv"});
  EXPECT_NE(local.out.find("\n1,ОБРАЗЕЦ,1234,30,2345,"), std::string::npos) << local.out;
  // An explicit --catalogue must win over the DAT1 in the folder, which makes the output the same
  // as in the run without one.
  const Outcome named = runCommand(here, {"calc", "--material", "1", "--thickness", "0.12",
                                          "--format", "csv", "--catalogue", buildCatalogue()});
  EXPECT_EQ(named.out, installed.out);
}

TEST(CommandRun, CatalogueThatCannotBeReadGivesTheInteractiveRunsError) {
  const auto shipped = fileRecords(shippedCatalogue());
  auto lines = shipped;
  // Records are in code page 866, one byte a character, so offset 27 is column 28 whatever letters
  // the name before it holds.
  lines.at(8).replace(27, 1, "x");  // a letter in material 2's density
  struct Case {
    std::string dat1;  // empty: none
    std::vector<std::string> options;
    std::string head;
  };
  // The second catalogue is cut after 12 records, at index 11, which is material 5. Every case
  // asks for material 1, whose line is sound, so the error shows that calc does not stop reading
  // at the material it needs.
  const Case cases[] = {
      {catalogueText(lines), {}, "run-time error F6103: READ(DAT1)"},
      {catalogueText({shipped.begin(), shipped.begin() + 12}),
       {},
       "run-time error F6501: READ(DAT1)"},
      {"", {"--catalogue", "missing/DAT1"}, "run-time error F6501: READ(missing/DAT1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EmptyPlace place;
    if (!c.dat1.empty()) place.write("DAT1", c.dat1);
    std::vector<std::string> arguments = {"calc", "--material", "1", "--thickness", "0.12"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome calc = runCommand(place, arguments);
    EXPECT_EQ(calc.status, 1);
    EXPECT_EQ(calc.out, "");
    EXPECT_EQ(errorHead(calc.err), c.head) << calc.err;
    // With a DAT1 in the folder, the interactive run must report the same error; the case with
    // --catalogue has no such run to compare with.
    if (!c.dat1.empty()) {
      const Outcome run = runStream(place, standardAnswers());
      EXPECT_EQ(errorHead(run.err), c.head) << "as the interactive run says";
    } else {
      // Looking for a catalogue must not create its folder.
      EXPECT_FALSE(fs::exists(place.file("missing")));
    }
  }
}

TEST(CommandRun, Utf8CatalogueGivesTheSameRunsAsCodePage866) {
  const std::string utf8 = test::transcoded(shippedCatalogue(), "CP866", "UTF-8");
  // The first place keeps the DAT1 it starts with; the second gets the same catalogue as UTF-8.
  Workplace cp866, unicode;
  unicode.write("DAT1", utf8);
  const Outcome run866 = runStream(cp866, standardAnswers());
  const Outcome runUtf8 = runStream(unicode, standardAnswers());
  EXPECT_EQ(runUtf8.status, 0) << runUtf8.err;
  EXPECT_EQ(runUtf8.out, run866.out);
  // The reports are compared byte for byte, so the catalogue's encoding must not carry over into
  // RES.
  EXPECT_EQ(unicode.read("RES"), cp866.read("RES"));
  EXPECT_EQ(unicode.read("DAT1"), utf8) << "the catalogue is only read";
  // Covers calc as JSON and as text, and a table of all materials, since each of them prints names
  // taken from the catalogue.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"calc", "--material", "5", "--thickness", "0.25", "--format",
                                 "json"},
        std::vector<std::string>{"calc", "--material", "12", "--thickness", "0.02"},
        std::vector<std::string>{"table", "--thickness", "0.05:0.3:0.05"}}) {
    SCOPED_TRACE(arguments.front());
    const Outcome a = runCommand(cp866, arguments), b = runCommand(unicode, arguments);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.out, a.out);
  }
}

TEST(CommandRun, InteractiveRunWithoutDat1NamesTheCatalogueToCopy) {
  EmptyPlace place;
  const Outcome run = runStream(place, standardAnswers());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(errorHead(run.err), "run-time error F6501: READ(DAT1)");
  EXPECT_NE(run.err.find("\r\n- DAT1 was not in the working directory"), std::string::npos)
      << run.err;
  // The command is one to paste: a shell takes its path, quoted where it has to be, as the
  // catalogue's path.
  const std::size_t cp = run.err.rfind("cp ");
  // Searched from the "cp " found above. If that was not found, the search starts at npos and
  // finds nothing either, and the ASSERT stops the test before substr.
  const std::size_t end = run.err.find(" DAT1\r\n", cp);
  ASSERT_TRUE(cp != std::string::npos && end != std::string::npos) << run.err;
  // The 3 skips "cp "; what is left is the path as a shell word, perhaps with quotes.
  const std::string word = run.err.substr(cp + 3, end - cp - 3);
  // The shell takes the quotes off and printf %s adds no newline, so the result can be compared
  // with the plain path.
  EXPECT_EQ(runShell("printf %s " + word), buildCatalogue()) << run.err;
  // Unlike calc, the interactive run leaves a DAT1 behind, and it is empty.
  EXPECT_EQ(filesIn(place.path()), std::vector<std::string>{"DAT1"});
  EXPECT_EQ(place.read("DAT1"), "");
}

// ---------------------------------------------------------------- the table's progress

/// A table run whose standard output nobody reads for the first 1.5 s, so that the work seems
/// long; standard error is a pseudo-terminal or a pipe. What reached standard error.
std::string progressOfAStalledTable(const Workplace& place, bool errorOnTerminal, int& status) {
  // In a pipe index 0 is the end to read from and index 1 the end to write to.
  int out[2];
  int errRead = -1, errWrite = -1;
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  if (errorOnTerminal) {
    if (openpty(&errRead, &errWrite, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
  } else {
    int err[2];
    if (pipe(err) != 0) throw std::runtime_error("pipe");
    errRead = err[0];
    errWrite = err[1];
  }
  const std::string program = programPath();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(place.path().c_str()) != 0) _exit(126);
    // Standard input comes from /dev/null, so the program cannot wait for the test's own input.
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(errWrite, 2);
    close(out[0]);
    close(errRead);
    // 1 / 0.0005 = 2000 thicknesses for each of 14 materials make 28000 walls, enough output to
    // fill the pipe while nobody reads it.
    execl(program.c_str(), program.c_str(), "table", "--thickness", "0.0005:1:0.0005",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffered output that the
    // child has copied from the test process.
    _exit(127);
  }
  // The parent must close its own write ends. While they are open the reads never see an end, and
  // the loop below would not finish.
  close(out[1]);
  close(errWrite);
  std::string err;
  const auto start = std::chrono::steady_clock::now();
  // poll ignores a negative descriptor, so standard output goes unread at first: the pipe fills up
  // and the program blocks in its write.
  pollfd fds[2] = {{errRead, POLLIN, 0}, {-1, POLLIN, 0}};
  char buffer[65536];
  for (int open = 2; open > 0;) {
    if (fds[1].fd == -1 &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500))
      fds[1].fd = out[0];  // now standard output is read too
    // The 50 ms limit brings the loop back to the time check above even when nothing arrives.
    if (poll(fds, 2, 50) < 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      // Both 0 and an error end a stream: on Linux, reading a pseudo-terminal whose other side has
      // closed gives an error, not an end of file.
      if (n > 0) {
        if (p.fd == errRead) err.append(buffer, static_cast<std::size_t>(n));
      } else {
        close(p.fd);
        // Any negative value makes poll skip the entry, but -1 would let the time check above
        // attach standard output again.
        p.fd = -2;  // never again
        --open;
      }
    }
    if (fds[1].fd == -2 && fds[0].fd == -2) break;
  }
  int wait = 0;
  // Waited for only after both streams have ended, so the child cannot still be blocked on a full
  // pipe.
  waitpid(child, &wait, 0);
  // -1 stands for a child that did not exit by itself, for instance one ended by a signal.
  status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return err;
}

TEST(CommandRun, ALongTableShowsItsProgressOnlyOnATerminal) {
  Workplace place;
  int status = -1;
  const std::string terminal = progressOfAStalledTable(place, true, status);
  EXPECT_EQ(status, 0);
  // The carriage return lets each new state of the bar overwrite the one before on the same line.
  EXPECT_NE(terminal.find("\r["), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" / 28000 walls  "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" left\x1b[K"), std::string::npos) << terminal;
  EXPECT_TRUE(terminal.ends_with("\r\x1b[K")) << "the bar is cleared at the end";

  // The same stalled run with standard error on a pipe must write nothing there at all, so that a
  // log gets no control sequences.
  EXPECT_EQ(progressOfAStalledTable(place, false, status), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orma::e2e
