/*
 * Checks how catalogue text is recognised as UTF-8 and converted to and from code page 866. A
 * table of byte strings drives the recognition test; the other tests convert all 256 byte values,
 * chosen texts and the shipped catalogue. Both halves meet in catalogueTextAsCp866, which gives
 * back unchanged the text that isUtf8Text rejects.
 */
#include "records/catalogue_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records/cp866.hpp"
#include "tests/support/catalogue_lines.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

using namespace std::string_literals;

struct TextCase {
  const char* what;
  std::string bytes;
  bool utf8;
};

// One invalid sequence makes the whole text count as code page 866, hence the rows that mix a
// valid Ж with bad bytes. Plain ASCII reads the same in either encoding, so false costs nothing
// there.
const TextCase textCases[] = {
    {"empty", "", false},
    {"ASCII only: read as code page 866 as always", " 1.  CONCRETE   2500\r\n", false},
    {"Cyrillic in UTF-8", "ЖЕЛЕЗОБЕТОН\r\n", true},
    {"box drawing in UTF-8", "│┬┼", true},
    {"a byte order mark alone", "\xEF\xBB\xBF", true},
    {"four bytes, U+1F600", "\xF0\x9F\x98\x80", true},
    {"the highest code point, U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"Cyrillic in code page 866", cp866FromUtf8("ЖЕЛЕЗОБЕТОН"), false},
    {"box drawing in code page 866", cp866FromUtf8("│┬┼"), false},
    {"UTF-8 with one code page 866 letter", "Ж" + cp866FromUtf8("Ж"), false},
    {"a lone continuation byte", "a\x80z", false},
    {"overlong '/' (C0 AF)", "\xC0\xAF", false},
    {"overlong U+0000 in three bytes (E0 80 80)", "\xE0\x80\x80", false},
    {"overlong in four bytes (F0 80 80 80)", "\xF0\x80\x80\x80", false},
    {"a surrogate, U+D800 (ED A0 80)", "\xED\xA0\x80", false},
    {"beyond U+10FFFF (F4 90 80 80)", "\xF4\x90\x80\x80", false},
    {"F5 and above are never lead bytes", "\xF5\x80\x80\x80", false},
    {"a sequence cut short at the end", "Ж\xD0", false},
    {"a sequence cut short by ASCII", "\xE2\x94z", false},
};

TEST(CatalogueEncoding, Utf8IsValidUtf8WithACharacterBeyondAscii) {
  for (const TextCase& c : textCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isUtf8Text(c.bytes), c.utf8);
  }
}

TEST(CatalogueEncoding, EveryCodePage866ByteBecomesTheUtf8OfItsGlyph) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = utf8FromCp866(all);
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // Stops before decodeUtf8 is asked to read past the end if the text is too short.
    ASSERT_LT(at, utf8.size());
    EXPECT_EQ(detail::decodeUtf8(utf8, at), cp866Unicode[b]);
  }
  // decodeUtf8 moves `at` past one character a call, so reaching the end exactly shows that 256
  // bytes gave 256 characters.
  EXPECT_EQ(at, utf8.size());
  EXPECT_TRUE(isUtf8Text(utf8));
}

TEST(CatalogueEncoding, Utf8BecomesOneCodePage866BytePerCharacter) {
  struct Case {
    const char* what;
    std::string bytes, cp866;
  };
  const Case cases[] = {
      {"letters and box drawing", " 1.│ ЖЕЛЕЗОБЕТОН ё№\r\n",
       cp866FromUtf8(" 1.│ ЖЕЛЕЗОБЕТОН ё№\r\n")},
      {"the byte order mark is dropped", "\xEF\xBB\xBFЖ", cp866FromUtf8("Ж")},
      {"a byte order mark elsewhere is a character", "Ж\xEF\xBB\xBF", cp866FromUtf8("Ж") + "?"},
      {"characters code page 866 lacks keep their column", "é€ x", "?? x"},
      {"code page 866 text stays as it is", cp866FromUtf8("ЖЕЛЕЗО\r\n"),
       cp866FromUtf8("ЖЕЛЕЗО\r\n")},
      {"so does text that is no valid UTF-8", "Ж\xC0\xAF", "Ж\xC0\xAF"},
      {"and ASCII", "plain\r\n", "plain\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(catalogueTextAsCp866(c.bytes), c.cp866);
  }
}

TEST(CatalogueEncoding, ShippedCatalogueInUtf8ComesBackByteForByte) {
  const std::string shipped = test::readFile(test::sourceDirectory() / "data" / "DAT1");
  ASSERT_FALSE(shipped.empty());
  EXPECT_FALSE(isUtf8Text(shipped));
  const std::string utf8 = test::transcoded(shipped, "CP866", "UTF-8");
  ASSERT_TRUE(isUtf8Text(utf8));
  // Equal bytes show that none of the catalogue's characters is lost to a ? and no column moves.
  EXPECT_EQ(catalogueTextAsCp866(utf8), shipped);
}

}  // namespace
}  // namespace orma
