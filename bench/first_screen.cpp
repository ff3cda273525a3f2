// The first screen on a terminal as a process, against its floor: a static C program writing
// the same bytes. Each run gets a pseudo-terminal of its own, 80 x 31 cells of 8 x 16 pixels,
// which answers the program's graphics query at once as a terminal with neither sixel nor kitty
// graphics; it is timed from its start until the whole first screen has arrived.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstdio>
#include <string_view>

#include "bench/processes.hpp"

#ifndef ORMA_BINARY
#error "ORMA_BINARY must name the program"
#endif
#ifndef ORMA_FLOOR
#error "ORMA_FLOOR must name the floor program"
#endif

namespace {

using namespace orma::bench;

constexpr std::string_view attributesRequest = "\x1b[c";
constexpr std::string_view attributesReply = "\x1b[?62;22c";  // a VT220 with colours

// The terminal side of one run: a pseudo-terminal's master, closed at the end.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    winsize size{};
    size.ws_row = 31;
    size.ws_col = 80;
    size.ws_xpixel = 640;
    size.ws_ypixel = 496;
    ::ioctl(master_, TIOCSWINSZ, &size);
    path_ = ::ptsname(master_);
  }
  ~PseudoTerminal() { ::close(master_); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& path() const { return path_; }

  // Reads what the program writes, answering its device attributes request once, until
  // `enough` bytes have come or nothing has come for `quietMs`. Returns the bytes read.
  std::string read(std::size_t enough, int quietMs) {
    std::string got;
    while (got.size() < enough) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
      if (!answered_ && got.find(attributesRequest) != std::string::npos) {
        answered_ = true;
        if (::write(master_, attributesReply.data(), attributesReply.size()) < 0)
          throw std::runtime_error("cannot answer the program");
      }
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string path_;
  bool answered_ = false;
};

// Starts `argv` on a fresh terminal and reads until `enough` bytes have come (or a quiet time),
// then ends it. `bytes` gets what came.
Run firstScreen(const std::vector<std::string>& argv, const fs::path& dir, std::size_t enough,
                std::string* bytes) {
  PseudoTerminal terminal;
  Launch launch{argv, dir, "", "", terminal.path()};
  const Clock::time_point began = Clock::now();
  const pid_t pid = start(launch);
  const std::string got = terminal.read(enough, enough == std::string::npos ? 300 : 5000);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  ::kill(pid, SIGKILL);
  Run run = finish(pid, began);
  run.ms = ms;
  if (bytes != nullptr) *bytes = got;
  if (got.size() < enough && enough != std::string::npos)
    throw std::runtime_error(argv[0] + " did not write its whole first screen");
  return run;
}

int measure(int argc, char** argv) {
  ScratchDirectory scratch(fs::path(ORMA_SOURCE_DIR_DEFAULT) / "data/DAT1");
  const fs::path& dir = scratch.path();

  // The program's first screen: everything it writes until it waits at the title's pause.
  const std::vector<std::string> program = {option(argc, argv, "program", ORMA_BINARY)};
  std::string screen;
  firstScreen(program, dir, std::string::npos, &screen);
  if (screen.empty()) throw std::runtime_error("the program wrote nothing");
  writeWhole(dir / "screen", screen);
  const std::vector<std::string> floor = {ORMA_FLOOR, "screen", (dir / "screen").string()};
  std::string floorScreen;
  firstScreen(floor, dir, screen.size(), &floorScreen);
  if (floorScreen != screen) throw std::runtime_error("the floor does not write the same bytes");

  const std::vector<std::string>* subjects[] = {&program, &floor};
  const Rounds rounds = measuredRounds(
      {"program", "floor (static C)"}, runCount(argc, argv, 200),
      [&](std::size_t s) { return firstScreen(*subjects[s], dir, screen.size(), nullptr); });
  std::printf("program %s\n", program[0].c_str());
  std::printf("first screen %zu bytes\n", screen.size());
  printMedians("first screen on a pseudo-terminal, from the start to its last byte", rounds);
  printRatio(rounds, 0, 1, 2.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmark("bench_first_screen", [&] { return measure(argc, argv); });
}
