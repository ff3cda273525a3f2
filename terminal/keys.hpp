// Terminal input bytes to keys: a pure decoder, no I/O.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orma {

/// One key of terminal input.
struct Key {
  enum class Kind { character, enter, backspace, endOfInput, interrupt, repaint };
  Kind kind = Kind::character;
  char code = 0;  ///< the code page 866 byte of a character (a tab stays a tab)
};

/// Terminal input bytes to keys. UTF-8 characters become code page 866 bytes ('?' where there
/// is none); malformed UTF-8 (cut, overlong, surrogates) gives nothing. Escape sequences (cursor
/// and function keys, mouse reports, paste markers, answers to queries) are taken whole and give
/// nothing; a control byte or a non-ASCII byte that cannot belong to the sequence under way ends
/// it and is taken as typed. Enter is CR or LF, and an LF right after a CR belongs to it;
/// Backspace is DEL or BS; Ctrl-Z and Ctrl-D end the input; Ctrl-C interrupts; Ctrl-L asks for
/// a repaint. Other control bytes are dropped. A terminal with an 8-bit character set sends
/// each character as one byte: setEightBitCharacters() says what the bytes 0x80-0xFF stand for.
class KeyDecoder {
 public:
  /// Takes one byte; gives the key it completes, if any.
  std::optional<Key> feed(unsigned char byte);
  /// The escape sequence (from its ESC) that the last byte fed completed, such as a reply to a
  /// query; empty when it completed none, or was cut short, or ran longer than 512 bytes.
  std::string_view completedSequence() const { return completed_; }
  /// Bytes 0x80-0xFF are single characters: the Unicode character of byte 0x80 + i is
  /// characters[i] (0: none, the byte is dropped).
  void setEightBitCharacters(const std::array<char32_t, 128>& characters) {
    eightBit_ = characters;
    eightBitSet_ = true;
  }
  /// True after an ESC that nothing has followed yet: if nothing comes soon, it was the Escape
  /// key, and timeout() drops it.
  bool escapePending() const { return state_ == State::escape; }
  /// Drops what has begun (a lone ESC, a cut sequence); the next byte starts afresh.
  void timeout() { state_ = State::ground; }

 private:
  enum class State { ground, escape, csi, mouse, ss3, string, stringEscape, utf8 };
  /// True when `byte` cannot continue the sequence under way and starts afresh instead.
  bool cutsSequence(unsigned char byte) const;
  /// Takes a byte of the escape sequence under way; a key only where the byte ends a string
  /// and, read afresh, is one.
  std::optional<Key> continueSequence(unsigned char byte);
  /// Takes the byte after ESC: what kind of sequence follows.
  void afterEscape(unsigned char byte);
  /// Takes a byte that starts afresh: a key, the start of a sequence or of a character, or
  /// nothing.
  std::optional<Key> startAfresh(unsigned char byte);
  /// Enters the escape state with a new sequence that begins with this ESC.
  void beginSequence();
  /// Takes a continuation byte of a UTF-8 character: the character once it is whole.
  std::optional<Key> continueCharacter(unsigned char byte);

  /// The key of a typed character.
  static std::optional<Key> character(char32_t c);

  State state_ = State::ground;
  std::string sequence_;   // the escape sequence under way, from its ESC
  std::string completed_;  // the one the last byte completed
  bool overlong_ = false;  // the one under way is too long to keep
  std::array<char32_t, 128> eightBit_{};
  bool eightBitSet_ = false;
  int remaining_ = 0;       // bytes still due: of a UTF-8 character or a mouse report
  char32_t utf8_ = 0;       // the UTF-8 character so far
  char32_t utf8Least_ = 0;  // the least character its length may encode (less: overlong)
  bool csiStart_ = false;   // the byte after ESC [ is next
  bool afterCarriageReturn_ = false;
};

}  // namespace orma
