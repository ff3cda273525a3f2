/*
 * Decodes input one byte at a time with a state machine whose state lives in the decoder, so a
 * character or sequence may arrive split over several reads. feed() first decides whether the byte
 * cuts the sequence under way, then hands it to the UTF-8, escape sequence or fresh-start branch.
 * A finished escape sequence stays in completed_ until the next byte is fed.
 */
#include "terminal/keys.hpp"

#include "records/cp866.hpp"

namespace orma {

namespace {

constexpr unsigned char escapeByte = 0x1B, bellByte = 0x07;
constexpr std::size_t longestKeptSequence = 512;

}  // namespace

// Mouse reports and UTF-8 fall to the default: a report may hold any byte, and feed() checks
// continuation bytes itself. ESC is no control byte here, since it begins a new sequence or may
// end a string.
bool KeyDecoder::cutsSequence(unsigned char byte) const {
  const bool control = byte < 0x20 && byte != escapeByte;
  switch (state_) {
    case State::escape: return control;
    case State::csi:
    case State::ss3: return control || byte >= 0x7F;
    case State::string: return control && byte != bellByte;
    default: return false;
  }
}

std::optional<Key> KeyDecoder::feed(unsigned char byte) {
  completed_.clear();
  if (cutsSequence(byte)) state_ = State::ground;
  if (state_ == State::utf8) {
    if ((byte >> 6) == 0x2) return continueCharacter(byte);
    state_ = State::ground;  // a cut character is dropped; the byte starts anew
  }
  if (state_ != State::ground) {
    // Past the limit, bytes are still followed to find the end of the sequence, but no longer
    // stored.
    if (sequence_.size() < longestKeptSequence)
      sequence_ += static_cast<char>(byte);
    else
      overlong_ = true;
    std::optional<Key> key = continueSequence(byte);
    // A byte fed again from the stringEscape case may have filled completed_ already; the empty()
    // test keeps this outer call from swapping it away.
    if (state_ == State::ground && completed_.empty() && !overlong_) completed_.swap(sequence_);
    return key;
  }
  return startAfresh(byte);
}

void KeyDecoder::beginSequence() {
  state_ = State::escape;
  sequence_.assign(1, static_cast<char>(escapeByte));
  overlong_ = false;
}

std::optional<Key> KeyDecoder::character(char32_t c) {
  const int code = cp866Byte(c);
  return Key{Key::Kind::character, static_cast<char>(code < 0 ? '?' : code)};
}

std::optional<Key> KeyDecoder::continueCharacter(unsigned char byte) {
  // Each byte adds six bits: for 0xD0 0x90, lead bits 0x10 give 0x10 << 6 | 0x10 = 0x410.
  utf8_ = utf8_ << 6 | (byte & 0x3Fu);
  if (--remaining_ > 0) return std::nullopt;
  state_ = State::ground;
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  if (!utf8Character(utf8_, utf8Least_)) return std::nullopt;
  return character(utf8_);
}

void KeyDecoder::afterEscape(unsigned char byte) {
  switch (byte) {
    case '[':
      state_ = State::csi;
      csiStart_ = true;
      break;
    case 'O': state_ = State::ss3; break;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X': state_ = State::string; break;
    case escapeByte: beginSequence(); break;
    default: state_ = State::ground;  // Alt with a key, or a lone escape sequence: dropped
  }
}

std::optional<Key> KeyDecoder::continueSequence(unsigned char byte) {
  switch (state_) {
    case State::escape: afterEscape(byte); break;
    case State::csi:
      if (byte == escapeByte) {
        beginSequence();
      } else if (csiStart_ && byte == 'M') {
        state_ = State::mouse;  // a mouse report: three more bytes of any value
        remaining_ = 3;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        // An M after a parameter, as in ESC [ 2 M, ends here: the 2 has already cleared csiStart_.
        state_ = State::ground;
      }
      csiStart_ = false;
      break;
    case State::mouse:
      if (--remaining_ == 0) state_ = State::ground;
      break;
    case State::ss3:
      if (byte == escapeByte)
        beginSequence();
      else
        state_ = State::ground;
      break;
    case State::string:
      if (byte == escapeByte) state_ = State::stringEscape;
      if (byte == bellByte) state_ = State::ground;
      break;
    case State::stringEscape:
      if (byte == '\\') {
        state_ = State::ground;
        break;
      }
      // This ESC did not close the string but begins a new sequence. beginSequence() discards the
      // byte the outer feed() stored, so feeding it again does not keep it twice.
      beginSequence();
      return feed(byte);
    case State::ground:
    case State::utf8: break;
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::startAfresh(unsigned char byte) {
  // Read and cleared on every fresh byte, so only an LF directly after a CR is swallowed: CR LF LF
  // gives two Enters.
  const bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  switch (byte) {
    case escapeByte: beginSequence(); return std::nullopt;
    case '\r': afterCarriageReturn_ = true; return Key{Key::Kind::enter};
    case '\n':
      if (afterCarriageReturn) return std::nullopt;
      return Key{Key::Kind::enter};
    case 0x7F:
    case 0x08: return Key{Key::Kind::backspace};
    case 0x03: return Key{Key::Kind::interrupt};
    case 0x04:
    case 0x1A: return Key{Key::Kind::endOfInput};
    case 0x0C: return Key{Key::Kind::repaint};
    case '\t': return Key{Key::Kind::character, '\t'};
    default: break;
  }
  if (byte < 0x20) return std::nullopt;
  if (byte < 0x80) return Key{Key::Kind::character, static_cast<char>(byte)};
  if (eightBitSet_) {
    const char32_t c = eightBit_[byte - 0x80u];
    return c != 0 ? character(c) : std::nullopt;
  }
  const Utf8Lead lead = utf8Lead(byte);
  if (lead.extra < 0) return std::nullopt;  // not the first byte of a character
  remaining_ = lead.extra;
  utf8_ = lead.bits;
  utf8Least_ = lead.least;
  state_ = State::utf8;
  return std::nullopt;
}

}  // namespace orma
