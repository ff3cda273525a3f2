#include "main/progress.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace orma {
namespace {

TEST(Progress, LineShowsTheBarTheWallsAndTheTimeLeft) {
  struct Case {
    std::int64_t done, total;
    double left;
    int columns;
    std::string line;
  };
  const Case cases[] = {
      {0, 100, 5, 80,
       "[..................................................]    0 / 100 walls  0:05 left"},
      {50, 100, 65.2, 80,
       "[#########################.........................]   50 / 100 walls  1:06 left"},
      {100, 100, 0, 80,
       "[##################################################]  100 / 100 walls  0:00 left"},
      // The bar takes what the counts leave, at most 50 columns: 31 here, a third of it done.
      {1, 3, 3725, 60,
       "[" + std::string(10, '#') + std::string(21, '.') + "]  1 / 3 walls  1:02:05 left"},
      {1, 3, -1, 40, "[" + std::string(8, '#') + std::string(17, '.') + "]  1 / 3 walls"},
      // Too narrow for a bar: the counts alone, cut to the width.
      {140000, 140000, 0, 30, "  140000 / 140000 walls  0:00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = progressLine(c.done, c.total, c.left, c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns));
  }
}

/// A start `ms` milliseconds ago, as if the table had been at work that long.
TableProgress::Clock::time_point begunAgo(int ms) {
  return TableProgress::Clock::now() - std::chrono::milliseconds(ms);
}

/// What the progress wrote to a pipe.
class ProgressOnAPipe : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0); }
  void TearDown() override {
    close(ends[0]);
    close(ends[1]);
  }
  std::string written() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  int ends[2] = {-1, -1};
};

TEST_F(ProgressOnAPipe, ALongTableShowsItsBarAndClearsItAtTheEnd) {
  {
    TableProgress progress(1'000'000, ends[1], true, begunAgo(600));
    progress.advance(1024);  // 0.6 s for 1024 of a million walls: about ten minutes in all
    EXPECT_TRUE(progress.shown());
  }
  const std::string text = written();
  EXPECT_TRUE(text.starts_with("\r[")) << text;
  EXPECT_NE(text.find("]     1024 / 1000000 walls  "), std::string::npos) << text;
  EXPECT_NE(text.find(" left\x1b[K"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\x1b[K")) << "cleared at the end";
}

TEST_F(ProgressOnAPipe, NothingForAShortTableOrWhereNoTerminalIs) {
  {
    TableProgress quick(4096, ends[1], true);
    for (std::int64_t done = 1; done <= 4096; ++done) quick.advance(done);  // at once
  }
  {
    // Not yet half a second: too early to tell.
    TableProgress early(1'000'000, ends[1], true, begunAgo(400));
    early.advance(1024);
    EXPECT_FALSE(early.shown());
  }
  {
    // 0.55 s for 1024 of 1100 walls: the whole takes well under a second.
    TableProgress nearlyDone(1100, ends[1], true, begunAgo(550));
    nearlyDone.advance(1024);
    EXPECT_FALSE(nearlyDone.shown());
  }
  {
    TableProgress notATerminal(1'000'000, ends[1], false, begunAgo(600));
    notATerminal.advance(1024);
    EXPECT_FALSE(notATerminal.shown());
  }
  EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace orma
