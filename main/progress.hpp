// The progress of a long table, as a one-line bar on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orma {

/// The bar's line, at most `columns` characters: "[#####.....]   12345 / 140000 walls  0:03 left".
/// `secondsLeft` below 0 leaves the time out.
std::string progressLine(std::int64_t done, std::int64_t total, double secondsLeft, int columns);

/// The progress of `total` walls on standard error, only when standard error is a terminal and
/// the work looks like more than a second: from half a second on, once the time it has taken
/// per wall makes the whole table longer than that. Redrawn at most ten times a second; the
/// line is cleared again at the end.
class TableProgress {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TableProgress(std::int64_t total);
  /// The same on descriptor `fd`, shown when `terminal`, for work that began at `start` (tests).
  TableProgress(std::int64_t total, int fd, bool terminal, Clock::time_point start = Clock::now());
  ~TableProgress() { clear(); }
  TableProgress(const TableProgress&) = delete;
  TableProgress& operator=(const TableProgress&) = delete;

  /// `done` walls of the total are done. Cheap: the clock is read every 1024 walls.
  void advance(std::int64_t done) {
    if (enabled_ && (done & (clockInterval - 1)) == 0) update(done);
  }
  /// Takes the bar off the line (for other output, or at the end); the next update draws it
  /// again.
  void clear();
  bool shown() const { return shown_; }

 private:
  static constexpr std::int64_t clockInterval = 1024;
  void update(std::int64_t done);

  std::int64_t total_;
  int fd_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point lastDrawn_{};
};

}  // namespace orma
