// The graphics picture through the kitty graphics protocol, for terminals that speak it.
#pragma once

#include <string>
#include <string_view>

#include "display/graphics_scale.hpp"

namespace orma {

/// Base64 (standard alphabet, padded) of the bytes.
std::string base64(std::string_view bytes);

/// Transmits the image as a PNG image numbered `imageId`, shown at the cursor over `columns`
/// columns and `rows` rows at stacking level `layer`. Sent at the pixel size of those cells,
/// the terminal shows it as it is, without resampling. The cursor does not move and the
/// terminal sends no reply. The data goes in chunks of at most 4096 base64 characters.
std::string kittyImage(const IndexedImage& image, int columns, int rows, int imageId, int layer);

/// Deletes the image numbered `imageId` with its data.
std::string kittyDelete(int imageId);

/// Deletes every image this program has placed, with their data. A constant: safe to send from
/// a signal handler.
std::string_view kittyDeleteAll();

}  // namespace orma
