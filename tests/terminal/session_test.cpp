// The terminal session seen from outside: how it gives the terminal back on every exit, and
// how it answers signals, the terminal's size and its graphics.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/terminal/pty.hpp"

namespace orma {
namespace {

TEST(Session, GivesTheTerminalBackOnEveryExit) {
  const struct {
    const char* what;
    const char* mode;
    int signal;  // sent once the screen is shown; 0: none
    bool killedBy;
    int status;  // exit status, or the signal that ended it
    std::string message;
  } cases[] = {
      {"normal end", "text", 0, false, 0, "lines:"},
      {"exception", "throw", 0, false, 1, "error: thrown on purpose"},
      {"SIGTERM while waiting", "read", SIGTERM, false, 2, "stopped by signal 15"},
      {"SIGHUP while waiting", "read", SIGHUP, false, 2, "stopped by signal 1"},
      {"SIGINT while waiting", "read", SIGINT, false, 2, "stopped by signal 2"},
      {"abort", "abort", 0, true, SIGABRT, ""},
      {"exit()", "exit", 0, false, 3, ""},
      // One session at a time: a second one is refused and the first gives the terminal back.
      {"a second session", "second", 0, false, 1, "error: a terminal session is open already"},
      // Signals whose default is to end the process end it as ever, the terminal given back.
      {"SIGUSR1 while waiting", "read", SIGUSR1, true, SIGUSR1, ""},
      {"SIGALRM while waiting", "read", SIGALRM, true, SIGALRM, ""},
      {"SIGQUIT while waiting", "read", SIGQUIT, true, SIGQUIT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty({c.mode});
    ASSERT_TRUE(pty.waitFor(title)) << testing::PrintToString(pty.output());
    if (c.signal != 0) {
      pty.quiet(100);
      kill(pty.pid(), c.signal);
    }
    const int status = pty.finish();
    if (c.killedBy) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.status);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    expectLeftProperly(pty.output(), c.message);
    EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
  }
}

TEST(Session, CtrlCInterrupts) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.send("12\x03");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  expectLeftProperly(pty.output(), "stopped by signal 2");
}

// Too small, the terminal is asked to grow, and every key typed meanwhile is dropped with a
// bell; grown, the screen comes back and keys count again.
TEST(Session, ASmallTerminalIsAskedToGrow) {
  Pty pty({"read"}, 20, 70);
  ASSERT_TRUE(pty.waitFor("Please enlarge the terminal to at least 80 x 24 (now 70 x 20)"));
  EXPECT_NE(pty.output().find("Увеличьте окно терминала до 80 x 24 (сейчас 70 x 20)"),
            std::string::npos);
  EXPECT_EQ(pty.output().find(title), std::string::npos);
  std::size_t from = pty.output().size();
  pty.send("1\r");
  ASSERT_TRUE(pty.waitFor("\a\a", from));
  from = pty.output().size();
  pty.resize(23, 100);
  ASSERT_TRUE(pty.waitFor("(now 100 x 23)", from));
  from = pty.output().size();
  pty.resize(24, 80);
  ASSERT_TRUE(pty.waitFor(title, from));
  pty.send("2\r\x04");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: 32 end");
}

// Ctrl-L paints the whole screen again.
TEST(Session, CtrlLRepaintsEverything) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.quiet(300);
  const std::size_t from = pty.output().size();
  pty.send("\x0c");
  ASSERT_TRUE(pty.waitFor(title, from));
  EXPECT_NE(pty.output().find("\x1b[2J", from), std::string::npos);
  pty.send("\x04");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: end");
}

// The first screen is painted before the terminal has answered anything.
TEST(Session, TheFirstScreenDoesNotWaitForTheAnswers) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor("\x1b[c"));
  const auto asked = Clock::now();
  ASSERT_TRUE(pty.waitFor(title));
  EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(150));
  pty.send("\x04");
  pty.finish();
}

// In a locale of an 8-bit character set the terminal gets that set: here KOI8-R, from a
// locale made for the test. Typed KOI8-R letters are read as the letters they are.
TEST(Session, TheTerminalGetsTheLocalesCharacterSet) {
  const std::string locales = makeKoi8Locale();
  ASSERT_FALSE(locales.empty()) << "localedef could not make ru_RU.KOI8-R (package locales)";
  Pty pty({"read"}, 31, 80, false, nullptr,
          {"LOCPATH=" + locales, "LC_ALL=ru_RU.KOI8-R", "LANG=ru_RU.KOI8-R"});
  // "ПРОГРАММА РАСЧЕТА" and the box drawing and shades of the screen, in KOI8-R.
  ASSERT_TRUE(pty.waitFor("\xf0\xf2\xef\xe7\xf2\xe1\xed\xed\xe1 \xf2\xe1\xf3\xfe\xe5\xf4\xe1"))
      << testing::PrintToString(pty.output().substr(0, 400));
  EXPECT_NE(pty.output().find("\x82\x80\x80"), std::string::npos) << "┌── in KOI8-R";
  EXPECT_NE(pty.output().find("\x92\x91\x90"), std::string::npos) << "▓▒░ in KOI8-R";
  EXPECT_EQ(pty.output().find(title), std::string::npos) << "no UTF-8";
  EXPECT_EQ(pty.output().find("\xd0\x9f"), std::string::npos) << "no UTF-8";
  pty.send("\xf6\r\x04");  // Ж
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(pty.output().find("lines: 86 end"), std::string::npos)
      << testing::PrintToString(pty.output().substr(pty.output().size() - 100));
}

