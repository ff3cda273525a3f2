// The graphics picture as sixel images, for terminals that show them.
#pragma once

#include <string>

#include "display/graphics_scale.hpp"

namespace orma {

/// The image as one sixel sequence (DCS ... ST) in 7-bit form, with a palette of the 16 VGA
/// colours and every pixel drawn in the colour of its index; no colour is quantized. Throws
/// std::runtime_error when the encoder fails.
std::string encodeSixel(const IndexedImage& image);

}  // namespace orma
