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
constexpr RecordLayout tableRow = layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 80A1, A))L">;
static_assert(tableRow.size() == 11);
static_assert(tableRow[0].kind == ItemKind::skip && tableRow[0].width == 1);
static_assert(tableRow[1].kind == ItemKind::integer && tableRow[1].width == 2 && tableRow[1].repeat == 1);
static_assert(tableRow[2].kind == ItemKind::text && tableRow[2].text == ".│"_cp);
static_assert(tableRow[4].kind == ItemKind::character && tableRow[4].width == 13);
static_assert(tableRow[8].kind == ItemKind::real && tableRow[8].width == 5 && tableRow[8].decimals == 0);
static_assert(tableRow[9].kind == ItemKind::character && tableRow[9].repeat == 80 && tableRow[9].width == 1);
static_assert(tableRow[10].kind == ItemKind::character && tableRow[10].width == 0);
static_assert(layout<"()">.size() == 0);
static_assert(!layout<"(/, 3X, \"a\")">.hasValueItems() && tableRow.hasValueItems());

TEST(LayoutNotation, CompileTimeAndRunTimeParsesAgree) {
  const ParsedLayout parsed(R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 80A1, A))L");
  ASSERT_EQ(parsed.fault(), LayoutFault::none);
  EXPECT_EQ(itemsOf(parsed), itemsOf(tableRow));
}

struct GoodCase {
  std::string_view notation;
  std::string_view items;
};

