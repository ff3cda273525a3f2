// Stream mode: the console as plain byte streams, for when standard input or output is not a
// terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orma {

/// Stream mode output: console bytes (code page 866) to standard output as UTF-8. CR, LF, FF and
/// BS pass as they are; every other byte is its glyph, so no control byte is ever sent.
/// The bytes are collected and sent before every read of a StreamInput, on flush(), on
/// destruction and at exit() (a failure then: a message on the error output, status 1).
///
/// There is one standard output: constructing a second while one exists throws
/// std::logic_error.
class StreamOutput {
 public:
  StreamOutput();
  /// Sends what is left, as at exit.
  ~StreamOutput();
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  void write(std::string_view cp866);
  /// Sends what has been collected. Throws std::runtime_error when standard output fails.
  void flush();
  /// Sends what has been collected where nothing can be thrown: a failure is a message on the
  /// error output and the end of the process with status 1.
  void flushOrExit() noexcept;

 private:
  std::string pending_;  // UTF-8 not sent yet
};

/// Stream mode input: lines from standard input (UTF-8 to code page 866, CR LF or LF), nothing at
/// the end of input. A character without a code page 866 byte becomes '?'; bytes that form no
/// character are dropped, as the terminal drops them. `output` is sent before every read.
class StreamInput {
 public:
  explicit StreamInput(StreamOutput& output) : output_(output) {}
  std::optional<std::string> readLine();

 private:
  /// The next line of what has been read, or nothing when it holds no whole line.
  std::optional<std::string> takeLine();

  StreamOutput& output_;
  std::string pending_;  // read and not yet returned
  bool ended_ = false;   // standard input has come to its end
};

}  // namespace orma
