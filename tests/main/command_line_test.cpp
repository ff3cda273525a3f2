/*
 * Checks how a list of program arguments becomes one command value or one refusal. Accepted lists
 * go through parsed(), and the test takes the expected command type out of the variant and
 * compares its fields. Refused lists go through refusal(), which turns the UsageError into its
 * text so that whole messages can be compared. Tables of cases cover material lists, thickness
 * steps and error messages, and the last test stands on both sides of the table size limits. The
 * tests share no changing state, so they can run in any order.
 */
#include "main/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orma {
namespace {

// The vector parameter lets a test write its arguments as a braced list. A UsageError is not
// caught here: it leaves the test body, and GoogleTest reports the test as failed.
Command parsed(const std::vector<std::string_view>& arguments) {
  return parseCommandLine(arguments);
}

/// The message of the UsageError the arguments give; "(accepted)" when they give none.
std::string refusal(const std::vector<std::string_view>& arguments) {
  try {
    // The result is dropped, since only whether the call throws matters here.
    parseCommandLine(arguments);
  } catch (const UsageError& e) {
    // The text is copied into the returned string before the exception object is destroyed.
    // Exceptions of other types pass through and fail the test instead of looking like a refusal.
    return e.what();
  }
  return "(accepted)";
}

// A request for help must win even over arguments that would be refused by themselves, such as the
// unknown command nonsense or the thickness x.
TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
  const std::vector<std::vector<std::string_view>> helps = {{"--help"},
                                                            {"-h"},
                                                            {"calc", "--help"},
                                                            {"table", "--thickness", "x", "-h"},
                                                            {"nonsense", "--help"}};
  for (const auto& arguments : helps) {
    SCOPED_TRACE(arguments.size());
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parsed(arguments)));
  }
  EXPECT_TRUE(std::holds_alternative<VersionRequest>(parsed({"--version"})));
  EXPECT_TRUE(std::holds_alternative<VersionRequest>(parsed({"chart", "--version"})));
  // With both requests present help wins, although --version comes first.
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parsed({"--version", "--help"})));
}

TEST(CommandLine, CalcTakesItsOptionsInAnyOrderAndEitherForm) {
  // Mixes --name=value with --name value and puts --format before the required options. The
  // catalogue name holds a space and must stay one value. std::get throws when the variant holds
  // another command, so a wrong type fails the test too.
  const auto c = std::get<CalcCommand>(parsed(
      {"calc", "--format=json", "--thickness", ".12", "--material=14", "--catalogue", "my DAT1"}));
  EXPECT_EQ(c.material, 14);
  // The comparison is exact: a thickness kept as the double 0.12 would not equal 0.12f.
  EXPECT_EQ(c.h, 0.12f);
  EXPECT_EQ(c.format, OutputFormat::json);
  EXPECT_EQ(c.catalogue, "my DAT1");

  const auto defaults =
      std::get<CalcCommand>(parsed({"calc", "--material", "1", "--thickness", "1e-1"}));
  EXPECT_EQ(defaults.h, 0.1f);
  EXPECT_EQ(defaults.format, OutputFormat::text);
  // With no --catalogue the field stays empty instead of holding some default name, so an omitted
  // option can be told from a given one.
  EXPECT_FALSE(defaults.catalogue.has_value());
}

TEST(CommandLine, ChartNeedsItsOutput) {
  // Only the accepted form is checked here; the refusal without --output is a row of usageCases.
  const auto c = std::get<ChartCommand>(
      parsed({"chart", "--material", "3", "--thickness", "0.25", "--output", "wall.png"}));
  EXPECT_EQ(c.material, 3);
  EXPECT_EQ(c.h, 0.25f);
  EXPECT_EQ(c.output, "wall.png");
}

TEST(CommandLine, TableListsMaterialsAscendingOnceEach) {
  struct Case {
    std::string_view list;
    std::vector<std::int32_t> materials;
  };
  // Ranges include both ends, and items may overlap or come in any order: 5-7,6,1-2,7 names 5, 6,
  // 7, 6, 1, 2, 7 and must come out as 1, 2, 5, 6, 7.
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},  // no --materials: all
      {"1,3,5-9", {1, 3, 5, 6, 7, 8, 9}},
      {"14,2", {2, 14}},
      {"5-7,6,1-2,7", {1, 2, 5, 6, 7}},
      {"4-4", {4}},
      {"1-14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<std::string_view> arguments = {"table", "--thickness", "0.1:0.2:0.1"};
    // An empty list in a case means the option is left out altogether, not given with an empty
    // value.
    if (!c.list.empty()) {
      arguments.push_back("--materials");
      arguments.push_back(c.list);
    }
    // Vector equality checks order and length as well, so an unsorted or repeated material fails.
    EXPECT_EQ(std::get<TableCommand>(parsed(arguments)).materials, c.materials);
  }
}

