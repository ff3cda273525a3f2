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

/// One key of terminal input.
struct Key {
  enum class Kind { character, enter, backspace, endOfInput, interrupt };
  Kind kind = Kind::character;
  char code = 0;  ///< the code page 866 byte of a character (a tab stays a tab)
};

/// Terminal input bytes to keys. UTF-8 characters become code page 866 bytes ('?' where there
/// is none); malformed UTF-8 (cut, overlong, surrogates) gives nothing. Escape sequences (cursor
/// and function keys, mouse reports, paste markers, answers to queries) are taken whole and give
/// nothing; a control byte or a non-ASCII byte that cannot belong to the sequence under way ends
/// it and is taken as typed. Enter is CR or LF, and an LF right after a CR belongs to it;
/// Backspace is DEL or BS; Ctrl-Z and Ctrl-D end the input; Ctrl-C interrupts. Other control
/// bytes are dropped.
class KeyDecoder {
 public:
  /// Takes one byte; gives the key it completes, if any.
  std::optional<Key> feed(unsigned char byte);
  /// True after an ESC that nothing has followed yet: if nothing comes soon, it was the Escape
  /// key, and timeout() drops it.
  bool escapePending() const { return state_ == State::escape; }
  /// Drops what has begun (a lone ESC, a cut sequence); the next byte starts afresh.
  void timeout() { state_ = State::ground; }

 private:
  enum class State { ground, escape, csi, mouse, ss3, string, stringEscape, utf8 };
  /// True when `byte` cannot continue the sequence under way and starts afresh instead.
  bool cutsSequence(unsigned char byte) const;
  State state_ = State::ground;
  int remaining_ = 0;       // bytes still due: of a UTF-8 character or a mouse report
  char32_t utf8_ = 0;       // the UTF-8 character so far
  char32_t utf8Least_ = 0;  // the least character its length may encode (less: overlong)
  bool csiStart_ = false;   // the byte after ESC [ is next
  bool afterCarriageReturn_ = false;
};

/// Runs argv[0] (looked up along PATH) with its arguments and waits for it. False when it cannot
/// be started. The command's outcome is not reported. While it runs, SIGINT and SIGQUIT are
/// left to the command (as a shell leaves Ctrl-C to the command it waits for); SIGTERM and
/// SIGHUP are passed on to it and stay recorded, for throwIfInterrupted() afterwards. The
/// command starts with no signal blocked and every signal at its default, except those this
/// process was started with ignored: they stay ignored, as a shell passes them on (interrupt,
/// job control and fault signals aside, which the command always gets at their default).
bool runCommand(const std::vector<std::string>& argv);

/// The terminal session: raw mode and the alternate screen from construction to destruction,
/// undone on every exit path (also on a fatal signal or exit()); the model painted cell by cell
/// (only what changed), the cursor at the model's text position. The text screen is drawn from
/// the terminal's top-left corner; a terminal smaller than 80 x 25 shows a request to enlarge
/// it instead, until it is resized.
///
/// The graphics screen is shown as a sixel image, through the kitty graphics protocol, or in
/// braille characters, as the terminal's answers at start tell (inside tmux or screen, and
/// without an answer within 200 ms: braille). A typed character re-sends only the cell rows it
/// changed. A terminal with fewer than 30 rows (sixel: 31, as an image on the last row would
/// scroll the screen) shows the bottom rows of the graphics screen, where the prompt and the
/// answer are. Waiting for input, it acts on the recorded signals: SIGINT, SIGTERM, SIGHUP throw
/// Interrupted; SIGTSTP gives the terminal back and stops, and on resuming everything is
/// painted again; SIGWINCH paints again at the new size.
class Terminal {
 public:
  /// Takes the terminal on standard input and output (one session at a time) and asks it what
  /// graphics it shows. Throws std::runtime_error when standard input is not a terminal.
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
  /// cursor visible), then takes it again and repaints everything.
  void handOver(const std::function<void()>& run);

 private:
  struct State;
  State* state_;
};

/// Stream mode output: console bytes (code page 866) to standard output as UTF-8. CR, LF, FF and
/// BS pass as they are; every other byte is its glyph, so no control byte is ever sent.
/// The bytes are collected and sent before every read of StreamInput, on flush() and at exit.
/// A failed write throws std::runtime_error (at exit: a message on the error output, status 1).
class StreamOutput {
 public:
  void write(std::string_view cp866);
  /// Sends what has been collected. Throws std::runtime_error when standard output fails.
  void flush();
};

/// Stream mode input: lines from standard input (UTF-8 to code page 866, CR LF or LF), nothing at
/// the end of input.
class StreamInput {
 public:
  std::optional<std::string> readLine();
};

}  // namespace orma
