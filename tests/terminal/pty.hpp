// The probe program in a pseudo-terminal: the tests type into it, send it signals, resize it,
// and read what it writes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.hpp"

namespace orma {

using Clock = std::chrono::steady_clock;

class Pty {
 public:
  /// The probe with `args` in a terminal of rows x columns; `environment` (NAME=value) is set
  /// last.
  Pty(const std::vector<std::string>& args, int rows = 31, int columns = 80, bool inTmux = false,
      const char* colorterm = nullptr, const std::vector<std::string>& environment = {},
      const char* program = ORMA_TERMINAL_PROBE) {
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
      unsetenv("LC_ALL");
      unsetenv("LANG");
      setenv("LC_CTYPE", "C.UTF-8", 1);
      if (inTmux)
        setenv("TMUX", "/tmp/tmux-test,1,0", 1);
      else
        unsetenv("TMUX");
      for (const std::string& e : environment) {
        const std::size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      std::vector<char*> argv;
      std::string path = program;
      argv.push_back(path.data());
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
        ADD_FAILURE() << "the program did not end; output: " << ::testing::PrintToString(output_);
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

/// A folder holding the locale ru_RU.KOI8-R, made once with localedef (for LOCPATH), so that
/// nothing outside the test's own folders is needed, and removed at exit; empty when it cannot
/// be made.
inline std::string makeKoi8Locale() {
  static const test::TemporaryFolder folder("orma-locales");
  static const std::string locales = [] {
    const std::string dir = folder.path().string();
    const std::string command =
        "localedef -c -i ru_RU -f KOI8-R '" + dir + "/ru_RU.KOI8-R' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    struct stat made {};
    return stat((dir + "/ru_RU.KOI8-R/LC_CTYPE").c_str(), &made) == 0 ? dir : std::string();
  }();
  return locales;
}

inline bool sameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

inline const std::string title = "ПРОГРАММА РАСЧЕТА";
inline const std::string leave = "\x1b[?25h\x1b[?1049l";

// The session's last bytes give the normal screen back with the cursor shown, and what the
// program says afterwards stands there.
inline void expectLeftProperly(const std::string& output, const std::string& message) {
  const std::size_t entered = output.rfind("\x1b[?1049h");
  const std::size_t left = output.rfind(leave);
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos) << ::testing::PrintToString(
      output.substr(output.size() - std::min<std::size_t>(output.size(), 200)));
  EXPECT_LT(entered, left);
  EXPECT_LT(output.rfind("\x1b[?25l"), left);
  EXPECT_NE(output.find(message, left), std::string::npos)
      << ::testing::PrintToString(output.substr(left));
}

}  // namespace orma
