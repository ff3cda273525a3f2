// The terminal session seen from outside: the probe program runs in a pseudo-terminal, these
// tests type into it, send it signals, resize it, and read what it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Pty {
 public:
  Pty(const std::vector<std::string>& args, int rows = 31, int columns = 80, bool inTmux = false,
      const char* colorterm = nullptr) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    tcgetattr(slave_, &before_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      close(master_);
      close(slave_);
      setenv("TERM", "xterm-256color", 1);
      if (colorterm != nullptr)
        setenv("COLORTERM", colorterm, 1);
      else
        unsetenv("COLORTERM");
      unsetenv("STY");
      if (inTmux)
        setenv("TMUX", "/tmp/tmux-test,1,0", 1);
      else
        unsetenv("TMUX");
      std::vector<char*> argv;
      std::string program = ORMA_TERMINAL_PROBE;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(126);
    }
  }
  ~Pty() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  const termios& before() const { return before_; }
  termios now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  /// Reads until `needle` appears at or after `from`; false after the time.
  bool waitFor(const std::string& needle, std::size_t from = 0, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(needle, from) == std::string::npos) {
      if (Clock::now() > end) return false;
      readSome(20);
    }
    return true;
  }
  /// Reads until nothing has come for `ms`.
  void quiet(int ms = 300) {
    while (readSome(ms)) {
    }
  }
  /// Waits for the program to end and gives its wait status.
  int finish(int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        ADD_FAILURE() << "the program did not end; output: " << testing::PrintToString(output_);
        return -1;
      }
      readSome(20);
    }
    exited_ = true;
    while (readSome(50)) {
    }
    return status;
  }
  /// Waits until the program stops (job control).
  bool waitStopped(int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (Clock::now() < end) {
      readSome(20);
      if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    }
    return false;
  }

 private:
  bool readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  termios before_{};
  std::string output_;
};

bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

const std::string title = "ПРОГРАММА РАСЧЕТА";
const std::string leave = "\x1b[?25h\x1b[?1049l";

// The session's last bytes give the normal screen back with the cursor shown, and what the
// program says afterwards stands there.
void expectLeftProperly(const std::string& output, const std::string& message) {
  const std::size_t entered = output.rfind("\x1b[?1049h");
  const std::size_t left = output.rfind(leave);
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos) << testing::PrintToString(
      output.substr(output.size() - std::min<std::size_t>(output.size(), 200)));
  EXPECT_LT(entered, left);
  EXPECT_LT(output.rfind("\x1b[?25l"), left);
  EXPECT_NE(output.find(message, left), std::string::npos)
      << testing::PrintToString(output.substr(left));
}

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
    expectLeftProperly(pty.output(), c.result + "\r\n");
    EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
  }
}

TEST(Session, ACommandGetsTheNormalTerminal) {
  Pty pty({"command"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.quiet(100);
  const std::size_t from = pty.output().size();
  pty.send("stty -a | grep -o -- '-*icanon'; echo done\r");
  ASSERT_TRUE(pty.waitFor("done\r\n", from));
  const std::string& out = pty.output();
  const std::size_t left = out.find(leave, from);
  ASSERT_NE(left, std::string::npos);
  // The command's own line: "icanon" (cooked mode), not "-icanon".
  const std::size_t ran = out.find("icanon\r\n", left);
  ASSERT_NE(ran, std::string::npos);
  EXPECT_NE(out[ran - 1], '-') << testing::PrintToString(out.substr(left, ran + 10 - left));
  ASSERT_TRUE(pty.waitFor(title, ran)) << "painted again afterwards";
  EXPECT_LT(out.find("\x1b[?1049h", ran), out.find(title, ran));
  pty.send("\x04");
  const int status = pty.finish();
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: ");
  EXPECT_TRUE(sameTermios(pty.before(), pty.now()));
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

TEST(Session, AVeryLongLine) {
  Pty pty({"read"});
  ASSERT_TRUE(pty.waitFor(title));
  pty.send(std::string(10000, 'x') + "\r\x04");
  const int status = pty.finish(20000);
  ASSERT_TRUE(WIFEXITED(status));
  expectLeftProperly(pty.output(), "lines: ");
  std::string hex;
  for (int i = 0; i < 10000; ++i) hex += "78";
  EXPECT_NE(pty.output().find("lines: " + hex + " end"), std::string::npos);
}

// What one typed character costs on the wire, once the screen stands.
TEST(Session, AnEchoIsCheap) {
  const struct {
    const char* what;
    std::string key;
  } cases[] = {{"a Cyrillic letter", "Ж"}, {"a digit", "5"}, {"a backspace", "\x7f"}};
  for (const char* colorterm : {static_cast<const char*>(nullptr), "truecolor"}) {
    SCOPED_TRACE(colorterm ? colorterm : "16 colours");
    Pty pty({"read"}, 31, 80, false, colorterm);
    ASSERT_TRUE(pty.waitFor(title));
    pty.quiet(200);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::size_t from = pty.output().size();
      pty.send(c.key);
      pty.quiet(200);
      const std::string echo = pty.output().substr(from);
      EXPECT_GT(echo.size(), 0u);
      EXPECT_LE(echo.size(), 32u) << testing::PrintToString(echo);
      if (c.key != "\x7f") {
        EXPECT_NE(echo.find(c.key), std::string::npos);
      }
    }
    pty.send("\x04");
    pty.finish();
  }
}

TEST(Session, ASmallTerminalIsAskedToGrow) {
  Pty pty({"read"}, 20, 60);
  ASSERT_TRUE(pty.waitFor("Please enlarge the terminal to at least 80 x 25 (now 60 x 20)"));
  EXPECT_EQ(pty.output().find(title), std::string::npos);
  std::size_t from = pty.output().size();
  pty.resize(24, 100);
  ASSERT_TRUE(pty.waitFor("(now 100 x 24)", from));
  from = pty.output().size();
  pty.resize(25, 80);
  ASSERT_TRUE(pty.waitFor(title, from));
  pty.send("\x04");
  EXPECT_TRUE(WIFEXITED(pty.finish()));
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
      // The last row stays free: an image there would scroll the screen.
      {"sixel, 30 rows", "\x1b[?62;4;6c", "", false, 30, "\x1bPq\"1;1;640;464",
       "\x1bPq\"1;1;640;48#", "\x1b[2J", leave},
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
