// The graphics picture as a PNG image, for the terminal's image protocols and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.hpp"

namespace orma {

/// The picture as a palette PNG whose 16 entries are the VGA colours.
std::vector<unsigned char> encodePng(const Framebuffer& picture);
/// `width` x `height` palette indices (0-15), rows from the top, as the same kind of PNG.
std::vector<unsigned char> encodePng(const std::uint8_t* pixels, int width, int height);
/// Writes encodePng(picture) to the file. Throws std::runtime_error when it cannot.
void writePng(const Framebuffer& picture, const std::string& path);
/// Reads a 640 x 480 PNG whose every pixel is one of the 16 VGA colours back into palette
/// indices. Throws std::runtime_error for an unreadable file, another size or another colour.
Framebuffer readPng(const std::string& path);

}  // namespace orma
