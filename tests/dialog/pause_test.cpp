/*
 * Checks how a line typed at a pause becomes a command, and how pause and stop texts are placed on
 * the console. The fixture's pause queues one line and calls pausePrompt, which trims the line
 * and, if enough is left, passes the command through the host's hand-over function. COMSPEC
 * normally names a recorder script, so the exact arguments can be read back from a file; tests
 * that need a real shell unset it or replace it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "dialog/pause.hpp"
#include "terminal/command.hpp"
#include "terminal/signals.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

using test::readFile;
using test::RecordingSink;
using test::TypedLines;
using test::writeFile;

/// A pause prompt in its own directory, with COMSPEC naming a script that records the
/// arguments it gets (NUL-separated) in "args".
class PausePrompt : public test::WorkingDirectory {
 protected:
  void SetUp() override {
    WorkingDirectory::SetUp();
    const std::filesystem::path script = directory() / "recorder";
    // A NUL after each argument keeps blanks inside an argument apart from the borders between
    // arguments.
    writeFile(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > args\n");
    chmod(script.c_str(), 0755);
    recorder = script.string();
    setenv("COMSPEC", recorder.c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so a COMSPEC left set would point later
    // tests at a script of this directory.
    unsetenv("COMSPEC");
    WorkingDirectory::TearDown();
  }
  /// Types `line` (code page 866) at a pause prompt.
  void pause(std::optional<std::string> line) {
    input.type(std::move(line));
    pausePrompt(console, "ЖДУ"_cp, host);
  }

  RecordingSink sink;
  TypedLines input;
  Console console{sink, input};
  int handOvers = 0;
  // The third function has to call run() itself, otherwise the command would be counted but not
  // executed.
  CommandHost host{runCommand, throwIfInterrupted, [this](const std::function<void()>& run) {
                     ++handOvers;
                     run();
                   }};
  std::string recorder;
};

struct TypedLine {
  const char* what;
  std::string typed;
  std::optional<std::string> command;  // the line the interpreter gets, or nothing run
};

// The line is first ended at a CR or LF, then cut to 127 characters, then stripped of trailing
// blanks and tabs. 126 y, three blanks and z are 130 characters; the cut leaves 126 y and one
// blank, and the stripping leaves 126 y. Stripping first would keep that blank.
TEST_F(PausePrompt, RunsWhatRemainsAfterTrailingBlanksWhenTwoOrMoreCharacters) {
  const TypedLine cases[] = {
      {"empty", "", std::nullopt},
      {"one character", "x", std::nullopt},
      {"one character and blanks", "x   ", std::nullopt},
      {"one character and tabs", "x\t \t", std::nullopt},
      {"blanks only", "     ", std::nullopt},
      {"two characters", "ab", "ab"},
      {"leading blank kept", " x", " x"},
      {"quotes and dollars pass unchanged", "  echo \"a  b\" $HOME 'c' ; x  \t",
       "  echo \"a  b\" $HOME 'c' ; x"},
      {"inner tab kept", "ls\t-l", "ls\t-l"},
      {"code page 866 becomes UTF-8", cp866FromUtf8("  ПРИВЕТ мир"), "  ПРИВЕТ мир"},
      {"kept to 127 characters", std::string(200, 'y'), std::string(127, 'y')},
      {"cut to 127, then blanks cut", std::string(126, 'y') + "   z", std::string(126, 'y')},
      // A line end left in the line ends it there, as at a number prompt.
      {"a CR ends the line", "touch A\rB", "touch A"},
      {"lines ended by CR alone: the first one", "echo a\recho b\recho c\r", "echo a"},
      {"a LF ends the line", "ab\ncd", "ab"},
      {"blanks before the CR are cut", "ab  \rcd", "ab"},
      {"one character before the CR", "x\rlonger", std::nullopt},
      {"a CR first", "\rtouch A", std::nullopt},
      {"a CR after 127 characters", std::string(130, 'y') + "\rz", std::string(127, 'y')},
  };
  for (const TypedLine& c : cases) {
    SCOPED_TRACE(c.what);
    // A file left by the case before would hide a command that was not run.
    std::filesystem::remove("args");
    handOvers = 0;
    pause(c.typed);
    EXPECT_EQ(handOvers, c.command ? 1 : 0);
    if (c.command) {
      EXPECT_EQ(readFile("args"), std::string("/c") + '\0' + *c.command + '\0');
    } else {
      EXPECT_FALSE(std::filesystem::exists("args"));
    }
  }
}

TEST_F(PausePrompt, EndOfInputRunsNothingAndContinues) {
  EXPECT_NO_THROW(pause(std::nullopt));
  EXPECT_EQ(input.reads(), 1);
  EXPECT_EQ(handOvers, 0);
  EXPECT_FALSE(std::filesystem::exists("args"));
}

TEST_F(PausePrompt, FallsBackToTheSystemShell) {
  struct Case {
    const char* what;
    std::optional<std::string> comspec;
  };
  const Case cases[] = {
      {"unset", std::nullopt}, {"empty", ""}, {"cannot be started", "/nonexistent/interpreter"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.comspec)
      setenv("COMSPEC", c.comspec->c_str(), 1);
    else
      unsetenv("COMSPEC");
    std::filesystem::remove("mark");
    pause("  echo ran > mark");
    EXPECT_EQ(readFile("mark"), "ran\n");
  }
}

TEST_F(PausePrompt, ShowsItsTextOnALineOfItsOwnAndKeepsTheOpenLineState) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    sink.bytes.clear();
    if (open) {
      writeRecords(console, layout<R"L((1X, "ОТВЕТ"))L">);
      // Writing the record leaves its line open; its bytes are dropped so that the comparison sees
      // the output of the pause alone.
      sink.bytes.clear();
    } else {
      console.endOpenLine();
      sink.bytes.clear();
    }
    pause("");
    EXPECT_EQ(sink.bytes, std::string(open ? "\r\n" : "") + std::string("ЖДУ"_cp) + "\r\n");
    // The pause ends its own line, yet puts the earlier state back, so the next record starts as
    // if there had been no pause.
    EXPECT_EQ(console.lineOpen(), open);
  }
}

TEST_F(PausePrompt, StopSignalDuringTheCommandIsRaisedAfterIt) {
  // Ctrl-C belongs to the command while it runs; a termination request stops the program.
  EXPECT_EXIT(
      {
        installSignalHandlers();
        unsetenv("COMSPEC");
        try {
          // EXPECT_EXIT runs this block in a child process, and $PPID in the shell is that child,
          // so the test runner is not hit. Exit status 42 means Interrupted carried SIGTERM; 0
          // would mean that the pause returned as if nothing had happened.
          pause("kill -TERM $PPID");
        } catch (const Interrupted& e) {
          std::_Exit(e.signal == SIGTERM ? 42 : 1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST(StopProgram, ShowsTheTextOnALineOfItsOwn) {
  RecordingSink sink;
  TypedLines input;
  Console console(sink, input);
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    if (open) writeRecords(console, layout<R"L((1X, "7"))L">);
    sink.bytes.clear();
    stopProgram(console, "КОНЕЦ"_cp);
    EXPECT_EQ(sink.bytes, std::string(open ? "\r\n" : "") + std::string("КОНЕЦ"_cp) + "\r\n");
    // Unlike a pause, the stop text waits for no line.
    EXPECT_EQ(input.reads(), 0);
  }
}

}  // namespace
}  // namespace orma
