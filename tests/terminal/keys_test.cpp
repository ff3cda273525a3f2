#include <gtest/gtest.h>

#include <string>

#include "records/cp866.hpp"
#include "terminal/keys.hpp"

namespace orma {
namespace {

// The keys of a byte string, written as text: characters as themselves (code page 866),
// <enter>, <bs>, <end>, <ctrl-c>.
std::string keysOf(const std::string& bytes) {
  KeyDecoder decoder;
  std::string out;
  for (const char b : bytes) {
    const std::optional<Key> key = decoder.feed(static_cast<unsigned char>(b));
    if (!key) continue;
    switch (key->kind) {
      case Key::Kind::character: out += key->code; break;
      case Key::Kind::enter: out += "<enter>"; break;
      case Key::Kind::backspace: out += "<bs>"; break;
      case Key::Kind::endOfInput: out += "<end>"; break;
      case Key::Kind::interrupt: out += "<ctrl-c>"; break;
    }
  }
  return out;
}

TEST(KeyDecoder, TurnsBytesIntoKeys) {
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"plain", "12.5", "12.5"},
      {"backspace both ways", "ab\x7f\x08", "ab<bs><bs>"},
      {"CR LF is one Enter", "1\r\n2\r\n", "1<enter>2<enter>"},
      {"LF alone", "1\n\n", "1<enter><enter>"},
      {"CR alone", "\r\r", "<enter><enter>"},
      {"end of input",
       "a\x1a"
       "b\x04",
       "a<end>b<end>"},
      {"Ctrl-C", "\x03", "<ctrl-c>"},
      {"tab is kept", "\t", "\t"},
      {"other controls dropped", std::string("\x01\x1c\x1d\x00", 4), ""},
      {"cursor keys", "\x1b[A\x1b[B\x1b[1;5D\x1bOA", ""},
      {"function keys", "\x1bOP\x1b[15~\x1b[24;2~", ""},
      {"keys around sequences", "x\x1b[Cy\x1b[3~z", "xyz"},
      {"bracketed paste markers", "\x1b[200~hi\x1b[201~", "hi"},
      {"old mouse report", "\x1b[M !!x", "x"},
      {"mouse report with a final-looking byte", "\x1b[M`AMq", "q"},
      {"SGR mouse report", "\x1b[<0;10;5Mz\x1b[<0;10;5m", "z"},
      {"colour answer", "\x1b]11;rgb:0000/0000/0000\x07q", "q"},
      {"late graphics answer", "\x1b_Gi=31;OK\x1b\\k\x1b[?62;4c", "k"},
      {"device control string", "\x1bP1$r0m\x1b\\d", "d"},
      {"Alt with a key", "\x1bx", ""},
      {"Cyrillic", "Жж", "\x86\xa6"},
      {"box drawing typed", "│", "\xb3"},
      {"no code page 866 byte", "€", "?"},
      {"a cut character",
       "\xd0"
       "a",
       "a"},
      {"a stray continuation byte",
       "\x80"
       "a",
       "a"},
      {"beyond the basic plane", "\xf0\x9f\x98\x80", "?"},
      // Malformed UTF-8 is dropped: an overlong form never smuggles in a control byte.
      {"an overlong NUL",
       "\xc0\x80"
       "a",
       "a"},
      {"an overlong escape",
       "\xe0\x80\x9b"
       "[A",
       "[A"},
      {"an overlong letter", "\xc1\x81", ""},
      {"a surrogate",
       "\xed\xa0\x80"
       "a",
       "a"},
      {"beyond U+10FFFF",
       "\xf4\x90\x80\x80"
       "a",
       "a"},
      // A control byte or a character cannot be part of a sequence: it cuts the sequence short
      // and counts as typed (an Alt key such as Alt+] must not swallow Enter or Ctrl-C).
      {"Enter cuts a control sequence", "\x1b[12\r", "<enter>"},
      {"Ctrl-C cuts a string", "\x1b]abc\x03", "<ctrl-c>"},
      {"Ctrl-D cuts a device control string", "\x1bP\x04", "<end>"},
      {"Enter right after Escape", "\x1b\r", "<enter>"},
      {"Enter after ESC O", "\x1bO\r", "<enter>"},
      {"a letter cuts a control sequence", "\x1b[1Ж", "\x86"},
      {"a bell still ends a string",
       "\x1b]11;?\x07"
       "b",
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keysOf(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, ALoneEscapeIsDroppedAfterTheWait) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.feed(0x1B));
  EXPECT_TRUE(decoder.escapePending());
  decoder.timeout();
  EXPECT_FALSE(decoder.escapePending());
  const std::optional<Key> key = decoder.feed('a');
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 'a');
  // A sequence under way is not a lone escape: its end may come late.
  EXPECT_FALSE(decoder.feed(0x1B));
  EXPECT_FALSE(decoder.feed('['));
  EXPECT_FALSE(decoder.escapePending());
  EXPECT_FALSE(decoder.feed('A'));
}

}  // namespace
}  // namespace orma
