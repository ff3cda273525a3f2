/* The floor a run of the program is measured against: a static C program doing only the I/O of
 * the run, with none of its work between. The bytes it writes come from files that a run of the
 * program itself made.
 *
 *   orma_floor stream OUTPUT REPORT
 *     a whole scripted run in stream mode: reads the catalogue DAT1 and standard input to its
 *     end, writes OUTPUT's bytes to standard output and REPORT's bytes to the file RES.
 *   orma_floor screen BYTES
 *     the first screen on a terminal: writes BYTES' bytes to standard output, then waits for
 *     input as the program does at its first pause, until standard input ends.
 */
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

enum { capacity = 1 << 20 };

static char buffer[capacity];

/* Reads the descriptor to its end into buffer; -1 on a failure or more than the buffer holds. */
static ssize_t readAll(int fd) {
  size_t used = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + used, capacity - used);
    if (got < 0) return -1;
    if (got == 0) return (ssize_t)used;
    used += (size_t)got;
    if (used == capacity) return -1;
  }
}

static ssize_t readFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t size = readAll(fd);
  close(fd);
  return size;
}

static int writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put <= 0) return -1;
    bytes += put;
    size -= (size_t)put;
  }
  return 0;
}

/* The bytes of `path` to the descriptor. */
static int copyFile(const char* path, int fd) {
  const ssize_t size = readFile(path);
  return size < 0 || writeAll(fd, buffer, (size_t)size) != 0 ? -1 : 0;
}

static int streamRun(const char* output, const char* report) {
  if (readFile("DAT1") < 0 || readAll(STDIN_FILENO) < 0) return 1;
  if (copyFile(output, STDOUT_FILENO) != 0) return 1;
  const int res = open("RES", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (res < 0) return 1;
  const int failed = copyFile(report, res);
  return close(res) != 0 || failed ? 1 : 0;
}

static int firstScreen(const char* bytes) {
  if (copyFile(bytes, STDOUT_FILENO) != 0) return 1;
  return readAll(STDIN_FILENO) < 0 ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "stream") == 0) return streamRun(argv[2], argv[3]);
  if (argc == 3 && strcmp(argv[1], "screen") == 0) return firstScreen(argv[2]);
  static const char usage[] = "usage: orma_floor stream OUTPUT REPORT | screen BYTES\n";
  writeAll(STDERR_FILENO, usage, sizeof usage - 1);
  return 2;
}
