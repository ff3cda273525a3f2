#include "terminal/stream.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "records/cp866.hpp"
#include "terminal/signals.hpp"

namespace orma {

namespace {

constexpr std::size_t flushSize = 1 << 16;

// Every byte's UTF-8 on standard output: its glyph, but CR, LF, FF and BS as they are.
constexpr std::array<Utf8Bytes, 256> streamUtf8 = cp866Utf8Keeping({'\r', '\n', '\f', '\b'});

// The output that exit() sends the rest of: standard output is one, so is its StreamOutput.
StreamOutput* openOutput = nullptr;

void flushAtExit() {
  if (openOutput != nullptr) openOutput->flushOrExit();
}

// Sends everything or gives the errno of the failure (0: all sent).
int sendAll(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes) ? 0 : errno; }

std::string failureText(int error) {
  return std::string("write to standard output failed: ") + std::strerror(error);
}

/// Code page 866 of a typed line in UTF-8. A character without a code page 866 byte becomes
/// '?'. Bytes that form no character (one that starts none, a sequence cut short, an overlong
/// form, a surrogate, a value beyond Unicode) become code 0, which no number takes and no
/// command keeps: never a character of their own, let alone a '?' that a command would take
/// for a pattern.
std::string typedLine(std::string_view utf8) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char first = byte(i++);
    if (first < 0x80) {
      out += static_cast<char>(first);
      continue;
    }
    const Utf8Lead lead = utf8Lead(first);
    if (lead.extra < 0) {
      out += '\0';  // starts no character
      continue;
    }
    int extra = lead.extra;  // continuation bytes still to follow
    char32_t c = lead.bits;
    for (; extra > 0 && i < utf8.size() && (byte(i) >> 6) == 0x2; --extra)
      c = c << 6 | (byte(i++) & 0x3Fu);
    if (extra > 0 || !utf8Character(c, lead.least)) {
      out += '\0';
      continue;
    }
    const int code = cp866Byte(c);
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

}  // namespace

StreamOutput::StreamOutput() {
  if (openOutput != nullptr) throw std::logic_error("standard output has a StreamOutput already");
  static const bool atExit = std::atexit(flushAtExit) == 0;
  static_cast<void>(atExit);
  openOutput = this;
}

StreamOutput::~StreamOutput() {
  flushOrExit();
  openOutput = nullptr;
}

void StreamOutput::write(std::string_view cp866) {
  appendUtf8FromCp866(pending_, cp866, streamUtf8);
  if (pending_.size() >= flushSize) flush();
}

void StreamOutput::flush() {
  if (pending_.empty()) return;
  const int error = sendAll(pending_);
  pending_.clear();
  if (error != 0) throw std::runtime_error(failureText(error));
}

void StreamOutput::flushOrExit() noexcept {
  if (pending_.empty()) return;
  const int error = sendAll(pending_);
  pending_.clear();
  if (error == 0) return;
  const std::string message = failureText(error) + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  ::_exit(1);
}

std::optional<std::string> StreamInput::takeLine() {
  if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return typedLine(line);
  }
  if (!ended_ || pending_.empty()) return std::nullopt;
  std::string line = std::move(pending_);
  pending_.clear();
  if (line.back() == '\r') line.pop_back();
  return typedLine(line);
}

std::optional<std::string> StreamInput::readLine() {
  output_.flush();
  for (;;) {
    if (std::optional<std::string> line = takeLine()) return line;
    if (ended_) return std::nullopt;
    throwIfInterrupted();
    // Waiting first, a stop signal just before the read is not slept through, and a
    // non-blocking input is waited for too.
    awaitInput(STDIN_FILENO);
    throwIfInterrupted();
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      pending_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      ended_ = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      throw std::runtime_error(std::string("read from standard input failed: ") +
                               std::strerror(errno));
    }
  }
}

}  // namespace orma
