// Fixed-column text records: layouts, number editing and reading, the console and text file
// channels, and the run-time error that stops the program when a transfer fails.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "records/cp866.hpp"
#include "records/record_layout.hpp"

namespace orma {

/// A failed console or file transfer. what() is the whole message for the error output:
/// CR LF, "run-time error F6501: READ(DAT1)", CR LF, "- " and the reason, CR LF.
class RunTimeError : public std::runtime_error {
 public:
  /// operation is "READ", "WRITE", "OPEN" or "CLOSE"; file is "CON" for the console.
  RunTimeError(std::string_view code, std::string_view operation, std::string_view file,
               std::string_view reason);
  const std::string& code() const { return code_; }
  const std::string& operation() const { return operation_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string code_, operation_, file_, reason_;
};

/// One value for an output layout: an integer (I), a real (F) or a character value (A, A1),
/// whose declared length is the length of the view. All text is code page 866.
using Value = std::variant<std::int32_t, float, std::string_view>;

/// The records a layout produces from the values, without line ends or carriage control.
std::vector<std::string> formatRecords(const RecordLayout& layout, std::span<const Value> values);

// ---------------------------------------------------------------- console channel

/// Where console output goes: the screen, or standard output in stream mode.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view cp866) = 0;
};

/// Where console input comes from. readLine gives one typed line without its line end, or
/// nothing at the end of input (Ctrl-Z).
class ConsoleSource {
 public:
  virtual ~ConsoleSource() = default;
  virtual std::optional<std::string> readLine() = 0;
};

/// The console record channel ("CON"): carriage control and the open-line state.
class Console {
 public:
  Console(ConsoleSink& out, ConsoleSource& in) : out_(out), in_(in) {}

  /// Shows one record; its first character is carriage control.
  void writeRecord(std::string_view record);
  /// The pause prompt's and the stop's output: CR LF when a line is open, the text unchanged,
  /// CR LF. The open-line state stays as it was.
  void writeLine(std::string_view text);
  /// One raw line for the pause prompt; nothing at the end of input. The open-line state is
  /// not touched.
  std::optional<std::string> readLine() { return in_.readLine(); }
  /// Ends an open line with CR LF and marks no line open (a console read does this first).
  void endOpenLine();
  bool lineOpen() const { return lineOpen_; }
  /// At the end of the process: an open line gets its final CR LF.
  void finish();

  ConsoleSink& sink() { return out_; }
  ConsoleSource& source() { return in_; }

 private:
  ConsoleSink& out_;
  ConsoleSource& in_;
  bool lineOpen_ = false;
};

/// Writes the records of one layout to the console.
void writeRecords(Console& console, const RecordLayout& layout, std::span<const Value> values = {});
void writeRecords(Console& console, const RecordLayout& layout, std::initializer_list<Value> values);

/// Reads one number typed at the console. A comma or slash before any value keeps the target.
void readConsoleNumber(Console& console, std::int32_t& target);
void readConsoleNumber(Console& console, float& target);

// ---------------------------------------------------------------- file channels

/// A text file opened by name in the working directory. Records written collect in a buffer
/// and reach the file at closeTextFile at the latest; a channel still open when it is
/// destroyed is written out and closed.
class TextFile {
 public:
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  const std::string& name() const { return name_; }

 private:
  friend TextFile openTextFile(std::string_view name);
  friend void closeTextFile(TextFile& file);
  friend class RecordReader;
  friend void writeRecords(TextFile& file, const RecordLayout& layout, std::span<const Value> values);
  explicit TextFile(std::string name, int fd);
  void flush();

  std::string name_;
  int fd_ = -1;
  bool written_ = false;   // the first write empties the file from the current position
  std::string pending_;    // written records not yet on disk
  std::string input_;      // what has been read from the file, and the read position in it
  std::size_t readPos_ = 0;
  bool inputLoaded_ = false;
};

/// Opens for reading and writing (created empty when missing), falling back to read-only, then
/// write-only; a directory is never opened. Failure: RunTimeError ": OPEN(".
TextFile openTextFile(std::string_view name);
/// Writes out what is pending and releases the file. Failure: RunTimeError ": WRITE(".
void closeTextFile(TextFile& file);

void writeRecords(TextFile& file, const RecordLayout& layout, std::span<const Value> values = {});
void writeRecords(TextFile& file, const RecordLayout& layout, std::initializer_list<Value> values);

/// Reads one statement's records from a file, target by target, so that a later target may be
/// chosen from an earlier field. finish() follows the layout to its end ("/" skips lines) and
/// skips the rest of the current line; it must be called once after the last target.
class RecordReader {
 public:
  RecordReader(TextFile& file, const RecordLayout& layout);
  void read(std::int32_t& target);
  void read(float& target);
  /// A character variable of length target.size().
  void read(std::span<char> target);
  void finish();

 private:
  TextFile& file_;
  const RecordLayout& layout_;
  std::size_t item_ = 0;
  int repeatLeft_ = 0;
};

/// readRecords(file, layout, targets...): one reading statement.
template <class... Targets>
void readRecords(TextFile& file, const RecordLayout& layout, Targets&&... targets) {
  RecordReader reader(file, layout);
  (reader.read(targets), ...);
  reader.finish();
}

}  // namespace orma
