// The inside of a text file channel, for the record engine's own sources: the descriptor, the
// records not yet written, and the reading state.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orma::detail {

/// An open file descriptor, closed when its owner goes; move-only.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  /// Closes it now: the system's answer, 0 or -1 with errno set (0 when none is held).
  int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

 private:
  int fd_ = -1;
};

/// One open channel. A file is read in chunks; bytes held in memory are read the same way, with
/// no file behind them and nothing written.
class TextChannel {
 public:
  /// What a channel over a file may do: read, write, and whether the file is a regular one
  /// (which is cut at the first write).
  struct Access {
    bool readable = true;
    bool writable = true;
    bool regular = true;
  };
  TextChannel(std::string name, FileDescriptor fd, Access access);
  /// Reads `bytes` as the whole file; writing is refused as for a file open for reading only.
  TextChannel(std::string name, std::string bytes);
  TextChannel(const TextChannel&) = delete;
  TextChannel& operator=(const TextChannel&) = delete;
  /// An open channel is written out first; nothing can be reported from here.
  ~TextChannel();

  const std::string& name() const { return name_; }
  bool open() const { return open_; }
  /// Writes out what is pending and releases the file (closeTextFile).
  void close();
  /// Appends a record followed by CR LF; the first write cuts the file at the current position.
  void writeRecord(std::string_view record);

  // Reading: a line ends at LF or CR LF, and the end of the file ends the last line.
  /// Starts the next line; RunTimeError F6501 past the last one.
  void beginLine();
  bool atLineEnd() {
    // Two bytes held answer it without reading on: the common case, inline.
    if (input_.size() - readPos_ >= 2) {
      const char c = input_[readPos_];
      return c == '\n' || (c == '\r' && input_[readPos_ + 1] == '\n');
    }
    return atLineEndReading();
  }
  /// The next character of the current line (not at its end).
  char take() {
    ++column_;
    return input_[readPos_++];
  }
  /// Takes the next field of the current line: `width` characters, fewer where the line ends
  /// first; a numeric field also ends at a comma, which is taken and left out. The characters
  /// stay valid until the next field is taken.
  std::string_view takeField(std::size_t width, bool numeric);
  void skipRestOfLine();
  /// The bytes of the next `count` lines as they stand, line ends included; fewer at the end of
  /// the file. Reading goes on after them. A channel that cannot be read fails as beginLine.
  std::string takeLines(long count);
  /// The current line, counted from 1, and the characters of it consumed.
  long line() const { return line_; }
  long column() const { return column_; }

 private:
  bool fill(std::size_t bytes);
  bool atLineEndReading();
  void refuseUnlessReadable() const;
  int peek(std::size_t ahead = 0);
  void startWriting();
  void flush();

  std::string name_;
  FileDescriptor fd_;
  Access access_;
  bool open_ = true;
  bool written_ = false;  // the first write empties the file from the current position
  std::string pending_;   // written records not yet on disk
  // input_[readPos_] is the next unread byte, which stands at file offset inputOffset_ + readPos_.
  std::string input_;
  std::size_t readPos_ = 0;
  long long inputOffset_ = 0;
  bool inputEnded_ = false;
  long line_ = 0;
  long column_ = 0;
  // The last field taken, in memory kept from field to field and statement to statement.
  std::string field_;
};

}  // namespace orma::detail
