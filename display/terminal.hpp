// The real terminal the screen model is shown in, signals, commands, and stream mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_facility.hpp"

namespace orma {

/// True when standard input and standard output are both terminals.
bool interactiveTerminal();

/// A stop signal (SIGINT, SIGTERM, SIGHUP, or Ctrl-C typed in raw mode), recorded by the
/// handlers and acted on where the program waits.
struct Interrupted {
  int signal;
};

/// Handlers that only record SIGINT, SIGTERM, SIGHUP (and SIGTSTP/SIGCONT/SIGWINCH for the
/// terminal).
void installSignalHandlers();
/// The recorded stop signal, or 0.
int pendingSignal();
/// Throws Interrupted when a stop signal has been recorded.
void throwIfInterrupted();

/// Runs argv[0] (looked up along PATH) with its arguments and waits for it. False when it cannot
/// be started. The command's outcome is not reported.
bool runCommand(const std::vector<std::string>& argv);

/// The terminal session: raw mode and the alternate screen from construction to destruction,
/// undone on every exit path; the model painted cell by cell (only what changed).
class Terminal {
 public:
  explicit Terminal(DisplayFacility& display);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// Paints what changed, then reads one line: typed characters echo into the model at the text
  /// position in the cells' colours, Backspace edits, Enter echoes CR LF and ends the line.
  /// Returns the line in code page 866, or nothing for Ctrl-Z / Ctrl-D. Throws Interrupted.
  std::optional<std::string> readLine();
  /// Paints what changed since the last paint.
  void present();
  /// Runs `run` with the terminal handed back in its normal state (main screen, cooked mode,
  /// cursor visible), then takes it again and repaints everything.
  void handOver(const std::function<void()>& run);

 private:
  struct State;
  State* state_;
};

/// Stream mode output: console bytes (code page 866) to standard output as UTF-8. CR, LF, FF and
/// BS pass as they are; every other byte is its glyph, so no control byte is ever sent.
class StreamOutput {
 public:
  void write(std::string_view cp866);
};

/// Stream mode input: lines from standard input (UTF-8 to code page 866, CR LF or LF), nothing at
/// the end of input.
class StreamInput {
 public:
  std::optional<std::string> readLine();
};

}  // namespace orma
