#include "display/graphics_sixel.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace orma {

namespace {

constexpr int sixelRows = 6;  // pixel rows of one sixel band
constexpr int colours = static_cast<int>(vgaPalette.size());

// Appends the decimal digits of a non-negative number.
void appendNumber(std::string& out, int n) {
  char digits[12];
  int at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  out.append(digits + at, sizeof digits - static_cast<std::size_t>(at));
}

// Appends `count` sixels of the same six bits: as they are up to three, which is no longer than
// the repeat introducer with its count.
void appendRun(std::string& out, char sixel, int count) {
  if (count <= 3) {
    out.append(static_cast<std::size_t>(count), sixel);
  } else {
    out += '!';
    appendNumber(out, count);
    out += sixel;
  }
}

// Appends the sixels of one colour over one band of `width` columns, `bits` holding the six
// pixel bits of each; a blank run at the end is left out.
void appendColourRow(std::string& out, const std::uint8_t* bits, int width) {
  constexpr char blank = '?';
  int x = 0;
  while (x < width) {
    const std::uint8_t value = bits[x];
    int end = x + 1;
    if (value == 0) {
      // Blank runs are the long ones: skipped eight columns at a time.
      for (std::uint64_t eight = 0; end + 8 <= width; end += 8) {
        std::memcpy(&eight, bits + end, sizeof eight);
        if (eight != 0) break;
      }
    }
    while (end < width && bits[end] == value) ++end;
    if (value != 0 || end < width) appendRun(out, static_cast<char>(blank + value), end - x);
    x = end;
  }
}

// Marks in `seen` the colours of the pixels, eight at a time where they are all black, as most
// of a picture of lines and text is.
void coloursIn(const std::uint8_t* pixels, std::size_t count, bool* seen) {
  std::size_t p = 0;
  for (; p + 8 <= count; p += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, pixels + p, sizeof eight);
    if (eight == 0) {
      seen[0] = true;
      continue;
    }
    for (std::size_t k = p; k < p + 8; ++k) seen[pixels[k] & 15] = true;
  }
  for (; p < count; ++p) seen[pixels[p] & 15] = true;
}

}  // namespace

// Band by band: each colour found in the band's six pixel rows is sent as one run-length coded
// pass of six-bit columns (the rows holding the colour there), the passes joined by graphics
// carriage returns. Every pixel belongs to one pass, so their order does not matter: it runs up
// the palette in one band and down in the next, so that a band mostly begins in the colour the
// one before ended in, which stays selected and is not named again. The colour registers, of
// the colours found, go before the bands.
//
// Black sent as the background has no passes, but its register is still defined, as colour 0:
// a terminal that fills an image's area with the background (register 0) before drawing it
// fills it with black, and one that leaves the pixels no pass draws as they were shows the
// black cells behind.
std::string encodeSixel(const IndexedImage& image, SixelBlack black) {
  const unsigned passes = black == SixelBlack::background ? ~1u : ~0u;
  const auto width = static_cast<std::size_t>(image.width);
  std::vector<std::uint8_t> bits(width);
  std::string bands;
  unsigned used = 0;  // bit c: colour c is in the image
  int selected = -1;  // the colour register the passes draw in
  for (int top = 0; top < image.height; top += sixelRows) {
    if (top > 0) bands += '-';
    const int rows = std::min(sixelRows, image.height - top);
    const std::uint8_t* band = image.pixels.data() + static_cast<std::size_t>(top) * width;
    bool seen[colours] = {};
    coloursIn(band, static_cast<std::size_t>(rows) * width, seen);
    const bool upwards = top / sixelRows % 2 == 0;
    bool firstPass = true;
    for (int k = 0; k < colours; ++k) {
      const int c = upwards ? k : colours - 1 - k;
      if (!seen[c]) continue;
      used |= 1u << c;
      if ((passes >> c & 1) == 0) continue;
      // The six bits of each column: which of the band's rows have colour c there.
      std::fill(bits.begin(), bits.end(), std::uint8_t{0});
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = band + static_cast<std::size_t>(r) * width;
        const auto bit = static_cast<std::uint8_t>(1 << r);
        for (std::size_t x = 0; x < width; ++x)
          bits[x] = static_cast<std::uint8_t>(bits[x] | ((row[x] & 15) == c ? bit : 0));
      }
      if (!firstPass) bands += '$';
      firstPass = false;
      if (c != selected) {
        bands += '#';
        appendNumber(bands, c);
        selected = c;
      }
      appendColourRow(bands, bits.data(), image.width);
    }
  }

  std::string out = "\x1bPq\"1;1;";
  appendNumber(out, image.width);
  out += ';';
  appendNumber(out, image.height);
  for (int c = 0; c < colours; ++c) {
    if ((used >> c & 1) == 0) continue;
    out += '#';
    appendNumber(out, c);
    out += ";2";
    for (const std::uint8_t v : vgaPalette[static_cast<std::size_t>(c)]) {
      out += ';';
      appendNumber(out, (v * 100 + 127) / 255);  // the nearest whole percentage
    }
  }
  out.reserve(out.size() + bands.size() + 2);
  out += bands;
  out += "\x1b\\";
  return out;
}

}  // namespace orma
