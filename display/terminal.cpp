// The terminal session (raw mode, alternate screen, painting, keys), signals and commands.
#include "display/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "display/graphics_braille.hpp"
#include "display/graphics_kitty.hpp"
#include "display/graphics_protocol.hpp"
#include "display/graphics_sixel.hpp"
#include "display/painter.hpp"
#include "records/cp866.hpp"

namespace orma {

namespace {

// ---- signals: the handlers only record, and wake the waiting code through a pipe.

volatile std::sig_atomic_t stopSignal = 0;  // SIGINT, SIGTERM or SIGHUP, the first one
volatile std::sig_atomic_t suspendWanted = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t sessionActive = 0;  // a Terminal holds the terminal now
int wakePipe[2] = {-1, -1};
bool handlersInstalled = false;

// The signals this process was started with ignored, which a command it runs gets ignored too;
// the interrupt, job control and fault signals aside: the command always gets them at default.
const sigset_t startedIgnored = [] {
  sigset_t ignored;
  sigemptyset(&ignored);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_IGN)
      sigaddset(&ignored, signal);
  }
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD,
                           SIGPIPE, SIGTTIN, SIGTTOU, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    sigdelset(&ignored, signal);
  return ignored;
}();

// What the emergency exits (fatal signals, exit()) need to give the terminal back; set up
// before the terminal is changed, so the handlers never read half-written state.
termios savedTermios{};
int sessionInput = STDIN_FILENO;
int sessionOutput = STDOUT_FILENO;
volatile std::sig_atomic_t deleteKittyImages = 0;
volatile std::sig_atomic_t setSixelDisplay = 0;  // we reset mode 80: set it on the way out

constexpr std::string_view leaveSequence = "\x1b[0m\x1b[?25h\x1b[?1049l";
// Sixel images are placed at the cursor only with sixel display mode off.
constexpr std::string_view sixelDisplayOff = "\x1b[?80l";
constexpr std::string_view sixelDisplayOn = "\x1b[?80h";

struct sigaction disposition(void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return action;
}

void wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
}

