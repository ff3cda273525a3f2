// The terminal session: raw mode and the alternate screen, paints, keys, signals acted on.
#include "terminal/session.hpp"

#include <langinfo.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "display/frame.hpp"
#include "display/graphics_protocol.hpp"
#include "display/terminal_charset.hpp"
#include "terminal/echo.hpp"
#include "terminal/keys.hpp"
#include "terminal/session_exit.hpp"
#include "terminal/signal_state.hpp"
#include "terminal/signals.hpp"

namespace orma {

namespace {

using signals::signalState;
using Clock = std::chrono::steady_clock;

// Every terminal answers the device attributes at once; 200 ms is ample even over a network.
constexpr auto replyTime = std::chrono::milliseconds(200);

// Shown on the normal screen once a command run from a pause has ended, so that what it
// printed can be read before the program's screen comes back.
constexpr std::string_view pressEnter =
    "Нажмите Enter, чтобы вернуться в программу (Press Enter to return)";

}  // namespace

struct Terminal::State {
  explicit State(DisplayFacility& d) : display(d), charset(::nl_langinfo(CODESET)) {}

  DisplayFacility& display;
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  termios raw{};
  bool entered = false;  // raw mode and the alternate screen are in force
  TerminalCapabilities terminal;
  ShownFrame shown;
  const TerminalCharset charset;
  ColourFacts colours;

  // The replies to the start-up query, while they are awaited.
  bool awaiting = false;
  Clock::time_point asked;
  TerminalReplies replies;

  std::string input;  // bytes read and not yet decoded
  std::size_t inputAt = 0;
  KeyDecoder keys;
  std::deque<Key> typed;  // decoded and not yet taken

  void enter();
  void leave();
  void querySize();
  void ask();
  void settle();
  void awaitReplies();
  void send(std::string_view bytes);
  void paint();
  void forgetShown() { shown = ShownFrame{}; }
  void handleEvents();
  void suspend();
  bool readMore(int timeoutMs);
  void decode();
  void waitForEnter();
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

// Asks the terminal what it shows, without waiting: the replies come with the typed input and
// are settled by the time the graphics screen or a command needs them (settle()). Inside a
// multiplexer, whose answers say nothing of the terminal outside, nothing is asked.
void Terminal::State::ask() {
  colours.colorterm = std::getenv("COLORTERM");
  colours.term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  colours.insideTmux = tmux != nullptr && *tmux != '\0';
  colours.insideScreen = sty != nullptr && *sty != '\0';
  terminal.depth = chooseColourDepth(colours);
  terminal.protocol = GraphicsProtocol::braille;
  if (insideMultiplexer(tmux, sty, colours.term)) return;
  writeAll(out, terminalQuery());
  awaiting = true;
  asked = Clock::now();
}

// The replies have come, or their time is up (then: braille, and no 24-bit colour).
void Terminal::State::settle() {
  awaiting = false;
  terminal.protocol = replies.complete ? replies.protocol() : GraphicsProtocol::braille;
  colours.answeredTrueColour = replies.complete && replies.trueColour;
  const ColourDepth depth = chooseColourDepth(colours);
  if (depth != terminal.depth) {
    terminal.depth = depth;
    forgetShown();
  }
  signalState.deleteKittyImages = terminal.protocol == GraphicsProtocol::kitty;
  if (terminal.protocol == GraphicsProtocol::sixel && replies.sixelDisplayMode == 1) {
    signalState.setSixelDisplay = 1;
    writeAll(out, signals::sixelDisplayOff);
  }
}

// Waits for the rest of the replies, at most until their time is up; keys typed meanwhile
// stay typed.
void Terminal::State::awaitReplies() {
  while (awaiting) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(asked + replyTime - Clock::now());
    if (left.count() <= 0) {
      settle();
      return;
    }
    readMore(static_cast<int>(left.count()));
    decode();
    throwIfInterrupted();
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
  if (display.graphicsMode()) awaitReplies();
  FrameUpdate update = paintFrame(std::move(shown), display, terminal);
  shown = std::move(update.shown);
  if (charset.utf8())
    send(update.bytes);
  else
    send(charset.encode(update.bytes));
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

// Every byte read so far to keys; the replies awaited are taken out on the way.
void Terminal::State::decode() {
  while (inputAt < input.size()) {
    const auto byte = static_cast<unsigned char>(input[inputAt++]);
    const std::optional<Key> key = keys.feed(byte);
    if (awaiting && replies.take(keys.completedSequence()) && replies.complete) settle();
    if (key) typed.push_back(*key);
  }
}

// On the normal screen after a command: a line that asks for Enter, then the wait for it. A
// stop signal ends the wait (the caller then acts on it), and so does the end of the input.
void Terminal::State::waitForEnter() {
  if (pendingSignal() != 0) return;
  writeAll(out, "\r\n" + charset.encode(pressEnter));
  for (;;) {
    const signals::Woken woken = signals::waitForInput(in, -1);
    if (pendingSignal() != 0) return;
    if (woken != signals::Woken::input) continue;
    char buffer[256];
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    const std::string_view line(buffer, static_cast<std::size_t>(got));
    if (line.find_first_of("\r\n") != std::string_view::npos) return;
  }
}

// ---- Terminal

bool interactiveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

Terminal::Terminal(DisplayFacility& display) {
  if (signalState.sessionOpen) throw std::logic_error("a terminal session is open already");
  installSignalHandlers();
  auto state = std::make_unique<State>(display);
  State& s = *state;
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
  if (!s.charset.utf8()) s.keys.setEightBitCharacters(s.charset.upperHalf());
  signals::holdEndingSignals();
  s.enter();
  s.querySize();
  s.ask();
}

Terminal::~Terminal() {
  // Replies still on their way would otherwise reach whatever reads the terminal next.
  try {
    state_->awaitReplies();
  } catch (...) {
    // the terminal is gone or a stop came: nothing more to wait for
  }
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
    s.handleEvents();
    s.decode();
    while (!s.typed.empty()) {
      const Key key = s.typed.front();
      s.typed.pop_front();
      if (key.kind == Key::Kind::interrupt) throw Interrupted{SIGINT};
      if (key.kind == Key::Kind::repaint) {
        s.forgetShown();
        continue;
      }
      // Nothing of the screen is seen on a terminal too small for it: no key is an answer.
      if (!fitsTerminal(s.terminal)) {
        s.send("\a");
        continue;
      }
      switch (typeKey(s.display, line, key)) {
        case LineStep::typing: break;
        case LineStep::entered: s.paint(); return line;
        case LineStep::ended: s.paint(); return std::nullopt;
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
  s.awaitReplies();
  s.leave();
  try {
    run();
  } catch (...) {
    s.enter();  // which forgets what was shown
    s.querySize();
    throw;
  }
  s.waitForEnter();
  s.enter();
  s.querySize();
  s.paint();
}

}  // namespace orma
