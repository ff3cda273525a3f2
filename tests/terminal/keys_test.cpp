#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "records/cp866.hpp"
#include "terminal/keys.hpp"

namespace orma {
namespace {

// The keys of a byte string, written as text: characters as themselves (code page 866),
// <enter>, <bs>, <end>, <ctrl-c>, <ctrl-l>.
std::string keysOf(const std::string& bytes, KeyDecoder decoder = KeyDecoder()) {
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
      case Key::Kind::repaint: out += "<ctrl-l>"; break;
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
      {"Ctrl-L", "a\x0c", "a<ctrl-l>"},
      {"Ctrl-L cuts a sequence", "\x1b[1\x0c", "<ctrl-l>"},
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

// The whole of each escape sequence comes out at its last byte, so that the replies to the
// terminal query can be read from what the decoder takes; keys around them are typed as ever.
TEST(KeyDecoder, GivesEachWholeSequenceAtItsEnd) {
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;
    std::vector<std::string> sequences;
  } cases[] = {
      {"the start-up replies with keys between",
       "a\x1b_Gi=31;OK\x1b\\b\x1b[?80;2$y\x1bP1$r0;48:2::1:2:3m\x1b\\\x1bP1+r5463\x1b\\c"
       "\x1b[?62;4c",
       "abc",
       {"\x1b_Gi=31;OK\x1b\\", "\x1b[?80;2$y", "\x1bP1$r0;48:2::1:2:3m\x1b\\", "\x1bP1+r5463\x1b\\",
        "\x1b[?62;4c"}},
      {"cursor keys and a bell-ended string",
       "\x1b[A\x1bOB\x1b]11;?\x07",
       "",
       {"\x1b[A", "\x1bOB", "\x1b]11;?\x07"}},
      {"an Escape key before a reply starts afresh", "\x1b\x1b[?62c", "", {"\x1b[?62c"}},
      {"a sequence cut by Enter gives none", "\x1b[?62;\r\x1b[c", "<enter>", {"\x1b[c"}},
      {"an ESC inside a string starts a new sequence", "\x1bPabc\x1b[?1c", "", {"\x1b[?1c"}},
      {"too long to keep", "\x1b]" + std::string(600, 'x') + "\x07z", "z", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    std::string keys;
    std::vector<std::string> sequences;
    for (const char b : c.bytes) {
      if (const std::optional<Key> key = decoder.feed(static_cast<unsigned char>(b)))
        keys += key->kind == Key::Kind::character ? std::string(1, key->code) : "<enter>";
      if (!decoder.completedSequence().empty()) sequences.emplace_back(decoder.completedSequence());
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(sequences, c.sequences);
  }
}

// A terminal with an 8-bit character set sends each letter as one byte.
TEST(KeyDecoder, TakesEightBitCharactersAsTheSetSays) {
  std::array<char32_t, 128> koi8{};
  koi8[0xF6 - 0x80] = U'Ж';
  koi8[0xD6 - 0x80] = U'ж';
  koi8[0x80 - 0x80] = U'─';
  KeyDecoder decoder;
  decoder.setEightBitCharacters(koi8);
  EXPECT_EQ(keysOf("\xf6\xd6\x80\xff"
                   "1\r",
                   decoder),
            "\x86\xa6\xc4"
            "1<enter>");
  EXPECT_EQ(keysOf("\x1b[1\xf6", decoder), "\x86") << "a letter cuts a sequence";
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
