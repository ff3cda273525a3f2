// Feeds arbitrary terminal input to the key decoder, one byte at a time as the session does,
// with the Escape key's wait running out after some lone ESCs (the first byte says which).
// Every byte is taken without a fault or a hang, and is either passed on as the key it stands
// for or consumed by a sequence: a key that comes out is one its byte stands for (a printable
// ASCII byte is that character, Enter comes only from CR or LF, and so on), and Enter, Tab,
// Backspace, Ctrl-C, Ctrl-D, Ctrl-L and Ctrl-Z always come out (but inside the three bytes of a
// mouse report, and an LF right after a CR), since such a byte cuts any sequence short. Whatever
// came before, once the wait has run out the decoder starts afresh: the terminal's replies to the
// graphics query and to size queries give no key but come out whole as sequences, and a plain
// letter after them gives exactly that letter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "terminal/keys.hpp"

namespace {

using orma::Key;
using orma::KeyDecoder;

void require(bool condition) {
  if (!condition) std::abort();
}

// The byte a key may come from, as far as it is a single byte.
bool comesFrom(const Key& key, unsigned char byte) {
  switch (key.kind) {
    case Key::Kind::enter: return byte == '\r' || byte == '\n';
    case Key::Kind::backspace: return byte == 0x7F || byte == 0x08;
    case Key::Kind::endOfInput: return byte == 0x04 || byte == 0x1A;
    case Key::Kind::interrupt: return byte == 0x03;
    case Key::Kind::repaint: return byte == 0x0C;
    case Key::Kind::character:
      // A character completed by a byte below 0x80 is that byte itself.
      return byte >= 0x80 || (byte >= 0x20 && byte < 0x7F && key.code == static_cast<char>(byte)) ||
             (byte == '\t' && key.code == '\t');
  }
  return false;
}

// True for the bytes that give a key wherever they come (outside a mouse report).
bool alwaysAKey(unsigned char byte, bool afterCarriageReturn) {
  switch (byte) {
    case '\r':
    case '\t':
    case 0x08:
    case 0x03:
    case 0x04:
    case 0x0C:
    case 0x1A: return true;
    case '\n': return !afterCarriageReturn;
    default: return false;
  }
}

// Follows the input far enough to know which bytes belong to a mouse report: ESC [ M and then
// three bytes of any value, wherever an ESC that is not itself part of a report starts it.
class MouseReports {
 public:
  /// Takes the next byte; true when it is one of the three bytes of a report.
  bool inReport(unsigned char byte) {
    if (left_ > 0) {
      --left_;
      return true;
    }
    if (escape_ == 2 && byte == 'M') left_ = 3;
    escape_ = byte == 0x1B ? 1 : escape_ == 1 && byte == '[' ? 2 : 0;
    return false;
  }
  /// The wait after a lone ESC ran out: what follows starts afresh.
  void timeout() { escape_ = 0; }

 private:
  int left_ = 0;    // bytes of a report still due
  int escape_ = 0;  // 1: after ESC, 2: after ESC [
};

// Replies a terminal sends to the start-up graphics query and to size queries.
constexpr std::string_view replies[] = {
    "\x1b_Gi=31;OK\x1b\\",
    "\x1b_Gi=31;ENOENT:no such image\x1b\\",
    "\x1b[?80;1$y",
    "\x1b[?80;2$y",
    "\x1b[?62;4;6c",
    "\x1b[?64;1;2;6;9;15;18;21;22c",
    "\x1b[8;25;80t",
    "\x1b[4;400;640t",
    "\x1b[6;16;8t",
    "\x1b[25;80R",
    "\x1bP1$r0;48:2::1:2:3m\x1b\\",
    "\x1bP1+r5463\x1b\\",
    "\x1bP0+r524742\x1b\\",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned timeouts = data[0];  // bit k: the wait after the k-th lone ESC runs out
  unsigned lone = 0;
  KeyDecoder decoder;
  MouseReports mouse;
  bool afterCarriageReturn = false;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char byte = data[i];
    const bool report = mouse.inReport(byte);
    const std::optional<Key> key = decoder.feed(byte);
    if (key)
      require(!report && comesFrom(*key, byte));
    else
      require(report || !alwaysAKey(byte, afterCarriageReturn));
    afterCarriageReturn = key && byte == '\r';
    if (decoder.escapePending() && (timeouts >> (lone++ % 8) & 1) != 0) {
      decoder.timeout();
      mouse.timeout();
    }
  }

  decoder.timeout();
  require(!decoder.escapePending());
  // Each reply comes out whole, at its last byte, as the sequence it is.
  for (const std::string_view reply : replies)
    for (std::size_t k = 0; k < reply.size(); ++k) {
      require(!decoder.feed(static_cast<unsigned char>(reply[k])));
      require(decoder.completedSequence() == (k + 1 == reply.size() ? reply : ""));
    }
  const std::optional<Key> letter = decoder.feed('a');
  require(letter && letter->kind == Key::Kind::character && letter->code == 'a');
  return 0;
}
