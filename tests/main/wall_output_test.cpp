/*
 * Checks the texts a wall calculation is written as: shortest decimals, a CSV row, a JSON object
 * and a labelled listing. Materials are built in memory rather than read from a catalogue file.
 * Apart from the decimal test, the tests start from one worked example and compare the writers'
 * output with literal text or with a second calculation. For values the example does not yield,
 * such as an infinite surface density, a field of the finished WallResult is overwritten before
 * writing.
 */
#include "main/wall_output.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "records/cp866.hpp"

namespace orma {
namespace {

std::string shortest(float value) {
  std::string out;
  appendShortest(out, value);
  return out;
}

// The reference for shortest(). Called without a format, to_chars picks the shorter of fixed and
// scientific notation: 100000 becomes 1e+05, five characters against six. It writes no terminator,
// so the string is cut at the returned end.
std::string toChars(float value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

TEST(WallOutput, ShortestDecimalIsWhatToCharsWrites) {
  // Whole numbers take a quicker road: every one that could, and those around the limit.
  for (int n = -100000; n <= 100000; ++n) {
    const auto value = static_cast<float>(n);
    ASSERT_EQ(shortest(value), toChars(value)) << n;
  }
  const float others[] = {0.12f,
                          62.5f,
                          34.793358f,
                          1e5f,
                          -1e5f,
                          123456.f,
                          1e7f,
                          3e-4f,
                          -0.0f,
                          0.0f,
                          1e-45f,
                          3.4e38f,
                          16777216.f,
                          -60.25f,
                          59.99f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float value : others) {
    SCOPED_TRACE(value);
    // Comparing text rather than values lets NaN, which is unequal to itself, be checked and tells
    // -0 from 0.
    EXPECT_EQ(shortest(value), toChars(value));
  }
  // Read back, each gives the same float.
  for (const float value : {0.12f, 34.793358f, 3e-4f, 420.00003f, 1e-45f}) {
    const std::string text = shortest(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
  }
}

// Builds a material as the catalogue holds it: the name in code page 866, padded with blanks to
// the fixed width. The resize also cuts a longer name, which keeps the copy inside the array.
Material entry(std::string_view utf8Name, float G, float E, float Cpr) {
  Material m;
  std::string name = cp866FromUtf8(utf8Name);
  name.resize(m.name.size(), ' ');
  std::copy(name.begin(), name.end(), m.name.begin());
  m.G = G;
  m.E = E;
  m.Cpr = Cpr;
  return m;
}

// One layer of material 1 at a thickness of 0.12 m. Surface density is then 2500 × 0.12 = 300
// kg/m², the m the expected texts carry.
WallResult workedExample1(std::string_view name = "ЖЕЛЕЗОБЕТОН") {
  MaterialCatalog catalog;
  catalog[1] = entry(name, 2500, 30, 3500);
  return calculateWall(catalog, 1, 0.12f);
}

TEST(WallOutput, CalculationIsTheInteractiveRunsWithTheRatings) {
  const WallResult wall = workedExample1();
  MaterialCatalog catalog;
  // Taking the entry back from the result gives both calculations the same input, so the reals
  // below can be compared exactly, with no tolerance.
  catalog[1] = wall.entry;
  InsulationResult expected;
  computeFrequencyResponse(catalog, WallInput{1, 0.12f}, expected);
  fitNormativeCurve(expected);
  EXPECT_EQ(wall.result.m, expected.m);
  EXPECT_EQ(wall.result.fgr, expected.fgr);
  EXPECT_EQ(wall.result.R, expected.R);
  EXPECT_EQ(wall.result.DB, -1);
  EXPECT_EQ(wall.result.Iv, 49);
  EXPECT_EQ(wall.ratings.Rw, rateResponse(expected.R).Rw);
  EXPECT_EQ(wall.ratings.STC, rateResponse(expected.R).STC);
}

TEST(WallOutput, CsvHasTheFieldsInOrder) {
  std::string header;
  appendCsvHeader(header);
  // 31 columns: 8 for the material and the wall, 17 for R by frequency, then the 6 from DB to STC.
  // Readers that go by position depend on this order.
  EXPECT_EQ(header,
            "material,name,G,E,Cpr,h,m,fgr,R100,R125,R160,R200,R250,R320,R400,R500,R630,R800,"
            "R1000,R1250,R1600,R2000,R2500,R3200,R4000,DB,Iv,Rw,C,Ctr,STC\n");
  std::string row;
  appendCsvRow(row, workedExample1());
  EXPECT_EQ(row,
            "1,ЖЕЛЕЗОБЕТОН,2500,30,3500,0.12,300,125,34.793358,33.480625,35.624825,37.563026,"
            "39.501225,41.645424,43.583626,45.521824,47.529236,49.604225,51.542423,53.480625,"
            "55.624825,57.563026,59.501225,60,60,-1,49,50,-1,-5,50\n");
  // The same row from the material's columns written once.
  const WallResult wall = workedExample1();
  std::string again;
  // A caller with many thicknesses of one material can prepare these columns once; the shortcut
  // must not change a byte of the row.
  appendCsvRow(again, csvMaterialColumns(wall.material, wall.entry), wall);
  EXPECT_EQ(again, row);
}

// CSV quotes a name for a comma or a quote mark and doubles the mark; a backslash passes
// unchanged. JSON puts a backslash before both quote marks and backslashes.
TEST(WallOutput, NamesAreQuotedOrEscapedWhereTheFormatNeedsIt) {
  struct Case {
    std::string_view name;
    std::string csv, json;
  };
  const Case cases[] = {
      {"БЕТОН ТЯЖЕЛЫЙ", "БЕТОН ТЯЖЕЛЫЙ", "\"БЕТОН ТЯЖЕЛЫЙ\""},
      {"ДСП", "ДСП", "\"ДСП\""},  // trailing blanks cut
      {"A,B", "\"A,B\"", "\"A,B\""},
      {"5\" PLANK", "\"5\"\" PLANK\"", "\"5\\\" PLANK\""},
      {"BACK\\SLASH", "BACK\\SLASH", "\"BACK\\\\SLASH\""},
      {"", "", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WallResult wall = workedExample1(c.name);
    std::string csv, json;
    appendCsvRow(csv, wall);
    appendJsonObject(json, wall);
    EXPECT_TRUE(csv.starts_with("1," + c.csv + ",2500,")) << csv;
    EXPECT_TRUE(json.starts_with("{\"material\":1,\"name\":" + c.json + ",\"G\":2500,")) << json;
  }
  // A name of code 0 characters (an entry no line named) is empty.
  WallResult unnamed = workedExample1();
  unnamed.entry.name.fill('\0');
  EXPECT_EQ(materialName(unnamed.entry), "");
}

TEST(WallOutput, JsonIsOneObjectWithRAsAnArray) {
  std::string json;
  appendJsonObject(json, workedExample1());
  EXPECT_EQ(json,
            "{\"material\":1,\"name\":\"ЖЕЛЕЗОБЕТОН\",\"G\":2500,\"E\":30,\"Cpr\":3500,"
            "\"h\":0.12,\"m\":300,\"fgr\":125,\"R\":[34.793358,33.480625,35.624825,37.563026,"
            "39.501225,41.645424,43.583626,45.521824,47.529236,49.604225,51.542423,53.480625,"
            "55.624825,57.563026,59.501225,60,60],\"DB\":-1,\"Iv\":49,\"Rw\":50,\"C\":-1,"
            "\"Ctr\":-5,\"STC\":50}");
  // A real that JSON cannot hold is null; CSV writes it as to_chars does.
  WallResult huge = workedExample1();
  huge.result.m = std::numeric_limits<float>::infinity();
  std::string withInfinity, csv;
  appendJsonObject(withInfinity, huge);
  appendCsvRow(csv, huge);
  EXPECT_NE(withInfinity.find("\"m\":null,"), std::string::npos) << withInfinity;
  EXPECT_NE(csv.find(",0.12,inf,125,"), std::string::npos) << csv;
}

TEST(WallOutput, TextLabelsEveryQuantity) {
  const std::string text = wallText(workedExample1());
  // The leading and final line breaks pin whole lines. Padding counts characters, not bytes: Спр
  // and G both fill five columns although Спр takes six bytes.
  const std::string lines[] = {
      "material 1: ЖЕЛЕЗОБЕТОН\n",
      "\nG    2500      kg/m³   density\n",
      "\nСпр  3500      m/s     speed of sound in the material\n",
      "\nh    0.12      m       thickness\n",
      "\nm    300.00    kg/m²   surface density\n",
      "\nfгр  125       Hz      limit frequency\n",
      "\n   100       27    34.79\n",
      "\n  3200       54    60.00\n",
      "\nDB   -1        dB      shift of the normative curve\n",
      "\nIв   49        dB      insulation index, 50 + DB\n",
      "\nRw   50        dB      weighted sound reduction index, ISO 717-1\n",
      "\nC    -1        dB      spectrum adaptation term, pink noise, ISO 717-1\n",
      "\nCtr  -5        dB      spectrum adaptation term, traffic noise, ISO 717-1\n",
      "\nSTC  50                sound transmission class, ASTM E413\n",
  };
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line;
  // Two decimals by the program's editing, with a zero before the point.
  WallResult light = workedExample1();
  // 0.125 has an exact binary form, so it truly lies midway between 0.12 and 0.13; rounding half
  // to even would give 0.12.
  light.result.m = 0.125f;  // a tie: away from zero, as the report edits it
  // R is indexed from 1, so this is the 100 Hz band.
  light.result.R[1] = -0.5f;
  const std::string lightText = wallText(light);
  EXPECT_NE(lightText.find("\nm    0.13 "), std::string::npos) << lightText;
  EXPECT_NE(lightText.find("\n   100       27    -0.50\n"), std::string::npos) << lightText;
}

}  // namespace
}  // namespace orma
