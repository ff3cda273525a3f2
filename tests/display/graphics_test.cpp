/*
 * Tests how a 640 by 480 picture of palette indices becomes terminal output, as braille cells,
 * sixel strings or kitty images, and how a terminal's replies decide between the three. Sixel and
 * kitty output is checked by round trip: small decoders written here read the bytes back and the
 * indices are compared with the source. Pictures for kitty first pass through scaleCellRows, which
 * fits them to the terminal's cell size and has tests of its own. Random pictures come from fixed
 * seeds, so a failure repeats.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_protocol.hpp"
#include "display/graphics_scale.hpp"
#include "display/graphics_sixel.hpp"
#include "records/cp866.hpp"

namespace orma {
namespace {

// ---- braille

TEST(Braille, EachDotStandsForAFourByFourBlock) {
  // The dot is found by dividing the position inside the cell by four: (5, 9) is dot column 1, dot
  // row 2, which is bit 0x20 and so U+2820. The last case is the picture's bottom right pixel.
  const struct {
    int x, y;
    char32_t character;  // in the cell that holds (x, y)
  } cases[] = {
      {0, 0, U'\u2801'},  {3, 3, U'\u2801'},           {4, 0, U'\u2808'},
      {0, 4, U'\u2802'},  {5, 9, U'\u2820'},           {1, 13, U'\u2840'},
      {7, 15, U'\u2880'}, {8 + 6, 16 + 14, U'\u2880'}, {639, 479, U'\u2880'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ',' << c.y);
    Framebuffer picture;
    picture.set(c.x, c.y, 10);
    const TerminalGrid grid = brailleCells(picture, TextScreen(30, 80, Cell{' ', 15, 0}));
    const int row = 1 + c.y / 16, column = 1 + c.x / 8;
    EXPECT_EQ(grid.at(row, column), (TerminalCell{c.character, 10, 0}));
    // Counts over the whole grid, so that a pixel which also lights a neighbouring cell is
    // noticed.
    int lit = 0;
    for (int r = 1; r <= 30; ++r)
      for (int k = 1; k <= 80; ++k) lit += grid.at(r, k).character != U' ' ? 1 : 0;
    EXPECT_EQ(lit, 1);
  }
}

TEST(Braille, ACellTakesTheMostFrequentLitColour) {
  // The second case shows that the count decides and not the order, as 11 is placed before 13.
  // With four pixels each, the tie goes to 2, the lower index, which the map also places first.
  const struct {
    std::map<int, int> pixels;  // colour -> how many pixels of the cell have it
    int colour;
  } cases[] = {
      {{{11, 3}, {13, 2}}, 11}, {{{11, 2}, {13, 3}}, 13}, {{{7, 4}, {2, 4}}, 2}, {{{15, 1}}, 15}};
  for (const auto& c : cases) {
    Framebuffer picture;
    // Fills the cell at row 2, column 2 from its top left pixel (8, 16), eight pixels to a line.
    // Both colours share the running position, so the second never overwrites the first.
    int at = 0;
    for (const auto& [colour, count] : c.pixels)
      for (int k = 0; k < count; ++k, ++at)
        picture.set(8 + at % 8, 16 + at / 8, static_cast<std::uint8_t>(colour));
    const TerminalGrid grid = brailleCells(picture, TextScreen(30, 80));
    EXPECT_EQ(grid.at(2, 2).foreground, c.colour);
    EXPECT_EQ(grid.at(2, 2).background, 0);
  }
}

TEST(Braille, AOnePixelLineLightsOneDotRowInEveryCell) {
  Framebuffer picture;
  for (int x = 0; x < 640; ++x) picture.set(x, 85, 7);    // cell row 6, pixel 5 of 16: dot row 1
  for (int y = 0; y < 480; ++y) picture.set(310, y, 13);  // cell column 39, pixel 6 of 8: dots 4-8
  const TerminalGrid grid = brailleCells(picture, TextScreen(30, 80));
  for (int c = 1; c <= 80; ++c) {
    if (c == 39) continue;
    // Dot row 1 holds bits 0x02 on the left and 0x10 on the right, together 0x12.
    EXPECT_EQ(grid.at(6, c), (TerminalCell{U'\u2812', 7, 0})) << c;
  }
  for (int r = 1; r <= 30; ++r) {
    if (r == 6) continue;
    // The right dot column is 0x08 + 0x10 + 0x20 + 0x80 = 0xB8.
    EXPECT_EQ(grid.at(r, 39), (TerminalCell{U'\u28B8', 13, 0})) << r;
  }
  // Where the lines cross, the cell has the dots of both: 0x12 | 0xB8 = 0xBA.
  EXPECT_EQ(grid.at(6, 39).character, U'\u28BA');
}

TEST(Braille, TextCellsShowTheirCharacters) {
  Framebuffer picture;
  // With every pixel lit, a cell that shows the picture is the full pattern U+28FF, so it can't be
  // mistaken for text or a blank.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.set(x, y, 2);
  TextScreen text(30, 80, Cell{' ', 15, 0});
  // A character replaces the braille of its whole cell and brings its own colours; nothing of the
  // picture's colour 2 is left there.
  text.at(4, 6) = Cell{'R', 13, 0};
  text.at(29, 7) = Cell{0x8F, 15, 0};  // П
  text.at(29, 8) = Cell{0, 15, 0};     // code 0 is blank: the picture shows
  const TerminalGrid grid = brailleCells(picture, text);
  EXPECT_EQ(grid.at(4, 6), (TerminalCell{U'R', 13, 0}));
  EXPECT_EQ(grid.at(29, 7), (TerminalCell{U'П', 15, 0}));
  EXPECT_EQ(grid.at(29, 8), (TerminalCell{U'\u28FF', 2, 0}));
  EXPECT_EQ(grid.at(1, 1), (TerminalCell{U'\u28FF', 2, 0}));
}

// ---- sixel

// A sixel decoder for what the encoder may send: raster attributes, RGB colour definitions,
// colour selection, repeats, carriage return and next band. Pixels never drawn stay -1.
struct DecodedSixel {
  // The size and the pixels stay empty until the raster attributes are read. Pixels are stored row
  // after row, so at() needs x and y inside the raster.
  int width = 0, height = 0;
  std::map<int, std::array<int, 3>> palette;  // percent
  std::vector<int> pixels;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Walks the string once with a cursor i that the helpers below share. Uses EXPECT and ADD_FAILURE
// throughout, because gtest's fatal assertions can't be used in a function that returns a value.
DecodedSixel decodeSixel(const std::string& s) {
  DecodedSixel d;
  EXPECT_EQ(s.substr(0, 2), "\x1bP");
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  // The first q ends the parameters of the control string; the picture data starts after it.
  std::size_t i = s.find('q');
  EXPECT_NE(i, std::string::npos);
  ++i;
  // Reads digits from i and stops on the first other byte, leaving the caller to step over the
  // separator. Gives 0 where there is no digit.
  const auto number = [&] {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      n = n * 10 + (s[i++] - '0');
    return n;
  };
  int x = 0, band = 0, colour = 0;
  // Draws one sixel column `repeat` times in the current colour, the lowest bit at the top. x
  // moves on even for a column with no bits set, which is how a pass skips pixels of other
  // colours.
  const auto plot = [&](int bits, int repeat) {
    for (int k = 0; k < repeat; ++k, ++x)
      for (int b = 0; b < 6; ++b)
        if (bits >> b & 1) {
          const int y = band * 6 + b;
          // Reported and skipped, so nothing is written outside the vector. Pixels sent before any
          // raster attributes end up here too, as the size is still 0 by 0.
          if (x >= d.width || y >= d.height) {
            ADD_FAILURE() << "pixel outside the raster: " << x << ',' << y;
            continue;
          }
          d.pixels[static_cast<std::size_t>(y * d.width + x)] = colour;
        }
  };
  // Stops before the two bytes of the terminator, ESC and backslash.
  while (i < s.size() - 2) {
    const char c = s[i];
    // Four numbers follow: two for the pixel aspect, read only to step over them, then width and
    // height. "1;1;640;48 gives a raster of 640 by 48.
    if (c == '"') {
      ++i;
      number();
      ++i;
      number();
      ++i;
      d.width = number();
      ++i;
      d.height = number();
      d.pixels.assign(static_cast<std::size_t>(d.width * d.height), -1);
    } else if (c == '#') {
      ++i;
      // The number selects the colour in either form; if a semicolon follows, the same register is
      // also defined.
      colour = number();
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2) << "RGB colour definitions";
        std::array<int, 3> rgb{};
        // Each component is preceded by a semicolon, which the increment steps over.
        for (int& v : rgb) {
          ++i;
          v = number();
        }
        d.palette[colour] = rgb;
      }
    } else if (c == '!') {
      // After the count, i stands on the data character to repeat: !5~ draws five columns with all
      // six pixels set.
      ++i;
      const int repeat = number();
      plot(s[i] - '?', repeat);
      ++i;
    } else if (c == '$') {
      // Back to the left edge of the same band, so that the next colour's pass fills in what the
      // earlier ones left.
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= '?' && c <= '~') {
      plot(c - '?', 1);
      ++i;
    } else {
      // Stepping over the unknown byte keeps the loop moving to its end.
      ADD_FAILURE() << "unexpected byte " << int{c};
      ++i;
    }
  }
  return d;
}

// Takes the generator's numbers modulo 16 without a distribution, whose results may differ between
// standard libraries; a seed gives the same image everywhere.
IndexedImage randomImage(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  IndexedImage image{width, height, {}};
  for (int k = 0; k < width * height; ++k)
    image.pixels.push_back(static_cast<std::uint8_t>(random() % 16));
  return image;
}

TEST(Sixel, DecodesToTheSamePaletteIndices) {
  // A height of 13 is two full bands and one row more, so the last band is only partly used; 25
  // rows below do the same.
  IndexedImage stripes{16, 13, {}};
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 16; ++x) stripes.pixels.push_back(static_cast<std::uint8_t>((x + y) % 16));
  IndexedImage dark{7, 6, std::vector<std::uint8_t>(42, 0)};
  // Index 40 is 5 * 7 + 5, the pixel (5, 5) on the bottom row of the band. All else is black, and
  // black must be drawn here, as an undrawn pixel would decode to -1.
  dark.pixels[40] = 1;
  for (const IndexedImage& image :
       {stripes, dark, randomImage(37, 25, 1), randomImage(640, 48, 2)}) {
    SCOPED_TRACE(testing::Message() << image.width << 'x' << image.height);
    const DecodedSixel d = decodeSixel(encodeSixel(image));
    ASSERT_EQ(d.width, image.width);
    ASSERT_EQ(d.height, image.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) ASSERT_EQ(d.at(x, y), image.at(x, y)) << x << ',' << y;
  }
}

TEST(Sixel, BlackAsTheBackgroundIsNotDrawnButItsRegisterIsBlack) {
  const IndexedImage image = randomImage(37, 25, 4);
  const DecodedSixel d = decodeSixel(encodeSixel(image, SixelBlack::background));
  ASSERT_EQ(d.width, image.width);
  ASSERT_EQ(d.height, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_EQ(d.at(x, y), image.at(x, y) == 0 ? -1 : image.at(x, y)) << x << ',' << y;
  ASSERT_EQ(d.palette.count(0), 1u);
  EXPECT_EQ(d.palette.at(0), (std::array<int, 3>{0, 0, 0}));
}

TEST(Sixel, EachBandBeginsInTheColourTheOneBeforeEndedIn) {
  // Grey and white columns through three bands: the passes run grey, white; white, grey; grey,
  // white, so after the first band only the second pass of each names its colour.
  IndexedImage image{5, 18, {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(static_cast<std::uint8_t>(x % 2 == 0 ? 7 : 15));
  const std::string sixel = encodeSixel(image);
  std::size_t selections = 0;  // '#' and a number not followed by a colour definition
  // The search for a non-digit finds one after the last number too, since the string ends with ESC
  // and backslash.
  for (std::size_t at = sixel.find('#'); at != std::string::npos; at = sixel.find('#', at + 1))
    if (sixel[sixel.find_first_not_of("0123456789", at + 1)] != ';') ++selections;
  // Three bands of two passes make six. The first band names both colours and the other two name
  // one each: 2 + 1 + 1 = 4.
  EXPECT_EQ(selections, 4u);
  const DecodedSixel d = decodeSixel(sixel);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) ASSERT_EQ(d.at(x, y), image.at(x, y)) << x << ',' << y;
}

TEST(Sixel, ThePaletteIsTheVgaColours) {
  const DecodedSixel d = decodeSixel(encodeSixel(randomImage(16, 16, 3)));
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    // Fatal, because at() below would throw for a colour that was not defined.
    ASSERT_EQ(d.palette.count(c), 1u);
    for (std::size_t k = 0; k < 3; ++k) {
      // Sixel colours are percentages: the nearest one to each VGA component.
      const int percent = d.palette.at(c)[k];
      // For example, a component of 170 is 66.7 percent and must be sent as 67.
      EXPECT_EQ(percent, static_cast<int>(std::lround(vgaPalette[static_cast<std::size_t>(c)][k] *
                                                      100.0 / 255.0)));
    }
  }
}

Framebuffer randomPicture(unsigned seed) {
  std::mt19937 random(seed);
  Framebuffer picture;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.set(x, y, static_cast<std::uint8_t>(random() % 16));
  return picture;
}

TEST(ScaleCellRows, AtEightBySixteenTheRowsAreCopied) {
  const Framebuffer picture = randomPicture(4);
  // Cell rows count from 0 here, so this band is the last three of the 30 and begins at pixel row
  // 27 * 16 = 432.
  const IndexedImage band = scaleCellRows(picture, 27, 3, CellSize{});
  ASSERT_EQ(band.width, 640);
  ASSERT_EQ(band.height, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(band.at(x, y), picture.at(x, 27 * 16 + y));
}

// Whatever the cell size, each terminal cell shows one picture cell, and a one-pixel line of
// the picture is seen in the scaled rows and columns that stand for its pixels.
TEST(ScaleCellRows, NoOnePixelLineIsLost) {
  // Cells smaller and larger than the picture's 8 by 16, most of them no whole multiple or
  // fraction of it, where a scaler that picks single pixels could step over a line.
  const CellSize sizes[] = {{6, 12},  {7, 15}, {4, 8},   {5, 11},
                            {10, 20}, {9, 18}, {16, 32}, {8, 17}};
  for (const CellSize cell : sizes) {
    SCOPED_TRACE(testing::Message() << cell.width << 'x' << cell.height);
    // 0 and 479 are the first and last pixel rows; the others fall inside a cell, such as 85,
    // which is pixel 5 of cell row 5.
    for (const int line : {0, 5, 85, 171, 479}) {
      Framebuffer picture;
      for (int x = 0; x < 640; ++x) picture.set(x, line, 7);         // horizontal
      for (int y = 0; y < 480; ++y) picture.set(line % 640, y, 13);  // vertical at x = line
      const IndexedImage image = scaleCellRows(picture, 0, 30, cell);
      ASSERT_EQ(image.width, 80 * cell.width);
      ASSERT_EQ(image.height, 30 * cell.height);
      // Some scaled row in the line's cell row is lit all across, some column all down; away
      // from the lines everything stays black.
      const auto rowLit = [&](int y) {
        for (int x = 0; x < image.width; ++x)
          if (image.at(x, y) == 0) return false;
        return true;
      };
      const auto columnLit = [&](int x) {
        for (int y = 0; y < image.height; ++y)
          if (image.at(x, y) == 0) return false;
        return true;
      };
      int rows = 0, columns = 0, stray = 0;
      for (int y = 0; y < image.height; ++y)
        if (rowLit(y)) {
          ++rows;
          EXPECT_EQ(y / cell.height, line / 16) << y;
        }
      for (int x = 0; x < image.width; ++x)
        if (columnLit(x)) {
          ++columns;
          EXPECT_EQ(x / cell.width, line % 640 / 8) << x;
        }
      // A pixel is stray only if it is outside both the line's cell row and its cell column, as
      // each line is lit through every cell of its own row or column.
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          stray += image.at(x, y) != 0 && y / cell.height != line / 16 &&
                   x / cell.width != line % 640 / 8;
      EXPECT_GE(rows, 1);
      // The cell height over 16, rounded up: a line may be one row thick at 12 pixels and two at
      // 17 or 32. It is kept, but not thickened more than the scale calls for.
      EXPECT_LE(rows, (cell.height + 15) / 16);
      EXPECT_GE(columns, 1);
      EXPECT_LE(columns, (cell.width + 7) / 8);
      EXPECT_EQ(stray, 0);
    }
  }
}

TEST(ScaleCellRows, EnlargingRepeatsPixels) {
  const Framebuffer picture = randomPicture(5);
  const IndexedImage image = scaleCellRows(picture, 2, 2, CellSize{16, 32});
  // Twice the size each way makes each pixel a 2 by 2 block, and cell row 2 begins at picture row
  // 32.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) ASSERT_EQ(image.at(x, y), picture.at(x / 2, 32 + y / 2));
}

// ---- kitty

TEST(Base64, EncodesTheStandardVectors) {
  // One and two bytes left over give two and one padding signs. The last case is built with its
  // length, as the zero byte would otherwise end the string, and its output has both / and + in
  // it.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text);
}

// Collects six bits a character and gives out a byte once eight are there. For "Zg==", 25 and 32
// make 1632 in twelve bits; shifted right by four that is 102, the letter f. The four bits left
// over are dropped at the padding.
std::string unbase64(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t v = alphabet.find(c);
    EXPECT_NE(v, std::string::npos);
    bits = bits << 6 | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // The mask drops bits of bytes already given out, which are still in the upper part of
      // `bits`.
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

struct KittyTransfer {
  std::map<std::string, std::string> keys;  // of the first chunk
  std::string payload;
  int chunks = 0;
};

// Joins the chunks of one image into a single payload. A chunk with m=1 promises another; any
// other value, or no m at all, ends the loop.
KittyTransfer readKitty(const std::string& s) {
  KittyTransfer t;
  std::size_t at = 0;
  bool more = true;
  while (more) {
    // Compared at exactly this position, so chunks must follow one another with no bytes between
    // them.
    EXPECT_EQ(s.compare(at, 3, "\x1b_G"), 0) << "chunk " << t.chunks;
    const std::size_t semicolon = s.find(';', at);
    const std::size_t end = s.find("\x1b\\", at);
    const std::string control = s.substr(at + 3, semicolon - at - 3);
    const std::string data = s.substr(semicolon + 1, end - semicolon - 1);
    // The kitty protocol allows at most 4096 bytes of payload in a chunk.
    EXPECT_LE(data.size(), 4096u);
    std::map<std::string, std::string> keys;
    for (std::size_t k = 0; k < control.size();) {
      // After the last pair no comma is found, so the end of the control data is taken instead and
      // the loop ends.
      const std::size_t comma = std::min(control.find(',', k), control.size());
      const std::string pair = control.substr(k, comma - k);
      keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      k = comma + 1;
    }
    if (t.chunks == 0) t.keys = keys;
    more = keys["m"] == "1";
    t.payload += data;
    ++t.chunks;
    at = end + 2;
  }
  // Nothing may follow the last chunk.
  EXPECT_EQ(at, s.size());
  return t;
}

// A PNG of the 16 VGA colours back to palette indices, at whatever size it has.
IndexedImage pngToImage(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0);
  // Set between the two libpng calls: the first has read the header, the second converts to this
  // format. The buffer size below depends on it, at three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  IndexedImage decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t p = 0; p + 2 < rgb.size(); p += 3) {
    // Searches the palette for the exact colour. One that is not in it leaves the index at 16,
    // which the check below reports.
    std::size_t index = 0;
    while (index < 16 && !(vgaPalette[index][0] == rgb[p] && vgaPalette[index][1] == rgb[p + 1] &&
                           vgaPalette[index][2] == rgb[p + 2]))
      ++index;
    EXPECT_LT(index, 16u);
    decoded.pixels.push_back(static_cast<std::uint8_t>(index));
  }
  return decoded;
}

TEST(Kitty, SendsThePictureAsAPngInChunks) {
  const Framebuffer picture = randomPicture(6);  // noise: a large PNG, many chunks
  const KittyTransfer t = readKitty(kittyImage(scaleCellRows(picture, 0, 30, {}), 80, 30, 1, 0));
  // Noise of 16 colours can't be packed below about four bits a pixel, some 153,600 bytes, or
  // about 50 chunks of base64.
  EXPECT_GT(t.chunks, 10);
  EXPECT_EQ(t.keys.at("a"), "T");
  EXPECT_EQ(t.keys.at("f"), "100");
  // C=1 keeps the terminal's cursor where it is, and q=2 stops the terminal from answering, which
  // would otherwise arrive as input.
  EXPECT_EQ(t.keys.at("C"), "1");
  EXPECT_EQ(t.keys.at("q"), "2");
  EXPECT_EQ(t.keys.at("c"), "80");
  EXPECT_EQ(t.keys.at("r"), "30");
  EXPECT_EQ(t.keys.at("h"), "480");
  const IndexedImage sent = pngToImage(unbase64(t.payload));
  ASSERT_EQ(sent.width, 640);
  ASSERT_EQ(sent.height, 480);
  // The size was asserted first, so the comparison stays within the picture's own 640 by 480
  // pixels.
  EXPECT_TRUE(std::equal(sent.pixels.begin(), sent.pixels.end(), picture.data()));
}

// The image goes at the pixel size of the cells it covers, so the terminal shows it unscaled.
TEST(Kitty, SendsTheImageAtItsOwnPixelSize) {
  const Framebuffer picture = randomPicture(7);
  // The last two cell rows at 10 by 20 pixels: 80 * 10 = 800 wide and 2 * 20 = 40 high, the size
  // that w, h and the PNG must all give.
  const IndexedImage band = scaleCellRows(picture, 28, 2, CellSize{10, 20});
  const KittyTransfer t = readKitty(kittyImage(band, 80, 2, 128, 1));
  EXPECT_EQ(t.keys.at("i"), "128");
  EXPECT_EQ(t.keys.at("z"), "1");
  EXPECT_EQ(t.keys.at("c"), "80");
  EXPECT_EQ(t.keys.at("r"), "2");
  EXPECT_EQ(t.keys.at("w"), "800");
  EXPECT_EQ(t.keys.at("h"), "40");
  const IndexedImage sent = pngToImage(unbase64(t.payload));
  ASSERT_EQ(sent.width, 800);
  ASSERT_EQ(sent.height, 40);
  EXPECT_EQ(sent.pixels, band.pixels);
}

// ---- which protocol

// The replies, each a whole sequence as the key decoder delimits them.
TerminalReplies repliesTo(const std::vector<std::string>& sequences) {
  TerminalReplies replies;
  // What take returns is ignored on purpose: some cases hold sequences that are refused, and only
  // the state afterwards counts.
  for (const std::string& sequence : sequences) replies.take(sequence);
  return replies;
}

TEST(TerminalReplies, TellWhatTheTerminalShows) {
  // Only the device attributes, ending in c, make the replies complete; the same text without the
  // c counts for nothing. A kitty answer counts only with OK, and a colour report only if it gives
  // the 24-bit colour back and not a palette number.
  const struct {
    std::vector<std::string> replies;
    bool complete, sixel, kitty, trueColour;
  } cases[] = {
      {{"\x1b[?62;4;6c"}, true, true, false, false},
      {{"\x1b[?63;1;2;4;6;9;15;22c"}, true, true, false, false},
      {{"\x1b[?64;1;2;6;9;15;18;21;22c"}, true, false, false, false},
      {{"\x1b[?62;14c"}, true, false, false, false},
      {{"\x1b[?1;2c"}, true, false, false, false},
      {{"\x1b[?4c"}, true, false, false, false},  // 4 as the class is no sixel
      {{"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, true, false, true, false},
      {{"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", "\x1b[?62c"}, true, false, false, false},
      {{"\x1b[?62;4"}, false, false, false, false},
      {{"\x1b_Gi=31;OK\x1b\\"}, false, false, true, false},
      // 24-bit colour: the colour asked back as it was set (either notation), or a capability.
      {{"\x1bP1$r0;48:2::1:2:3m\x1b\\", "\x1b[?62c"}, true, false, false, true},
      {{"\x1bP1$r0;48;2;1;2;3m\x1b\\", "\x1b[?62c"}, true, false, false, true},
      {{"\x1bP1$r48:2:1:2:3m\x1b\\", "\x1b[?62c"}, true, false, false, true},
      {{"\x1bP1$r0;48;5;16m\x1b\\", "\x1b[?62c"}, true, false, false, false},
      {{"\x1bP0$r\x1b\\", "\x1b[?62c"}, true, false, false, false},
      {{"\x1bP1+r5463\x1b\\", "\x1b[?62c"}, true, false, false, true},
      {{"\x1bP1+r524742=382F382F38\x1b\\", "\x1b[?62c"}, true, false, false, true},
      {{"\x1bP0+r5463\x1b\\", "\x1bP0+r524742\x1b\\", "\x1b[?62c"}, true, false, false, false},
      // Nothing counts once the device attributes have ended the replies.
      {{"\x1b[?62c", "\x1b_Gi=31;OK\x1b\\", "\x1bP1+r5463\x1b\\"}, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.replies));
    const TerminalReplies r = repliesTo(c.replies);
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_EQ(r.sixel, c.sixel);
    EXPECT_EQ(r.kitty, c.kitty);
    EXPECT_EQ(r.trueColour, c.trueColour);
  }
}

TEST(TerminalReplies, TakeOnlyReplies) {
  TerminalReplies replies;
  // Among these is a report of a mode other than 80, which must be refused although it has the
  // form of the one taken below.
  for (const char* other :
       {"\x1b[A", "\x1b[?1;2$y", "\x1b]11;rgb:0/0/0\x07", "\x1bx", "\x1b[6;16;8t"})
    EXPECT_FALSE(replies.take(other)) << testing::PrintToString(std::string(other));
  EXPECT_TRUE(replies.take("\x1b[?80;1$y"));
  EXPECT_TRUE(replies.take("\x1b[?62c"));
  EXPECT_FALSE(replies.take("\x1b[?62c")) << "the replies are complete";
}

TEST(TerminalReplies, TellTheSixelDisplayMode) {
  const std::pair<std::string, int> cases[] = {
      {"\x1b[?80;1$y", 1}, {"\x1b[?80;2$y", 2}, {"\x1b[?80;0$y", 0}, {"\x1b[?80;12$y", 0}};
  for (const auto& [reply, mode] : cases) {
    const TerminalReplies r = repliesTo({reply, "\x1b[?62;4c"});
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.sixelDisplayMode, mode) << testing::PrintToString(reply);
  }
  EXPECT_EQ(repliesTo({"\x1b[?62;4c"}).sixelDisplayMode, 0);
}

TEST(TerminalReplies, KittyIsPreferredToSixel) {
  // This terminal offers both; the sixel attribute alone, or neither, gives the other two results.
  EXPECT_EQ(repliesTo({"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;4c"}).protocol(), GraphicsProtocol::kitty);
  EXPECT_EQ(repliesTo({"\x1b[?62;4c"}).protocol(), GraphicsProtocol::sixel);
  EXPECT_EQ(repliesTo({"\x1b[?62c"}).protocol(), GraphicsProtocol::braille);
}

// The query ends with the device attributes, which every terminal answers, and leaves no
// colour set.
TEST(TerminalQuery, EndsWithTheDeviceAttributesAndLeavesNoColourSet) {
  const std::string query(terminalQuery());
  EXPECT_EQ(query.substr(query.size() - 3), "\x1b[c");
  const std::size_t set = query.find("\x1b[48;2;1;2;3m");
  ASSERT_NE(set, std::string::npos);
  // The colour must be asked back while it is set and reset only afterwards; a reset in between
  // would make the terminal report no colour.
  EXPECT_GT(query.find("\x1b[0m", set), query.find("\x1bP$qm\x1b\\", set));
}

TEST(InsideMultiplexer, RecognisesTmuxAndScreen) {
  const struct {
    // The values of the environment variables, null where one is not set. An empty value counts
    // the same as none.
    const char *tmux, *sty, *term;
    bool inside;
  } cases[] = {
      {"/tmp/tmux-0/default,1,0", nullptr, "xterm", true},
      {nullptr, "123.pts-0.host", "xterm", true},
      {nullptr, nullptr, "screen-256color", true},
      {nullptr, nullptr, "tmux-256color", true},
      {nullptr, nullptr, "xterm-256color", false},
      {"", "", "xterm", false},
      {nullptr, nullptr, nullptr, false},
  };
  // The last case streams a null pointer if it fails, which gtest prints as (null).
  for (const auto& c : cases)
    EXPECT_EQ(insideMultiplexer(c.tmux, c.sty, c.term), c.inside) << c.term;
}

}  // namespace
}  // namespace orma
