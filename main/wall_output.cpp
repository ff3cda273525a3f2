// Machine formats write every real as the shortest decimal that reads back to the same float, so
// that a reader gets the very values the program stored. std::to_chars gives it exactly.
#include "main/wall_output.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

#include "records/cp866.hpp"
#include "records/editing.hpp"

namespace orma {

namespace {

// From here on scientific notation is shorter: 100000 is written 1e+05, while 99999 keeps its
// digits.
constexpr float wholeNumberLimit = 1e5f;

// The longest value, -2147483648, takes 11 characters, so the 16 suffice and ec needs no look.
void appendInteger(std::string& out, std::int32_t value) {
  std::array<char, 16> text{};
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  out.append(text.data(), end);
}

/// "DB" is a float that is always a whole number of dB.
std::int32_t wholeDB(float DB) { return static_cast<std::int32_t>(DB); }

/// The band's frequency as the CSV column names it: R100 … R4000.
void appendBandColumn(std::string& out, std::size_t band) {
  out += 'R';
  appendInteger(out, static_cast<std::int32_t>(BandFrequencies[band]));
}

// A name with a comma or a quote is put in quotes and its own quotes are doubled: a"b becomes
// "a""b".
void appendCsvName(std::string& out, std::string_view name) {
  if (name.find_first_of(",\"") == std::string_view::npos) {
    out += name;
    return;
  }
  out += '"';
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xD0 would be negative, pass for a control
    // character and index hex out of range. As an unsigned value it is copied unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      out += hex[b >> 4];
      out += hex[b & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendJsonReal(std::string& out, float value) {
  if (std::isfinite(value)) {
    appendShortest(out, value);
  } else {
    // JSON has no number for infinity or NaN.
    out += "null";
  }
}

// ---------------------------------------------------------------- the text table

/// `text` padded with blanks to `width` characters (UTF-8: continuation bytes take no column).
std::string padded(std::string_view text, std::size_t width) {
  // Counts characters, not bytes: kg/m³ is 6 bytes but 5 columns, so a width of 8 adds 3 blanks.
  // Longer text is left uncut.
  std::size_t columns = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  std::string out(text);
  if (columns < width) out.append(width - columns, ' ');
  return out;
}

/// ASCII `text` right-aligned in `width` columns.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string shortest(float value) {
  std::string out;
  appendShortest(out, value);
  return out;
}

/// Two decimals by the program's own editing (ties away from zero), with a zero before the point
/// of a value below 1.
std::string twoDecimals(float value) {
  const std::string edited = editReal(value, 16, 2);
  std::string_view text(edited);
  // This needs at least one nonblank character in the edited text, since remove_prefix must not be
  // given npos.
  text.remove_prefix(text.find_first_not_of(' '));
  std::string out;
  // The sign is taken off first so that the added zero lands behind it: -.50 becomes -0.50.
  if (text.starts_with('-')) {
    out += '-';
    text.remove_prefix(1);
  }
  if (text.starts_with('.')) out += '0';
  out += text;
  return out;
}

std::string integerText(std::int32_t value) {
  std::string out;
  appendInteger(out, value);
  return out;
}

/// One line of the text table: label, value, unit, meaning.
std::string textLine(std::string_view label, const std::string& value, std::string_view unit,
                     std::string_view meaning) {
  // The meaning starts after 23 columns. A part wider than its column is not cut and pushes the
  // rest to the right.
  std::string line = padded(label, 5) + padded(value, 10) + padded(unit, 8) + std::string(meaning);
  while (line.ends_with(' ')) line.pop_back();
  return line + "\n";
}

}  // namespace

// The steps build on one another: the curve is fitted to the response just computed, and the
// ratings are taken from its R. The wall holds its own copy of the catalogue entry, so it can be
// written later without the catalogue.
WallResult calculateWall(const MaterialCatalog& catalog, std::int32_t material, float h) {
  WallResult wall;
  wall.material = material;
  wall.entry = catalog[material];
  wall.h = h;
  computeFrequencyResponse(catalog, WallInput{material, h}, wall.result);
  fitNormativeCurve(wall.result);
  wall.ratings = rateResponse(wall.result.R);
  return wall;
}

std::string materialName(const Material& entry) {
  // The length is passed because the name fills a fixed array and is not looked at for a
  // terminator. Blanks are cut after the conversion, and a name of blanks alone ends up empty.
  std::string name = utf8FromCp866(std::string_view(entry.name.data(), entry.name.size()));
  while (name.ends_with(' ')) name.pop_back();
  return name;
}

void appendShortest(std::string& out, float value) {
  // A whole number below 10^5 in magnitude is written by to_chars as its digits, fixed notation
  // being no longer than scientific there; the integer's digits are the same text, sooner. A
  // negative zero is left to to_chars ("-0").
  if (std::fabs(value) < wholeNumberLimit && value == std::trunc(value) &&
      !(value == 0 && std::signbit(value))) {
    // NaN and infinity fail the comparison with the limit, so only values that fit std::int32_t
    // reach the cast.
    appendInteger(out, static_cast<std::int32_t>(value));
    return;
  }
  std::array<char, 32> text;  // to_chars writes what is appended
  // Infinity and NaN come out as inf and nan, and stand so in CSV; for JSON appendJsonReal stops
  // them before they get here.
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  out.append(text.data(), end);
}

void appendCsvHeader(std::string& out) {
  out += "material,name,G,E,Cpr,h,m,fgr";
  // Bands count from 1 to bandCount here and in the rows; index 0 gets no column.
  for (std::size_t i = 1; i <= bandCount; ++i) {
    out += ',';
    appendBandColumn(out, i);
  }
  out += ",DB,Iv,Rw,C,Ctr,STC\n";
}

std::string csvMaterialColumns(std::int32_t material, const Material& entry) {
  std::string out;
  appendInteger(out, material);
  out += ',';
  appendCsvName(out, materialName(entry));
  for (const float value : {entry.G, entry.E, entry.Cpr}) {
    out += ',';
    appendShortest(out, value);
  }
  out += ',';
  return out;
}

// Makes the material columns anew at each call; writeTable takes the other overload, to make them
// once per material.
void appendCsvRow(std::string& out, const WallResult& wall) {
  appendCsvRow(out, csvMaterialColumns(wall.material, wall.entry), wall);
}

void appendCsvRow(std::string& out, std::string_view materialColumns, const WallResult& wall) {
  // A real is never the last column, so its comma is fixed; the integers are given theirs because
  // STC ends the line. The order of the calls below must match appendCsvHeader, as nothing
  // compares the two.
  const auto real = [&out](float value) {
    appendShortest(out, value);
    out += ',';
  };
  const auto integer = [&out](std::int32_t value, char after) {
    appendInteger(out, value);
    out += after;
  };
  out += materialColumns;
  real(wall.h);
  real(wall.result.m);
  real(wall.result.fgr);
  for (std::size_t i = 1; i <= bandCount; ++i) real(wall.result.R[i]);
  integer(wholeDB(wall.result.DB), ',');
  integer(wall.result.Iv, ',');
  integer(wall.ratings.Rw, ',');
  integer(wall.ratings.C, ',');
  integer(wall.ratings.Ctr, ',');
  integer(wall.ratings.STC, '\n');
}

namespace {

// The leading comma presumes that a field already stands before this one, which is why
// jsonMaterialFields writes "material" by hand. The key is not escaped, so it must be a plain
// name.
void appendJsonKey(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

}  // namespace

std::string jsonMaterialFields(std::int32_t material, const Material& entry) {
  std::string out = "{\"material\":";
  appendInteger(out, material);
  out += ",\"name\":";
  appendJsonString(out, materialName(entry));
  // Only the first pair spells out its type; the list takes its element type from it, and the
  // other two are built as the same.
  for (const auto& [key, value] : {std::pair{"G", entry.G}, {"E", entry.E}, {"Cpr", entry.Cpr}}) {
    appendJsonKey(out, key);
    appendJsonReal(out, value);
  }
  return out;
}

void appendJsonObject(std::string& out, const WallResult& wall) {
  appendJsonObject(out, jsonMaterialFields(wall.material, wall.entry), wall);
}

// materialFields must bring the opening brace, as jsonMaterialFields does; only the closing one is
// written here.
void appendJsonObject(std::string& out, std::string_view materialFields, const WallResult& wall) {
  const auto real = [&out](std::string_view key, float value) {
    appendJsonKey(out, key);
    appendJsonReal(out, value);
  };
  const auto integer = [&out](std::string_view key, std::int32_t value) {
    appendJsonKey(out, key);
    appendInteger(out, value);
  };
  out += materialFields;
  real("h", wall.h);
  real("m", wall.result.m);
  real("fgr", wall.result.fgr);
  out += ",\"R\":[";
  for (std::size_t i = 1; i <= bandCount; ++i) {
    if (i > 1) out += ',';
    appendJsonReal(out, wall.result.R[i]);
  }
  out += ']';
  integer("DB", wholeDB(wall.result.DB));
  integer("Iv", wall.result.Iv);
  integer("Rw", wall.ratings.Rw);
  integer("C", wall.ratings.C);
  integer("Ctr", wall.ratings.Ctr);
  integer("STC", wall.ratings.STC);
  out += '}';
}

std::string wallText(const WallResult& wall) {
  const InsulationResult& r = wall.result;
  std::string text =
      "material " + integerText(wall.material) + ": " + materialName(wall.entry) + "\n\n";
  text += textLine("G", shortest(wall.entry.G), "kg/m³", "density");
  text += textLine("E", shortest(wall.entry.E), "10⁹ Pa", "modulus");
  text += textLine("Спр", shortest(wall.entry.Cpr), "m/s", "speed of sound in the material");
  text += textLine("h", shortest(wall.h), "m", "thickness");
  text += textLine("m", twoDecimals(r.m), "kg/m²", "surface density");
  text += textLine("fгр", shortest(r.fgr), "Hz", "limit frequency");
  text += "\n f, Hz   Rн, dB    R, dB\n";
  for (std::size_t i = 1; i <= bandCount; ++i) {
    // The widths 6, 9 and 9 match the heading above, counted in characters. rightAligned counts
    // bytes, which comes to the same for these ASCII numbers.
    text += rightAligned(shortest(BandFrequencies[i]), 6) +
            rightAligned(shortest(NormativeCurve[i]), 9) + rightAligned(twoDecimals(r.R[i]), 9) +
            "\n";
  }
  text += "\n";
  text += textLine("DB", integerText(wholeDB(r.DB)), "dB", "shift of the normative curve");
  text += textLine("Iв", integerText(r.Iv), "dB", "insulation index, 50 + DB");
  text += textLine("Rw", integerText(wall.ratings.Rw), "dB",
                   "weighted sound reduction index, ISO 717-1");
  text += textLine("C", integerText(wall.ratings.C), "dB",
                   "spectrum adaptation term, pink noise, ISO 717-1");
  text += textLine("Ctr", integerText(wall.ratings.Ctr), "dB",
                   "spectrum adaptation term, traffic noise, ISO 717-1");
  text += textLine("STC", integerText(wall.ratings.STC), "", "sound transmission class, ASTM E413");
  return text;
}

}  // namespace orma
