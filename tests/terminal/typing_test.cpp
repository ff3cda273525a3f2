// Typing into the terminal session from outside: lines edited and returned, echoes, and a
// command run in the normal terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/terminal/pty.hpp"

namespace orma {
namespace {

// Each case gets a fresh probe in "read" mode, which prints the returned lines as hex once its
// session has closed: "-" stands for an empty line, and "end" shows that readLine returned no
// more. So "1\r2\r\r3\x04" gives "31 32 - end"; the 3 has no Enter after it and is dropped when
// Ctrl-D ends the input.
TEST(Session, TypedLinesAreEditedAndReturned) {
  const struct {
    const char* what;
    std::vector<std::string> typed;  // sent one after another, each once the screen is quiet
    std::string result;
  } cases[] = {
      {"backspace", {"ab\x7f", "c\r", "\x04"}, "lines: 6163 end"},
      {"backspace on nothing", {"\x7f\x08x\r", "\x04"}, "lines: 78 end"},
      {"arrow and function keys ignored",
       {"\x1b[A\x1b[1;5D", "x", "\x1bOP\x1b[15~y\r", "\x04"},
       "lines: 7879 end"},
      {"all at once", {"1\r2\r\r3\x04"}, "lines: 31 32 - end"},
      {"CR LF is one line end", {"7\r\n8\r\n\x04"}, "lines: 37 38 end"},
      {"Cyrillic in code page 866", {"Жж\r", "\x04"}, "lines: 86a6 end"},
      {"Ctrl-Z ends the input mid-line", {"ab", "\x1a"}, "lines: end"},
      {"Ctrl-D ends the input", {"\x04"}, "lines: end"},
      {"backspace over a wrapped row",
       {std::string(80, 'x'), "\x7f", "y\r", "\x04"},
       [] {
         // The 80 typed x's less the deleted one leave 79 times "78"; the final "79" is the hex of
         // y, not a count.
         std::string hex = "lines: ";
         for (int i = 0; i < 79; ++i) hex += "78";
         return hex + "79 end";
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty({"read"});
    ASSERT_TRUE(pty.waitFor(title));
    pty.quiet(100);
    for (const std::string& keys : c.typed) {
      pty.send(keys);
      pty.quiet(100);
    }
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The line end is part of the expected text, so a result with anything more after it does not
    // match.
    expectLeftProperly(pty.output(), c.result + "\r\n");
    EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
  }
}

TEST(Session, ACommandGetsTheNormalTerminal) {
  Pty pty({"command"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.quiet(100);
  const std::size_t from = pty.output().size();
  // grep -o prints just the matched word, with its leading dash if the mode is off. The wait
  // includes the line end to tell the printed "done" from the one in the typed command.
  pty.send("stty -a | grep -o -- '-*icanon'; echo done\r");
  ASSERT_TRUE(pty.waitFor("done\r\n", from));
  // The searches below need this reference to follow the output as it grows; a copy would lack
  // everything that arrives later.
  const std::string& out = pty.output();
  const std::size_t left = out.find(leave, from);
  ASSERT_NE(left, std::string::npos);
  // The command's own line: "icanon" (cooked mode), not "-icanon".
  const std::size_t ran = out.find("icanon\r\n", left);
  ASSERT_NE(ran, std::string::npos);
  EXPECT_NE(out[ran - 1], '-') << testing::PrintToString(out.substr(left, ran + 10 - left));
  // What the command printed stays until Enter is pressed.
  ASSERT_TRUE(pty.waitFor("Нажмите Enter", ran));
  pty.quiet(200);
  EXPECT_EQ(out.find(title, ran), std::string::npos) << "the screen came back at once";
  const std::size_t asked = out.size();
  pty.send("\r");
  ASSERT_TRUE(pty.waitFor(title, asked)) << "painted again afterwards";
  // The alternate screen must be entered before the repaint. If the sequence is missing, find
  // gives npos, the largest value, and the comparison fails too.
  EXPECT_LT(out.find("\x1b[?1049h", asked), out.find(title, asked));
  pty.send("\x04");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: ");
  EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
}

TEST(Session, AVeryLongLine) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.send(std::string(10000, 'x') + "\r\x04");
  const int status = pty.finish(20000);
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: ");
  std::string hex;
  for (int i = 0; i < 10000; ++i) hex += "78";
  // The prefix and " end" enclose the run of 20000 hex digits, so a single lost or doubled
  // character makes the search fail.
  EXPECT_NE(pty.output().find("lines: " + hex + " end"), std::string::npos);
}

// What one typed character costs on the wire, once the screen stands.
TEST(Session, AnEchoIsCheap) {
  const struct {
    const char* what;
    std::string key;
  } cases[] = {{"a Cyrillic letter", "Ж"}, {"a digit", "5"}, {"a backspace", "\x7f"}};
  // The cast gives both elements one type; a bare nullptr beside a string literal would leave the
  // list's type undeducible.
  for (const char* colorterm : {static_cast<const char*>(nullptr), "truecolor"}) {
    SCOPED_TRACE(colorterm ? colorterm : "16 colours");
    Pty pty({"read"}, 31, 80, false, colorterm);
    ASSERT_TRUE(pty.waitFor(title));
    pty.quiet(200);
    // The cases share one session and their order counts: the backspace comes last, so it has the
    // typed 5 to erase.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::size_t from = pty.output().size();
      pty.send(c.key);
      pty.quiet(200);
      const std::string echo = pty.output().substr(from);
      EXPECT_GT(echo.size(), 0u);
      // The letter Ж takes two of these bytes in UTF-8, which leaves 30 for any control sequences
      // around it.
      EXPECT_LE(echo.size(), 32u) << testing::PrintToString(echo);
      if (c.key != "\x7f") {
        EXPECT_NE(echo.find(c.key), std::string::npos);
      }
    }
    pty.send("\x04");
    pty.finish();
  }
}

}  // namespace
}  // namespace orma
