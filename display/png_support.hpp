// What every PNG backend of the project shares: the encoded picture written to a file, and a
// decoded picture's pixels back into palette indices.
#pragma once

#include <string>

#include "display/screen.hpp"

namespace orma {

/// The picture of 640 x 480 RGB pixels (3 bytes each, rows from the top), each one of the 16 VGA
/// colours. Throws std::runtime_error naming `path` and the first pixel of another colour.
Framebuffer pictureOfVgaColours(const unsigned char* rgb, const std::string& path);

}  // namespace orma