void drainWakePipe() {
  char buffer[64];
  while (wakePipe[0] >= 0 && ::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Async-signal-safe: gives the terminal back as the session found it. The session counts as
// active until the end, so that a SIGTSTP meanwhile waits instead of stopping half-way.
void restoreTerminalNow() {
  if (!sessionActive) return;
  if (deleteKittyImages) writeAll(sessionOutput, kittyDeleteAll());
  if (setSixelDisplay) writeAll(sessionOutput, sixelDisplayOn);
  writeAll(sessionOutput, leaveSequence);
  ::tcsetattr(sessionInput, TCSANOW, &savedTermios);
  sessionActive = 0;
}

// Stops the process as the signal's default action would; its handler comes back after.
void stopAsUsual(int signal) {
  const struct sigaction standard = disposition(SIG_DFL);
  struct sigaction mine {};
  ::sigaction(signal, &standard, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::sigaction(signal, &mine, nullptr);
}

void recordSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
      if (stopSignal == 0) stopSignal = signal;
      break;
    case SIGTSTP:
      // Outside a session SIGTSTP does what it always does: stop.
      if (sessionActive)
        suspendWanted = 1;
      else
        stopAsUsual(signal);
      break;
    case SIGCONT: resumed = 1; break;
    case SIGWINCH: resized = 1; break;
    default: break;
  }
  wake();
  errno = savedErrno;
}

void wakeOnly(int) {
  const int savedErrno = errno;
  wake();
  errno = savedErrno;
}

// Signals that end the process, caught while a session holds the terminal so that it is given
// back first; then the process ends as it would have. A fault goes on to a crash reporter
// installed before; any other signal is taken only while nothing else handles or ignores it.
struct EndingSignal {
  int signal;
  bool fault;
};
constexpr EndingSignal endingSignals[] = {
    {SIGSEGV, true},  {SIGBUS, true},     {SIGFPE, true},    {SIGILL, true},   {SIGABRT, true},
    {SIGSYS, true},   {SIGQUIT, false},   {SIGTRAP, false},  {SIGUSR1, false}, {SIGUSR2, false},
    {SIGALRM, false}, {SIGVTALRM, false}, {SIGPROF, false},  {SIGXCPU, false}, {SIGXFSZ, false},
    {SIGPOLL, false}, {SIGPWR, false},    {SIGSTKFLT, false}};
struct sigaction previousEnding[std::size(endingSignals)];
bool endingTaken[std::size(endingSignals)];

void endingSignal(int signal) {
  restoreTerminalNow();
  for (std::size_t i = 0; i < std::size(endingSignals); ++i)
    if (endingSignals[i].signal == signal) ::sigaction(signal, &previousEnding[i], nullptr);
  ::raise(signal);  // delivered once this handler returns, to the disposition found before
}

void installEndingHandlers() {
  const struct sigaction action = disposition(endingSignal, static_cast<int>(SA_RESETHAND));
  for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
    struct sigaction& previous = previousEnding[i];
    if (::sigaction(endingSignals[i].signal, nullptr, &previous) != 0) {
      endingTaken[i] = false;
      continue;
    }
    const bool handled = (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL;
    const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
    endingTaken[i] = endingSignals[i].fault ? !ignored : !handled;
    if (endingTaken[i]) ::sigaction(endingSignals[i].signal, &action, nullptr);
  }
}

void removeEndingHandlers() {
  for (std::size_t i = 0; i < std::size(endingSignals); ++i)
    if (endingTaken[i]) ::sigaction(endingSignals[i].signal, &previousEnding[i], nullptr);
}

// ---- bytes to and from the terminal

enum class Woken { input, signal, timeout };

// Waits until the input has bytes, a signal has been recorded, or the time (ms, -1: none) is up.
Woken waitForInput(int fd, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  const int n = ::poll(p, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) return errno == EINTR ? Woken::signal : Woken::input;  // else the read tells
  if (n == 0) return Woken::timeout;
  if (p[1].revents != 0) {
    drainWakePipe();
    return Woken::signal;
  }
  return Woken::input;
}

constexpr int textRows = 25, graphicsRows = 30, screenColumns = 80;
constexpr int cellPixelRows = 16;     // pixel rows of one cell row of the picture
constexpr int kittyPicture = 1;       // image number of the whole picture
constexpr int kittyRowImages = 100;   // image number of a re-sent cell row: 100 + row
constexpr int kittyRowsForWhole = 8;  // more changed rows than this: the whole picture again
constexpr int sixelRowHeight = 6;     // pixels of one sixel band

}  // namespace

// ---- public functions

bool interactiveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

void installSignalHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  // No SA_RESTART: a blocking call returns and the waiting code acts.
  const struct sigaction record = disposition(recordSignal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH})
    ::sigaction(signal, &record, nullptr);
  const struct sigaction ignore = disposition(SIG_IGN);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  std::atexit(restoreTerminalNow);
}

int pendingSignal() { return stopSignal; }

void throwIfInterrupted() {
  if (const int signal = stopSignal; signal != 0) throw Interrupted{signal};
}

