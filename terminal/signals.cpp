// The recording handlers and the waits they wake.
#include "terminal/signals.hpp"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "terminal/signal_state.hpp"

namespace orma {

namespace signals {

// Shared by handlers and ordinary code: a handler sets a field and then writes to the pipe, and a
// wait woken by the pipe looks at the fields afterwards.
SignalState signalState;

struct sigaction disposition(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return action;
}

void wake() {
  if (signalState.wakeWrite >= 0) {
    const char byte = 1;
    // The result can be dropped: the write end never blocks, and if the pipe is full, the bytes
    // already in it wake the wait.
    [[maybe_unused]] const ssize_t ignored = ::write(signalState.wakeWrite, &byte, 1);
  }
}

void drainWakePipe() {
  char buffer[64];
  // Ends when the non-blocking read finds the pipe empty and returns -1, so several signals
  // collapse into one wake-up.
  while (signalState.wakeRead >= 0 && ::read(signalState.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

Woken waitForInput(int fd, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {signalState.wakeRead, POLLIN, 0}};
  const int n = ::poll(p, signalState.wakeRead >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) return errno == EINTR ? Woken::signal : Woken::input;  // else the read tells
  if (n == 0) return Woken::timeout;
  // Looked at before `fd`, so a signal wins when both are ready; the input stays unread for the
  // next call.
  if (p[1].revents != 0) {
    drainWakePipe();
    return Woken::signal;
  }
  return Woken::input;
}

namespace {

// Stops the process as the signal's default action would; its handler comes back after.
void stopAsUsual(int signal) {
  const struct sigaction standard = disposition(SIG_DFL);
  struct sigaction mine {};
  ::sigaction(signal, &standard, &mine);
  // A signal is normally blocked while its own handler runs, so without unblocking it the raise
  // would only leave it pending.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::sigaction(signal, &mine, nullptr);
}

void recordSignal(int signal) {
  // The interrupted code may be about to read errno, which the write in wake() can change.
  const int savedErrno = errno;
  switch (signal) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
      // The first stop signal is kept: SIGTERM after SIGINT leaves SIGINT.
      if (signalState.stop == 0) signalState.stop = signal;
      break;
    case SIGTSTP:
      // Outside a session SIGTSTP does what it always does: stop.
      if (signalState.sessionActive)
        signalState.suspendWanted = 1;
      else
        stopAsUsual(signal);
      break;
    case SIGCONT: signalState.resumed = 1; break;
    case SIGWINCH: signalState.resized = 1; break;
    default: break;
  }
  wake();
  errno = savedErrno;
}

}  // namespace

}  // namespace signals

using signals::signalState;

void installSignalHandlers() {
  static const bool installed = [] {
    int wakePipe[2];
    // Made before the handlers are installed, so the first signal already finds it. Without
    // O_NONBLOCK, drainWakePipe() would hang once the pipe is empty.
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
      signalState.wakeRead = wakePipe[0];
      signalState.wakeWrite = wakePipe[1];
    }
    const struct sigaction record = signals::disposition(signals::recordSignal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH})
      ::sigaction(signal, &record, nullptr);
    const struct sigaction ignore = signals::disposition(SIG_IGN);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    return true;
  }();
  static_cast<void>(installed);
}

int pendingSignal() { return signalState.stop; }

void throwIfInterrupted() {
  if (const int signal = signalState.stop; signal != 0) throw Interrupted{signal};
}

void awaitInput(int fd) {
  // Signals that don't stop the program, such as SIGWINCH, only restart the wait.
  while (signals::waitForInput(fd, -1) == signals::Woken::signal && signalState.stop == 0) {
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else if (n == 0) {
      // A write of 0 bytes sets no errno, and sendAll() would take a leftover 0 for success.
      errno = EIO;
      return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace orma
