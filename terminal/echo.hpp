// The echo of typed keys into the screen model, as the PC console echoes them; no I/O. The
// terminal session and the browser page both type through it.
#pragma once

#include "display/display_facility.hpp"

namespace orma {

/// Shows one typed character (code page 866) at the text position in the cells' colours; a tab
/// shows as a blank.
void echoTyped(DisplayFacility& display, char code);

/// Takes the last typed character off the screen: a blank in its cell, the text position back
/// on it, also where the line wrapped after it.
void eraseTyped(DisplayFacility& display);

}  // namespace orma
