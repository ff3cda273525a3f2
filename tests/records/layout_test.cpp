// The layout notation: items, texts in code page 866, faults, and the layouts the program uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/cp866.hpp"
#include "records/record_layout.hpp"

namespace orma {
namespace {

// The items of a layout in the notation, texts back in UTF-8, separated by " | ".
std::string itemsOf(const RecordLayout& l) {
  std::string s;
  for (const LayoutItem& item : l.items()) {
    if (!s.empty()) s += " | ";
    s += utf8FromCp866(describe(item));
  }
  return s;
}

// Parsed at compile time: the items are constants.
constexpr RecordLayout tableRow =
    layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 80A1, A))L">;
// A repeated item stays one item: 80A1 counts once among the 11.
static_assert(tableRow.size() == 11);
static_assert(tableRow[0].kind == ItemKind::skip && tableRow[0].width == 1);
static_assert(tableRow[1].kind == ItemKind::integer && tableRow[1].width == 2 &&
              tableRow[1].repeat == 1);
// The text is stored already converted. "│" takes three bytes in UTF-8 but one here, so ".│" has
// two.
static_assert(tableRow[2].kind == ItemKind::text && tableRow[2].text == ".│"_cp);
static_assert(tableRow[4].kind == ItemKind::character && tableRow[4].width == 13);
static_assert(tableRow[8].kind == ItemKind::real && tableRow[8].width == 5 &&
              tableRow[8].decimals == 0);
// The 80 goes into repeat and the 1 into width: eighty fields of one character, not one field of
// 80.
static_assert(tableRow[9].kind == ItemKind::character && tableRow[9].repeat == 80 &&
              tableRow[9].width == 1);
// Width 0 marks an A written without a width, which takes the length of its value. A written A0 is
// refused as a zeroCount, so the two cannot be confused.
static_assert(tableRow[10].kind == ItemKind::character && tableRow[10].width == 0);
static_assert(layout<"()">.size() == 0);
static_assert(!layout<"(/, 3X, \"a\")">.hasValueItems() && tableRow.hasValueItems());

// The notation here must stay the same as the one behind tableRow, since the two item lists are
// compared whole.
TEST(LayoutNotation, CompileTimeAndRunTimeParsesAgree) {
  const ParsedLayout parsed(R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 80A1, A))L");
  ASSERT_EQ(parsed.fault(), LayoutFault::none);
  EXPECT_EQ(itemsOf(parsed), itemsOf(tableRow));
}

// The items string is in the form that itemsOf gives, where a repeat count of 1 is left out.
struct GoodCase {
  std::string_view notation;
  std::string_view items;
};

