// The files installed with the program, found from where the program itself lies, so that an
// installation can be moved (or unpacked anywhere) as a whole.
#pragma once

#include <string>
#include <string_view>

namespace orma {

/// The catalogue installed beside the program `executable` (a path): PREFIX/share/orma/DAT1 for
/// PREFIX/bin/orma, or data/DAT1 in the build folder for a program run from it; the first of the
/// two that exists, else the first.
std::string installedCatalogueFor(std::string_view executable);

/// installedCatalogueFor the running program (/proc/self/exe); the catalogue under the prefix
/// the program was built for when the system does not tell where the program lies.
std::string installedCatalogue();

/// The catalogue to read when none is named: ./DAT1 when it exists, else the installed one.
std::string defaultCatalogue();

}  // namespace orma
