#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "terminal/command.hpp"
#include "terminal/signals.hpp"
#include "tests/support/temporary_folder.hpp"

namespace orma {
namespace {

/// The "SigIgn:" line of this process as it started, before any test changed a disposition.
const std::string ignoredAtStart = [] {
  std::ifstream self("/proc/self/status");
  std::string line;
  while (std::getline(self, line))
    if (line.rfind("SigIgn:", 0) == 0) return line;
  return std::string();
}();

class RunCommand : public testing::Test {
 protected:
  std::string file(const char* name) const { return (folder_ / name).string(); }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::TemporaryFolder folder_{"orma-command"};
};

TEST_F(RunCommand, StartsTheCommandAndWaitsForIt) {
  const struct {
    std::vector<std::string> argv;
    bool started;
  } cases[] = {
      {{"true"}, true},
      {{"sh", "-c", "exit 3"}, true},  // the outcome is not ours to report
      {{"/nonexistent/orma-command"}, false},
      {{"orma-command-that-is-nowhere"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(empty)" : c.argv[0]);
    EXPECT_EQ(runCommand(c.argv), c.started);
  }
  ASSERT_TRUE(runCommand({"sh", "-c", "sleep 0.2; echo done > \"$0\"", file("done")}));
  EXPECT_EQ(read(file("done")), "done\n");
}

TEST_F(RunCommand, TheCommandStartsWithDefaultSignals) {
  // Signals this process was started with ignored stay ignored for the command, as a shell
  // passes them on; nothing the program itself ignores or blocks reaches it. The reader execs
  // in place of the shell, so the state it reports is that of the started process itself (a
  // shell waiting for a child of its own may have its signals blocked meanwhile).
  const std::string& inherited = ignoredAtStart;
  ASSERT_FALSE(inherited.empty());
  installSignalHandlers();  // records some, ignores SIGPIPE
  // The program itself may ignore more later, as it does SIGXFSZ.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  const bool started = runCommand(
      {"sh", "-c", "exec grep -E '^Sig(Ign|Blk)' /proc/self/status > \"$0\"", file("signals")});
  sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(read(file("signals")), "SigBlk:\t0000000000000000\n" + inherited + "\n");
  // Ctrl-C reaches the command as it would from a shell: it stops it.
  ASSERT_TRUE(runCommand({"sh", "-c", "kill -INT $$; touch \"$0\"", file("survived")}));
  EXPECT_FALSE(exists(file("survived")));
}

TEST(RunCommandSignals, InterruptsBelongToTheCommand) {
  EXPECT_EXIT(
      {
        installSignalHandlers();
        runCommand({"sh", "-c", "kill -INT $PPID; kill -QUIT $PPID; exit 0"});
        std::exit(pendingSignal());
      },
      testing::ExitedWithCode(0), "");
}

TEST(RunCommandSignals, TerminationIsPassedOnAndKept) {
  EXPECT_EXIT(
      {
        installSignalHandlers();
        const auto start = std::chrono::steady_clock::now();
        runCommand({"sh", "-c", "kill -TERM $PPID; exec sleep 10"});
        const bool quick = std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
        std::exit(quick && pendingSignal() == SIGTERM ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orma
