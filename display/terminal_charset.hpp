// The character set of the terminal's locale: what the painters' UTF-8 becomes on a terminal
// that uses an 8-bit set (KOI8-R, CP1251, CP866, ...), and what its typed bytes stand for.
// Conversions through the C library's iconv; no I/O.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace orma {

/// The terminal's character set, named as nl_langinfo(CODESET) names it.
class TerminalCharset {
 public:
  /// UTF-8 is kept for "UTF-8", for the C/POSIX locale's "ANSI_X3.4-1968" (most terminals are
  /// UTF-8 whatever the locale says) and for a set the C library cannot convert to.
  explicit TerminalCharset(std::string_view codeset);
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  /// True when the terminal gets UTF-8 as it is.
  bool utf8() const { return converter_ == nullptr; }
  /// The UTF-8 bytes in the terminal's set. ASCII (every escape sequence) passes unchanged; a
  /// character the set lacks becomes its stand-in: box drawing "+", "-" or "|", block and
  /// shade characters "#", braille dots by their shape, anything else the C library's
  /// transliteration or "?".
  std::string encode(std::string_view utf8) const;
  /// The character each byte 0x80-0xFF stands for in the set (0 where none), for typed keys.
  std::array<char32_t, 128> upperHalf() const;

 private:
  struct Converter;
  std::unique_ptr<Converter> converter_;
};

/// Whether the locale the environment names for characters (LC_ALL, else LC_CTYPE, else LANG,
/// the first that is set and not empty) leaves the terminal in UTF-8 without being loaded: the
/// C or POSIX locale, none, or one whose name gives UTF-8 as its set. Such a locale means
/// UTF-8 whether it is installed or not, for one that is not leaves the C locale.
bool localeKeepsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

/// The stand-in of a character that a terminal's set lacks: for box drawing, blocks, shades
/// and braille a look-alike of ASCII; 0 for any other character.
char standIn(char32_t character);

}  // namespace orma
