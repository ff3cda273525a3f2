// Output layouts applied to values: the records and their columns.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "records/records.hpp"

namespace orma {
namespace {

using Records = std::vector<std::string>;

// One row of the table: the notation is parsed at run time, the values are taken in order, and
// records is the whole expected output, one string per record without line ends.
struct FormatCase {
  std::string_view notation;
  std::vector<Value> values;
  Records records;
};

// In the first case 7 and "ab" give a blank for 1X, " 7" for I2, the text, a blank, then "ab" set
// to the right in five columns. When values are left at the end of the layout, it starts again on
// a new record, so (I2) with 1 and 2 gives two records. In (2F4.1) the tie -2.25 goes away from
// zero to -2.3.
const FormatCase formatCases[] = {
    {R"((1X, I2, ".|", 1X, A5))", {7, "ab"}, {"  7.|    ab"}},
    // values run out: texts and skips up to the next value item, then stop
    {R"((I3, " a", 2X, "b", I3, "c"))", {1}, {"  1 a  b"}},
    {R"(("ab", I2, "cd"))", {}, {"ab"}},
    {R"((I2, "x"))", {}, {""}},
    // a skip with nothing after it in the record is dropped
    {"(I2, 5X)", {3}, {" 3"}},
    {"(5X, I2)", {3}, {"      3"}},
    {R"((I1, 3X, ""))", {1}, {"1"}},
    {"(3X, /, I1)", {4}, {"", "4"}},
    // a closing "/" gives one more, empty, record
    {"(I2, /)", {5}, {" 5", ""}},
    {"(I2, 5X, /)", {5}, {" 5", ""}},
    {"(/, /)", {}, {"", "", ""}},
    {"(/)", {}, {"", ""}},
    {"()", {}, {""}},
    // character values
    {"(A3)", {"abcde"}, {"abc"}},
    {"(A7)", {"abc"}, {"    abc"}},
    {"(A)", {"abcde"}, {"abcde"}},
    {"(2X, A)", {""}, {""}},
    // repeat counts and more values than value items
    {"(3I2)", {1, 2, 3}, {" 1 2 3"}},
    {"(2F4.1)", {1.5f, -2.25f}, {" 1.5-2.3"}},
    {"(3A1)", {"x", "y"}, {"xy"}},
    {"(I2)", {1, 2}, {" 1", " 2"}},
    {R"(("<", I1, ">"))", {1, 2}, {"<1>", "<2>"}},
};

TEST(OutputLayouts, FollowTheRulesOfApplication) {
  for (const FormatCase& c : formatCases) {
    SCOPED_TRACE(c.notation);
    // ASSERT_EQ leaves the whole test, so a notation that fails to parse also keeps the later
    // cases from running.
    const ParsedLayout l(c.notation);
    ASSERT_EQ(l.fault(), LayoutFault::none);
    EXPECT_EQ(formatRecords(l, c.values), c.records);
  }
}

// The 80 fields meet only 75 values. The five fields left over must add no blanks, so the record
// ends at 75 characters.
TEST(OutputLayouts, StopAtTheFirstCharacterFieldLeftOver) {
  const std::string line = std::string(70, 'a') + "bcdef";
  const std::vector<Value> elements = characterElements(line);
  ASSERT_EQ(elements.size(), 75u);
  EXPECT_EQ(formatRecords(layout<"(80A1)">, elements), Records{line});
  // Each leading "/" closes an empty record, which puts the line in the third. The extra
  // parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(formatRecords(layout<"(/, /, 80A1)">, elements), (Records{"", "", line}));
}

TEST(OutputLayouts, RefuseValuesOfTheWrongKind) {
  EXPECT_THROW(formatRecords(layout<"(I2)">, {1.5f}), std::logic_error);
  EXPECT_THROW(formatRecords(layout<"(F5.0)">, {2}), std::logic_error);
  EXPECT_THROW(formatRecords(layout<"(A2)">, {2}), std::logic_error);
  // This layout has no value item, so starting it again could never use up the 2. The leftover
  // value has to be an error.
  EXPECT_THROW(formatRecords(layout<R"L(("a", /))L">, {2}), std::logic_error);
}

// Rows of the catalogue table and of the report, with the columns they must have.
const std::string_view name = "Бетон тяжелый"_cp;

TEST(OutputLayouts, CatalogueRowHasItsColumns) {
  constexpr RecordLayout row = layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 4X, "│",)L"
                                      R"L( 7X, F5.1, 6X, "│", 6X, F5.0, 7X, "│"))L">;
  // The number, the name and the three reals follow the order of the value items. The name is
  // already in code page 866, where its 13 characters are 13 bytes and fill A13 exactly.
  const Records r = formatRecords(row, {1, name, 2500.0f, 30.0f, 3500.0f});
  ASSERT_EQ(r.size(), 1u);
  // Column 1 is the blank that the console takes as carriage control.
  EXPECT_EQ(r[0], std::string("  1.│ "_cp) + std::string(name) +
                      std::string("  │    2500.    │        30.0      │      3500.       │"_cp));
  // Sizes count bytes, and "│" is one byte in code page 866. The widths from 1X to the last "│"
  // add up to 74.
  EXPECT_EQ(r[0].size(), 74u);
}

TEST(OutputLayouts, ReportRecordsHaveTheirColumns) {
  constexpr RecordLayout tableRow =
      layout<R"L((12X, "│", 5X, F5.0, 6X, "│", 7X, F5.0, 5X, "│", 5X, F5.0, 5X, "│"))L">;
  EXPECT_EQ(
      formatRecords(tableRow, {100.0f, 27.0f, 35.4f}),
      Records{std::string("            │      100.      │         27.     │       35.     │"_cp)});

  constexpr RecordLayout material = layout<R"L((/, /, 29X, " МАТЕРИАЛ  - ", A13, /,
      12X, "G, кг/м.куб         E, (x 10**9) Па          Спр, м/с", /,
      15X, F5.0, 14X, F9.5, 15X, F5.0))L">;
  const Records m = formatRecords(material, {name, 2500.0f, 30.0f, 3500.0f});
  // Two slashes at the front give two empty records, and the other two end the name line and the
  // heading line: five records in all.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0], "");
  EXPECT_EQ(m[1], "");
  EXPECT_EQ(m[2], std::string(29, ' ') + std::string(" МАТЕРИАЛ  - "_cp) +
                      std::string(name));  // name in 43-55
  EXPECT_EQ(m[3].substr(0, 13), std::string(12, ' ') + "G");
  EXPECT_EQ(m[3].size(), 65u);
  EXPECT_EQ(m[4], std::string(15, ' ') + "2500." + std::string(14, ' ') + " 30.00000" +
                      std::string(15, ' ') + "3500.");

  constexpr RecordLayout thickness =
      layout<R"L((/, 12X, "ТОЛЩИНА КОНСТРУКЦИИ h =", F5.2, " [м]"))L">;
  // F5.2 shows 0.12 without the zero before the point, as two blanks and ".12".
  EXPECT_EQ(
      formatRecords(thickness, {0.12f}),
      (Records{"", std::string(12, ' ') + std::string("ТОЛЩИНА КОНСТРУКЦИИ h =  .12 [м]"_cp)}));

  constexpr RecordLayout density =
      layout<R"L((12X, "ПОВЕРХНОСТНАЯ ПЛОТНОСТЬ КОНСТРУКЦИИ m = ", F7.2, " [кг/м.кв]", /))L">;
  const Records d = formatRecords(density, {300.0f});
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].substr(52), std::string(" 300.00 [кг/м.кв]"_cp));  // "m" in 53-59
  EXPECT_EQ(d[0].size(), 69u);
  EXPECT_EQ(d[1], "");

  constexpr RecordLayout limit =
      layout<R"L((/, /, 12X, "ГРАНИЧНАЯ ЧАСТОТА fгр = ", F5.0, " [Гц]"))L">;
  // The layout opens with two slashes, so the text is in the last record. 62.5 becomes 63, where
  // rounding ties to even would give 62.
  EXPECT_EQ(formatRecords(limit, {62.5f}).back().substr(36), std::string("  63. [Гц]"_cp));
  constexpr RecordLayout shift =
      layout<R"L((12X, "СМЕЩЕНИЕ НОРМАТИВНОЙ КРИВОЙ DB = ", F4.0, " [Дб]"))L">;
  EXPECT_EQ(formatRecords(shift, {-3.0f}).back().substr(45), std::string(" -3. [Дб]"_cp));
  constexpr RecordLayout index = layout<R"L((12X, "ИНДЕКС ИЗОЛЯЦИИ Iв = ", I5, " [Дб]"))L">;
  EXPECT_EQ(formatRecords(index, {47}).back().substr(33), std::string("   47 [Дб]"_cp));
}

}  // namespace
}  // namespace orma
