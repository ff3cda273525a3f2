// The result report file "RES": 60 records naming the program, the material and the thickness
// and listing the normative and the calculated insulation, the limit frequency, the shift and
// the index.
#pragma once

#include "acoustics/acoustics.hpp"

namespace orma {

/// Writes "RES" anew from the results, the dialog answers and entry `wall.material` of the
/// catalogue as it was loaded. The names of "DAT1" are read again (reloadMaterialNames) only
/// so that a catalogue gone missing or short since the calculation stops the report.
/// Failures throw RunTimeError: ": OPEN(" / ": WRITE(" with "RES", F6501 for a missing or
/// short "DAT1" (the header box is then already in the file).
void writeReport(const InsulationResult& result, const WallInput& wall,
                 const MaterialCatalog& catalog);

}  // namespace orma
