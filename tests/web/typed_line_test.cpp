/*
 * Feeds bytes one at a time to a TypedLine bound to a fresh display, then checks the line taken,
 * what the display shows, or both. The table test goes through a helper that writes a prompt first
 * and reads the screen back afterwards. The other two tests drive TypedLine directly, to cover a
 * wrapped row and reuse after an ended or entered line.
 */
#include "web/typed_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "records/cp866.hpp"

namespace orma {
namespace {

// What typing `bytes` after a prompt gives: the line (nothing for the end of input), the row
// the prompt stands on as shown, and where the text position is left.
struct Typing {
  std::optional<std::string> line;
  std::string promptRow;
  int row = 0, column = 0;
};

Typing type(std::string_view bytes) {
  DisplayFacility display;
  display.consoleWrite("> ");
  TypedLine typed(display);
  Typing result;
  for (const char byte : bytes) {
    const TypedLine::State state = typed.feed(static_cast<unsigned char>(byte));
    // Taken only on Enter, so an ended or unfinished line stays nullopt, distinct from an entered
    // empty one.
    if (state == TypedLine::State::entered) result.line = typed.take();
    if (state != TypedLine::State::typing) break;
  }
  const std::string row = display.cells().rowText(1);
  // Trailing blanks are cut, the prompt's own included: the Ctrl-Z case expects ">" although the
  // column is 3. On a blank row npos + 1 wraps to 0 and gives an empty string.
  result.promptRow = utf8FromCp866(row.substr(0, row.find_last_not_of(' ') + 1));
  result.row = display.row();
  result.column = display.column();
  return result;
}

struct TypingCase {
  std::string_view name, bytes;
  std::optional<std::string_view> line;  // UTF-8
  std::string_view shown;
  // Both count from 1: "> 12" leaves column 5, and Enter moves on to row 2, column 1.
  int row, column;
};

TEST(TypedLine, EchoesAndEditsAsTheTerminalDoes) {
  const TypingCase cases[] = {
      {"digits and Enter", "12\r", "12", "> 12", 2, 1},
      {"LF is Enter too", ".12\n", ".12", "> .12", 2, 1},
      {"Backspace takes one back",
       "2\x7f"
       "1\r",
       "1", "> 1", 2, 1},
      {"BS as Backspace", "ab\b\r", "a", "> a", 2, 1},
      {"Backspace on nothing keeps the prompt",
       "\x7f\x7f"
       "5\r",
       "5", "> 5", 2, 1},
      {"Cyrillic from UTF-8", "ж\r", "ж", "> ж", 2, 1},
      {"no code page 866 byte", "€\r", "?", "> ?", 2, 1},
      {"a tab shows as a blank", "a\tb\r", "a\tb", "> a b", 2, 1},
      {"Ctrl-D ends the input", "12\x04", std::nullopt, "> 12", 1, 5},
      {"Ctrl-Z ends the input", "\x1a", std::nullopt, ">", 1, 3},
      {"still typing", "7", std::nullopt, "> 7", 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typing t = type(c.bytes);
    EXPECT_EQ(t.line, c.line ? std::optional(cp866FromUtf8(*c.line)) : std::nullopt);
    EXPECT_EQ(t.promptRow, c.shown);
    EXPECT_EQ(t.row, c.row);
    EXPECT_EQ(t.column, c.column);
  }
}

TEST(TypedLine, BackspaceAfterAWrapTakesTheLastCellOfTheRowAbove) {
  DisplayFacility display;
  TypedLine typed(display);
  // The 80th character fills the row and the position wraps at once, so Backspace has to cross
  // back to row 1.
  for (int i = 0; i < 80; ++i) typed.feed('x');
  ASSERT_EQ(display.row(), 2);
  ASSERT_EQ(display.column(), 1);
  typed.feed(0x7f);
  EXPECT_EQ(display.row(), 1);
  EXPECT_EQ(display.column(), 80);
  EXPECT_EQ(display.cells().at(1, 80).code, ' ');
  EXPECT_EQ(display.cells().at(1, 79).code, 'x');
  typed.feed('\r');
  EXPECT_EQ(typed.take(), std::string(79, 'x'));
}

TEST(TypedLine, StartsAfreshAfterEachLine) {
  DisplayFacility display;
  TypedLine typed(display);
  // The 9 pending when Ctrl-D ends the input must not turn up in the next line.
  for (const char byte : std::string_view("9\x04")) typed.feed(static_cast<unsigned char>(byte));
  for (const char byte : std::string_view("1\r")) typed.feed(static_cast<unsigned char>(byte));
  EXPECT_EQ(typed.take(), "1");
  for (const char byte : std::string_view("\r")) typed.feed(static_cast<unsigned char>(byte));
  EXPECT_EQ(typed.take(), "");
}

}  // namespace
}  // namespace orma
