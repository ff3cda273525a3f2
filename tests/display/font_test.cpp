/*
 * Compares glyphs of the 8 by 16 screen font with pictures drawn in the test itself. A glyph is
 * looked up in the font by its code page 866 byte, turned into rows of text and compared row by
 * row, so a failure prints the shape that was found. A second test looks only at whether a glyph
 * has set pixels at all.
 */
#include "display/font.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/cp866.hpp"

namespace orma {
namespace {

// A glyph drawn as 16 rows of '#' (set) and '.' (clear).
std::vector<std::string> art(const Glyph& glyph) {
  // Reads the pixels through glyphPixel, so a wrong bit order there fails the comparison just as a
  // wrong font row would.
  std::vector<std::string> rows;
  for (int y = 0; y < glyphHeight; ++y) {
    std::string row;
    for (int x = 0; x < glyphWidth; ++x) row += glyphPixel(glyph, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

bool blank(const Glyph& glyph) {
  // Looks at the stored rows directly, without glyphPixel: one set bit anywhere makes the glyph
  // not blank.
  for (const auto row : glyph)
    if (row != 0) return false;
  return true;
}

struct GlyphCase {
  unsigned char code;
  std::vector<std::string> rows;
};

// The cast keeps bytes from 0x80 up positive, as they index the font: Ж is 0x86, which a signed
// char would hold as -122. An empty string makes at() throw.
unsigned char code(std::string_view cp866) { return static_cast<unsigned char>(cp866.at(0)); }

TEST(ScreenFont, HoldsThePcGlyphOfEachCodePage866Byte) {
  const GlyphCase cases[] = {
      {code("A"_cp),
       {"........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.",
        "#######.", "##...##.", "##...##.", "##...##.", "##...##.", "........", "........",
        "........", "........"}},
      {code("Ж"_cp),
       {"........", "........", "##.#.##.", "##.#.##.", "##.#.##.", ".#####..", "..###...",
        ".#####..", "##.#.##.", "##.#.##.", "##.#.##.", "##.#.##.", "........", "........",
        "........", "........"}},
      {code("▓"_cp),
       {"##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#",
        ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###",
        "##.###.#", ".###.###"}},
      // The pointers of bytes 0x10 and 0x11, which the font lists as plain triangles.
      {0x10,
       {"........", "#.......", "##......", "###.....", "####....", "#####...", "######..",
        "#####...", "####....", "###.....", "##......", "#.......", "........", "........",
        "........", "........"}},
      {0x11,
       {"........", "......#.", ".....##.", "....###.", "...####.", "..#####.", ".######.",
        "..#####.", "...####.", "....###.", ".....##.", "......#.", "........", "........",
        "........", "........"}},
  };
  for (const auto& c : cases) {
    // Printed as a number, since an unsigned char would go into the trace as a raw character.
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(art(font8x16[c.code]), c.rows);
  }
}

TEST(ScreenFont, ShowsCode0AndTheBlankAsBlankAndEveryControlByteAsAGlyph) {
  EXPECT_TRUE(blank(font8x16[0]));
  EXPECT_TRUE(blank(font8x16[' ']));
  // Starts at 1 because code 0 is the one control byte that must be blank.
  for (int code = 1; code < 32; ++code)
    EXPECT_FALSE(blank(font8x16[static_cast<std::size_t>(code)])) << code;
}

}  // namespace
}  // namespace orma
