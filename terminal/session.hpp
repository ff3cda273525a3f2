// The terminal session: the screen model shown on the real terminal, and lines typed into it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/display_facility.hpp"

namespace orma {

/// True when standard input and standard output are both terminals.
bool interactiveTerminal();

/// The terminal session: raw mode and the alternate screen from construction to destruction,
/// undone on every exit path (also on a fatal signal or exit()); the model painted as
/// paintFrame() tells (only what changed), the cursor at the model's text position.
///
/// There is one terminal, so there is at most one session at a time: constructing a second
/// while one exists throws std::logic_error.
///
/// The terminal is asked at start what it shows, and the first screen is painted without
/// waiting for the answers, which come in with the typed input and never count as typed. The
/// graphics screen is shown as a sixel image, through the kitty graphics protocol, or in
/// braille characters, as the answers tell (inside tmux or screen, and without an answer within
/// 200 ms of the question: braille); the first showing waits for them as long as that. Colours
/// are 24-bit where the terminal says it takes them (or COLORTERM does, or inside tmux), else
/// the nearest of the 256-colour table, or the 16 ANSI colours where TERM has no more. What
/// goes to the terminal is in the locale's character set (nl_langinfo(CODESET); UTF-8 in the
/// C locale), and so are the typed bytes read. Ctrl-L paints everything again. While the
/// terminal is smaller than 80 x 24 every typed key is dropped with a bell.
///
/// Waiting for input, it acts on the recorded signals: SIGINT, SIGTERM, SIGHUP throw
/// Interrupted; SIGTSTP gives the terminal back and stops, and on resuming everything is
/// painted again; SIGWINCH paints again at the new size. Needs installSignalHandlers() (the
/// constructor calls it).
class Terminal {
 public:
  /// Takes the terminal on standard input and output and asks it what graphics it shows.
  /// Throws std::runtime_error when standard input is not a terminal, std::logic_error when
  /// another session exists.
  explicit Terminal(DisplayFacility& display);
  /// Gives the terminal back as it was found.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// Paints what changed, then reads one line: typed characters echo into the model at the text
  /// position in the cells' colours, Backspace edits, Enter echoes CR LF and ends the line.
  /// Returns the line in code page 866, or nothing for Ctrl-Z / Ctrl-D (at any point of the
  /// line; what was typed of it is dropped). Throws Interrupted for Ctrl-C and stop signals.
  std::optional<std::string> readLine();
  /// Paints what changed since the last paint.
  void present();
  /// Runs `run` with the terminal handed back in its normal state (main screen, cooked mode,
  /// cursor visible), then, so that what it printed can be read, asks on the normal screen for
  /// Enter and waits for it (not after a stop signal), then takes the terminal again and
  /// repaints everything.
  void handOver(const std::function<void()>& run);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orma