void awaitInput(int fd) {
  while (waitForInput(fd, -1) == Woken::signal && stopSignal == 0) {
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else if (n == 0) {
      errno = EIO;
      return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// ---- keys

namespace {

constexpr unsigned char escapeByte = 0x1B, bellByte = 0x07;

}  // namespace

bool KeyDecoder::cutsSequence(unsigned char byte) const {
  const bool control = byte < 0x20 && byte != escapeByte;
  switch (state_) {
    case State::escape: return control;
    case State::csi:
    case State::ss3: return control || byte >= 0x7F;
    case State::string: return control && byte != bellByte;
    default: return false;
  }
}

std::optional<Key> KeyDecoder::feed(unsigned char byte) {
  if (cutsSequence(byte)) state_ = State::ground;
  switch (state_) {
    case State::ground: break;
    case State::utf8:
      if ((byte >> 6) == 0x2) {
        utf8_ = utf8_ << 6 | (byte & 0x3Fu);
        if (--remaining_ > 0) return std::nullopt;
        state_ = State::ground;
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        if (utf8_ < utf8Least_ || utf8_ > 0x10FFFF || (utf8_ >= 0xD800 && utf8_ <= 0xDFFF))
          return std::nullopt;
        const int code = cp866Byte(utf8_);
        return Key{Key::Kind::character, static_cast<char>(code < 0 ? '?' : code)};
      }
      state_ = State::ground;  // a cut character is dropped; the byte starts anew
      break;
    case State::escape:
      switch (byte) {
        case '[':
          state_ = State::csi;
          csiStart_ = true;
          return std::nullopt;
        case 'O': state_ = State::ss3; return std::nullopt;
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X': state_ = State::string; return std::nullopt;
        case escapeByte: return std::nullopt;
        default:
          state_ = State::ground;  // Alt with a key, or a lone escape sequence: dropped
          return std::nullopt;
      }
    case State::csi:
      if (byte == escapeByte) {
        state_ = State::escape;
      } else if (csiStart_ && byte == 'M') {
        state_ = State::mouse;  // a mouse report: three more bytes of any value
        remaining_ = 3;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
      }
      csiStart_ = false;
      return std::nullopt;
    case State::mouse:
      if (--remaining_ == 0) state_ = State::ground;
      return std::nullopt;
    case State::ss3:
      state_ = byte == escapeByte ? State::escape : State::ground;
      return std::nullopt;
    case State::string:
      if (byte == escapeByte) state_ = State::stringEscape;
      if (byte == bellByte) state_ = State::ground;
      return std::nullopt;
    case State::stringEscape:
      if (byte == '\\') {
        state_ = State::ground;
        return std::nullopt;
      }
      state_ = State::escape;
      return feed(byte);
  }

  const bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  switch (byte) {
    case escapeByte: state_ = State::escape; return std::nullopt;
    case '\r': afterCarriageReturn_ = true; return Key{Key::Kind::enter};
    case '\n':
      if (afterCarriageReturn) return std::nullopt;
      return Key{Key::Kind::enter};
    case 0x7F:
    case 0x08: return Key{Key::Kind::backspace};
    case 0x03: return Key{Key::Kind::interrupt};
    case 0x04:
    case 0x1A: return Key{Key::Kind::endOfInput};
    case '\t': return Key{Key::Kind::character, '\t'};
    default: break;
  }
  if (byte < 0x20) return std::nullopt;
  if (byte < 0x80) return Key{Key::Kind::character, static_cast<char>(byte)};
  if ((byte >> 5) == 0x6) {
    remaining_ = 1;
    utf8_ = byte & 0x1Fu;
    utf8Least_ = 0x80;
  } else if ((byte >> 4) == 0xE) {
    remaining_ = 2;
    utf8_ = byte & 0x0Fu;
    utf8Least_ = 0x800;
  } else if ((byte >> 3) == 0x1E) {
    remaining_ = 3;
    utf8_ = byte & 0x07u;
    utf8Least_ = 0x10000;
  } else {
    return std::nullopt;  // not the first byte of a character
  }
  state_ = State::utf8;
  return std::nullopt;
}

// ---- commands

bool runCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  // Like a shell waiting for its command: Ctrl-C and Ctrl-\ belong to the command.
  const struct sigaction ignore = disposition(SIG_IGN);
  const struct sigaction standard = disposition(SIG_DFL);
  const struct sigaction wakeOnChild = disposition(wakeOnly, SA_NOCLDSTOP);
  struct sigaction oldInt {
  }, oldQuit{}, oldChild{};
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGCHLD, &wakeOnChild, &oldChild);
  const auto restore = [&] {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGCHLD, &oldChild, nullptr);
  };

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    restore();
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    for (int signal = 1; signal < NSIG; ++signal)
      ::sigaction(signal, sigismember(&startedIgnored, signal) == 1 ? &ignore : &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close(report[0]);
    ::execvp(args[0], args.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  do got = ::read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);

  int forwarded = 0;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    const int signal = stopSignal;
    if ((signal == SIGTERM || signal == SIGHUP) && forwarded == 0) {
      ::kill(child, signal);
      forwarded = signal;
    }
    if (wakePipe[0] >= 0) {
      pollfd p{wakePipe[0], POLLIN, 0};
      ::poll(&p, 1, 1000);
      drainWakePipe();
    } else {
      ::usleep(10000);
    }
  }
  restore();
  return got <= 0;
}

