/*
 * Starts an X server on a display number of its own, runs a program in xterm or kitty there, sends
 * it keystrokes and turns the screen into an RGB image. Processes start through one fork-and-exec
 * helper: the server and the terminal stay alive as Process objects, while xdotool and xwd run to
 * their end with their output collected. The session has to start the server first, because that
 * step fills the environment with the DISPLAY that the terminal and the tools need, and then has
 * to find the window before keys or positions mean anything. Failures surface as
 * std::runtime_error. The picture and font functions stand apart from the session and work on
 * bytes and files.
 */
#include "tests/e2e/x_terminal.hpp"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "display/font.hpp"
#include "display/screen.hpp"
#include "records/cp866.hpp"

extern char** environ;

namespace orma::xterminal {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::runtime_error failure(const std::string& what) { return std::runtime_error(what); }

std::string errnoText() { return std::strerror(errno); }

// Where a child's standard streams go.
struct Streams {
  int in = -1, out = -1, err = -1;  // -1: /dev/null
};

// Starts argv in its own process group. Everything the child needs is prepared before fork,
// so that between fork and exec only async-signal-safe calls are made. Throws when the program
// cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& directory, Streams streams, int passFd) {
  if (argv.empty()) throw failure("spawn: no program");
  // These arrays point into the strings of argv and env, which must stay unchanged until the exec.
  // The const_cast is there because execvpe takes char* const*; it does not write to the strings.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* dir = directory.empty() ? nullptr : directory.c_str();
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) throw failure("/dev/null: " + errnoText());
  // This pipe tells the parent whether exec worked. Both ends are close-on-exec, so a successful
  // exec closes the child's end and the parent reads end of file; a failure sends errno through it
  // instead.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(devNull);
    throw failure("pipe: " + errnoText());
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(devNull);
    ::close(report[0]);
    ::close(report[1]);
    throw failure("fork: " + errnoText());
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers a parent that dies after the prctl call. If the parent died between
    // fork and prctl, no signal would come, so a changed parent id ends the child here.
    if (::getppid() != parent) ::_exit(127);
    // A blocked signal mask and ignored signals survive exec. Without this reset a program could
    // start with SIGTERM blocked or ignored, and stop() would have to fall back on SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
    int error = 0;
    // The directory changes before the exec, so a program given by a relative path with a slash is
    // resolved from there. A failed chdir skips the exec and is reported through the same pipe.
    if (dir != nullptr && ::chdir(dir) != 0) error = errno;
    if (error == 0) {
      ::dup2(streams.in >= 0 ? streams.in : devNull, STDIN_FILENO);
      ::dup2(streams.out >= 0 ? streams.out : devNull, STDOUT_FILENO);
      ::dup2(streams.err >= 0 ? streams.err : devNull, STDERR_FILENO);
      // Clears close-on-exec for this one descriptor, so it stays open in the new program under
      // the number the caller put into the arguments.
      if (passFd >= 0) ::fcntl(passFd, F_SETFD, 0);
      ::execvpe(args[0], args.data(), envp.data());
      error = errno;
    }
    [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // whichever of parent and child runs first
  ::close(devNull);
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // A whole int means that chdir or exec failed. The child is about to exit, so it is reaped here
  // before the throw and no zombie stays behind; reading 0 bytes means the program is running.
  if (got == sizeof error) {
    ::waitpid(pid, nullptr, 0);
    throw failure("cannot start " + argv[0] + ": " + std::strerror(error));
  }
  return pid;
}

// Reaps the group leader within the time; false when it still runs.
bool reap(pid_t pid, milliseconds timeout, int* status = nullptr) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    int s = 0;
    const pid_t r = ::waitpid(pid, &s, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      if (status != nullptr) *status = s;
      return true;
    }
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

