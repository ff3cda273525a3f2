/*
 * Starts the program under test as a child process in a scratch folder and collects its output,
 * error output and status for the end-to-end tests. The run functions near the end differ in the
 * Start they fill in, and runProgramIn does the work for them. It puts the input in an unlinked
 * temporary file and forks; the child sets up descriptors, user and limits before execv, while the
 * parent drains both pipes and then reaps the child. The Workplace owns the folder and must
 * outlive the run made in it.
 */
#include "tests/e2e/run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tests/e2e/tmux.hpp"

namespace orma::e2e {

std::string sourceDirectory() {
  const char* root = std::getenv("ORMA_SOURCE_DIR");
  // A variable that is set but empty still wins over the built-in default.
  return root ? root : ORMA_SOURCE_DIR_DEFAULT;
}

std::string programPath() { return ORMA_BINARY; }

std::string shippedCatalogue() {
  const auto bytes = readFile(sourceDirectory() + "/data/DAT1");
  if (!bytes) throw std::runtime_error("data/DAT1 cannot be read");
  return *bytes;
}

Workplace::Workplace() { write("DAT1", shippedCatalogue()); }

void Workplace::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string Workplace::read(const std::string& name) const {
  // A missing file and an empty one read alike; exists() tells them apart.
  return readFile(file(name)).value_or("");
}

bool Workplace::exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(file(name).c_str(), &st) == 0;
}

namespace {

/// A copy of the program that any user can run, for as long as it lives: the build may lie in
/// a folder only its owner can enter.
class ProgramCopy {
 public:
  ProgramCopy() {
    namespace fs = std::filesystem;
    fs::copy_file(programPath(), path());
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  }
  std::string path() const { return (folder_ / "orma").string(); }

 private:
  test::TemporaryFolder folder_{"orma-e2e"};
};

/// How the program is started, beside its input.
struct Start {
  std::vector<std::string> arguments = {};  // after the program's name
  long fileSizeLimit = -1;
  bool unprivileged = false;
  std::vector<int> closed = {};   // standard descriptors left closed
  unsigned timeLimitSeconds = 0;  // 0: none
};

Outcome runProgramIn(const Workplace& place, const std::string& input, const Start& start) {
  const long fileSizeLimit = start.fileSizeLimit;
  const bool unprivileged = start.unprivileged;
  const std::vector<std::string>& arguments = start.arguments;
  std::optional<ProgramCopy> copy;
  // The copy is needed only when root really changes user; it lives until this function returns,
  // after the child has been reaped.
  if (unprivileged && geteuid() == 0) copy.emplace();
  const std::string program = copy ? copy->path() : programPath();
  // The input lives outside the workplace, which a test may have locked down.
  char inputPath[] = "/tmp/orma-e2e-input-XXXXXX";
  const int inputFd = mkstemp(inputPath);
  if (inputFd < 0 ||
      write(inputFd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("cannot write the run's input");
  // Writing left the offset at the end, and the child shares that offset, so without the rewind
  // the program would read nothing.
  lseek(inputFd, 0, SEEK_SET);
  unlink(inputPath);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(place.path().c_str()) != 0) _exit(126);
    dup2(inputFd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const int fd : {inputFd, out[0], out[1], err[0], err[1]}) close(fd);
    // This follows the dup2 calls, which would otherwise open these numbers again.
    for (const int fd : start.closed) close(fd);
    if (start.timeLimitSeconds > 0) alarm(start.timeLimitSeconds);
    // Groups change first: once setuid has given up root, setgroups and setgid would be refused.
    if (unprivileged && geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0)
        _exit(125);
    }
    // 0 is a real limit, so a negative value means none. RLIMIT_FSIZE does not apply to pipes, so
    // output still gets through.
    if (fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // If the parent kept a write end open, it would not see the end of that pipe and the loop below
  // would not finish.
  close(inputFd);
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  char buffer[65536];
  // Both pipes are drained together, because a child blocked on a full error pipe would deadlock
  // with a parent waiting on its output.
  while (open > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      // poll skips negative descriptors, which is how a finished pipe drops out.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Death by SIGTERM (15) gives 143.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace

Outcome runStream(const Workplace& place, const std::string& input, long fileSizeLimit) {
  return runProgramIn(place, input, {.fileSizeLimit = fileSizeLimit});
}

Outcome runStreamUnprivileged(const Workplace& place, const std::string& input) {
  return runProgramIn(place, input, {.unprivileged = true});
}

Outcome runStreamClosing(const Workplace& place, const std::string& input,
                         const std::vector<int>& closed) {
  return runProgramIn(place, input, {.closed = closed, .timeLimitSeconds = 60});
}

Outcome runCommand(const Workplace& place, const std::vector<std::string>& arguments,
                   const std::string& input) {
  return runProgramIn(place, input, {.arguments = arguments});
}

std::string standardAnswers(const std::string& menu) {
  // The first newline answers the title pause alone, so a test can drop it with substr(1) and type
  // its own line there.
  return "\n\n\n1\n0\n.12\n0\n\n" + menu + "\n";
}

}  // namespace orma::e2e
