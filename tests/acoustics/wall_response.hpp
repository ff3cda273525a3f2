// The response of one wall, for the tests of what is worked out from it.
#pragma once

#include "acoustics/acoustics.hpp"

namespace orma::test {

/// R[1..17] of a wall of density G (kg/m³) and sound speed Cpr (m/s), h metres thick.
inline BandLevels responseFor(float G, float Cpr, float h) {
  MaterialCatalog catalog;
  catalog[1] = Material{{}, G, 0, Cpr};
  InsulationResult result;
  computeFrequencyResponse(catalog, WallInput{1, h}, result);
  return result.R;
}

}  // namespace orma::test