// The caller must ensure that four bytes exist from `at`. Each byte goes through unsigned char
// first; a negative char would otherwise sign-extend and set the higher bits of the result.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// One colour channel of a pixel value, scaled to 0-255.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1U) == 0) ++shift;
  const std::uint32_t max = mask >> shift;
  const std::uint32_t v = (value & mask) >> shift;
  return static_cast<std::uint8_t>(max == 255 ? v : v * 255U / max);
}

// Copies the NAME=value entries except the names given and, in every case, those starting with
// LC_. Names are compared whole, so dropping TMUX leaves TMUX_PANE unless that is listed too.
std::vector<std::string> withoutVariables(char** environment,
                                          const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (char** e = environment; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = name.rfind("LC_", 0) == 0;
    for (const std::string& n : names) drop = drop || name == n;
    if (!drop) kept.push_back(entry);
  }
  return kept;
}

std::string hexColour(const std::array<std::uint8_t, 3>& c) {
  // Exactly large enough: the # sign, six hex digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
  return text;
}

}  // namespace

// ------------------------------------------------------------------ pictures

RgbImage decodeWindowDump(const std::string& bytes) {
  constexpr std::size_t headerFields = 25;
  if (bytes.size() < headerFields * 4) throw failure("window dump: cut header");
  std::uint32_t h[headerFields];
  // The header fields are read as big-endian whatever the byte order of the pixels; h[7] describes
  // the pixel data alone.
  for (std::size_t i = 0; i < headerFields; ++i) h[i] = bigEndian32(bytes, 4 * i);
  const std::uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5],
                      byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12],
                      visualClass = h[13], redMask = h[14], greenMask = h[15], blueMask = h[16],
                      colours = h[19];
  constexpr std::uint32_t zPixmap = 2, trueColor = 4, directColor = 5;
  if (version != 7 || format != zPixmap) throw failure("window dump: not a version 7 ZPixmap dump");
  if (visualClass != trueColor && visualClass != directColor)
    throw failure("window dump: visual class " + std::to_string(visualClass) + ", not TrueColor");
  if (bitsPerPixel != 24 && bitsPerPixel != 32)
    throw failure("window dump: " + std::to_string(bitsPerPixel) + " bits per pixel");
  // The pixels follow the header, whose stated size can exceed the 100 bytes read here because it
  // includes the window name, and a colour table of 12 bytes per entry.
  const std::size_t data = std::size_t{headerSize} + std::size_t{colours} * 12;
  // The order of these tests matters: the limit of 16384 comes before the products, so width times
  // bytes per pixel cannot overflow 32 bits. A 1024 x 768 dump at 32 bits has at least 4096 bytes
  // per line and needs 3145728 bytes after the colour table.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
      bytes.size() < data + std::size_t{bytesPerLine} * height ||
      bytesPerLine < width * (bitsPerPixel / 8))
    throw failure("window dump: cut or malformed pixel data");
  RgbImage image(static_cast<int>(width), static_cast<int>(height));
  const std::size_t step = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are stepped by bytesPerLine, not by width times pixel size, as a line may end in
    // padding.
    const std::size_t row = data + std::size_t{y} * bytesPerLine;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < step; ++k) {
        const auto byte =
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[row + x * step + k]));
        // Byte order 0 puts the lowest byte first: 30 20 10 00 (hex) gives 0x00102030, and a red
        // mask of 0xFF0000 then yields 0x10. Otherwise the first byte read ends up highest.
        v = byteOrder == 0 ? v | byte << (8 * k) : v << 8 | byte;
      }
      image.at(static_cast<int>(x), static_cast<int>(y)) = {
          channel(v, redMask), channel(v, greenMask), channel(v, blueMask)};
    }
  }
  return image;
}

void writeRgbPng(const RgbImage& image, const std::string& path) {
  // The pixels are copied into a plain byte array, three per pixel without gaps, which is the
  // layout PNG_FORMAT_RGB expects with a row stride of 0.
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const Rgb& p : image.pixels) {
    rgb.push_back(p.r);
    rgb.push_back(p.g);
    rgb.push_back(p.b);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    // The message lives inside the png structure, so it is copied before that is freed.
    const std::string message = png.message;
    png_image_free(&png);
    throw failure(path + ": " + message);
  }
}

