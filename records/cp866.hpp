// Code page 866: the program's one-byte text.
//
// Texts are written in the sources as readable UTF-8 literals and become code page 866 bytes at
// compile time with the `_cp` literal: "ПРОГРАММА"_cp is a std::string_view of 9 bytes. A
// character that has no code page 866 byte is a compile error. At run time the same table maps
// bytes back to Unicode for the terminal and for UTF-8 output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orma {

/// Unicode of every code page 866 byte as a PC shows it: 0x01-0x1F and 0x7F as their glyphs
/// (so no byte is ever a control character on a terminal), 0x00 as a blank.
inline constexpr std::array<char32_t, 256> cp866Unicode = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
  for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(i)] = low[i];
  for (int i = 32; i < 127; ++i) t[static_cast<std::size_t>(i)] = static_cast<char32_t>(i);
  t[127] = U'\u2302';
  for (int i = 0; i < 48; ++i)
    t[static_cast<std::size_t>(0x80 + i)] = static_cast<char32_t>(0x410 + i);  // А-Я, а-п
  constexpr char32_t graphics[48] = {U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣',
                                     U'║', U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',
                                     U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═',
                                     U'╬', U'╧', U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
                                     U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀'};
  for (int i = 0; i < 48; ++i) t[static_cast<std::size_t>(0xB0 + i)] = graphics[i];
  for (int i = 0; i < 16; ++i)
    t[static_cast<std::size_t>(0xE0 + i)] = static_cast<char32_t>(0x440 + i);  // р-я
  constexpr char32_t high[16] = {U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў',
                                 U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0'};
  for (int i = 0; i < 16; ++i) t[static_cast<std::size_t>(0xF0 + i)] = high[i];
  return t;
}();

/// The code page 866 byte of a Unicode character; -1 when it has none. ASCII, control
/// characters included, maps to itself.
constexpr int cp866Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int b = 0x80; b < 256; ++b)
    if (cp866Unicode[static_cast<std::size_t>(b)] == c) return b;
  return -1;
}

/// What the first byte of a UTF-8 sequence says: how many continuation bytes follow (-1: the
/// byte starts no sequence), the value bits it holds, and the least value a sequence so long
/// may give (less is an overlong form).
struct Utf8Lead {
  int extra;
  char32_t bits;
  char32_t least;
};

constexpr Utf8Lead utf8Lead(unsigned char b) {
  if (b < 0x80) return {0, b, 0};
  if ((b >> 5) == 0x6) return {1, b & 0x1Fu, 0x80};
  if ((b >> 4) == 0xE) return {2, b & 0x0Fu, 0x800};
  if ((b >> 3) == 0x1E) return {3, b & 0x07u, 0x10000};
  return {-1, 0, 0};
}

/// True when `c`, decoded from a sequence whose least value is `least`, is a character: not an
/// overlong form, not a surrogate, not beyond Unicode.
constexpr bool utf8Character(char32_t c, char32_t least) {
  return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

namespace detail {

/// Decodes one UTF-8 sequence at s[i], advancing i. Malformed input gives U+FFFD.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const Utf8Lead lead = utf8Lead(byte(i));
  const int extra = lead.extra;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return U'\uFFFD';
  }
  char32_t c = lead.bits;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b >> 6) != 0x2) {
      i += static_cast<std::size_t>(k);
      return U'\uFFFD';
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8Literal S>
consteval std::size_t cp866Length() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < S.view().size();) {
    detail::decodeUtf8(S.view(), i);
    ++n;
  }
  return n;
}

// Not constexpr on purpose: calling it in a constant evaluation is the compile error for a
// character without a code page 866 byte.
inline void characterHasNoCp866Byte() {}

template <Utf8Literal S>
struct Cp866Text {
  static constexpr std::array<char, cp866Length<S>()> bytes = [] {
    std::array<char, cp866Length<S>()> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < S.view().size();) {
      const int b = cp866Byte(decodeUtf8(S.view(), i));
      if (b < 0) characterHasNoCp866Byte();
      out[n++] = static_cast<char>(static_cast<unsigned char>(b));
    }
    return out;
  }();
};

}  // namespace detail

/// "текст"_cp: the code page 866 bytes of a UTF-8 literal, converted at compile time.
template <detail::Utf8Literal S>
consteval std::string_view operator""_cp() {
  return {detail::Cp866Text<S>::bytes.data(), detail::Cp866Text<S>::bytes.size()};
}

/// Appends the UTF-8 form of one Unicode character.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/// The UTF-8 form of one character of the Basic Multilingual Plane: its 1 to 3 bytes, and in
/// the last of four bytes their count.
using Utf8Bytes = std::array<char, 4>;

constexpr Utf8Bytes utf8BytesOf(char32_t c) {
  if (c < 0x80) return {static_cast<char>(c), 0, 0, 1};
  if (c < 0x800)
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0, 2};
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F)), 3};
}

/// The UTF-8 form of every code page 866 byte's glyph (all of them in the Basic Multilingual
/// Plane): a conversion takes one entry per byte.
inline constexpr std::array<Utf8Bytes, 256> cp866Utf8 = [] {
  std::array<Utf8Bytes, 256> t{};
  for (std::size_t b = 0; b < t.size(); ++b) t[b] = utf8BytesOf(cp866Unicode[b]);
  return t;
}();

/// cp866Utf8 with the bytes `kept` standing for themselves instead of for their glyphs.
consteval std::array<Utf8Bytes, 256> cp866Utf8Keeping(std::initializer_list<char> kept) {
  std::array<Utf8Bytes, 256> t = cp866Utf8;
  for (const char c : kept)
    t[static_cast<unsigned char>(c)] = utf8BytesOf(static_cast<char32_t>(c));
  return t;
}

/// Appends the UTF-8 of code page 866 text, each byte as its entry of `table` (cp866Utf8 or one
/// made from it); an entry of count 0 leaves its byte out.
inline void appendUtf8FromCp866(std::string& out, std::string_view cp866,
                                const std::array<Utf8Bytes, 256>& table) {
  // Each byte takes at most three bytes of UTF-8, written four at a time from the table.
  const std::size_t start = out.size();
  out.resize(start + 3 * cp866.size() + 1);
  char* to = out.data() + start;
  for (const char ch : cp866) {
    const Utf8Bytes& bytes = table[static_cast<unsigned char>(ch)];
    std::memcpy(to, bytes.data(), bytes.size());
    to += bytes[3];
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

/// UTF-8 of code page 866 text, every byte as its glyph (no control characters).
inline std::string utf8FromCp866(std::string_view cp866) {
  std::string out;
  appendUtf8FromCp866(out, cp866, cp866Utf8);
  return out;
}

/// Code page 866 of UTF-8 text; a character without a code page 866 byte becomes '?'.
inline std::string cp866FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const int b = cp866Byte(detail::decodeUtf8(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace orma
