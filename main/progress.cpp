/*
 * Draws a one-line bar that overwrites itself on a terminal. The inline advance() lets only
 * multiples of 1024 through to update(), which decides whether a bar is worth showing, estimates
 * the time left from the pace so far and has progressLine() lay out the text. shown_ ties the
 * drawing to clear(), which the destructor calls too, so that a bar still on the line is erased
 * when the object goes.
 */
#include "main/progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "terminal/signals.hpp"

namespace orma {

namespace {

constexpr double firstLook = 0.5;   // s: no bar before this
constexpr double longWork = 1.0;    // s: the bar is for tables estimated to take longer
constexpr double redrawTime = 0.1;  // s between two drawings
constexpr int defaultColumns = 80;

// Rounds up, so that a started second still counts: 59.2 s gives 1:00, and 3725 s gives 1:02:05.
std::string timeText(double seconds) {
  const auto total = static_cast<long long>(std::ceil(seconds));
  const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, rest);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes, rest);
  }
  return text;
}

int terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return defaultColumns;
}

}  // namespace

std::string progressLine(std::int64_t done, std::int64_t total, double secondsLeft, int columns) {
  // The count of walls done as wide as the total, so that the line keeps its width.
  const std::string totalText = std::to_string(total);
  std::string doneText = std::to_string(done);
  if (doneText.size() < totalText.size())
    doneText.insert(0, totalText.size() - doneText.size(), ' ');
  std::string counts("  ");
  counts += doneText + " / " + totalText + " walls";
  if (secondsLeft >= 0) counts += "  " + timeText(secondsLeft) + " left";
  // The 2 is for the brackets. With 79 columns and counts 34 characters long the bar gets 43;
  // below 10 it is dropped and the counts alone are cut to the width.
  const int barWidth = std::min(50, columns - static_cast<int>(counts.size()) - 2);
  if (barWidth < 10) return counts.substr(0, static_cast<std::size_t>(std::max(columns, 0)));
  const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const auto filled = static_cast<int>(std::clamp(part, 0.0, 1.0) * barWidth);
  std::string line(1, '[');
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(barWidth - filled), '.');
  line += ']';
  line += counts;
  return line;
}

TableProgress::TableProgress(std::int64_t total)
    : TableProgress(total, STDERR_FILENO, ::isatty(STDERR_FILENO) == 1) {}

TableProgress::TableProgress(std::int64_t total, int fd, bool terminal, Clock::time_point start)
    : total_(total), fd_(fd), enabled_(terminal), start_(start) {}

void TableProgress::update(std::int64_t done) {
  const Clock::time_point now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed < firstLook || done <= 0 || done >= total_) return;
  const double perWall = elapsed / static_cast<double>(done);
  // Before the first drawing the whole table must be expected to last longWork: 51200 of 100000
  // walls in 0.5 s make about 0.98 s, so no bar. Once shown, the bar stays even if the pace picks
  // up.
  if (!shown_ && perWall * static_cast<double>(total_) < longWork) return;
  if (shown_ && std::chrono::duration<double>(now - lastDrawn_).count() < redrawTime) return;
  const double left = perWall * static_cast<double>(total_ - done);
  std::string line(1, '\r');
  // One column stays free so that the line does not wrap, since the carriage return goes back only
  // to the start of the last row. The width is asked for at each drawing and so follows a resized
  // window.
  line += progressLine(done, total_, left, terminalColumns(fd_) - 1);
  line += "\x1b[K";
  shown_ = writeAll(fd_, line);
  lastDrawn_ = now;
}

void TableProgress::clear() {
  if (!shown_) return;
  writeAll(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace orma