// ---- the terminal session

struct Terminal::State {
  explicit State(DisplayFacility& d) : display(d) {}

  DisplayFacility& display;
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  termios raw{};
  bool entered = false;  // raw mode and the alternate screen are in force
  ColourDepth depth = ColourDepth::standard16;
  GraphicsProtocol protocol = GraphicsProtocol::braille;
  CellSize cell;
  int rows = textRows, columns = screenColumns;

  // What the terminal shows now.
  enum class Shown { unknown, text, braille, picture, enlarge };
  Shown shown = Shown::unknown;
  TerminalGrid grid;    // Shown::text and Shown::braille
  Framebuffer picture;  // Shown::picture
  int firstRow = 0;     // Shown::braille / picture: grid row shown at terminal row 1, from 0
  PaintState pen;

  std::string input;  // bytes read and not yet taken as keys
  std::size_t inputAt = 0;
  KeyDecoder keys;

  void enter();
  void leave();
  void querySize();
  void askGraphics();
  void send(std::string_view bytes);
  void paint();
  void paintText(std::string& out);
  void paintBraille(std::string& out, int first);
  void paintPicture(std::string& out, int first);
  void forgetShown() {
    shown = Shown::unknown;
    pen = PaintState{};
  }
  void handleEvents();
  void suspend();
  bool readMore(int timeoutMs);
  std::optional<Key> nextKey();
  void echo(char code);
  void eraseLast();
};

void Terminal::State::enter() {
  if (entered) return;
  sessionActive = 1;  // first: from the change of modes on, every exit path undoes it
  ::tcsetattr(in, TCSANOW, &raw);
  entered = true;
  std::string bytes = "\x1b[?1049h\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  if (setSixelDisplay) bytes += sixelDisplayOff;
  writeAll(out, bytes);
  forgetShown();
}

void Terminal::State::leave() {
  if (!entered) return;
  restoreTerminalNow();
  entered = false;
}

void Terminal::State::querySize() {
  winsize size{};
  if (::ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      cell.width = std::max(1, size.ws_xpixel / size.ws_col);
      cell.height = std::max(1, size.ws_ypixel / size.ws_row);
    } else {
      cell = CellSize{};
    }
  } else {
    rows = textRows;
    columns = screenColumns;
    cell = CellSize{};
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
  protocol = read.complete ? read.protocol() : GraphicsProtocol::braille;
  // Keys typed meanwhile stay input. The start of a reply cut short by the time limit goes to
  // the key decoder too, which then takes the rest of it, coming later, as one sequence.
  input += read.other;
  input.append(replies, read.used);
  deleteKittyImages = protocol == GraphicsProtocol::kitty;
  if (protocol == GraphicsProtocol::sixel && read.sixelDisplayMode == 1) {
    setSixelDisplay = 1;
    writeAll(out, sixelDisplayOff);
  }
}

void Terminal::State::send(std::string_view bytes) {
  if (bytes.empty() || writeAll(out, bytes)) return;
  const int error = errno;
  throwIfInterrupted();
  throw std::runtime_error(std::string("terminal write failed: ") + std::strerror(error));
}

void Terminal::State::handleEvents() {
  if (suspendWanted) {
    suspendWanted = 0;
    suspend();
  }
  if (resumed) {
    resumed = 0;
    // Whoever had the terminal meanwhile may have changed its modes: take it again.
    if (entered) {
      ::tcsetattr(in, TCSANOW, &raw);
      writeAll(out, "\x1b[?1049h");
    }
    querySize();
    forgetShown();
  }
  if (resized) {
    resized = 0;
    querySize();
    forgetShown();
  }
}

