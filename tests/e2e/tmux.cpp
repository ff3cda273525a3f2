/*
 * Runs a command in a detached tmux session and turns what its pane shows into a grid of
 * characters, each with a foreground and background colour in PC numbering. Every tmux call is a
 * shell command line whose standard output is the reply, so arguments are quoted on the way. A
 * capture is parsed into cells, the cursor is added from a second call, and the waiting methods
 * repeat captures until a condition holds. The stored row and column counts size each grid, so
 * they must match the tmux window.
 */
#include "tests/e2e/tmux.hpp"

#include <unistd.h>
#include <atomic>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "records/cp866.hpp"

namespace orma::e2e {

namespace {

// ANSI colour k is PC colour ansiToPc[k]: the PC order has blue and red swapped, and so on.
constexpr std::array<int, 8> ansiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Updates fg and bg in place from one colour sequence; -1 means the terminal's default colour.
// Other attributes, such as bold, are passed over. For example, 91 gives 8 + ansiToPc[1] = 12, PC
// light red.
void applySgr(const std::vector<int>& params, int& fg, int& bg) {
  if (params.empty()) {
    fg = bg = -1;
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      fg = bg = -1;
    } else if (p >= 30 && p <= 37) {
      fg = ansiToPc[static_cast<std::size_t>(p - 30)];
    } else if (p >= 90 && p <= 97) {
      fg = 8 + ansiToPc[static_cast<std::size_t>(p - 90)];
    } else if (p >= 40 && p <= 47) {
      bg = ansiToPc[static_cast<std::size_t>(p - 40)];
    } else if (p >= 100 && p <= 107) {
      bg = 8 + ansiToPc[static_cast<std::size_t>(p - 100)];
    } else if (p == 39) {
      fg = -1;
    } else if (p == 49) {
      bg = -1;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      int n = params[i + 2];
      // Only the first 16 palette entries are renumbered; 16 to 255 keep their index.
      if (n < 16)
        n = n < 8 ? ansiToPc[static_cast<std::size_t>(n)]
                  : 8 + ansiToPc[static_cast<std::size_t>(n - 8)];
      (p == 38 ? fg : bg) = n;
      // Skips the values just used. Otherwise the 41 in 38;5;41 would be read again as a
      // background colour.
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
      // 24-bit colour: the nearest of the VGA palette.
      static constexpr int vga[16][3] = {
          {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
      int best = 0, bestDistance = 1 << 30;
      for (int k = 0; k < 16; ++k) {
        const int dr = params[i + 2] - vga[k][0], dg = params[i + 3] - vga[k][1],
                  db = params[i + 4] - vga[k][2];
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lower index on a tie. For example, 255,80,80 is nearest
        // to entry 12, at distance 0 + 25 + 25 = 50.
        if (d < bestDistance) bestDistance = d, best = k;
      }
      (p == 38 ? fg : bg) = best;
      i += 4;
    }
  }
}

}  // namespace

// Rows count from 1; one outside the grid throws std::out_of_range. The result is UTF-8, so a byte
// offset in it is not a column.
std::string ShownScreen::rowText(int row) const {
  std::string s;
  for (const ShownCell& c : cells.at(static_cast<std::size_t>(row - 1))) appendUtf8(s, c.ch);
  return s;
}

std::string ShownScreen::text(int row, int column, int length) const {
  std::string s;
  for (int c = column; c < column + length; ++c) appendUtf8(s, at(row, c).ch);
  return s;
}

std::string ShownScreen::dump() const {
  std::string s;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    s += std::to_string(r + 1) + (r + 1 < 10 ? " |" : "|") + rowText(static_cast<int>(r + 1)) +
         "|\n";
  }
  s += "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorColumn) + "\n";
  return s;
}

// Colours carry over from one character to the next, and across line breaks, until a sequence
// changes them.
ShownScreen parseCapture(const std::string& capture, int rows, int columns) {
  ShownScreen screen;
  screen.cells.assign(static_cast<std::size_t>(rows),
                      std::vector<ShownCell>(static_cast<std::size_t>(columns)));
  int fg = -1, bg = -1, row = 0, column = 0;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char b = static_cast<unsigned char>(capture[i]);
    if (b == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> params;
      // -1 marks a parameter without digits, which is stored as 0: ESC[;31m gives 0 and 31.
      int value = -1;
      while (j < capture.size() && (std::isdigit(static_cast<unsigned char>(capture[j])) ||
                                    capture[j] == ';' || capture[j] == ':')) {
        if (capture[j] == ';' || capture[j] == ':') {
          params.push_back(value < 0 ? 0 : value);
          value = -1;
        } else {
          value = (value < 0 ? 0 : value) * 10 + (capture[j] - '0');
        }
        ++j;
      }
      // Adds the last parameter, which no separator follows. ESC[m leaves the list empty, which
      // applySgr takes as a reset.
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
      // Sequences with another final byte are skipped without effect.
      if (j < capture.size() && capture[j] == 'm') applySgr(params, fg, bg);
      i = j + 1;
      continue;
    }
    if (b == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    const char32_t ch = detail::decodeUtf8(capture, i);
    // Characters beyond the grid are dropped, but decoding goes on so that later rows stay in
    // place.
    if (row < rows && column < columns) {
      ShownCell& cell =
          screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      cell = {ch, fg, bg};
    }
    ++column;
  }
  // Cells after the last character of a row keep the colours in force there.
  return screen;
}

// Returns standard output only. The exit status is dropped, so a command that fails silently looks
// like one that printed nothing.
std::string runShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

// An unreadable file gives nullopt, an empty one an empty string.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A quote inside the text closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

namespace {
// Sessions made by this process so far: each gets a server of its own. (A session made where
// an earlier one stood must not reach that one's server while it is still shutting down.)
std::atomic<int> sessionsMade{0};
}  // namespace

TmuxSession::TmuxSession(const std::string& directory, int columns, int rows,
                         const std::string& command)
    : socket_("orma-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessionsMade)),
      columns_(columns),
      rows_(rows) {
  // No user configuration is read. The status line would take a row from the program, and
  // remain-on-exit keeps the pane readable after the command ends.
  tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
       std::to_string(rows) + " -c " + shellQuote(directory) + " " + shellQuote(command) +
       " \\; set-option -g status off \\; set-option -g remain-on-exit on");
  // The window follows the session's size, also when no client is attached.
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

// Error output is discarded, so a failed call usually shows as an empty reply.
std::string TmuxSession::tmux(const std::string& arguments) {
  return runShell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

// With -l the text is sent literally: "Enter" would be typed as five letters, whereas press sends
// the key.
void TmuxSession::type(const std::string& text) {
  tmux("send-keys -t main -l " + shellQuote(text));
}

void TmuxSession::press(const std::string& keys) { tmux("send-keys -t main " + keys); }

ShownScreen TmuxSession::capture() {
  // -e keeps the colour sequences and -N the trailing spaces, which may carry a background colour.
  const std::string text = tmux("capture-pane -t main -e -p -N");
  ShownScreen screen = parseCapture(text, rows_, columns_);
  const std::string cursor = tmux("display-message -t main -p '#{cursor_y} #{cursor_x}'");
  std::istringstream in(cursor);
  int y = 0, x = 0;
  in >> y >> x;
  // tmux counts from 0, the grid from 1. An empty reply leaves the cursor at 1,1.
  screen.cursorRow = y + 1;
  screen.cursorColumn = x + 1;
  return screen;
}

bool TmuxSession::waitFor(const std::function<bool(const ShownScreen&)>& ready,
                          std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The condition is tested at least once, even with a zero timeout.
    if (ready(capture())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The text must stand within one row; text wrapped onto the next is not found.
bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return waitFor(
      [&](const ShownScreen& s) {
        for (int r = 1; r <= static_cast<int>(s.cells.size()); ++r)
          if (s.rowText(r).find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

std::string TmuxSession::format(const std::string& format) {
  std::string out = tmux("display-message -t main -p " + shellQuote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::resize(int columns, int rows) {
  // capture sizes its grid from these, so they change together with the window.
  columns_ = columns;
  rows_ = rows;
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::pipeOutput(const std::string& path) {
  // The inner quoting is for the shell that tmux starts, the outer for the one running tmux.
  tmux("pipe-pane -t main -o " + shellQuote("cat >> " + shellQuote(path)));
}

int TmuxSession::panePid() {
  return std::atoi(tmux("display-message -t main -p '#{pane_pid}'").c_str());
}

}  // namespace orma::e2e
