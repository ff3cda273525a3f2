// The program as a process in stream mode: standard input and output are files, not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

using test::readFile;
using test::sourceDirectory;
using test::writeFile;

struct Outcome {
  int status = -1;  // raw wait status
  std::string out, err;
};

/// Runs the program in the working directory with `input` as its standard input; a positive
/// `fileSizeLimit` limits the size of the files it writes (standard output goes to /dev/null then).
/// `inputPath` and `outputPath`, when given, are opened as standard input and output instead.
Outcome runProgram(const std::string& input, rlim_t fileSizeLimit = 0,
                   const char* inputPath = nullptr, const char* outputPath = nullptr) {
  writeFile("stdin.txt", input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (fileSizeLimit > 0) {
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const int in = open(inputPath != nullptr ? inputPath : "stdin.txt", O_RDONLY);
    if (outputPath == nullptr) outputPath = fileSizeLimit > 0 ? "/dev/null" : "stdout.txt";
    const int out = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    execl(ORMA_PROGRAM, ORMA_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome outcome;
  waitpid(pid, &outcome.status, 0);
  outcome.out = readFile("stdout.txt");
  outcome.err = readFile("stderr.txt");
  return outcome;
}

const std::string standardInput = "\n\n\n1\n0\n0.12\n0\n\n0\n";

class Program : public test::WorkingDirectory {
 protected:
  void SetUp() override {
    WorkingDirectory::SetUp();
    copyShippedCatalogue();
    unsetenv("COMSPEC");
  }
};

TEST_F(Program, StandardRunEndsWithTheStopMessageAndStatusZero) {
  const Outcome o = runProgram(standardInput);
  ASSERT_TRUE(WIFEXITED(o.status));
  EXPECT_EQ(WEXITSTATUS(o.status), 0);
  const std::string stop = "РАСЧЕТ ЗАКОНЧЕН. РЕЗУЛЬТАТ - В ФАЙЛЕ RES\r\n";
  ASSERT_GE(o.out.size(), stop.size());
  EXPECT_EQ(o.out.substr(o.out.size() - stop.size()), stop);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(readFile("RES"), readFile(sourceDirectory() / "tests" / "dialog" / "expected" / "RES"));
}

struct FailureCase {
  const char* what;
  void (*prepare)();
  std::string input;
  rlim_t fileSizeLimit;
  std::string_view message;
  const char* inputPath = nullptr;   // standard input instead of the typed lines
  const char* outputPath = nullptr;  // standard output instead of a file
};

class ProgramFailure : public Program, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProgramFailure, StopsWithTheMessageAndStatusOne) {
  const FailureCase& c = GetParam();
  c.prepare();
  const Outcome o = runProgram(c.input, c.fileSizeLimit, c.inputPath, c.outputPath);
  ASSERT_TRUE(WIFEXITED(o.status)) << o.status;
  EXPECT_EQ(WEXITSTATUS(o.status), 1);
  EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  EXPECT_EQ(o.err.substr(0, 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFailure,
    ::testing::Values(
        FailureCase{"missingCatalogue", [] { std::filesystem::remove("DAT1"); }, "\n\n", 0,
                    "run-time error F6501: READ(DAT1)"},
        FailureCase{"reportIsADirectory", [] { std::filesystem::create_directory("RES"); },
                    standardInput, 0, ": OPEN(RES)"},
        FailureCase{"fileSizeLimit", [] {}, standardInput, 1000, ": WRITE(RES)"},
        FailureCase{"inputEndsAtANumber", [] {}, "\n\n\n1\n", 0, "run-time error F6501: READ(CON)"},
        FailureCase{"letterForAnInteger", [] {}, "\n\n\n1.5\n", 0,
                    "run-time error F6101: READ(CON)"},
        // Standard output or input refused by the system is a failed console transfer.
        FailureCase{"outputRefused", [] {}, standardInput, 0,
                    "run-time error F6422: WRITE(CON)\r\n- write to standard output failed: ",
                    nullptr, "/dev/full"},
        FailureCase{"inputUnreadable", [] {}, "", 0,
                    "run-time error F6501: READ(CON)\r\n- read from standard input failed: ", "."}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(Program, StopSignalEndsTheRunAsTheSignalWould) {
  const Outcome o = runProgram("  kill -TERM $PPID\n\n\n1\n0\n0.12\n0\n\n0\n");
  ASSERT_TRUE(WIFSIGNALED(o.status)) << o.status;
  EXPECT_EQ(WTERMSIG(o.status), SIGTERM);
  EXPECT_NE(o.err.find("\r\nprogram stopped by signal SIGTERM\r\n"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("RES"));
}

}  // namespace
}  // namespace orma
