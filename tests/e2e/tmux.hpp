// Runs a program in a real pseudo-terminal under tmux and reads back what a user would see:
// every cell with its character and colours, and the cursor.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orma::e2e {

/// One cell as the terminal shows it. Colours are PC palette indices (0-15); -1 is the
/// terminal's default colour.
struct ShownCell {
  char32_t ch = U' ';
  int foreground = -1;
  int background = -1;
};

struct ShownScreen {
  std::vector<std::vector<ShownCell>> cells;  // [row - 1][column - 1]
  int cursorRow = 0;                          // from 1
  int cursorColumn = 0;                       // from 1

  const ShownCell& at(int row, int column) const { return cells.at(row - 1).at(column - 1); }
  /// The characters of one row, as UTF-8, trailing blanks kept.
  std::string rowText(int row) const;
  /// The characters from `column` on, `length` of them, as UTF-8.
  std::string text(int row, int column, int length) const;
  /// Every row joined with newlines, for failure messages.
  std::string dump() const;
};

/// Parses tmux's `capture-pane -e -p` output (text with SGR sequences) into cells.
ShownScreen parseCapture(const std::string& capture, int rows, int columns);

/// A private tmux server with one window running `command` through /bin/sh in `directory`.
class TmuxSession {
 public:
  TmuxSession(const std::string& directory, int columns, int rows, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// Types text literally (UTF-8), without Enter.
  void type(const std::string& text);
  /// Presses keys by tmux name: "Enter", "C-c", "C-d", "Up", "F1", ...
  void press(const std::string& keys);
  ShownScreen capture();
  /// Polls the screen until `ready` holds; false after the timeout.
  bool waitFor(const std::function<bool(const ShownScreen&)>& ready,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until some row holds `text` (UTF-8).
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// The process id of the pane's shell.
  int panePid();
  /// A tmux format of the pane, e.g. "#{alternate_on}".
  std::string format(const std::string& format);
  /// Gives the window a new size; the program gets SIGWINCH.
  void resize(int columns, int rows);
  /// Copies every byte the program writes to the terminal into `path`.
  void pipeOutput(const std::string& path);

 private:
  std::string tmux(const std::string& arguments);
  std::string socket_;
  int columns_, rows_;
};

/// Runs a shell command and returns its standard output.
std::string runShell(const std::string& command);
/// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
/// Single-quotes a string for /bin/sh.
std::string shellQuote(const std::string& s);

}  // namespace orma::e2e
