// The screen as the pixels a PC shows: the text cells drawn in the 8 x 16 font, or the graphics
// picture. No I/O.
#pragma once

#include "display/display_facility.hpp"
#include "display/screen.hpp"

namespace orma {

/// What the screen shows. Text mode: each of the 80 x 25 cells as its glyph of the 8 x 16 font,
/// glyph pixels in the cell's foreground colour and the rest in its background, 640 x 400.
/// Mode 18: the picture, 640 x 480. The cursor is not part of it.
IndexedImage screenPixels(const DisplayFacility& display);

/// The same into `pixels`, whose storage is reused from one call to the next.
void renderScreen(const DisplayFacility& display, IndexedImage& pixels);

}  // namespace orma
