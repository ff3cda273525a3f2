// What a terminal whose locale uses an 8-bit character set gets, and what its keys stand for.
#include "display/terminal_charset.hpp"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <string>

namespace orma {
namespace {

TEST(TerminalCharset, KeepsUtf8WhereTheLocaleDoesOrSaysNothing) {
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "", "NO-SUCH-SET"}) {
    SCOPED_TRACE(codeset);
    const TerminalCharset charset(codeset);
    EXPECT_TRUE(charset.utf8());
    EXPECT_EQ(charset.encode("\x1b[1;5HПРОГРАММА ┌─┐ ▓ ⢸"), "\x1b[1;5HПРОГРАММА ┌─┐ ▓ ⢸");
  }
}

TEST(TerminalCharset, LocalesNamedForUtf8NeedNoLoading) {
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool keepsUtf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, true},  // nothing set: the C locale
      {"", "", "", true},
      {nullptr, nullptr, "C", true},
      {nullptr, nullptr, "POSIX", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "ru_RU.utf8", true},
      {nullptr, nullptr, "de_DE.Utf-8@euro", true},
      {nullptr, nullptr, "ru_RU.KOI8-R", false},
      {nullptr, nullptr, "ru_RU", false},  // its set is whatever the locale has
      {nullptr, nullptr, "russian", false},
      {nullptr, nullptr, "xx.utf8x", false},
      {nullptr, "ru_RU.CP1251", "C.UTF-8", false},  // LC_CTYPE before LANG
      {"C", "ru_RU.CP1251", "ru_RU.CP1251", true},  // LC_ALL before both
      {"", "en_US.UTF-8", "ru_RU.CP1251", true},    // an empty one counts as not set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcCtype ? c.lcCtype : "-") << ' '
                 << (c.lang ? c.lang : "-"));
    EXPECT_EQ(localeKeepsUtf8(c.lcAll, c.lcCtype, c.lang), c.keepsUtf8);
  }
  // What loading the locale would have given: UTF-8 kept, installed or not.
  for (const char* name : {"C", "POSIX", "C.UTF-8", "en_US.UTF-8", "xx_YY.utf8"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(localeKeepsUtf8(nullptr, nullptr, name));
    std::setlocale(LC_CTYPE, name);
    EXPECT_TRUE(TerminalCharset(::nl_langinfo(CODESET)).utf8());
    std::setlocale(LC_CTYPE, "C");
  }
}

TEST(TerminalCharset, EncodesInTheSetWithStandInsForWhatItLacks) {
  const struct {
    const char* codeset;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      // KOI8-R holds the Russian letters and the single-line box drawing and shades.
      {"KOI8-R", "ПРОГРАММА расчета",
       "\xf0\xf2\xef\xe7\xf2\xe1\xed\xed\xe1 \xd2\xc1\xd3\xde\xc5\xd4\xc1"},
      {"KOI8-R", "┌─┐│░▒▓", "\x82\x80\x83\x81\x90\x91\x92"},
      {"KOI8-R", "╔═╗", "\xa5\xa0\xa8"},
      // CP1251 has the letters but no box drawing and no shades.
      {"CP1251", "Жж ┌─┬┐│╔═╗║ ▓█", "\xc6\xe6 +-++|+-+| ##"},
      // Code page 866 has all of them.
      {"CP866", "Жж┌─┐▓", "\x86\xa6\xda\xc4\xbf\xb2"},
      // ISO 8859-1 has no Cyrillic: the C library's transliteration, never mojibake.
      {"ISO-8859-1", "Ж1", "ZH1"},
      {"ISO-8859-1", "\u2639", "?"},
      // Escape sequences and ASCII pass as they are; braille dots by their shape.
      {"KOI8-R", "\x1b[38;5;248m\x1b_Ga=T;AAAA\x1b\\x", "\x1b[38;5;248m\x1b_Ga=T;AAAA\x1b\\x"},
      {"CP1251", "\u2800\u2801\u2809\u2847\u28ff", " .-|*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codeset << ' ' << c.utf8);
    const TerminalCharset charset(c.codeset);
    ASSERT_FALSE(charset.utf8());
    EXPECT_EQ(charset.encode(c.utf8), c.bytes);
  }
}

TEST(TerminalCharset, TellsWhatTypedBytesStandFor) {
  const TerminalCharset koi8("KOI8-R");
  const std::array<char32_t, 128> upper = koi8.upperHalf();
  EXPECT_EQ(upper[0xf6 - 0x80], U'Ж');
  EXPECT_EQ(upper[0xd6 - 0x80], U'ж');
  EXPECT_EQ(upper[0x80 - 0x80], U'─');
  const TerminalCharset cp1251("CP1251");
  EXPECT_EQ(cp1251.upperHalf()[0xc6 - 0x80], U'Ж');
  EXPECT_EQ(cp1251.upperHalf()[0x98 - 0x80], 0u) << "a byte that is no character";
}

TEST(StandIn, LooksLikeTheCharacter) {
  const std::pair<char32_t, char> cases[] = {{U'─', '-'}, {U'═', '-'}, {U'│', '|'}, {U'║', '|'},
                                             {U'┼', '+'}, {U'╝', '+'}, {U'▓', '#'}, {U'█', '#'},
                                             {U'░', '#'}, {U'⠀', ' '}, {U'Ж', 0},   {U'A', 0}};
  for (const auto& [character, standIn] : cases)
    EXPECT_EQ(orma::standIn(character), standIn) << static_cast<unsigned>(character);
}

}  // namespace
}  // namespace orma
