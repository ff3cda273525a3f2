// A text channel's writing, with the cut at the first write, and its reading primitives over a
// file read in chunks.
#include "records/text_channel.hpp"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "records/records.hpp"

namespace orma::detail {

namespace {

constexpr std::size_t readChunk = 64 * 1024;
constexpr std::size_t pendingLimit = 64 * 1024;  // written records beyond this go to disk at once

std::string lines(long n) { return n == 1 ? "1 line" : std::to_string(n) + " lines"; }

}  // namespace

TextChannel::TextChannel(std::string name, FileDescriptor fd, Access access)
    : name_(std::move(name)), fd_(std::move(fd)), access_(access) {}

TextChannel::TextChannel(std::string name, std::string bytes)
    : name_(std::move(name)),
      access_{.readable = true, .writable = false, .regular = false},
      input_(std::move(bytes)),
      inputEnded_(true) {}

TextChannel::~TextChannel() {
  if (!open_) return;
  try {
    flush();
  } catch (...) {
    // Nothing can be reported from here; what could be written is written.
  }
}

void TextChannel::close() {
  if (!open_) return;
  open_ = false;
  try {
    flush();
  } catch (...) {
    pending_.clear();
    fd_.close();
    throw;
  }
  if (fd_.close() != 0 && errno != EINTR)
    throw RunTimeError(
        Failure::writeRefused, "CLOSE", name_,
        "the system did not confirm that " + name_ + " was written: " + std::strerror(errno));
}

// ---------------------------------------------------------------- writing

void TextChannel::startWriting() {
  if (!access_.writable)
    throw RunTimeError(
        Failure::writeRefused, "WRITE", name_,
        name_ + " could be opened for reading only, so nothing can be written to it");
  // The records replace everything from the current position on; read-ahead is dropped.
  const long long at = inputOffset_ + static_cast<long long>(readPos_);
  if (access_.regular) {
    if (::ftruncate(fd_.get(), static_cast<off_t>(at)) != 0 ||
        ::lseek(fd_.get(), static_cast<off_t>(at), SEEK_SET) < 0)
      throw RunTimeError(
          Failure::writeRefused, "WRITE", name_,
          "the system refused to empty " + name_ + " for the new records: " + std::strerror(errno));
  }
  input_.clear();
  readPos_ = 0;
  inputOffset_ = at;
  inputEnded_ = true;
  written_ = true;
}

void TextChannel::flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_.get(), pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      pending_.erase(0, done);
      throw RunTimeError(Failure::writeRefused, "WRITE", name_,
                         "the system refused to write " + name_ + ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

void TextChannel::writeRecord(std::string_view record) {
  if (!written_) startWriting();
  pending_ += record;
  pending_ += "\r\n";
  if (pending_.size() >= pendingLimit) flush();
}

// ---------------------------------------------------------------- reading primitives

bool TextChannel::fill(std::size_t bytes) {
  while (input_.size() - readPos_ < bytes && !inputEnded_) {
    if (readPos_ > 0) {  // only a byte or two are left here: moving them is cheap
      inputOffset_ += static_cast<long long>(readPos_);
      input_.erase(0, readPos_);
      readPos_ = 0;
    }
    // Read into a buffer of its own, which is never cleared, so that a short file touches only
    // the memory its bytes take.
    char chunk[readChunk];
    const ssize_t n = ::read(fd_.get(), chunk, sizeof chunk);
    const int error = errno;
    if (n > 0) input_.append(chunk, static_cast<std::size_t>(n));
    if (n < 0) {
      if (error == EINTR) continue;
      throw RunTimeError(Failure::endOfFile, "READ", name_,
                         "the system refused to read " + name_ + ": " + std::strerror(error));
    }
    if (n == 0) inputEnded_ = true;
  }
  return input_.size() - readPos_ >= bytes;
}

int TextChannel::peek(std::size_t ahead) {
  if (!fill(ahead + 1)) return -1;
  return static_cast<unsigned char>(input_[readPos_ + ahead]);
}

bool TextChannel::atLineEndReading() {
  const int c = peek();
  return c < 0 || c == '\n' || (c == '\r' && peek(1) == '\n');
}

std::string_view TextChannel::takeField(std::size_t width, bool numeric) {
  if (field_.size() < width) field_.resize(width);
  std::size_t taken = 0;
  while (taken < width && !atLineEnd()) {
    const char c = take();
    if (numeric && c == ',') break;
    field_[taken++] = c;
  }
  return {field_.data(), taken};
}

void TextChannel::skipRestOfLine() {
  for (;;) {
    const char* begin = input_.data() + readPos_;
    const std::size_t left = input_.size() - readPos_;
    if (const void* lf = std::memchr(begin, '\n', left)) {
      readPos_ += static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1;
      return;
    }
    readPos_ = input_.size();
    if (!fill(1)) return;
  }
}

std::string TextChannel::takeLines(long count) {
  refuseUnlessReadable();
  std::string taken;
  // The lines held are taken at once, as far as they go; a line that goes on past them is
  // finished from the next chunk.
  for (long n = 0; n < count && fill(1);) {
    const char* begin = input_.data() + readPos_;
    const std::size_t left = input_.size() - readPos_;
    std::size_t length = 0;
    while (n < count) {
      const void* lf = std::memchr(begin + length, '\n', left - length);
      if (lf == nullptr) {
        length = left;
        break;
      }
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin) + 1;
      ++n;
    }
    taken.append(begin, length);
    readPos_ += length;
  }
  return taken;
}

void TextChannel::refuseUnlessReadable() const {
  if (!access_.readable)
    throw RunTimeError(Failure::endOfFile, "READ", name_,
                       name_ + " could be opened for writing only, so nothing can be read from it");
}

void TextChannel::beginLine() {
  refuseUnlessReadable();
  if (!fill(1)) {
    const std::string held = line_ == 0 ? name_ + " is empty" : name_ + " has " + lines(line_);
    throw RunTimeError(
        Failure::endOfFile, "READ", name_,
        "end of file: " + held + ", and line " + std::to_string(line_ + 1) + " was to be read");
  }
  ++line_;
  column_ = 0;
}

}  // namespace orma::detail
