// Build-time converter: a PC screen font (PSF 1 or 2, gzip-compressed or plain) with a Unicode
// table becomes the C++ table of the 256 code page 866 glyphs of 8 x 16 pixels.
//
//   orma_psf2font FONT.psf.gz OUTPUT.cpp
//
// Every code page 866 byte is looked up by its Unicode (records/cp866.hpp); byte 0 is a blank
// glyph. A character the font does not have fails the conversion, naming it.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/font.hpp"
#include "records/cp866.hpp"

namespace {

using orma::Glyph;
using orma::glyphHeight;
using orma::glyphWidth;

struct ScreenFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyphOf;  // first glyph that lists the character
};

std::vector<std::uint8_t> readCompressed(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (in == nullptr) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    const int n = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) {
      gzclose(in);
      throw std::runtime_error("cannot decompress " + path);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  gzclose(in);
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void need(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Decodes one UTF-8 character of a PSF 2 Unicode table at b[i], advancing i.
char32_t utf8At(const std::vector<std::uint8_t>& b, std::size_t& i) {
  const std::uint8_t b0 = b[i];
  const int extra = b0 < 0x80           ? 0
                    : (b0 >> 5) == 0x6  ? 1
                    : (b0 >> 4) == 0xE  ? 2
                    : (b0 >> 3) == 0x1E ? 3
                                        : -1;
  need(extra >= 0 && i + static_cast<std::size_t>(extra) < b.size(),
       "bad UTF-8 in the Unicode table");
  char32_t c = extra == 0 ? b0 : static_cast<char32_t>(b0 & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (b[i + static_cast<std::size_t>(k)] & 0x3Fu);
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

ScreenFont parse(const std::vector<std::uint8_t>& b) {
  ScreenFont font;
  std::size_t count = 0, glyphBytes = 0, glyphsAt = 0;
  unsigned width = 0, height = 0;
  bool psf2 = false, hasTable = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    count = (b[2] & 0x01) ? 512 : 256;
    hasTable = (b[2] & 0x06) != 0;
    width = glyphWidth;
    height = b[3];
    glyphBytes = b[3];
    glyphsAt = 4;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    psf2 = true;
    glyphsAt = le32(b, 8);
    hasTable = (le32(b, 12) & 0x01) != 0;
    count = le32(b, 16);
    glyphBytes = le32(b, 20);
    height = le32(b, 24);
    width = le32(b, 28);
  } else {
    throw std::runtime_error("not a PSF screen font");
  }
  need(width == glyphWidth && height == glyphHeight && glyphBytes == glyphHeight,
       "the font's glyphs are not 8 x 16 pixels");
  need(hasTable, "the font has no Unicode table");
  const std::size_t tableAt = glyphsAt + count * glyphBytes;
  need(tableAt <= b.size(), "the font is cut short");
  for (std::size_t g = 0; g < count; ++g) {
    Glyph glyph{};
    for (std::size_t r = 0; r < glyphHeight; ++r) glyph[r] = b[glyphsAt + g * glyphBytes + r];
    font.glyphs.push_back(glyph);
  }
  // Each glyph's entry lists single characters, then sequences (which are not needed here),
  // and ends with a terminator.
  std::size_t i = tableAt;
  for (std::size_t g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      need(i < b.size(), "the Unicode table is cut short");
      char32_t c = 0;
      if (psf2) {
        if (b[i] == 0xFF) {
          ++i;
          break;
        }
        if (b[i] == 0xFE) {
          ++i;
          inSequence = true;
          continue;
        }
        c = utf8At(b, i);
      } else {
        need(i + 1 < b.size(), "the Unicode table is cut short");
        c = static_cast<char32_t>(b[i] | b[i + 1] << 8);
        i += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) {
          inSequence = true;
          continue;
        }
      }
      if (!inSequence) font.glyphOf.emplace(c, g);
    }
  }
  return font;
}

// Shapes a font may list under a neighbouring code point: the PC's pointing triangles of
// bytes 0x10 and 0x11 are often given only as the plain triangles.
std::optional<std::size_t> findGlyph(const ScreenFont& font, char32_t c) {
  if (auto it = font.glyphOf.find(c); it != font.glyphOf.end()) return it->second;
  static const std::map<char32_t, char32_t> alternative = {
      {U'\u25BA', U'\u25B6'},  // ► black right-pointing pointer, ▶ triangle
      {U'\u25C4', U'\u25C0'},  // ◄ black left-pointing pointer, ◀ triangle
  };
  if (auto alt = alternative.find(c); alt != alternative.end())
    if (auto it = font.glyphOf.find(alt->second); it != font.glyphOf.end()) return it->second;
  return std::nullopt;
}

std::string hex(unsigned v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

std::string generate(const ScreenFont& font, const std::string& source) {
  std::ostringstream out;
  out << "// Generated at build time from " << source << "; do not edit.\n"
      << "#include \"display/font.hpp\"\n\n"
      << "namespace orma {\n\n"
      << "const std::array<Glyph, 256> font8x16 = {{\n";
  std::string missing;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = orma::cp866Unicode[static_cast<std::size_t>(byte)];
    Glyph glyph{};  // byte 0 stays blank
    if (byte != 0) {
      if (auto g = findGlyph(font, c)) {
        glyph = font.glyphs[*g];
      } else {
        missing += " 0x" + hex(static_cast<unsigned>(byte), 2) + " (U+" +
                   hex(static_cast<unsigned>(c), 4) + ")";
        continue;
      }
    }
    out << "    {{";
    for (std::size_t r = 0; r < glyphHeight; ++r)
      out << (r ? ", " : "") << "0x" << hex(glyph[r], 2);
    out << "}},  // 0x" << hex(static_cast<unsigned>(byte), 2) << "\n";
  }
  if (!missing.empty())
    throw std::runtime_error("the font has no glyph for code page 866 byte(s)" + missing);
  out << "}};\n\n}  // namespace orma\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT.psf[.gz] OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  try {
    const std::string text = generate(parse(readCompressed(argv[1])), argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