TEST(Session, SuspendGivesTheTerminalBackUntilResumed) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.quiet(100);
  std::size_t from = pty.output().size();
  kill(pty.pid(), SIGTSTP);
  ASSERT_TRUE(pty.waitStopped());
  pty.quiet(100);
  EXPECT_NE(pty.output().find(leave, from), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
  from = pty.output().size();
  kill(pty.pid(), SIGCONT);
  ASSERT_TRUE(pty.waitFor(title, from));
  EXPECT_NE(pty.output().find("\x1b[?1049h", from), std::string::npos);
  EXPECT_FALSE(sameTermios(pty.before(), pty.now()));  // raw again
  pty.send("9\r\x04");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: 39 end");
}

TEST(Session, TheGraphicsScreenUsesWhatTheTerminalAnswers) {
  const struct {
    const char* what;
    std::string reply;  // to the query; empty: no answer
    std::string late;   // the rest of the reply, sent after the time limit
    bool inTmux;
    int rows;
    std::string picture;  // found in the first picture
    std::string typed;    // found in what one typed character sends
    std::string back;     // found on the way back to text mode
    std::string last;     // found in the last bytes of the session
  } cases[] = {
      {"sixel", "\x1b[?62;4;6c", "", false, 31, "\x1bPq\"1;1;640;480", "\x1bPq\"1;1;640;48#",
       "\x1b[2J", leave},
      // The last row stays free of images, which would scroll the screen there: the chart is
      // scaled into the 28 rows above the prompt and the answer, which are text.
      {"sixel, 30 rows", "\x1b[?62;4;6c", "", false, 30, "\x1bPq\"1;1;640;444", "1", "\x1b[2J",
       leave},
      {"sixel, display mode set", "\x1b[?80;1$y\x1b[?62;4;6c", "", false, 31, "\x1b[?80l", "\x1bPq",
       "\x1b[2J", "\x1b[?80h\x1b[0m" + leave},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", "", false, 31, "\x1b_Ga=T,f=100", ",r=1,",
       "\x1b_Ga=d", "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[0m" + leave},
      {"no answer", "", "", false, 31, "\xe2\xa0\xa4", "1", "\x1b[2J", leave},
      // The end of a reply that comes too late is not taken for typed characters.
      {"an answer cut by the time limit", "\x1b[?62;", "4c", false, 31, "\xe2\xa0\xa4", "1",
       "\x1b[2J", leave},
      {"tmux", "", "", true, 31, "\xe2\xa0\xa4", "1", "\x1b[2J", leave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty({"graphics"}, c.rows, 80, c.inTmux);
    if (c.inTmux) {
      ASSERT_TRUE(pty.waitFor("PRESS KEY"));
      EXPECT_EQ(pty.output().find("\x1b[c"), std::string::npos) << "no question inside tmux";
    } else {
      ASSERT_TRUE(pty.waitFor("\x1b[c"));
      const auto asked = Clock::now();
      if (!c.reply.empty()) pty.send(c.reply);
      ASSERT_TRUE(pty.waitFor(c.picture)) << testing::PrintToString(pty.output().substr(0, 300));
      if (c.reply.empty() || !c.late.empty()) {
        EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(150));
      }
      if (!c.late.empty()) pty.send(c.late);
    }
    pty.quiet(200);
    std::size_t from = pty.output().size();
    pty.send("1");
    pty.quiet(200);
    const std::string typed = pty.output().substr(from);
    EXPECT_NE(typed.find(c.typed), std::string::npos)
        << testing::PrintToString(typed.substr(0, 200));
    EXPECT_LT(typed.size(), 16000u) << "one character must not send the whole picture";
    from = pty.output().size();
    pty.send("\r\r");
    ASSERT_TRUE(pty.waitFor("back in text mode", from));
    EXPECT_NE(pty.output().find(c.back, from), std::string::npos);
    from = pty.output().size();
    pty.send("\x04");
    const int status = pty.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(pty.output().find(c.last, from), std::string::npos)
        << testing::PrintToString(pty.output().substr(from));
    // Exactly the two typed lines: no byte of the replies became input.
    expectLeftProperly(pty.output(), "lines: 31 -\r\n");
    EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
  }
}

}  // namespace
}  // namespace orma
