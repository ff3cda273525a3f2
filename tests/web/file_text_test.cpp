/*
 * Checks the conversion between code page 866 text files and UTF-8 text in both directions.
 * Reading keeps line ends as they are, while writing gives every line CR LF, so the two undo each
 * other only for files already in that form. The last test sends a shipped data file through both.
 */
#include "web/file_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records/cp866.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

// One test feeds in cp866 and expects utf8, the other does the reverse. The cp866 field owns its
// bytes and can hold a zero byte when built with an explicit length.
struct FileTextCase {
  std::string_view name;
  std::string cp866;
  std::string_view utf8;
};

TEST(FileText, ShowsTheBytesAsTheirCharactersAndKeepsLineEndsAndTabs) {
  const FileTextCase cases[] = {
      {"Cyrillic and box lines", std::string("\x80\xA0\xAF\xEF\xB3\xC4"), "Аапя│─"},
      {"line ends stay", "a\r\nb\nc\r", "a\r\nb\nc\r"},
      {"a tab stays", "1\t2", "1\t2"},
      {"other low bytes are their glyphs", std::string("\x01\x0C\x00", 3), "☺♀ "},
      {"the last byte", "\xFF", "\u00A0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8FromTextFile(c.cp866), c.utf8);
  }
}

TEST(FileText, WritesEveryLineWithCrLfInCodePage866) {
  const FileTextCase cases[] = {
      {"LF becomes CR LF", "\x80\r\n\x81\r\n", "А\nБ\n"},
      {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"a last line gets its end", "a\r\nb\r\n", "a\nb"},
      {"empty lines stay", "a\r\n\r\n\r\n", "a\n\n\n"},
      {"an empty text stays empty", "", ""},
      {"no code page 866 byte", "?1\r\n", "€1"},
      {"a tab stays", "1\t2\r\n", "1\t2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textFileFromUtf8(c.utf8), c.cp866);
  }
}

TEST(FileText, TheShippedCatalogueComesBackByteForByte) {
  const std::string shipped = test::readFile(test::sourceDirectory() / "data" / "DAT1");
  // An empty file would also survive the round trip unchanged, so the size is checked first.
  ASSERT_GT(shipped.size(), 1000u);
  const std::string text = utf8FromTextFile(shipped);
  EXPECT_NE(text.find("ЖЕЛЕЗОБЕТОН"), std::string::npos);
  // This holds only while each line of DAT1, the last included, ends in CR LF.
  EXPECT_EQ(textFileFromUtf8(text), shipped);
}

}  // namespace
}  // namespace orma
