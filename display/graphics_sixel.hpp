// The graphics picture as sixel images, for terminals that show them.
#pragma once

#include <string>

#include "display/graphics_scale.hpp"

namespace orma {

/// How the black pixels (palette index 0) of a sixel image are sent.
enum class SixelBlack {
  drawn,       ///< drawn in black like every other colour
  background,  ///< not drawn: for an image over black cells, which stay black under it
};

/// The image as one sixel sequence (DCS ... ST) in 7-bit form, the colour registers holding
/// the VGA colours of the palette indices it uses and every pixel drawn in the colour of its
/// index (black ones as `black` says); no colour is quantized.
std::string encodeSixel(const IndexedImage& image, SixelBlack black = SixelBlack::drawn);

}  // namespace orma
