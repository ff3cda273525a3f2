// Stop signals: recorded by handlers, acted on where the program waits. And writing a whole
// byte string to a descriptor, which the exits driven by signals use too.
#pragma once

#include <string_view>

namespace orma {

/// A stop signal (SIGINT, SIGTERM, SIGHUP, or Ctrl-C typed in raw mode), recorded by the
/// handlers and acted on where the program waits.
struct Interrupted {
  int signal;
};

/// Handlers that only record SIGINT, SIGTERM, SIGHUP (and SIGTSTP/SIGCONT/SIGWINCH for the
/// terminal). SIGTSTP outside a terminal session stops the process as usual. SIGPIPE is
/// ignored, so that a closed output is a failed write, reported, not a silent end. Calling it
/// again does nothing.
void installSignalHandlers();
/// The recorded stop signal, or 0.
int pendingSignal();
/// Throws Interrupted when a stop signal has been recorded.
void throwIfInterrupted();
/// Waits until `fd` has bytes to read (or its end, or an error), or a stop signal has been
/// recorded, so that one that comes just before a read is not slept through. Check
/// throwIfInterrupted() after.
void awaitInput(int fd);
/// Writes all of `bytes` to `fd`: again after an interruption or a partial write, waiting while a
/// non-blocking descriptor is full. False with errno set when the write fails. Async-signal-safe.
bool writeAll(int fd, std::string_view bytes);

}  // namespace orma