// Builds the BDF text in memory, one glyph per code from 1 to 255, then writes it together with
// the fonts.dir index through which the X server finds it. The returned name must match the one in
// both files, as xterm asks for the font by it.
std::string writeScreenFont(const std::string& directory) {
  const std::string name = "-orma-screen-medium-r-normal--16-160-75-75-c-80-iso10646-1";
  const std::string file = "orma-screen.bdf";
  std::ostringstream bdf;
  // The baseline lies 12 rows below the top, so a glyph of 16 rows has 4 below it. Every bounding
  // box starts at -descent to fill the whole cell.
  constexpr int ascent = 12, descent = glyphHeight - ascent;
  bdf << "STARTFONT 2.1\nFONT " << name << "\nSIZE 16 75 75\nFONTBOUNDINGBOX " << glyphWidth << ' '
      << glyphHeight << " 0 " << -descent << "\nSTARTPROPERTIES 3\nFONT_ASCENT " << ascent
      << "\nFONT_DESCENT " << descent << "\nDEFAULT_CHAR 32\nENDPROPERTIES\n";
  // Byte 0 shows as a blank like byte 32 and has the same character; every other byte has a
  // character of its own.
  bdf << "CHARS 255\n";
  char hex[4];
  for (int code = 1; code < 256; ++code) {
    const auto u = static_cast<unsigned>(cp866Unicode[static_cast<std::size_t>(code)]);
    // The glyph's name uses hex but ENCODING must be decimal. std::hex stays in force on a stream,
    // hence the std::dec right after the name.
    bdf << "STARTCHAR u" << std::hex << u << std::dec << "\nENCODING " << u
        << "\nSWIDTH 500 0\nDWIDTH " << glyphWidth << " 0\nBBX " << glyphWidth << ' ' << glyphHeight
        << " 0 " << -descent << "\nBITMAP\n";
    for (const std::uint8_t row : font8x16[static_cast<std::size_t>(code)]) {
      std::snprintf(hex, sizeof hex, "%02X", row);
      bdf << hex << '\n';
    }
    bdf << "ENDCHAR\n";
  }
  bdf << "ENDFONT\n";
  std::ofstream font(directory + "/" + file, std::ios::binary);
  font << bdf.str();
  std::ofstream index(directory + "/fonts.dir", std::ios::binary);
  index << "1\n" << file << ' ' << name << '\n';
  // One check covers opening, writing and flushing, because a stream that failed earlier still
  // reports failure here.
  if (!font.flush() || !index.flush())
    throw failure("cannot write the screen font into " + directory);
  return name;
}

// ------------------------------------------------------------------ processes

Process::Process(const Start& start) {
  int log = -1;
  if (!start.log.empty()) {
    // Truncated at each start, so the log holds the output of the latest process alone. Standard
    // output and error share this descriptor and thus one file position, which keeps them from
    // overwriting each other.
    log = ::open(start.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) throw failure(start.log + ": " + errnoText());
  }
  try {
    pid_ = spawn(start.argv, start.env, start.directory, Streams{-1, log, log}, start.passFd);
  } catch (...) {
    if (log >= 0) ::close(log);
    throw;
  }
  // The child has its own copies by now; the parent no longer needs the file.
  if (log >= 0) ::close(log);
}

Process::~Process() { stop(); }

bool Process::running() {
  if (reaped_) return false;
  const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
  // This waitpid also reaps the child. The flag must be remembered, since the system may give a
  // reaped process id to another process, which stop() must then not signal.
  if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
  return !reaped_;
}

bool Process::waitForExit(milliseconds timeout) {
  if (reaped_) return true;
  reaped_ = reap(pid_, timeout);
  return reaped_;
}

