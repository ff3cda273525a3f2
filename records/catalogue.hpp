// The material catalogue file "DAT1": 7 header lines, then one material per line.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "acoustics/acoustics.hpp"
#include "records/records.hpp"

namespace orma {

/// The 14 material names, name K at index K (index 0 unused), 13 code page 866 characters each.
using MaterialNames = std::array<std::array<char, 13>, materialCount + 1>;

/// Opens a catalogue file as openTextFile does (created empty when missing) and reads the 21
/// lines a catalogue is made of, whose encoding decides how the whole catalogue is read: valid
/// UTF-8 with a character beyond ASCII is taken as UTF-8, any other text as code page 866 (see
/// catalogueTextAsCp866). The channel returned reads those lines in code page 866.
TextFile openCatalogue(std::string_view name);
/// The same over the bytes of a file held in memory.
TextFile catalogueInMemory(std::string_view name, std::string bytes);

/// Where the catalogue installed with the program lies: a path given, or a way to find it that
/// is taken only when the path is asked for (a run whose "DAT1" is there never needs it).
class InstalledCatalogue {
 public:
  InstalledCatalogue() = default;
  InstalledCatalogue(const char* path) : path_(path) {}
  InstalledCatalogue(std::string path) : path_(std::move(path)) {}
  explicit InstalledCatalogue(std::function<std::string()> find) : find_(std::move(find)) {}

  std::string path() const { return find_ ? find_() : path_; }

 private:
  std::string path_;
  std::function<std::string()> find_;
};

/// Reads "DAT1" and shows it as table 1: the 7 header lines (their first 75 characters), then
/// the 14 material lines, each stored under the number read from its own line and shown as one
/// table row, then the pause prompt. A line whose number names no entry is shown and stored
/// nowhere; an entry no line names keeps what it held. A short or malformed "DAT1" throws
/// RunTimeError (F6501, F6101, F6103). A missing one is created empty and throws F6501 with a
/// reason that says so and names `installedCatalogue`, the catalogue to copy.
void loadMaterialCatalog(Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause,
                         const InstalledCatalogue& installedCatalogue = {});
/// The same from a catalogue channel already open, which is left open.
void loadMaterialCatalog(TextFile& file, Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause);

/// The catalogue in the file at `path`, read as loadMaterialCatalog reads it and shown nowhere.
/// A missing file is not created: it throws RunTimeError F6501, as an empty one does.
void readMaterialCatalog(std::string_view path, MaterialCatalog& catalog);

/// Reads the names of "DAT1" again by line position: name I is columns 7-19 of line 7 + I.
/// No number is read, so no field of the file can fail; a missing or short "DAT1" throws
/// RunTimeError F6501.
void reloadMaterialNames(MaterialNames& names);
/// The same from a catalogue channel already open at its first line, which is left open.
void reloadMaterialNames(TextFile& file, MaterialNames& names);

}  // namespace orma
