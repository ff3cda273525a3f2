// The one state the signal handlers reach, shared by the terminal libraries (signals, the
// command runner, the session). Not for use outside them.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <iterator>

namespace orma::signals {

/// Signals that end the process, caught while a session holds the terminal so that it is given
/// back first. `fault`: a crash, which goes on to a crash reporter installed before; any other
/// is taken only while nothing else handles or ignores it.
struct EndingSignal {
  int signal;
  bool fault;
};
inline constexpr EndingSignal endingSignals[] = {
    {SIGSEGV, true},  {SIGBUS, true},     {SIGFPE, true},    {SIGILL, true},   {SIGABRT, true},
    {SIGSYS, true},   {SIGQUIT, false},   {SIGTRAP, false},  {SIGUSR1, false}, {SIGUSR2, false},
    {SIGALRM, false}, {SIGVTALRM, false}, {SIGPROF, false},  {SIGXCPU, false}, {SIGXFSZ, false},
    {SIGPOLL, false}, {SIGPWR, false},    {SIGSTKFLT, false}};
inline constexpr std::size_t endingSignalCount = std::size(endingSignals);

/// Everything a signal handler or the exit hook reads or writes: flags of sig_atomic_t,
/// descriptors, and values written before the handler that reads them is installed or before
/// the flag that guards them is set; beside them, two notes of who set them up, which no
/// handler reads. It is global because a handler is given nothing but the signal number.
struct SignalState {
  // ---- recorded by the handlers, acted on by the waiting code
  volatile std::sig_atomic_t stop = 0;  ///< SIGINT, SIGTERM or SIGHUP, the first one; 0: none
  volatile std::sig_atomic_t suspendWanted = 0;  ///< SIGTSTP while a session holds the terminal
  volatile std::sig_atomic_t resumed = 0;        ///< SIGCONT
  volatile std::sig_atomic_t resized = 0;        ///< SIGWINCH
  /// The pipe a handler writes one byte to, so that a wait for input or for a command wakes.
  int wakeRead = -1;
  int wakeWrite = -1;

  // ---- the terminal session's way back, for its emergency exits (ending signals, exit())
  /// A terminal session exists. The way back below has room for one terminal: hence one
  /// session at a time. No handler reads it.
  bool sessionOpen = false;
  /// The session's modes are in force on the terminal: every exit path undoes them.
  volatile std::sig_atomic_t sessionActive = 0;
  int sessionInput = STDIN_FILENO;
  int sessionOutput = STDOUT_FILENO;
  termios savedModes{};                                   ///< the terminal as the session found it
  volatile std::sig_atomic_t deleteKittyImages = 0;       ///< images were placed: delete them
  volatile std::sig_atomic_t setSixelDisplay = 0;         ///< sixel display mode was reset: set it
  struct sigaction previousEnding[endingSignalCount] {};  ///< what the ending handlers replaced
  bool endingTaken[endingSignalCount]{};  ///< which of them were replaced; no handler reads it
};

/// The one instance.
extern SignalState signalState;

/// A disposition running `handler` with nothing blocked and `flags` (no SA_RESTART: a blocking
/// call returns and the waiting code acts).
struct sigaction disposition(void (*handler)(int), int flags = 0);

/// Writes one byte to the wake pipe. Async-signal-safe.
void wake();
/// Reads the wake pipe empty.
void drainWakePipe();

/// What ended a wait for input.
enum class Woken { input, signal, timeout };
/// Waits until `fd` has bytes (or its end, or an error), a signal has been recorded, or
/// `timeoutMs` is up (-1: no limit).
Woken waitForInput(int fd, int timeoutMs);

}  // namespace orma::signals