// Blanks outside texts do not count, while those inside are kept. Decimals are not checked against
// the width, so F4.10 parses.
constexpr GoodCase goodCases[] = {
    {R"((1X, I2, ".│", 1X, A13))", R"(1X | I2 | ".│" | 1X | A13)"},
    {"(/,/,80A1)", "/ | / | 80A1"},
    {"  ( 12X , F7.2 ,  / )  ", "12X | F7.2 | /"},
    {"(3I4, 2F9.5, 4A, A1)", "3I4 | 2F9.5 | 4A | A1"},
    {"()", ""},
    {R"((""))", R"("")"},
    {R"(("say ""yes"""))", R"("say "yes"")"},          // a doubled quote is one quote
    {R"(('" O R M A - 1"'))", R"("" O R M A - 1"")"},  // apostrophes hold double quotes
    {R"(('it''s'))", R"("it's")"},
    {"(\"a,b)\", /)", "\"a,b)\" | /"},  // commas and ')' inside a text
    {"(F5.0, F4.10)", "F5.0 | F4.10"},
};

TEST(LayoutNotation, ReadsEveryKindOfItem) {
  for (const GoodCase& c : goodCases) {
    SCOPED_TRACE(c.notation);
    const ParsedLayout parsed(c.notation);
    ASSERT_EQ(parsed.fault(), LayoutFault::none) << describe(parsed.fault());
    EXPECT_EQ(itemsOf(parsed), c.items);
  }
}

// The position is a byte offset from 0 into the notation.
struct BadCase {
  std::string_view notation;
  LayoutFault fault;
  std::size_t position;
};

// A fault in an item is placed at the item's start, even if a later part is wrong: (F5.999999)
// gives 1, not 4. A missing closing parenthesis is placed at the end of the input, so "(1X, I2"
// gives 7. In ("ab"") the doubled quote counts as a quote inside the text, which therefore never
// closes. Slashes and texts take no repeat count.
constexpr BadCase badCases[] = {
    {"1X, I2", LayoutFault::missingOpeningParenthesis, 0},
    {"(1X, I2", LayoutFault::missingClosingParenthesis, 7},
    {"(1X, I2,", LayoutFault::missingClosingParenthesis, 8},
    {"(\"abc)", LayoutFault::unterminatedText, 1},
    {"(\"ab\"\")", LayoutFault::unterminatedText, 1},
    {"(\"\xE2\x82\xAC\")", LayoutFault::characterWithoutCp866Byte, 2},  // the euro sign
    {"(\"\xFF\")", LayoutFault::characterWithoutCp866Byte, 2},          // not UTF-8
    {"(Q5)", LayoutFault::unknownItem, 1},
    {"(i2)", LayoutFault::unknownItem, 1},
    {"(X)", LayoutFault::unknownItem, 1},
    {"(2/)", LayoutFault::unknownItem, 1},
    {"(2\"ab\")", LayoutFault::unknownItem, 1},
    {"(I)", LayoutFault::missingWidth, 1},
    {"(F)", LayoutFault::missingWidth, 1},
    {"(F5)", LayoutFault::missingDecimals, 1},
    {"(F5.)", LayoutFault::missingDecimals, 1},
    {"(0X)", LayoutFault::zeroCount, 1},
    {"(I0)", LayoutFault::zeroCount, 1},
    {"(0A1)", LayoutFault::zeroCount, 1},
    {"(A0)", LayoutFault::zeroCount, 1},
    {"(999999X)", LayoutFault::numberTooLarge, 1},
    {"(F5.999999)", LayoutFault::numberTooLarge, 1},
    {"(1X,,I2)", LayoutFault::missingItem, 4},
    {"(,)", LayoutFault::missingItem, 1},
    {"(1X,)", LayoutFault::missingItem, 4},
    {"(1X I2)", LayoutFault::missingSeparator, 4},
    {"(F5.0.1)", LayoutFault::missingSeparator, 5},
    {"(I2)x", LayoutFault::textAfterLayout, 4},
    {"(I2))", LayoutFault::textAfterLayout, 4},
    {"", LayoutFault::missingOpeningParenthesis, 0},
};

TEST(LayoutNotation, NamesTheFaultAndWhereItStands) {
  for (const BadCase& c : badCases) {
    SCOPED_TRACE(c.notation);
    const ParsedLayout parsed(c.notation);
    EXPECT_EQ(parsed.fault(), c.fault) << describe(parsed.fault());
    EXPECT_EQ(parsed.faultPosition(), c.position);
    // After a fault the view is empty, so the items read before the fault cannot be applied as if
    // they were a layout.
    EXPECT_EQ(parsed.view().size(), 0u);
  }
}

TEST(LayoutNotation, TextsBecomeCodePage866Bytes) {
  constexpr RecordLayout l = layout<R"L(("Дб│Ё", 'a"b'))L">;
  // Nine bytes of UTF-8 (2, 2, 3 and 2) become four, one for each character, so a text's size is
  // also its width in columns.
  EXPECT_EQ(l[0].text, std::string_view("\x84\xA1\xB3\xF0", 4));
  EXPECT_EQ(l[1].text, "a\"b");
}

}  // namespace
}  // namespace orma
