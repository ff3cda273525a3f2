/*
 * Turns a finished calculation into the text file RES. Box texts, headings and column positions
 * are fixed in constexpr record layouts, which writeReport sends one after another to a single
 * TextFile, giving values in the order of each layout's value items. Most blank lines between
 * sections come from "/" items at the start of a layout, so the order of the calls shapes the
 * page. Records collect in the channel and reach the file at closeTextFile at the latest, or
 * through the destructor when an exception leaves the function.
 */
#include "records/report.hpp"

#include "records/catalogue.hpp"
#include "records/records.hpp"

namespace orma {

namespace {

constexpr std::string_view reportFile = "RES";

// A doubled quote inside a text stands for one quote character, so the ORMA line is two characters
// wider here than its neighbours, yet its right edge lines up in the file.
constexpr RecordLayout headerBox =
    layout<R"L((/, /,)L"
           R"L( 12X, "┌───────────────────────────────────────────────────────┐", /,)L"
           R"L( 12X, "│           * КАФЕДРА  АРХИТЕКТУРЫ  ТЕРК *              │", /,)L"
           R"L( 12X, "│                                                       │", /,)L"
           R"L( 12X, "│             ПРОГРАММА   "" O R M A - 1""                │", /,)L"
           R"L( 12X, "│             --------------------------                │", /,)L"
           R"L( 12X, "│            версия 1  *  1994 г. * учебная             │", /,)L"
           R"L( 12X, "│                                                       │", /,)L"
           R"L( 12X, "│             ИЗОЛЯЦИЯ   ВОЗДУШНОГО   ШУМА              │", /,)L"
           R"L( 12X, "│         ОДНОСЛОЙНЫМИ ОГРАЖДАЮЩИМИ КОНСТРУКЦИЯМИ       │", /,)L"
           R"L( 12X, "│                 ГРАЖДАНСКИХ   ЗДАНИЙ                  │", /,)L"
           R"L( 12X, "│                                                       │", /,)L"
           R"L( 12X, "│      РАСЧЕТ И ПОСТРОЕНИЕ ЧАСТОТНОЙ ХАРАКТЕРИСТИКИ     │", /,)L"
           R"L( 12X, "│             ОПРЕДЕЛЕНИЕ ИНДЕКСА ИЗОЛЯЦИИ              │", /,)L"
           R"L( 12X, "│                                                       │", /,)L"
           R"L( 12X, "│                                                       │", /,)L"
           R"L( 12X, "│           О.П. Тевлякина       тел.                   │", /,)L"
           R"L( 12X, "└───────────────────────────────────────────────────────┘"))L">;

// Keep the skips in step with the heading: 15X, F5.0, 14X puts E in columns 35 to 43, below its
// heading in 33 to 47. E is printed unscaled, so it must already be in units of 10**9 Pa.
constexpr RecordLayout materialBlock =
    layout<R"L((/, /, 29X, " МАТЕРИАЛ  - ", A13, /,)L"
           R"L( 12X, "G, кг/м.куб         E, (x 10**9) Па          Спр, м/с", /,)L"
           R"L( 15X, F5.0, 14X, F9.5, 15X, F5.0))L">;

constexpr RecordLayout thickness = layout<R"L((/, 12X, "ТОЛЩИНА КОНСТРУКЦИИ h =", F5.2, " [м]"))L">;

// The closing "/" leaves an empty last record; with the two that open tableHead, three blank lines
// precede the table title.
constexpr RecordLayout surfaceDensity =
    layout<R"L((12X, "ПОВЕРХНОСТНАЯ ПЛОТНОСТЬ КОНСТРУКЦИИ m = ", F7.2, " [кг/м.кв]", /))L">;

constexpr RecordLayout tableHead =
    layout<R"L((/, /, 29X, " РЕЗУЛЬТАТЫ РАСЧЕТА", /, /,)L"
           R"L( 12X, "┌────────────────┬─────────────────────────────────┐", /,)L"
           R"L( 12X, "│                │         ИЗОЛЯЦИЯ R,[Дб]         │", /,)L"
           R"L( 12X, "│ ЧАСТОТА f,[Гц] ├─────────────────┬───────────────┤", /,)L"
           R"L( 12X, "│                │ НОРМАТИВНАЯ, Rн │ РАСЧЕТНАЯ, Ro │", /,)L"
           R"L( 12X, "├────────────────┼─────────────────┼───────────────┤"))L">;

// Cell widths must match the rules of tableHead and tableFoot: 5+5+6 = 16, 7+5+5 = 17 and 5+5+5 =
// 15 columns.
constexpr RecordLayout tableRow =
    layout<R"L((12X, "│", 5X, F5.0, 6X, "│", 7X, F5.0, 5X, "│", 5X, F5.0, 5X, "│"))L">;

constexpr RecordLayout tableFoot =
    layout<R"L((12X, "└────────────────┴─────────────────┴───────────────┘"))L">;

constexpr RecordLayout limitFrequency =
    layout<R"L((/, /, 12X, "ГРАНИЧНАЯ ЧАСТОТА fгр = ", F5.0, " [Гц]"))L">;

constexpr RecordLayout shift =
    layout<R"L((12X, "СМЕЩЕНИЕ НОРМАТИВНОЙ КРИВОЙ DB = ", F4.0, " [Дб]"))L">;

constexpr RecordLayout index = layout<R"L((12X, "ИНДЕКС ИЗОЛЯЦИИ Iв = ", I5, " [Дб]"))L">;

}  // namespace

void writeReport(const InsulationResult& result, const WallInput& wall,
                 const MaterialCatalog& catalog) {
  const Material& material = catalog[wall.material];
  TextFile file = openTextFile(reportFile);
  writeRecords(file, headerBox);

  // The names are read once more by line position, so that a catalogue gone missing or short
  // since the calculation stops the report here. The block names the entry that was calculated,
  // as it was loaded: line 7 + N need not carry number N.
  MaterialNames names{};
  // If this throws, unwinding destroys `file`, whose channel then writes out the pending header
  // box.
  reloadMaterialNames(names);

  writeRecords(file, materialBlock,
               {std::string_view(material.name.data(), material.name.size()), material.G,
                material.E, material.Cpr});
  writeRecords(file, thickness, {wall.h});
  writeRecords(file, surfaceDensity, {result.m});
  writeRecords(file, tableHead);
  // Bands count from 1 in all three arrays; element 0 is not printed.
  for (int i = 1; i <= bandCount; ++i) {
    const auto band = static_cast<std::size_t>(i);
    writeRecords(file, tableRow, {BandFrequencies[band], NormativeCurve[band], result.R[band]});
  }
  writeRecords(file, tableFoot);
  writeRecords(file, limitFrequency, {result.fgr});
  writeRecords(file, shift, {result.DB});
  writeRecords(file, index, {result.Iv});
  // Closing explicitly lets a failed write throw; the destructor would swallow it.
  closeTextFile(file);
}

}  // namespace orma
