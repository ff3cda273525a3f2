#include "terminal/command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>

#include <cerrno>

#include "terminal/signal_state.hpp"

namespace orma {

namespace {

using signals::disposition;
using signals::signalState;

// The signals this process was started with ignored, which a command it runs gets ignored too;
// the interrupt, job control and fault signals aside: the command always gets them at default.
const sigset_t startedIgnored = [] {
  sigset_t ignored;
  sigemptyset(&ignored);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_IGN)
      sigaddset(&ignored, signal);
  }
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD,
                           SIGPIPE, SIGTTIN, SIGTTOU, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    sigdelset(&ignored, signal);
  return ignored;
}();

void wakeOnly(int) {
  const int savedErrno = errno;
  signals::wake();
  errno = savedErrno;
}

// In the child, from fork to exec: only async-signal-safe calls. An exec that fails sends its
// errno through `report`.
[[noreturn]] void execCommand(std::vector<char*>& args, const int report[2]) {
  const struct sigaction ignore = disposition(SIG_IGN);
  const struct sigaction standard = disposition(SIG_DFL);
  for (int signal = 1; signal < NSIG; ++signal)
    ::sigaction(signal, sigismember(&startedIgnored, signal) == 1 ? &ignore : &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::close(report[0]);
  ::execvp(args[0], args.data());
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(report[1], &error, sizeof error);
  ::_exit(127);
}

// Waits for the child to end, passing a termination request on to it once.
void awaitChild(pid_t child) {
  int forwarded = 0;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    const int signal = signalState.stop;
    if ((signal == SIGTERM || signal == SIGHUP) && forwarded == 0) {
      ::kill(child, signal);
      forwarded = signal;
    }
    if (signalState.wakeRead >= 0) {
      pollfd p{signalState.wakeRead, POLLIN, 0};
      ::poll(&p, 1, 1000);
      signals::drainWakePipe();
    } else {
      ::usleep(10000);
    }
  }
}

}  // namespace

bool runCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  // Like a shell waiting for its command: Ctrl-C and Ctrl-\ belong to the command.
  const struct sigaction ignore = disposition(SIG_IGN);
  const struct sigaction wakeOnChild = disposition(wakeOnly, SA_NOCLDSTOP);
  struct sigaction oldInt {
  }, oldQuit{}, oldChild{};
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGCHLD, &wakeOnChild, &oldChild);
  const auto restore = [&] {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGCHLD, &oldChild, nullptr);
  };

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    restore();
    return false;
  }
  if (child == 0) execCommand(args, report);
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  do got = ::read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);

  awaitChild(child);
  restore();
  return got <= 0;
}

}  // namespace orma
