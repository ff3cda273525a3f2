// Whole processes as benchmarks: the program and its floors started alike, each run timed from
// its start to the moment it is done, in rounds whose order rotates, and the medians told.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.hpp"

namespace orma::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

/// A scratch directory holding the shipped catalogue, removed at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const fs::path& catalogue) {
    fs::copy_file(catalogue, folder_ / "DAT1");
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  test::TemporaryFolder folder_{"orma-process"};
};

/// How a process is started: its arguments, its working directory and where its standard
/// descriptors go: files opened by name, or all three a terminal that becomes its controlling
/// terminal in a session of its own.
struct Launch {
  std::vector<std::string> argv;
  fs::path directory;
  std::string input = "/dev/null";
  std::string output = "/dev/null";
  std::string terminal;  ///< the terminal's path; empty: none
};

/// The same small environment for every process measured, so that nothing of the caller's
/// (a multiplexer, a locale) changes what the program does.
inline std::vector<std::string> measuredEnvironment() {
  return {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LANG=C.UTF-8", "HOME=/tmp"};
}

/// Starts the process; throws when it cannot be started.
inline pid_t start(const Launch& launch) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (!launch.terminal.empty()) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, launch.terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, launch.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> env = measuredEnvironment();
  std::vector<char*> args, envp;
  std::vector<std::string> argv = launch.argv;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) throw std::runtime_error("cannot start " + launch.argv[0]);
  return pid;
}

/// One process's run: its time and its page faults. (Its peak memory is not told: a process
/// started by posix_spawn shares ours until it executes, which its peak would count.)
struct Run {
  double ms = 0;
  long minorFaults = 0;
  int status = 0;
};

/// Waits for the process (started at `began`) and reports its run.
inline Run finish(pid_t pid, Clock::time_point began) {
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run run;
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  run.minorFaults = usage.ru_minflt;
  run.status = status;
  return run;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Runs of several programs measured together: runs[s][k] is subject s's run in round k.
struct Rounds {
  std::vector<std::string> names;
  std::vector<std::vector<Run>> runs;
};

/// Runs `measure(s)` once for every subject s in each of `count` rounds, the order rotating
/// from round to round, after a few unrecorded rounds.
template <class Measure>
Rounds measuredRounds(std::vector<std::string> names, int count, Measure measure) {
  const std::size_t n = names.size();
  Rounds rounds{std::move(names), std::vector<std::vector<Run>>(n)};
  for (int k = -5; k < count; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t s = (i + static_cast<std::size_t>(k + 5)) % n;
      Run run = measure(s);
      if (k >= 0) rounds.runs[s].push_back(run);
    }
  return rounds;
}

/// The median over the rounds of subject a's time divided by subject b's.
inline double pairedRatio(const Rounds& rounds, std::size_t a, std::size_t b) {
  std::vector<double> ratios;
  for (std::size_t k = 0; k < rounds.runs[a].size(); ++k)
    ratios.push_back(rounds.runs[a][k].ms / rounds.runs[b][k].ms);
  return median(ratios);
}

/// Prints each subject's median time and page faults.
inline void printMedians(const char* what, const Rounds& rounds) {
  std::printf("%s, %zu rounds (medians)\n", what, rounds.runs.front().size());
  std::printf("  %-28s %9s %12s\n", "", "ms", "page faults");
  for (std::size_t s = 0; s < rounds.names.size(); ++s) {
    std::vector<double> ms, faults;
    for (const Run& r : rounds.runs[s]) {
      ms.push_back(r.ms);
      faults.push_back(static_cast<double>(r.minorFaults));
    }
    std::printf("  %-28s %9.3f %12.0f\n", rounds.names[s].c_str(), median(ms), median(faults));
  }
}

/// Prints the paired ratio of subject a to subject b, against a target when there is one
/// (target 0: none).
inline void printRatio(const Rounds& rounds, std::size_t a, std::size_t b, double target = 0) {
  const double ratio = pairedRatio(rounds, a, b);
  std::printf("  %s / %s: %.2f", rounds.names[a].c_str(), rounds.names[b].c_str(), ratio);
  if (target > 0) std::printf(", target <= %.2f: %s", target, ratio <= target ? "met" : "MISSED");
  std::printf("\n");
}

/// The value of the argument `--name=value`, or `fallback` without one.
inline std::string option(int argc, char** argv, const std::string& name,
                          const std::string& fallback) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i)
    if (const std::string a = argv[i]; a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  return fallback;
}

/// The body of a benchmark program: `measure()` gives its status; a failure is told on the
/// error output with the program's name, status 1.
template <class Measure>
int runBenchmark(const char* name, Measure measure) {
  try {
    return measure();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}

/// The number of rounds: `--runs=N`, else `fallback`.
inline int runCount(int argc, char** argv, int fallback) {
  return std::max(1, std::atoi(option(argc, argv, "runs", std::to_string(fallback)).c_str()));
}

}  // namespace orma::bench