void Terminal::State::suspend() {
  const bool wasEntered = entered;
  leave();
  ::raise(SIGSTOP);
  resumed = 0;
  if (wasEntered) enter();
  querySize();
  forgetShown();
}

void Terminal::State::paint() {
  handleEvents();
  std::string bytes;
  const bool graphics = display.graphicsMode();
  const int needRows = textRows;
  if (columns < screenColumns || rows < needRows) {
    if (shown != Shown::enlarge) {
      bytes = "\x1b[0m\x1b[H\x1b[2JPlease enlarge the terminal to at least 80 x 25 (now " +
              std::to_string(columns) + " x " + std::to_string(rows) + ")";
      if (protocol == GraphicsProtocol::kitty) bytes.insert(0, kittyDeleteAll());
      send(bytes);
      shown = Shown::enlarge;
      pen = PaintState{};
    }
    return;
  }

  // The graphics screen has 30 rows; a terminal with fewer shows the bottom ones, where the
  // prompt and the answer are. A sixel image never reaches the terminal's last row: there it
  // would scroll the screen.
  const int usable = protocol == GraphicsProtocol::sixel ? rows - 1 : rows;
  const int first = graphics ? std::max(0, graphicsRows - usable) : 0;
  const Shown wanted = !graphics                               ? Shown::text
                       : protocol == GraphicsProtocol::braille ? Shown::braille
                                                               : Shown::picture;
  if (shown != wanted || first != firstRow) {
    // Something else stands on the terminal: clear it (with any image) and paint all. The
    // graphics screen is cleared to black with a white pen, so that the terminal's cursor,
    // drawn in the colours of its cell, shows over the picture.
    if (protocol == GraphicsProtocol::kitty) bytes += kittyDeleteAll();
    bytes += "\x1b[0m";
    pen = PaintState{};
    if (wanted != Shown::text) selectColours(bytes, 15, 0, depth, pen);
    bytes += "\x1b[H\x1b[2J";
    pen.row = 1;
    pen.column = 1;
    grid = TerminalGrid();
    firstRow = first;
  }
  if (wanted == Shown::text)
    paintText(bytes);
  else if (wanted == Shown::braille)
    paintBraille(bytes, first);
  else
    paintPicture(bytes, first);
  shown = wanted;

  const int cursorRow = std::max(1, display.row() - first);
  if (wanted != Shown::picture) {
    // The next typed character takes the colours of the cell at the cursor: select them now,
    // so that its echo is the character alone.
    const TerminalCell& next = grid.at(cursorRow, display.column());
    selectColours(bytes, next.foreground, next.background, depth, pen);
  }
  moveCursor(bytes, cursorRow, display.column(), pen);
  if (bytes.empty()) return;
  send("\x1b[?25l" + bytes + "\x1b[?25h");
}

void Terminal::State::paintText(std::string& bytes) {
  TerminalGrid wanted = terminalCells(display.cells());
  paintCells(bytes, shown == Shown::text ? &grid : nullptr, wanted, depth, pen);
  grid = std::move(wanted);
}

void Terminal::State::paintBraille(std::string& bytes, int first) {
  TerminalGrid all = brailleCells(display.framebuffer(), display.cells());
  TerminalGrid wanted = first == 0 ? std::move(all) : gridRows(all, first + 1, graphicsRows);
  paintCells(bytes, shown == Shown::braille ? &grid : nullptr, wanted, depth, pen);
  grid = std::move(wanted);
}