void Process::stop() {
  // Makes repeated calls harmless. It also keeps the initial pid_ of -1 from reaching kill, where
  // negating it would address process 1.
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGTERM);
  if (!reap(pid_, milliseconds(2000))) {
    ::kill(-pid_, SIGKILL);
    reap(pid_, milliseconds(5000));
  }
  reaped_ = true;
}

// Reads both streams until end of file or the deadline, then allows up to two more seconds for the
// exit itself. A timeout is reported in the result with status -1 and a note in errors, whereas a
// program that cannot be started throws.
ToolResult runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   milliseconds timeout) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw failure("pipe: " + errnoText());
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw failure("pipe: " + errnoText());
  }
  pid_t pid;
  try {
    pid = spawn(argv, env, "", Streams{-1, out[1], err[1]}, -1);
  } catch (...) {
    for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    throw;
  }
  ::close(out[1]);
  ::close(err[1]);
  ToolResult result;
  // Both pipes are watched together. Reading one to its end first could hang, with the child
  // blocked on writing to the other once it is full. The parent's write ends are already closed,
  // or end of file would not arrive.
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  const auto end = Clock::now() + timeout;
  bool timedOut = false;
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    const int n = ::poll(p, 2, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A stream with nothing to report is skipped because read would block on it. A hang-up also
      // sets revents, and the read then returns 0.
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(p[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(p[i].fd);
        // poll ignores negative descriptors, so a finished stream drops out while the other is
        // still read.
        p[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& q : p)
    if (q.fd >= 0) ::close(q.fd);
  int status = 0;
  if (timedOut || !reap(pid, milliseconds(2000), &status)) {
    ::kill(-pid, SIGKILL);
    reap(pid, milliseconds(5000));
    result.status = -1;
    result.errors += "(timed out)";
    return result;
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry stands for the current directory. The regular-file test below is needed
    // because directories can have execute permission too.
    const std::string file = (dir.empty() ? "." : dir) + "/" + name;
    struct stat s {};
    if (::stat(file.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(file.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

// ------------------------------------------------------------------ the session

namespace {

// The terminal's 16 colours and its text colours set to the VGA ones, as pairs of a setting's
// name and its value. Colours 0-15 of a terminal are in the ANSI order: text cells then show
// the exact colours of the graphics screen.
std::vector<std::pair<std::string, std::string>> vgaColourSettings() {
  // Indexed by ANSI colour, giving the PC palette index: red is 1 in ANSI and 4 on the PC. The
  // bright half adds 8, so ANSI 9 takes palette entry 12.
  constexpr std::array<int, 8> pcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<std::pair<std::string, std::string>> settings = {
      {"foreground", hexColour(vgaPalette[7])}, {"background", hexColour(vgaPalette[0])}};
  for (std::size_t a = 0; a < 16; ++a) {
    const std::size_t pc = static_cast<std::size_t>(pcOfAnsi[a % 8]) + (a < 8 ? 0 : 8);
    settings.emplace_back("color" + std::to_string(a), hexColour(vgaPalette[pc]));
  }
  return settings;
}

// Both borders are 0 and the window sits at +0+0 without a scroll bar, so the window's corner is
// also the first pixel of the text, as originX() and originY() promise.
std::vector<std::string> xtermArguments(const TerminalLook& look) {
  std::vector<std::string> arguments = {
      "-ti",
      "vt340",  // sixel graphics
      "-u8",
      "-fn",
      look.font,
      "-b",
      "0",
      "-bw",
      "0",
      "-geometry",
      std::to_string(look.columns) + "x" + std::to_string(look.rows) + "+0+0",
      "-xrm",
      "XTerm*numColorRegisters: 256",
      "-xrm",
      "XTerm*cursorBlink: false",
      "-xrm",
      "XTerm*scrollBar: false"};
  if (look.vgaColours)
    for (const auto& [name, value] : vgaColourSettings()) {
      arguments.push_back("-xrm");
      arguments.push_back("XTerm*" + name + ": " + value);
    }
  return arguments;
}

// kitty without the user's configuration, at the size asked (not the size of its last
// window), with a steady cursor and no bell.
std::vector<std::string> kittyArguments(const TerminalLook& look) {
  std::vector<std::string> arguments = {"--config", "NONE"};
  // X11 is forced because the window must appear on the private display, where xdotool searches
  // for it. The suffix c on the two sizes means cells, not pixels.
  std::vector<std::string> settings = {"linux_display_server=x11",
                                       "remember_window_size=no",
                                       "initial_window_width=" + std::to_string(look.columns) + "c",
                                       "initial_window_height=" + std::to_string(look.rows) + "c",
                                       "window_padding_width=0",
                                       "cursor_blink_interval=0",
                                       "enable_audio_bell=no"};
  if (look.cellWidthChange != 0)
    settings.push_back("modify_font cell_width " + std::to_string(look.cellWidthChange) + "px");
  if (look.cellHeightChange != 0)
    settings.push_back("modify_font cell_height " + std::to_string(look.cellHeightChange) + "px");
  if (look.vgaColours)
    for (const auto& [name, value] : vgaColourSettings()) settings.push_back(name + "=" + value);
  for (const std::string& setting : settings) {
    arguments.push_back("-o");
    arguments.push_back(setting);
  }
  return arguments;
}

}  // namespace

TerminalSession::TerminalSession(const std::string& work, const std::string& fontDirectory,
                                 const std::string& directory, const std::string& program,
                                 const TerminalLook& look) {
  // Has to come first: it sets env_, which is copied for the terminal below and used by every tool
  // call. If a later step throws, the members already set are destroyed in reverse order, so the
  // terminal ends before its server.
  startServer(work, fontDirectory);
  const bool kitty = look.kind == TerminalKind::kitty;
  const std::string name = kitty ? "kitty" : "xterm";
  terminalArguments_ = kitty ? kittyArguments(look) : xtermArguments(look);
  std::vector<std::string> argv = {name};
  argv.insert(argv.end(), terminalArguments_.begin(), terminalArguments_.end());
  // xterm takes everything after -e as the command, so it must follow the options. kitty takes the
  // program as its first plain argument.
  if (!kitty) argv.push_back("-e");
  argv.push_back(program);
  std::vector<std::string> env = env_;
  if (kitty) {
    // The display has no GPU: Mesa renders in software. kitty keeps its caches with the logs.
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("KITTY_CACHE_DIRECTORY=" + work + "/kitty-cache");
  }
  terminal_ = std::make_unique<Process>(
      Process::Start{argv, env, directory, work + "/" + name + ".log", -1});
  findWindow(name);
}

TerminalSession::~TerminalSession() {
  // The terminal goes first, while its display still exists.
  if (terminal_) terminal_->stop();
  if (server_) server_->stop();
}

void TerminalSession::startServer(const std::string& work, const std::string& fontDirectory) {
  // The terminal's program must not think it runs inside a multiplexer, and must see one
  // locale and colour depth whatever the test was started from.
  std::vector<std::string> base =
      withoutVariables(environ, {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE",
                                 "STY", "COLORTERM", "LANG", "LANGUAGE", "WINDOWID", "TERM_PROGRAM",
                                 "KITTY_WINDOW_ID", "KITTY_PID", "KITTY_LISTEN_ON"});
  base.push_back("LC_ALL=C.UTF-8");

  // A display number from the process id, past the ones in use.
  const int first = 100 + static_cast<int>(::getpid() % 800);
  std::string problem = "no free display number";
  for (int attempt = 0; attempt < 40; ++attempt) {
    // Walks through 100 to 899 and wraps around: a process id with remainder 795 starts at 895,
    // and attempt 10 gives 100 + 805 % 800 = 105. Numbers with a socket or lock file are passed
    // over without starting a server.
    const int n = 100 + (first - 100 + attempt) % 800;
    struct stat s {};
    if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &s) == 0 ||
        ::stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &s) == 0)
      continue;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw failure("pipe: " + errnoText());
    const std::string log = work + "/xvfb.log";
    try {
      server_ = std::make_unique<Process>(Process::Start{
          {"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           "-noreset", "-fp", fontDirectory.empty() ? "built-ins" : fontDirectory + "/,built-ins",
           "-displayfd", std::to_string(ready[1])},
          base,
          "",
          log,
          ready[1]});
    } catch (...) {
      ::close(ready[0]);
      ::close(ready[1]);
      throw;
    }
    ::close(ready[1]);
    // The server writes its display number once it accepts connections; it ends at once when
    // the number is taken.
    std::string answer;
    // The wait ends on a newline, on end of file when the server dies, or after 20 seconds. End of
    // file can arrive because the parent closed its own write end above.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (answer.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{ready[0], POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char buffer[32];
      const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ready[0]);
    if (answer.find('\n') != std::string::npos) {
      env_ = base;
      env_.push_back("DISPLAY=:" + std::to_string(n));
      return;
    }
    // The server is stopped before its log is read, and the log is read before the next attempt
    // truncates it. If no attempt succeeds, the last such text is what gets thrown.
    server_.reset();
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    problem = "Xvfb :" + std::to_string(n) + " did not come up: " + text.str();
  }
  throw failure(problem);
}

void TerminalSession::findWindow(const std::string& terminalClass) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    // Checked on each round, so a terminal that dies at startup fails right away instead of after
    // the full 20 seconds.
    if (!terminal_->running()) throw failure(terminalClass + " ended at once; see its log");
    const ToolResult found =
        tool({"xdotool", "search", "--onlyvisible", "--class", "^" + terminalClass + "$"});
    if (found.status == 0 && !found.output.empty()) {
      // If several windows match, the first line of the output decides.
      window_ = found.output.substr(0, found.output.find('\n'));
      break;
    }
    if (Clock::now() >= end) throw failure("no " + terminalClass + " window appeared within 20 s");
    std::this_thread::sleep_for(milliseconds(50));
  }
  const ToolResult geometry = tool({"xdotool", "getwindowgeometry", "--shell", window_});
  if (geometry.status != 0) throw failure("xdotool getwindowgeometry: " + geometry.errors);
  std::istringstream lines(geometry.output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // The output has KEY=value lines; atoi reads the number after the equals sign, and keys not
    // named below are ignored.
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") originX_ = value;
    if (key == "Y") originY_ = value;
    if (key == "WIDTH") windowWidth_ = value;
    if (key == "HEIGHT") windowHeight_ = value;
  }
  // No window manager: the keyboard follows the pointer, so the pointer goes into the window;
  // the explicit focus is for good measure.
  tool({"xdotool", "mousemove", std::to_string(originX_ + windowWidth_ / 2),
        std::to_string(originY_ + windowHeight_ / 2)});
  tool({"xdotool", "windowfocus", window_});
}

ToolResult TerminalSession::tool(std::vector<std::string> argv) { return runTool(argv, env_); }

// Captures the root window, so pixel positions are those of the display; a text cell is found by
// adding originX() and originY().
RgbImage TerminalSession::screenshot() {
  const ToolResult dump = tool({"xwd", "-root", "-silent"});
  if (dump.status != 0) throw failure("xwd failed: " + dump.errors);
  return decodeWindowDump(dump.output);
}

void TerminalSession::type(const std::string& text) {
  // The -- lets a text start with a dash. The 30 ms delay counts against the ten-second limit of
  // runTool, so a text of some 330 characters would use it up and throw; longer input needs
  // several calls.
  const ToolResult r = tool({"xdotool", "type", "--delay", "30", "--", text});
  if (r.status != 0) throw failure("xdotool type failed: " + r.errors);
}

void TerminalSession::press(const std::string& key) {
  const ToolResult r = tool({"xdotool", "key", key});
  if (r.status != 0) throw failure("xdotool key failed: " + r.errors);
}

}  // namespace orma::xterminal
