/*
 * Converts UTF-8 text to the bytes of an 8-bit terminal set, and single bytes of that set back to
 * characters, through iconv descriptors held by a Converter. The constructor decides once: without
 * a Converter, encode copies its input and upperHalf gives all zeros. With one, encode passes
 * ASCII through and asks Converter::of for every other character. That tries the exact conversion,
 * then standIn, then transliteration, then "?", and remembers the answer. localeKeepsUtf8 stands
 * apart and judges locale names alone.
 */
#include "display/terminal_charset.hpp"

#include <iconv.h>

#include <bit>
#include <map>

#include "records/cp866.hpp"

namespace orma {

namespace {

constexpr char32_t boxFirst = U'\u2500', boxLast = U'\u257F';
constexpr char32_t blockFirst = U'\u2580', blockLast = U'\u259F';
constexpr char32_t brailleFirst = U'\u2800', brailleLast = U'\u28FF';

// Box drawing characters that are lines across only, or up and down only.
bool horizontalOnly(char32_t c) {
  return c == U'─' || c == U'━' || c == U'═' || (c >= U'┄' && c <= U'┅') ||
         (c >= U'┈' && c <= U'┉') || (c >= U'╌' && c <= U'╍') || c == U'╴' || c == U'╶' ||
         c == U'╸' || c == U'╺' || c == U'╼' || c == U'╾';
}

bool verticalOnly(char32_t c) {
  return c == U'│' || c == U'┃' || c == U'║' || (c >= U'┆' && c <= U'┇') ||
         (c >= U'┊' && c <= U'┋') || (c >= U'╎' && c <= U'╏') || c == U'╵' || c == U'╷' ||
         c == U'╹' || c == U'╻' || c == U'╽' || c == U'╿';
}

// A braille character by the shape of its dots: one dot ".", one row of dots "-", one column
// "|", anything more "*".
char brailleStandIn(char32_t c) {
  const unsigned dots = static_cast<unsigned>(c - brailleFirst);
  if (dots == 0) return ' ';
  // Dot rows 0-3: bits 0/3, 1/4, 2/5, 6/7.
  constexpr unsigned rowBits[4] = {0x09, 0x12, 0x24, 0xC0};
  constexpr unsigned leftColumn = 0x47, rightColumn = 0xB8;
  int rows = 0;
  for (const unsigned bits : rowBits) rows += (dots & bits) != 0;
  // Must come before the row test: a single dot also fills just one row and would turn into "-".
  // Bits 0 and 3 (U+2809) share a row and give "-"; bits 0 and 1 (U+2803) fill two rows of the
  // left column and give "|".
  if (std::popcount(dots) == 1) return '.';
  if (rows == 1) return '-';
  if ((dots & leftColumn) == 0 || (dots & rightColumn) == 0) return '|';
  return '*';
}

// One conversion of `in` through `cd`; empty when it fails.
std::string convert(iconv_t cd, std::string_view in) {
  // Puts the descriptor back in its initial state, as an earlier conversion that failed may have
  // left it midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[32];
  char* from = const_cast<char*>(in.data());
  std::size_t fromLeft = in.size();
  char* to = buffer;
  std::size_t toLeft = sizeof buffer;
  if (iconv(cd, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || fromLeft != 0)
    return {};
  // A call without input writes the bytes a stateful set needs to return to its initial state, so
  // that each result stands on its own.
  if (iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buffer, static_cast<std::size_t>(to - buffer));
}

bool keepsUtf8(std::string_view codeset) {
  return codeset.empty() || codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" ||
         codeset == "ANSI_X3.4-1968";
}

// A set's name as the C library compares them: letters and digits only, in lower case.
std::string normalCodeset(std::string_view name) {
  std::string normal;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z')
      normal += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      normal += c;
  }
  return normal;
}

}  // namespace

bool localeKeepsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view name = "C";
  for (const char* set : {lcAll, lcCtype, lang})
    if (set != nullptr && *set != '\0') {
      name = set;
      break;
    }
  if (name == "C" || name == "POSIX") return true;
  // language[_territory][.set][@modifier]
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  // Without an "@" the length wraps to a huge number, which substr cuts to the end of the name.
  // "ru_RU.UTF-8@x" gives "UTF-8", which normalCodeset turns into "utf8".
  const std::string_view set = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  return normalCodeset(set) == "utf8";
}

