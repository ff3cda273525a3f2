// The material catalogue file "DAT1": 7 header lines, then one material per line.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "acoustics/acoustics.hpp"
#include "records/records.hpp"

namespace orma {

/// The 14 material names, name K at index K (index 0 unused), 13 code page 866 characters each.
using MaterialNames = std::array<std::array<char, 13>, materialCount + 1>;

/// Reads "DAT1" and shows it as table 1: the 7 header lines (their first 75 characters), then
/// the 14 material lines, each stored under the number read from its own line and shown as one
/// table row, then the pause prompt. A line whose number names no entry is shown and stored
/// nowhere; an entry no line names keeps what it held. A missing "DAT1" is created empty; a
/// short or malformed one throws RunTimeError (F6501, F6101, F6103).
void loadMaterialCatalog(Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause);
/// The same from a catalogue channel already open, which is left open.
void loadMaterialCatalog(TextFile& file, Console& console, MaterialCatalog& catalog,
                         const std::function<void(std::string_view text)>& pause);

/// Reads the names of "DAT1" again by line position: name I is columns 7-19 of line 7 + I.
/// No number is read, so no field of the file can fail; a missing or short "DAT1" throws
/// RunTimeError F6501.
void reloadMaterialNames(MaterialNames& names);
/// The same from a catalogue channel already open at its first line, which is left open.
void reloadMaterialNames(TextFile& file, MaterialNames& names);

}  // namespace orma