constexpr GoodCase goodCases[] = {
    {R"((1X, I2, ".│", 1X, A13))", R"(1X | I2 | ".│" | 1X | A13)"},
    {"(/,/,80A1)", "/ | / | 80A1"},
    {"  ( 12X , F7.2 ,  / )  ", "12X | F7.2 | /"},
    {"(3I4, 2F9.5, 4A, A1)", "3I4 | 2F9.5 | 4A | A1"},
    {"()", ""},
    {R"((""))", R"("")"},
    {R"(("say ""yes"""))", R"("say "yes"")"},                // a doubled quote is one quote
    {R"(('" O R M A - 1"'))", R"("" O R M A - 1"")"},       // apostrophes hold double quotes
    {R"(('it''s'))", R"("it's")"},
    {"(\"a,b)\", /)", "\"a,b)\" | /"},                        // commas and ')' inside a text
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

struct BadCase {
  std::string_view notation;
  LayoutFault fault;
  std::size_t position;
};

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
    EXPECT_EQ(parsed.view().size(), 0u);
  }
}

// Every layout of the console dialogue, the catalogue and the report, with the lengths their
// texts must have: a text of the wrong length would move every column after it.
struct UsedLayout {
  RecordLayout layout;
  std::size_t textLength;  // the length of the longest text item, checked when not 0
};

const UsedLayout usedLayouts[] = {
    // the dialogue
    {layout<"(/, /)">, 0},
    {layout<R"L((10X, "ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА КОНСТРУКЦИИ В ТАБЛ.1"))L">, 0},
    {layout<R"L((/, /, /, /, /, /, /, /, /, /, /, /, 27X, "МАТЕРИАЛ ", I2, 3X, A13, /, /,
                 15X, "  G, кг/м.куб             E, Па           Спр, м/с", /,
                 22X, F5.0, 12X, F9.5, 10X, F5.0, /))L">, 0},
    {layout<R"L((/, /, 17X, "┌──────────────────────────────────────────────┐",
                 /, 17X, "│        ВЫ ХОТИТЕ ВНЕСТИ ИЗМЕНЕНИЯ ?          │",
                 /, 17X, "│  ЕСЛИ ДА -  ВВЕДИТЕ 1, ЕСЛИ НЕТ - ВВЕДИТЕ 0  │",
                 /, 17X, "└──────────────────────────────────────────────┘", /, /))L">, 48},
    {layout<R"L((10X, "ТОЛЩИНА КОНСТРУКЦИИ - h, [ м ] "))L">, 31},
    {layout<R"L((/, 10X, "ТОЛЩИНА КОНСТРУКЦИИ h =", F5.2, " [м]"))L">, 23},
    {layout<R"L((/, /, 21X, " ┌────────────────────────────────────┐",
                 /, 21X, " │  ДЛЯ    РАСПЕЧАТКИ    РЕЗУЛЬТАТОВ  │",
                 /, 21X, " │             ВВЕДИТЕ 0              │",
                 /, 21X, " │  ДЛЯ ПОВТОРНОГО ПРОСМОТРА ГРАФИКА  │",
                 /, 21X, " │             ВВЕДИТЕ 1              │",
                 /, 21X, " │  ДЛЯ     ПОВТОРНОГО       РАСЧЕТА  │",
                 /, 21X, " │             ВВЕДИТЕ 2              │",
                 /, 21X, " └────────────────────────────────────┘"))L">, 39},
    // the chart
    {layout<"(/)">, 0},
    // the catalogue
    {layout<"(1X, I2, 3X, A13, 7X, F4.0, 13X, F9.5, 9X, F4.0, 9X)">, 0},
    {layout<"(80A1)">, 0},
    {layout<"(/, /, 80A1)">, 0},
    {layout<"(/, /, /, /, /, /)">, 0},
    {layout<"(6X, A13)">, 0},
    {layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 4X, "│", 7X, F5.1, 6X, "│", 6X, F5.0, 7X, "│"))L">, 2},
    // the report
    {layout<R"L((/, /, 12X, "┌───────────────────────────────────────────────────────┐",
                 /, 12X, "│           * КАФЕДРА  АРХИТЕКТУРЫ  ТЕРК *              │",
                 /, 12X, '│             ПРОГРАММА   " O R M A - 1"                │',
                 /, 12X, "│             ПРОГРАММА   "" O R M A - 1""                │",
                 /, 12X, "│             --------------------------                │",
                 /, 12X, "│            версия 1  *  1994 г. * учебная             │",
                 /, 12X, "│             ИЗОЛЯЦИЯ   ВОЗДУШНОГО   ШУМА              │",
                 /, 12X, "│         ОДНОСЛОЙНЫМИ ОГРАЖДАЮЩИМИ КОНСТРУКЦИЯМИ       │",
                 /, 12X, "│                 ГРАЖДАНСКИХ   ЗДАНИЙ                  │",
                 /, 12X, "│      РАСЧЕТ И ПОСТРОЕНИЕ ЧАСТОТНОЙ ХАРАКТЕРИСТИКИ     │",
                 /, 12X, "│             ОПРЕДЕЛЕНИЕ ИНДЕКСА ИЗОЛЯЦИИ              │",
                 /, 12X, "│           О.П. Тевлякина       тел.                   │",
                 /, 12X, "└───────────────────────────────────────────────────────┘"))L">, 57},
    {layout<R"L((/, /, 29X, " МАТЕРИАЛ  - ", A13, /,
                 12X, "G, кг/м.куб         E, (x 10**9) Па          Спр, м/с", /,
                 15X, F5.0, 14X, F9.5, 15X, F5.0))L">, 53},
    {layout<R"L((/, 12X, "ТОЛЩИНА КОНСТРУКЦИИ h =", F5.2, " [м]"))L">, 23},
    {layout<R"L((12X, "ПОВЕРХНОСТНАЯ ПЛОТНОСТЬ КОНСТРУКЦИИ m = ", F7.2, " [кг/м.кв]", /))L">, 40},
    {layout<R"L((/, /, 29X, " РЕЗУЛЬТАТЫ РАСЧЕТА", /, /,
                 12X, "┌────────────────┬─────────────────────────────────┐",
                 /, 12X, "│                │         ИЗОЛЯЦИЯ R,[Дб]         │",
                 /, 12X, "│ ЧАСТОТА f,[Гц] ├─────────────────┬───────────────┤",
                 /, 12X, "│                │ НОРМАТИВНАЯ, Rн │ РАСЧЕТНАЯ, Ro │",
                 /, 12X, "├────────────────┼─────────────────┼───────────────┤"))L">, 52},
    {layout<R"L((12X, "│", 5X, F5.0, 6X, "│", 7X, F5.0, 5X, "│", 5X, F5.0, 5X, "│"))L">, 1},
    {layout<R"L((12X, "└────────────────┴─────────────────┴───────────────┘"))L">, 52},
    {layout<R"L((/, /, 12X, "ГРАНИЧНАЯ ЧАСТОТА fгр = ", F5.0, " [Гц]"))L">, 24},
    {layout<R"L((12X, "СМЕЩЕНИЕ НОРМАТИВНОЙ КРИВОЙ DB = ", F4.0, " [Дб]"))L">, 33},
    {layout<R"L((12X, "ИНДЕКС ИЗОЛЯЦИИ Iв = ", I5, " [Дб]"))L">, 21},
};

TEST(LayoutNotation, LayoutsOfTheProgramHaveTheirTexts) {
  for (std::size_t k = 0; k < std::size(usedLayouts); ++k) {
    SCOPED_TRACE(testing::Message() << "layout " << k << ": " << itemsOf(usedLayouts[k].layout));
    const RecordLayout& l = usedLayouts[k].layout;
    ASSERT_GT(l.size(), 0u);
    std::size_t longest = 0;
    for (const LayoutItem& item : l.items()) {
      if (item.kind != ItemKind::text) continue;
      longest = std::max(longest, item.text.size());
      // Every byte is the code page 866 form of the source character: the round trip is exact.
      EXPECT_EQ(cp866FromUtf8(utf8FromCp866(item.text)), item.text);
    }
    if (usedLayouts[k].textLength != 0) {
      EXPECT_EQ(longest, usedLayouts[k].textLength);
    }
  }
}

TEST(LayoutNotation, TextsBecomeCodePage866Bytes) {
  constexpr RecordLayout l = layout<R"L(("Дб│Ё", 'a"b'))L">;
  EXPECT_EQ(l[0].text, std::string_view("\x84\xA1\xB3\xF0", 4));
  EXPECT_EQ(l[1].text, "a\"b");
}

}  // namespace
}  // namespace orma