void Terminal::State::paintPicture(std::string& bytes, int first) {
  const Framebuffer& now = display.framebuffer();
  const bool fresh = shown != Shown::picture;
  constexpr int rowPixels = Framebuffer::width * cellPixelRows;
  std::vector<bool> changed(graphicsRows, false);
  int count = 0;
  for (int r = first; r < graphicsRows; ++r) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(r) * rowPixels;
    changed[static_cast<std::size_t>(r)] =
        fresh || !std::equal(now.data() + at, now.data() + at + rowPixels, picture.data() + at);
    count += changed[static_cast<std::size_t>(r)] ? 1 : 0;
  }
  if (count == 0) return;
  const int visible = graphicsRows - first;

  if (protocol == GraphicsProtocol::kitty) {
    if (fresh || count > kittyRowsForWhole) {
      bytes += kittyDeleteAll();
      moveCursor(bytes, 1, 1, pen);
      bytes += kittyImage(now, first, visible, kittyPicture, 0);
    } else {
      for (int r = first; r < graphicsRows; ++r) {
        if (!changed[static_cast<std::size_t>(r)]) continue;
        bytes += kittyDelete(kittyRowImages + r);
        moveCursor(bytes, r - first + 1, 1, pen);
        bytes += kittyImage(now, r, 1, kittyRowImages + r, 1);
      }
    }
  } else {
    // Bands of changed rows, each widened to whole sixel bands of six pixel rows where the
    // picture allows, so that no band paints past its own rows.
    for (int r = first; r < graphicsRows;) {
      if (!changed[static_cast<std::size_t>(r)]) {
        ++r;
        continue;
      }
      int top = r, bottom = r + 1;  // cell rows [top, bottom)
      while (bottom < graphicsRows && changed[static_cast<std::size_t>(bottom)]) ++bottom;
      while ((bottom - top) * cell.height % sixelRowHeight != 0 && bottom < graphicsRows) ++bottom;
      while ((bottom - top) * cell.height % sixelRowHeight != 0 && top > first) --top;
      moveCursor(bytes, top - first + 1, 1, pen);
      bytes += encodeSixel(scaleCellRows(now, top, bottom - top, cell));
      pen.row = 0;
      r = bottom;
    }
  }
  pen.row = 0;  // where an image leaves the cursor differs between terminals
  picture = now;
}

bool Terminal::State::readMore(int timeoutMs) {
  const Woken woken = waitForInput(in, timeoutMs);
  if (woken != Woken::input) return false;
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
  throw Interrupted{stopSignal != 0 ? static_cast<int>(stopSignal) : SIGHUP};
}

std::optional<Key> Terminal::State::nextKey() {
  while (inputAt < input.size()) {
    const auto byte = static_cast<unsigned char>(input[inputAt++]);
    if (std::optional<Key> key = keys.feed(byte)) return key;
  }
  return std::nullopt;
}

void Terminal::State::echo(char code) {
  display.consoleWrite(std::string_view(code == '\t' ? " " : &code, 1));
}

void Terminal::State::eraseLast() {
  const int row = display.row(), column = display.column();
  if (column > 1) {
    display.consoleWrite("\b \b");
  } else if (row > 1) {
    // The character stands at the end of the row above (the line wrapped after it).
    const int last = display.cells().columns();
    display.setTextPosition(row - 1, last);
    display.consoleWrite(" ");
    display.setTextPosition(row - 1, last);
  }
}

// ---- Terminal

Terminal::Terminal(DisplayFacility& display) : state_(new State(display)) {
  installSignalHandlers();
  State& s = *state_;
  s.depth = colourDepthFor(std::getenv("COLORTERM"));
  if (::tcgetattr(s.in, &savedTermios) != 0) {
    const int error = errno;
    delete state_;
    throw std::runtime_error(std::string("not a terminal: ") + std::strerror(error));
  }
  sessionInput = s.in;
  sessionOutput = s.out;
  s.raw = savedTermios;
  ::cfmakeraw(&s.raw);
  s.raw.c_cc[VMIN] = 1;
  s.raw.c_cc[VTIME] = 0;
  installEndingHandlers();
  s.enter();
  s.querySize();
  s.askGraphics();
}

Terminal::~Terminal() {
  state_->leave();
  removeEndingHandlers();
  deleteKittyImages = 0;
  setSixelDisplay = 0;
  delete state_;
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
    if (!gotBytes && s.keys.escapePending() && !suspendWanted && !resumed && !resized)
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
