/*
 * Gives the terminal back when the process ends by exit() or by a caught signal, through one
 * function that both paths share. holdEndingSignals() saves each old disposition before replacing
 * it; endingSignal() puts it back and raises the signal again.
 */
#include "terminal/session_exit.hpp"

#include <cstdlib>

#include "display/graphics_kitty.hpp"
#include "terminal/signal_state.hpp"
#include "terminal/signals.hpp"

namespace orma::signals {

namespace {

void endingSignal(int signal) {
  restoreTerminalNow();
  for (std::size_t i = 0; i < endingSignalCount; ++i)
    if (endingSignals[i].signal == signal)
      ::sigaction(signal, &signalState.previousEnding[i], nullptr);
  ::raise(signal);  // delivered once this handler returns, to the disposition found before
}

}  // namespace

void restoreTerminalNow() {
  SignalState& s = signalState;
  if (!s.sessionActive) return;
  if (s.deleteKittyImages) writeAll(s.sessionOutput, kittyDeleteAll());
  if (s.setSixelDisplay) writeAll(s.sessionOutput, sixelDisplayOn);
  writeAll(s.sessionOutput, leaveSequence);
  ::tcsetattr(s.sessionInput, TCSANOW, &s.savedModes);
  // With the flag cleared, the exit hook does nothing once a session has left.
  s.sessionActive = 0;
}

void holdEndingSignals() {
  // A static is initialised once, so later sessions do not register the hook again.
  static const bool atExit = std::atexit(restoreTerminalNow) == 0;
  static_cast<void>(atExit);
  const struct sigaction action = disposition(endingSignal, static_cast<int>(SA_RESETHAND));
  for (std::size_t i = 0; i < endingSignalCount; ++i) {
    struct sigaction& previous = signalState.previousEnding[i];
    bool& taken = signalState.endingTaken[i];
    if (::sigaction(endingSignals[i].signal, nullptr, &previous) != 0) {
      taken = false;
      continue;
    }
    // With SA_SIGINFO the handler is not held in sa_handler, so the flag alone counts as handled.
    const bool handled = (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL;
    const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
    // An ignored SIGUSR1 counts as handled and is left alone; a SIGSEGV with a handler is taken,
    // and that handler runs after the restore.
    taken = endingSignals[i].fault ? !ignored : !handled;
    if (taken) ::sigaction(endingSignals[i].signal, &action, nullptr);
  }
}

void releaseEndingSignals() {
  for (std::size_t i = 0; i < endingSignalCount; ++i)
    if (signalState.endingTaken[i])
      ::sigaction(endingSignals[i].signal, &signalState.previousEnding[i], nullptr);
}

}  // namespace orma::signals
