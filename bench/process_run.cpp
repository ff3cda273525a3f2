// A whole scripted run in stream mode as a process, against its floor: a static C program that
// reads the same input and writes the same bytes (standard output and the report RES), taken
// from a run of the program first. Both are started, waited for and timed alike.
#include <cstdio>

#include "bench/processes.hpp"

#ifndef ORMA_BINARY
#error "ORMA_BINARY must name the program"
#endif
#if !defined(ORMA_FLOOR) || !defined(ORMA_FLOOR_SHARED)
#error "ORMA_FLOOR and ORMA_FLOOR_SHARED must name the floor program, static and shared"
#endif

namespace {

using namespace orma::bench;

// The answers of the whole run: the title and information pauses, the catalogue's pause,
// material 1 unchanged, thickness .12 unchanged, the chart's pause, the report.
constexpr char answers[] = "\n\n\n1\n0\n.12\n0\n\n0\n";

Run runOnce(const std::vector<std::string>& argv, const fs::path& dir, const std::string& out) {
  Launch launch{argv, dir, (dir / "answers").string(), out, ""};
  const Clock::time_point began = Clock::now();
  const pid_t pid = start(launch);
  Run run = finish(pid, began);
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
    throw std::runtime_error(argv[0] + " failed");
  return run;
}

int measure(int argc, char** argv) {
  ScratchDirectory scratch(fs::path(ORMA_SOURCE_DIR_DEFAULT) / "data/DAT1");
  const fs::path& dir = scratch.path();
  writeWhole(dir / "answers", answers);

  // The program's own run gives the bytes the floor writes.
  // Another build of the program may be measured with --program=PATH.
  const std::vector<std::string> program = {option(argc, argv, "program", ORMA_BINARY)};
  runOnce(program, dir, (dir / "expected.out").string());
  fs::copy_file(dir / "RES", dir / "expected.RES");
  const std::vector<std::string> floor = {ORMA_FLOOR, "stream", (dir / "expected.out").string(),
                                          (dir / "expected.RES").string()};
  runOnce(floor, dir, (dir / "floor.out").string());
  if (readWhole(dir / "floor.out") != readWhole(dir / "expected.out") ||
      readWhole(dir / "RES") != readWhole(dir / "expected.RES"))
    throw std::runtime_error("the floor does not write what the program writes");

  // The floor linked with the shared C library as well: how much of the program's time the
  // loading of that library alone takes.
  std::vector<std::string> sharedFloor = floor;
  sharedFloor[0] = ORMA_FLOOR_SHARED;
  std::vector<const std::vector<std::string>*> subjects = {&program, &floor, &sharedFloor};
  std::vector<std::string> names = {"program", "floor (static C)", "floor, shared C library"};
#ifdef ORMA_FULLY_STATIC
  // The same program with the C library linked in too, which is not shipped; it must write
  // what the program writes.
  const std::vector<std::string> fullyStatic = {ORMA_FULLY_STATIC};
  runOnce(fullyStatic, dir, (dir / "static.out").string());
  if (readWhole(dir / "static.out") != readWhole(dir / "expected.out") ||
      readWhole(dir / "RES") != readWhole(dir / "expected.RES"))
    throw std::runtime_error("the fully static program does not write what the program writes");
  subjects.push_back(&fullyStatic);
  names.emplace_back("program, C library linked in");
#endif
  const Rounds rounds = measuredRounds(names, runCount(argc, argv, 400), [&](std::size_t s) {
    return runOnce(*subjects[s], dir, "/dev/null");
  });
  std::printf("program %s\n", program[0].c_str());
  std::printf("output %zu bytes, RES %zu bytes\n", readWhole(dir / "expected.out").size(),
              readWhole(dir / "expected.RES").size());
  printMedians("whole scripted run in stream mode as a process", rounds);
  printRatio(rounds, 0, 1, 1.5);
  printRatio(rounds, 2, 1);
  printRatio(rounds, 0, 2);
  if (subjects.size() > 3) printRatio(rounds, 3, 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runBenchmark("bench_process", [&] { return measure(argc, argv); });
}
