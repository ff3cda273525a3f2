// Stream mode seen from outside: the probe program with pipes or files for its streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

struct Finished {
  int status = 0;
  std::string out, err;
};

// Runs the probe in stream mode; `output` names a file for standard output (empty: a pipe;
// "closed": a pipe whose reading end is closed). With `nonBlocking` both pipes are set
// non-blocking for the probe, its input comes only after `delayMs` and its output is read only
// that long after. With `exitUnsent` the probe ends by exit() with its output not yet sent.
Finished runStream(const std::string& input, const std::string& text,
                   const std::string& output = "", bool nonBlocking = false, int delayMs = 0,
                   bool exitUnsent = false) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    if (output.empty() || output == "closed")
      dup2(out[1], 1);
    else
      dup2(open(output.c_str(), O_WRONLY), 1);
    dup2(err[1], 2);
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (nonBlocking)
      for (const int fd : {0, 1}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    execl(ORMA_TERMINAL_PROBE, ORMA_TERMINAL_PROBE, exitUnsent ? "stream-exit" : "stream",
          text.c_str(), nullptr);
    _exit(126);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (output == "closed") close(out[0]);
  usleep(static_cast<useconds_t>(delayMs) * 1000);
  // A probe that has ended already makes this a failed write, not the end of the test program.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  sigaction(SIGPIPE, &before, nullptr);
  close(in[1]);
  usleep(static_cast<useconds_t>(delayMs) * 1000);
  Finished run;
  pollfd p[2] = {{err[0], POLLIN, 0}, {output == "closed" ? -1 : out[0], POLLIN, 0}};
  while (p[0].fd >= 0 || p[1].fd >= 0) {
    if (poll(p, 2, 5000) <= 0) break;
    for (int k = 0; k < 2; ++k) {
      if (p[k].fd < 0 || p[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(p[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        (k == 0 ? run.err : run.out).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(p[k].fd);
        p[k].fd = -1;
      }
    }
  }
  waitpid(pid, &run.status, 0);
  return run;
}

TEST(StreamMode, LinesInAndTextOut) {
  const struct {
    const char* what;
    std::string input, text, out;
  } cases[] = {
      {"CR LF and LF lines, a last line without a line end", "abc\r\nЖ\nlast", "",
       "616263\n86\n6c617374\n"},
      {"empty lines", "\n\r\n", "", "-\n-\n"},
      {"no input at all", "", "end", "end"},
      {"Cyrillic and box drawing out", "", "ЗВУК │─┐", "ЗВУК │─┐"},
      {"line controls pass, other controls are glyphs", "", "A\x01\x1b\x7f\t\r\n\f\b",
       "A☺←⌂○\r\n\f\b"},
      {"a character without a code page 866 byte", "€\n", "", "3f\n"},
      // Bytes that form no character become code 0: no character of their own.
      {"a byte that is never UTF-8",
       "a\xFF\xFE"
       "b\n",
       "", "61000062\n"},
      {"a continuation byte alone",
       "\x80\xBF"
       "a\n",
       "", "000061\n"},
      {"a sequence cut short",
       "\xD0(\xE2\x94"
       "b\n",
       "", "00280062\n"},
      {"a sequence cut by the line end", "ab\xD0\n\xE2\x94\n", "", "616200\n00\n"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAFx\n", "", "000078\n"},
      {"a surrogate", "\xED\xA0\x80x\n", "", "0078\n"},
      {"beyond Unicode", "\xF4\x90\x80\x80x\n", "", "0078\n"},
      {"the last character of Unicode", "\xF4\x8F\xBF\xBF\n", "", "3f\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = runStream(c.input, c.text);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Standard input and output left non-blocking by whoever shared them: the program waits for
// input that has not come yet and for a full pipe to drain, as it would when blocking.
TEST(StreamMode, NonBlockingStreamsAreWaitedFor) {
  const std::string text(100000, 'x');  // more than a pipe holds
  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    const Finished run = runStream("abc\n", text, "", nonBlocking, 300);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    const std::string expected = "616263\n" + text;
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, not " << expected.size() << ": "
                                     << testing::PrintToString(run.out.substr(0, 40));
  }
}

TEST(StreamMode, AFailedWriteIsReported) {
  for (const std::string output : {"/dev/full", "closed"}) {
    SCOPED_TRACE(output);
    const Finished run = runStream("", "some text", output);
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.err.find("write to standard output failed"), std::string::npos) << run.err;
  }
}

// What is still collected when the process calls exit() goes out then, and a failure then is
// still reported.
TEST(StreamMode, ExitSendsWhatIsLeft) {
  const Finished sent = runStream("abc\n", "ЗВУК", "", false, 0, true);
  EXPECT_TRUE(WIFEXITED(sent.status) && WEXITSTATUS(sent.status) == 0) << sent.err;
  EXPECT_EQ(sent.out, "616263\nЗВУК");
  const Finished failed = runStream("", "some text", "/dev/full", false, 0, true);
  ASSERT_TRUE(WIFEXITED(failed.status)) << "ended by signal " << WTERMSIG(failed.status);
  EXPECT_EQ(WEXITSTATUS(failed.status), 1);
  EXPECT_NE(failed.err.find("write to standard output failed"), std::string::npos) << failed.err;
}

}  // namespace
