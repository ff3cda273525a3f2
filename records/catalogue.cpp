#include "records/catalogue.hpp"

#include <span>

namespace orma {

namespace {

constexpr std::string_view catalogueFile = "DAT1";

/// The characters of a header line that are used and shown.
constexpr std::size_t headerWidth = 75;
constexpr int headerLines = 7;

// A header line is read with the first layout; it is shown with the same one, or with the second
// for the first line.
constexpr RecordLayout headerRecord = layout<R"L((80A1))L">;
constexpr RecordLayout firstHeaderRecord = layout<R"L((/, /, 80A1))L">;

constexpr RecordLayout materialLine =
    layout<R"L((1X, I2, 3X, A13, 7X, F4.0, 13X, F9.5, 9X, F4.0, 9X))L">;

constexpr RecordLayout tableRow = layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 4X, "│",)L"
                                         R"L( 7X, F5.1, 6X, "│", 6X, F5.0, 7X, "│"))L">;

constexpr RecordLayout headerSkip = layout<R"L((/, /, /, /, /, /))L">;
constexpr RecordLayout nameLine = layout<R"L((6X, A13))L">;

constexpr std::string_view cataloguePause = "         ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\""_cp;

std::string_view nameOf(const Material& m) { return {m.name.data(), m.name.size()}; }

/// Reads one header line into 75 one-character elements and shows them as one record.
void showHeaderLine(TextFile& file, Console& console, bool first) {
  std::array<char, headerWidth> text{};
  RecordReader reader(file, headerRecord);
  for (char& c : text) reader.read(std::span<char>(&c, 1));
  reader.finish();
  std::array<Value, headerWidth> values;
  for (std::size_t i = 0; i < headerWidth; ++i) values[i] = std::string_view(&text[i], 1);
  writeRecords(console, first ? firstHeaderRecord : headerRecord, values);
}

}  // namespace

void loadMaterialCatalog(Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause) {
  TextFile file = openTextFile(catalogueFile);
  loadMaterialCatalog(file, console, catalog, pause);
  closeTextFile(file);
}

void loadMaterialCatalog(TextFile& file, Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause) {
  for (int line = 1; line <= headerLines; ++line) showHeaderLine(file, console, line == 1);

  for (int line = 1; line <= materialCount; ++line) {
    // The number comes first and chooses the entry the rest of the line goes to. A number that
    // names no entry has its line read into a scratch entry that is only shown.
    std::int32_t k = 0;
    Material unlisted;
    RecordReader reader(file, materialLine);
    reader.read(k);
    Material& entry = namesEntry(k) ? catalog[k] : unlisted;
    reader.read(std::span<char>(entry.name));
    reader.read(entry.G);
    reader.read(entry.E);
    reader.read(entry.Cpr);
    reader.finish();
    writeRecords(console, tableRow, {k, nameOf(entry), entry.G, entry.E, entry.Cpr});
  }

  pause(cataloguePause);
}

void reloadMaterialNames(MaterialNames& names) {
  TextFile file = openTextFile(catalogueFile);
  reloadMaterialNames(file, names);
  closeTextFile(file);
}

void reloadMaterialNames(TextFile& file, MaterialNames& names) {
  readRecords(file, headerSkip);
  for (std::size_t i = 1; i < names.size(); ++i)
    readRecords(file, nameLine, std::span<char>(names[i]));
}

}  // namespace orma
