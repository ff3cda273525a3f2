// One wall worked out from material and thickness, and written as text, JSON or CSV.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "acoustics/acoustics.hpp"
#include "acoustics/ratings.hpp"

namespace orma {

/// One wall with everything the program works out for it.
struct WallResult {
  std::int32_t material = 0;
  Material entry;  ///< the catalogue entry of `material`
  float h = 0;     ///< thickness, m
  InsulationResult result;
  SoundRatings ratings;
};

/// The wall of entry `material` (1 to 14) of `catalog` at thickness `h`, by the calculation of
/// the interactive run: computeFrequencyResponse and fitNormativeCurve, then rateResponse.
/// Throws ArithmeticFailure as computeFrequencyResponse does.
WallResult calculateWall(const MaterialCatalog& catalog, std::int32_t material, float h);

/// A material's name in UTF-8, trailing blanks cut.
std::string materialName(const Material& entry);

/// The shortest decimal that reads back to the same float: 0.12, 300, 62.5, 3e-04.
void appendShortest(std::string& out, float value);

/// The CSV header, with its line end: material,name,G,E,Cpr,h,m,fgr,R100,…,R4000,DB,Iv,Rw,C,
/// Ctr,STC.
void appendCsvHeader(std::string& out);
/// One CSV row in the header's order, with its line end. Reals are appendShortest; a name that
/// holds a comma or a quote stands in quotes.
void appendCsvRow(std::string& out, const WallResult& wall);
/// The columns material, name, G, E and Cpr of a row, with the comma after them: the same in
/// every row of one material.
std::string csvMaterialColumns(std::int32_t material, const Material& entry);
/// One CSV row whose first columns are `materialColumns` of the wall's material.
void appendCsvRow(std::string& out, std::string_view materialColumns, const WallResult& wall);

/// One JSON object with the fields in the CSV order, R an array of 17; no line end. A real that
/// is not finite (an infinite surface density, say) is null.
void appendJsonObject(std::string& out, const WallResult& wall);
/// The opening brace and the fields material, name, G, E and Cpr of an object: the same in
/// every object of one material.
std::string jsonMaterialFields(std::int32_t material, const Material& entry);
/// One JSON object whose first fields are `materialFields` of the wall's material.
void appendJsonObject(std::string& out, std::string_view materialFields, const WallResult& wall);

/// The readable table of one wall for a terminal, UTF-8, the program's own labels beside what
/// they mean.
std::string wallText(const WallResult& wall);

}  // namespace orma