char standIn(char32_t c) {
  if (c >= boxFirst && c <= boxLast) return horizontalOnly(c) ? '-' : verticalOnly(c) ? '|' : '+';
  if (c >= blockFirst && c <= blockLast) return '#';
  if (c >= brailleFirst && c <= brailleLast) return brailleStandIn(c);
  return 0;
}

struct TerminalCharset::Converter {
  iconv_t exact = reinterpret_cast<iconv_t>(-1);
  iconv_t approximate = reinterpret_cast<iconv_t>(-1);
  iconv_t reading = reinterpret_cast<iconv_t>(-1);
  // Mutable because of() is const yet fills it. Map nodes do not move, so a returned reference
  // outlives later insertions.
  mutable std::map<char32_t, std::string> known;  // characters converted so far

  ~Converter() {
    for (const iconv_t cd : {exact, approximate, reading})
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }

  const std::string& of(char32_t c) const {
    auto [at, added] = known.try_emplace(c);
    if (!added) return at->second;
    std::string utf8;
    appendUtf8(utf8, c);
    std::string bytes = convert(exact, utf8);
    if (bytes.empty()) {
      // Asked before the transliteration, so that lines, blocks and braille get the look-alikes
      // chosen here and not the C library's choice.
      if (const char s = standIn(c); s != 0) {
        bytes = std::string(1, s);
      } else {
        bytes = approximate != reinterpret_cast<iconv_t>(-1) ? convert(approximate, utf8) : "";
        if (bytes.empty()) bytes = "?";
      }
    }
    at->second = std::move(bytes);
    return at->second;
  }
};

TerminalCharset::TerminalCharset(std::string_view codeset) {
  if (keepsUtf8(codeset)) return;
  const std::string name(codeset);
  auto converter = std::make_unique<Converter>();
  converter->exact = iconv_open(name.c_str(), "UTF-8");
  // Without an exact conversion converter_ stays null and UTF-8 is kept. The other two descriptors
  // may fail to open: of() and upperHalf() test for that.
  if (converter->exact == reinterpret_cast<iconv_t>(-1)) return;
  converter->approximate = iconv_open((name + "//TRANSLIT").c_str(), "UTF-8");
  // The byte order is named so that iconv writes no byte order mark, which would spoil the
  // four-byte test in upperHalf.
  converter->reading = iconv_open("UTF-32LE", name.c_str());
  converter_ = std::move(converter);
}

// Defined here, where Converter is complete, as unique_ptr needs to delete it.
TerminalCharset::~TerminalCharset() = default;

std::string TerminalCharset::encode(std::string_view utf8) const {
  if (!converter_) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    // The loop relies on decodeUtf8 to move i past the character; nothing else advances it on this
    // path.
    out += converter_->of(detail::decodeUtf8(utf8, i));
  }
  return out;
}

std::array<char32_t, 128> TerminalCharset::upperHalf() const {
  std::array<char32_t, 128> table{};
  if (!converter_ || converter_->reading == reinterpret_cast<iconv_t>(-1)) return table;
  for (std::size_t b = 0; b < table.size(); ++b) {
    const char byte = static_cast<char>(0x80 + b);
    const std::string utf32 = convert(converter_->reading, std::string_view(&byte, 1));
    if (utf32.size() != 4) continue;
    char32_t c = 0;
    // Little-endian, so the last byte is the highest: 10 04 00 00 (hex) gives U+0410.
    for (int k = 3; k >= 0; --k)
      c = c << 8 | static_cast<unsigned char>(utf32[static_cast<std::size_t>(k)]);
    table[b] = c;
  }
  return table;
}

}  // namespace orma
