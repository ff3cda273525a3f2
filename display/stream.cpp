// Stream mode: the console as plain byte streams, for when standard input or output is not a
// terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/terminal.hpp"
#include "records/cp866.hpp"

namespace orma {

namespace {

constexpr std::size_t flushSize = 1 << 16;

std::string pendingOutput;
bool exitFlushRegistered = false;

// Sends everything or gives the errno of the failure (0: all sent).
int sendAll(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes) ? 0 : errno; }

// At exit nothing can be thrown any more: a failure is reported and the status made 1.
void flushAtExit() {
  if (pendingOutput.empty()) return;
  const int error = sendAll(pendingOutput);
  pendingOutput.clear();
  if (error == 0) return;
  const std::string message =
      std::string("write to standard output failed: ") + std::strerror(error) + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  ::_exit(1);
}

std::string pendingInput;
bool inputEnded = false;

}  // namespace

void StreamOutput::write(std::string_view cp866) {
  if (!exitFlushRegistered) {
    exitFlushRegistered = true;
    std::atexit(flushAtExit);
  }
  for (const char ch : cp866) {
    switch (ch) {
      case '\r':
      case '\n':
      case '\f':
      case '\b': pendingOutput += ch; break;
      default: appendUtf8(pendingOutput, cp866Unicode[static_cast<unsigned char>(ch)]);
    }
  }
  if (pendingOutput.size() >= flushSize) flush();
}

void StreamOutput::flush() {
  if (pendingOutput.empty()) return;
  const int error = sendAll(pendingOutput);
  pendingOutput.clear();
  if (error != 0)
    throw std::runtime_error(std::string("write to standard output failed: ") +
                             std::strerror(error));
}

std::optional<std::string> StreamInput::readLine() {
  StreamOutput{}.flush();
  for (;;) {
    if (const std::size_t end = pendingInput.find('\n'); end != std::string::npos) {
      std::string line = pendingInput.substr(0, end);
      pendingInput.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return cp866FromUtf8(line);
    }
    if (inputEnded) {
      if (pendingInput.empty()) return std::nullopt;
      std::string line = std::move(pendingInput);
      pendingInput.clear();
      if (line.back() == '\r') line.pop_back();
      return cp866FromUtf8(line);
    }
    throwIfInterrupted();
    // Waiting first, a stop signal just before the read is not slept through, and a
    // non-blocking input is waited for too.
    awaitInput(STDIN_FILENO);
    throwIfInterrupted();
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      pendingInput.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      inputEnded = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      throw std::runtime_error(std::string("read from standard input failed: ") +
                               std::strerror(errno));
    }
  }
}

}  // namespace orma
