#include "records/catalogue.hpp"

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>

#include "records/catalogue_encoding.hpp"
#include "records/text_channel.hpp"

namespace orma {

namespace {

constexpr std::string_view catalogueFile = "DAT1";

/// The characters of a header line that are used and shown.
constexpr std::size_t headerWidth = 75;
constexpr int headerLines = 7;
constexpr int catalogueLines = headerLines + materialCount;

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

bool fileExists(std::string_view path) {
  struct stat status {};
  return ::stat(std::string(path).c_str(), &status) == 0;
}

/// A path as one word for a shell: in single quotes unless it needs none.
std::string shellWord(std::string_view path) {
  if (!path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/._-+") == std::string_view::npos)
    return std::string(path);
  std::string word = "'";
  for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string missingCatalogueReason(std::string_view installedCatalogue) {
  return std::string(catalogueFile) + " was not in the working directory, so an empty " +
         std::string(catalogueFile) +
         " was made; copy the catalogue installed with the program over it: cp " +
         shellWord(installedCatalogue) + " " + std::string(catalogueFile);
}

/// The lines of a catalogue channel, decoded, in a channel of their own.
TextFile decodedCatalogue(TextFile file) {
  std::string bytes = file.channel().takeLines(catalogueLines);
  closeTextFile(file);
  return textFileInMemory(file.name(), catalogueTextAsCp866(std::move(bytes)));
}

/// Console output that goes nowhere, and no input: a catalogue read without being shown.
class NoConsole final : public ConsoleSink, public ConsoleSource {
 public:
  void write(std::string_view) override {}
  std::optional<std::string> readLine() override { return std::nullopt; }
};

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

TextFile openCatalogue(std::string_view name) { return decodedCatalogue(openTextFile(name)); }

TextFile catalogueInMemory(std::string_view name, std::string bytes) {
  return decodedCatalogue(textFileInMemory(name, std::move(bytes)));
}

void loadMaterialCatalog(Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause,
                         const InstalledCatalogue& installedCatalogue) {
  const bool existed = fileExists(catalogueFile);
  TextFile file = openCatalogue(catalogueFile);
  try {
    loadMaterialCatalog(file, console, catalog, pause);
    closeTextFile(file);
  } catch (const RunTimeError& e) {
    // Created just now, the file is empty: its first line is the first read that fails.
    if (existed || e.failure() != Failure::endOfFile) throw;
    throw RunTimeError(Failure::endOfFile, "READ", catalogueFile,
                       missingCatalogueReason(installedCatalogue.path()));
  }
}

void readMaterialCatalog(std::string_view path, MaterialCatalog& catalog) {
  if (!fileExists(path))
    throw RunTimeError(Failure::endOfFile, "READ", path, std::string(path) + " does not exist");
  TextFile file = openCatalogue(path);
  NoConsole nowhere;
  Console console(nowhere, nowhere);
  loadMaterialCatalog(file, console, catalog, [](std::string_view) {});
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
  TextFile file = openCatalogue(catalogueFile);
  reloadMaterialNames(file, names);
  closeTextFile(file);
}

void reloadMaterialNames(TextFile& file, MaterialNames& names) {
  readRecords(file, headerSkip);
  for (std::size_t i = 1; i < names.size(); ++i)
    readRecords(file, nameLine, std::span<char>(names[i]));
}

}  // namespace orma
