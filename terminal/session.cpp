// The terminal session: raw mode and the alternate screen, paints, keys, signals acted on.
#include "terminal/session.hpp"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "display/frame.hpp"
#include "display/graphics_protocol.hpp"
#include "terminal/echo.hpp"
#include "terminal/keys.hpp"
#include "terminal/session_exit.hpp"
#include "terminal/signal_state.hpp"
#include "terminal/signals.hpp"

namespace orma {

namespace {

using signals::signalState;

}  // namespace

struct Terminal::State {
  explicit State(DisplayFacility& d) : display(d) {}

  DisplayFacility& display;
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  termios raw{};
  bool entered = false;  // raw mode and the alternate screen are in force
  TerminalCapabilities terminal;
  ShownFrame shown;

  std::string input;  // bytes read and not yet taken as keys
  std::size_t inputAt = 0;
  KeyDecoder keys;

  void enter();
  void leave();
  void querySize();
  void askGraphics();
  void send(std::string_view bytes);
  void paint();
  void forgetShown() { shown = ShownFrame{}; }
  void handleEvents();
  void suspend();
  bool readMore(int timeoutMs);
  std::optional<Key> nextKey();
  void echo(char code);
  void eraseLast();
};

void Terminal::State::enter() {
  if (entered) return;
  signalState.sessionActive = 1;  // first: from the change of modes on, every exit path undoes it
  ::tcsetattr(in, TCSANOW, &raw);
  entered = true;
  std::string bytes = "\x1b[?1049h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  if (signalState.setSixelDisplay) bytes += signals::sixelDisplayOff;
  writeAll(out, bytes);
  forgetShown();
}

void Terminal::State::leave() {
  if (!entered) return;
  signals::restoreTerminalNow();
  entered = false;
}

void Terminal::State::querySize() {
  winsize size{};
  if (::ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminal.rows = size.ws_row;
    terminal.columns = size.ws_col;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      terminal.cell.width = std::max(1, size.ws_xpixel / size.ws_col);
      terminal.cell.height = std::max(1, size.ws_ypixel / size.ws_row);
    } else {
      terminal.cell = CellSize{};
    }
  } else {
    terminal.rows = textModeRows;
    terminal.columns = screenColumns;
    terminal.cell = CellSize{};
  }
}

void Terminal::State::askGraphics() {
  if (insideMultiplexer(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"))) return;
  writeAll(out, graphicsQuery());
  // Every terminal answers the device attributes; 200 ms is ample even over a network.
  std::string replies;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{in, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n == 0) break;
    if (n < 0) continue;
    char buffer[512];
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got <= 0) break;
    replies.append(buffer, static_cast<std::size_t>(got));
    if (readGraphicsReplies(replies).complete) break;
  }
  const GraphicsReplies read = readGraphicsReplies(replies);
  terminal.protocol = read.complete ? read.protocol() : GraphicsProtocol::braille;
  // Keys typed meanwhile stay input. The start of a reply cut short by the time limit goes to
  // the key decoder too, which then takes the rest of it, coming later, as one sequence.
  input += read.other;
  input.append(replies, read.used);
  signalState.deleteKittyImages = terminal.protocol == GraphicsProtocol::kitty;
  if (terminal.protocol == GraphicsProtocol::sixel && read.sixelDisplayMode == 1) {
    signalState.setSixelDisplay = 1;
    writeAll(out, signals::sixelDisplayOff);
  }
}

void Terminal::State::send(std::string_view bytes) {
  if (bytes.empty() || writeAll(out, bytes)) return;
  const int error = errno;
  throwIfInterrupted();
  throw std::runtime_error(std::string("terminal write failed: ") + std::strerror(error));
}

void Terminal::State::handleEvents() {
  if (signalState.suspendWanted) {
    signalState.suspendWanted = 0;
    suspend();
  }
  if (signalState.resumed) {
    signalState.resumed = 0;
    // Whoever had the terminal meanwhile may have changed its modes: take it again.
    if (entered) {
      ::tcsetattr(in, TCSANOW, &raw);
      writeAll(out, "\x1b[?1049h");
    }
    querySize();
    forgetShown();
  }
  if (signalState.resized) {
    signalState.resized = 0;
    querySize();
    forgetShown();
  }
}

