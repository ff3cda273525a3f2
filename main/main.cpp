// orma: without arguments the interactive run; with them, one command of the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "main/commands.hpp"
#include "main/interactive_run.hpp"

namespace {

/// Standard input, output and error that the process was started without are opened on
/// /dev/null before anything else takes their numbers: a closed input then reads as its end, a
/// closed output takes what is written, and no file or pipe of the program is taken for one.
void openClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  openClosedStandardDescriptors();
  if (argc <= 1) return orma::runInteractive();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return orma::runCommandLine(arguments);
}