TEST(CommandLine, TableThicknessesRunFromFromToToInclusive) {
  struct Case {
    std::string_view steps;
    std::int64_t count;
    float last;
  };
  // TO counts when a step lands on it, and otherwise the last step below it ends the table:
  // 0.1:0.35:0.1 gives 0.1, 0.2 and 0.3, because 0.4 would pass 0.35. A step wider than the whole
  // range still leaves FROM, so 0.1:0.1:0.5 has one thickness.
  const Case cases[] = {
      {"0.1:0.3:0.1", 3, 0.3f},  // 0.1 + 2·0.1 is 0.30000000000000004 in double: still in
      {"0.1:0.1:0.5", 1, 0.1f},
      {"0.1:0.35:0.1", 3, 0.3f},
      {"0.01:0.5:0.01", 50, 0.5f},
      {"0.001:10:0.001", 10000, 10.0f},
      {"0.00005:0.5:0.00005", 10000, 0.5f},
      {"1e-3:2e-3:5e-4", 3, 0.002f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto t = std::get<TableCommand>(parsed({"table", "--thickness", c.steps}));
    EXPECT_EQ(t.thicknesses.count, c.count);
    // Indices start at 0, so count - 1 is the last thickness.
    EXPECT_EQ(t.thicknesses.at(c.count - 1), c.last);
    // A table defaults to csv, while calc defaults to text.
    EXPECT_EQ(t.format, OutputFormat::csv);
  }
  // Each thickness is FROM + k·STEP in double, then stored as a float: no sum of steps.
  const auto t = std::get<TableCommand>(parsed({"table", "--thickness", "0.1:1:0.1"}));
  for (std::int64_t k = 0; k < t.thicknesses.count; ++k)
    EXPECT_EQ(t.thicknesses.at(k), static_cast<float>(0.1 + static_cast<double>(k) * 0.1));
}

// The message is the complete expected text. It starts with "orma: " when no command was
// recognised, and with the command's name added once one was.
struct UsageCase {
  std::vector<std::string_view> arguments;
  std::string message;
};

// The views point at string literals, which last for the whole run; a view of a temporary string
// would dangle. Some rows differ only in the reason: 1e-50 is above 0 as a double but becomes 0 as
// a float, 1e39 fits a double but not a float, and 1e999 fits neither. Likewise 99999999999 is a
// whole number outside 1 to 14, while 1.5 is no material number at all.
const std::vector<UsageCase> usageCases = {
    {{"calculate"}, "orma: unknown command calculate (the commands are calc, table and chart)"},
    {{"--verbose"}, "orma: unknown option --verbose"},
    {{"calc", "--material", "1"}, "orma calc: --thickness is missing"},
    {{"calc", "--thickness", "0.1"}, "orma calc: --material is missing"},
    {{"chart", "--material", "1", "--thickness", "0.1"}, "orma chart: --output is missing"},
    {{"table"}, "orma table: --thickness is missing"},
    {{"calc", "--material"}, "orma calc: --material needs a value"},
    {{"calc", "--material", "1", "--material", "2", "--thickness", "1"},
     "orma calc: --material is given twice"},
    {{"calc", "--materials", "1"},
     "orma calc: unknown option --materials (see --help for the options of calc)"},
    {{"table", "--output", "x.png"},
     "orma table: unknown option --output (see --help for the options of table)"},
    {{"calc", "1", "0.1"}, "orma calc: unexpected argument 1"},
    // Material numbers.
    {{"calc", "--material", "15", "--thickness", "0.1"},
     "orma calc: --material 15: not a material number from 1 to 14"},
    {{"calc", "--material", "0", "--thickness", "0.1"},
     "orma calc: --material 0: not a material number from 1 to 14"},
    {{"calc", "--material", "-3", "--thickness", "0.1"},
     "orma calc: --material -3: not a material number from 1 to 14"},
    {{"calc", "--material", "99999999999", "--thickness", "0.1"},
     "orma calc: --material 99999999999: not a material number from 1 to 14"},
    {{"calc", "--material", "1.5", "--thickness", "0.1"},
     "orma calc: --material 1.5: not a material number"},
    {{"calc", "--material", "", "--thickness", "0.1"},
     "orma calc: --material '': not a material number"},
    // Thicknesses.
    {{"calc", "--material", "1", "--thickness", "0"},
     "orma calc: --thickness 0: the thickness 0 is not above 0 m"},
    {{"calc", "--material", "1", "--thickness", "-0.12"},
     "orma calc: --thickness -0.12: the thickness -0.12 is not above 0 m"},
    {{"calc", "--material", "1", "--thickness", "1e-50"},
     "orma calc: --thickness 1e-50: the thickness 1e-50 is not above 0 m as a single-precision "
     "real"},
    {{"calc", "--material", "1", "--thickness", "1e39"},
     "orma calc: --thickness 1e39: the thickness 1e39 is beyond the range of a single-precision "
     "real"},
    {{"calc", "--material", "1", "--thickness", "inf"},
     "orma calc: --thickness inf: the thickness inf is not a finite number"},
    {{"calc", "--material", "1", "--thickness", "nan"},
     "orma calc: --thickness nan: the thickness nan is not a finite number"},
    {{"calc", "--material", "1", "--thickness", "0,12"},
     "orma calc: --thickness 0,12: the thickness 0,12 is not a number"},
    {{"calc", "--material", "1", "--thickness", "1e999"},
     "orma calc: --thickness 1e999: the thickness 1e999 is out of range"},
    // Formats.
    {{"calc", "--material", "1", "--thickness", "1", "--format", "xml"},
     "orma calc: --format xml: the format is text, json or csv"},
    {{"table", "--thickness", "0.1:0.2:0.1", "--format", "text"},
     "orma table: --format text: the format is csv or json"},
    // Files.
    {{"calc", "--material", "1", "--thickness", "1", "--catalogue="},
     "orma calc: --catalogue '': a file name is needed"},
    {{"chart", "--material", "1", "--thickness", "1", "--output", ""},
     "orma chart: --output '': a file name is needed"},
    // Lists.
    {{"table", "--thickness", "0.1:0.2:0.1", "--materials", "1,15"},
     "orma table: --materials 1,15: 15 is not a material number from 1 to 14"},
    {{"table", "--thickness", "0.1:0.2:0.1", "--materials", "1,,3"},
     "orma table: --materials 1,,3: an empty item in the list"},
    {{"table", "--thickness", "0.1:0.2:0.1", "--materials", "9-5"},
     "orma table: --materials 9-5: the range 9-5 runs down"},
    {{"table", "--thickness", "0.1:0.2:0.1", "--materials", "a-b"},
     "orma table: --materials a-b: a is not a material number"},
    // Steps.
    {{"table", "--thickness", "0.1:0.2"},
     "orma table: --thickness 0.1:0.2: the thicknesses are given as FROM:TO:STEP"},
    {{"table", "--thickness", "0.1:0.2:0.1:4"},
     "orma table: --thickness 0.1:0.2:0.1:4: the thicknesses are given as FROM:TO:STEP"},
    {{"table", "--thickness", "0.1:0.2:0"},
     "orma table: --thickness 0.1:0.2:0: STEP 0 is not a finite number above 0"},
    {{"table", "--thickness", "0.1:0.2:-0.1"},
     "orma table: --thickness 0.1:0.2:-0.1: STEP -0.1 is not a finite number above 0"},
    {{"table", "--thickness", "0.3:0.1:0.1"},
     "orma table: --thickness 0.3:0.1:0.1: FROM 0.3 is above TO 0.1"},
    {{"table", "--thickness", "0:0.1:0.1"},
     "orma table: --thickness 0:0.1:0.1: FROM 0 is not above 0 m"},
    {{"table", "--thickness", "0.1:inf:0.1"},
     "orma table: --thickness 0.1:inf:0.1: TO inf is not a finite number"},
    {{"table", "--thickness", "0.1::0.1"},
     "orma table: --thickness 0.1::0.1: TO '' is not a number"},
    {{"table", "--thickness", "0.1:1e6:1e-6"},
     "orma table: --thickness 0.1:1e6:1e-6: more than 10000000 thicknesses in the table"},
    // The walls of a table: 14 materials at 714286 thicknesses are 10000004.
    {{"table", "--thickness", "1:714286:1"},
     "orma table: 14 materials at 714286 thicknesses are more than 10000000 walls"},
};

// Messages are compared in full, so a change of wording in the parser needs the same change in
// usageCases.
TEST(CommandLine, UsageErrorsNameWhatIsWrong) {
  for (const UsageCase& c : usageCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(refusal(c.arguments), c.message);
  }
}

// Two limits of 10000000 apply: one to the thicknesses alone, one to materials times thicknesses.
TEST(CommandLine, TenMillionWallsAreTheMost) {
  EXPECT_EQ(refusal({"table", "--thickness", "1:714285:1"}), "(accepted)");  // 9999990 walls
  // One material at 10000000 thicknesses meets both limits exactly and is still accepted.
  EXPECT_EQ(refusal({"table", "--materials", "1", "--thickness", "1:10000000:1"}), "(accepted)");
  // One more thickness breaks both limits, and the message shows that the thickness limit is
  // reported first.
  EXPECT_EQ(refusal({"table", "--materials", "1", "--thickness", "1:10000001:1"}),
            "orma table: --thickness 1:10000001:1: more than 10000000 thicknesses in the table");
  // 5000001 thicknesses are within their own limit, but two materials make 10000002 walls, so only
  // the product is refused.
  EXPECT_EQ(refusal({"table", "--materials", "1,2", "--thickness", "1:5000001:1"}),
            "orma table: 2 materials at 5000001 thicknesses are more than 10000000 walls");
}

}  // namespace
}  // namespace orma