void Terminal::State::suspend() {
  const bool wasEntered = entered;
  leave();
  ::raise(SIGSTOP);
  signalState.resumed = 0;
  if (wasEntered) enter();
  querySize();
  forgetShown();
}

void Terminal::State::paint() {
  handleEvents();
  FrameUpdate update = paintFrame(std::move(shown), display, terminal);
  shown = std::move(update.shown);
  send(update.bytes);
}

bool Terminal::State::readMore(int timeoutMs) {
  const signals::Woken woken = signals::waitForInput(in, timeoutMs);
  if (woken != signals::Woken::input) return false;
  char buffer[4096];
  const ssize_t got = ::read(in, buffer, sizeof buffer);
  if (got > 0) {
    if (inputAt > 0) {
      input.erase(0, inputAt);
      inputAt = 0;
    }
    input.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // The terminal is gone (end of file or an I/O error on it): as if it had hung up.
  throw Interrupted{signalState.stop != 0 ? static_cast<int>(signalState.stop) : SIGHUP};
}

std::optional<Key> Terminal::State::nextKey() {
  while (inputAt < input.size()) {
    const auto byte = static_cast<unsigned char>(input[inputAt++]);
    if (std::optional<Key> key = keys.feed(byte)) return key;
  }
  return std::nullopt;
}

void Terminal::State::echo(char code) { echoTyped(display, code); }

void Terminal::State::eraseLast() { eraseTyped(display); }

// ---- Terminal

bool interactiveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

Terminal::Terminal(DisplayFacility& display) {
  if (signalState.sessionOpen) throw std::logic_error("a terminal session is open already");
  installSignalHandlers();
  auto state = std::make_unique<State>(display);
  State& s = *state;
  s.terminal.depth = colourDepthFor(std::getenv("COLORTERM"));
  if (::tcgetattr(s.in, &signalState.savedModes) != 0) {
    const int error = errno;
    throw std::runtime_error(std::string("not a terminal: ") + std::strerror(error));
  }
  state_ = std::move(state);
  signalState.sessionOpen = true;
  signalState.sessionInput = s.in;
  signalState.sessionOutput = s.out;
  s.raw = signalState.savedModes;
  ::cfmakeraw(&s.raw);
  s.raw.c_cc[VMIN] = 1;
  s.raw.c_cc[VTIME] = 0;
  signals::holdEndingSignals();
  s.enter();
  s.querySize();
  s.askGraphics();
}

Terminal::~Terminal() {
  state_->leave();
  signals::releaseEndingSignals();
  signalState.deleteKittyImages = 0;
  signalState.setSixelDisplay = 0;
  signalState.sessionOpen = false;
}

void Terminal::present() { state_->paint(); }

std::optional<std::string> Terminal::readLine() {
  State& s = *state_;
  throwIfInterrupted();
  s.paint();
  std::string line;
  for (;;) {
    while (const std::optional<Key> key = s.nextKey()) {
      switch (key->kind) {
        case Key::Kind::character:
          line += key->code;
          s.echo(key->code);
          break;
        case Key::Kind::backspace:
          if (!line.empty()) {
            line.pop_back();
            s.eraseLast();
          }
          break;
        case Key::Kind::enter:
          s.display.consoleWrite("\r\n");
          s.paint();
          return line;
        case Key::Kind::endOfInput: s.paint(); return std::nullopt;
        case Key::Kind::interrupt: throw Interrupted{SIGINT};
      }
    }
    s.paint();
    // A lone ESC is the Escape key (which does nothing) when no more follows it soon; the
    // rest of a sequence may come late over a slow line, so the wait is generous.
    constexpr int escapeWaitMs = 100;
    const bool gotBytes = s.readMore(s.keys.escapePending() ? escapeWaitMs : -1);
    throwIfInterrupted();
    if (!gotBytes && s.keys.escapePending() && !signalState.suspendWanted && !signalState.resumed &&
        !signalState.resized)
      s.keys.timeout();
  }
}

void Terminal::handOver(const std::function<void()>& run) {
  State& s = *state_;
  s.leave();
  try {
    run();
  } catch (...) {
    s.enter();
    s.querySize();
    s.forgetShown();
    throw;
  }
  s.enter();
  s.querySize();
  s.paint();
}

}  // namespace orma
