// The graphics picture through the kitty graphics protocol, for terminals that speak it.
#pragma once

#include <string>
#include <string_view>

#include "display/screen.hpp"

namespace orma {

/// Base64 (standard alphabet, padded) of the bytes.
std::string base64(std::string_view bytes);

/// Transmits cell rows first..first+count-1 (from 0) of the picture's 30 rows of 8 x 16 pixels
/// as a PNG image numbered `imageId`, shown at the cursor over 80 columns and `count` rows
/// (the terminal scales it to its cells) at stacking level `layer`. The cursor does not move
/// and the terminal sends no reply. The data goes in chunks of at most 4096 base64 characters.
std::string kittyImage(const Framebuffer& picture, int first, int count, int imageId, int layer);

/// Deletes the image numbered `imageId` with its data.
std::string kittyDelete(int imageId);

/// Deletes every image this program has placed, with their data. A constant: safe to send from
/// a signal handler.
std::string_view kittyDeleteAll();

}  // namespace orma
