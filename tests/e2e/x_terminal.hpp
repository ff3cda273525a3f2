// A program run in a real graphics terminal (xterm or kitty) on a private virtual X display: the
// display, the terminal, typing into it and reading back what it shows as pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orma::xterminal {

/// One pixel as the X server shows it.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// A picture of RGB pixels, rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  RgbImage() = default;
  RgbImage(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  Rgb& at(int x, int y) { return pixels[index(x, y)]; }
  const Rgb& at(int x, int y) const { return pixels[index(x, y)]; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};

/// Decodes an X window dump (the output of `xwd`) of a TrueColor screen. Throws
/// std::runtime_error for anything else or a cut file.
RgbImage decodeWindowDump(const std::string& bytes);

/// Writes the image as an RGB PNG file. Throws std::runtime_error when it cannot.
void writeRgbPng(const RgbImage& image, const std::string& path);

/// Writes the program's own 8 x 16 screen font, every code page 866 glyph under its Unicode
/// character, as an X bitmap font into `directory` (with the directory's font index), so that
/// the terminal shows the text screens in the same glyphs as the graphics screen. Returns the
/// font's X name. Throws std::runtime_error when the files cannot be written.
std::string writeScreenFont(const std::string& directory);

/// A child process in its own process group, ended (the whole group) on destruction. The
/// child also gets SIGTERM when the test process dies, so nothing outlives a killed test.
class Process {
 public:
  struct Start {
    std::vector<std::string> argv;  ///< argv[0] looked up along PATH
    std::vector<std::string> env;   ///< the complete environment, NAME=value
    std::string directory;          ///< working directory; empty: the test's own
    std::string log;                ///< file for standard output and error; empty: /dev/null
    int passFd = -1;                ///< a descriptor the child keeps open under its own number
  };

  /// Throws std::runtime_error when the program cannot be started.
  explicit Process(const Start& start);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  /// False once the child has ended (it is then reaped).
  bool running();
  /// Waits until the child ends; false when it still runs after `timeout`.
  bool waitForExit(std::chrono::milliseconds timeout);
  /// SIGTERM to the group, SIGKILL after a grace time; reaps the child.
  void stop();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

/// What a short helper program gave.
struct ToolResult {
  int status = -1;     ///< exit status; -1 when it did not end normally or timed out
  std::string output;  ///< standard output
  std::string errors;  ///< standard error
};

/// Runs a helper program to its end, at most `timeout` (then it is killed).
ToolResult runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// True when `name` is an executable file along PATH.
bool onPath(const std::string& name);

/// The terminal programs a session can run.
enum class TerminalKind { xterm, kitty };

/// The terminal and its look.
struct TerminalLook {
  TerminalKind kind = TerminalKind::xterm;
  int columns = 80;
  int rows =
      31;  ///< one more than the graphics screen, so a picture ending on row 30 never scrolls
  std::string font;  ///< xterm: X font name, 8 x 16 cells; kitty: unused (its default font)
  /// kitty: pixels added to the cell width and height of its font (negative: smaller cells).
  int cellWidthChange = 0, cellHeightChange = 0;
  /// The 16 colours of the terminal set to the VGA ones; else the terminal's own, as installed.
  bool vgaColours = true;
};

/// A private X server with one terminal on it, the terminal running `program` in `directory`.
/// Everything started is ended on destruction, on every path.
class TerminalSession {
 public:
  /// `work` receives the server's and the terminal's logs; `fontDirectory` is added to the
  /// server's font path. Throws std::runtime_error when the display or the terminal does not
  /// come up within the timeout.
  TerminalSession(const std::string& work, const std::string& fontDirectory,
                  const std::string& directory, const std::string& program,
                  const TerminalLook& look);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// The whole screen of the display.
  RgbImage screenshot();
  /// Screen position of the first pixel of the terminal's text area.
  int originX() const { return originX_; }
  int originY() const { return originY_; }
  /// Size of the terminal's window in pixels.
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }

  /// Types the text as keystrokes; Enter as a key of its own: press("Return").
  void type(const std::string& text);
  void press(const std::string& key);

  /// Waits until the terminal has ended (it ends when the program ends); false on timeout.
  bool waitForTerminalExit(std::chrono::milliseconds timeout) {
    return !terminal_ || terminal_->waitForExit(timeout);
  }
  /// The terminal's options, as started.
  const std::vector<std::string>& terminalArguments() const { return terminalArguments_; }

 private:
  ToolResult tool(std::vector<std::string> argv);
  void startServer(const std::string& work, const std::string& fontDirectory);
  void findWindow(const std::string& terminalClass);

  std::vector<std::string> env_;
  std::vector<std::string> terminalArguments_;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> terminal_;
  std::string window_;
  int originX_ = 0, originY_ = 0, windowWidth_ = 0, windowHeight_ = 0;
};

}  // namespace orma::xterminal
