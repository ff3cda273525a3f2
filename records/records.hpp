// Fixed-column text records: layouts, number editing and reading, the console and text file
// channels, and the run-time error that stops the program when a transfer fails.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "failures/failure.hpp"
#include "records/cp866.hpp"
#include "records/record_layout.hpp"

namespace orma {

/// A failed console or file transfer. what() is the whole message for the error output:
/// CR LF, "run-time error F6501: READ(DAT1)", CR LF, "- " and the reason, CR LF.
class RunTimeError : public StopError {
 public:
  /// operation is "READ", "WRITE", "OPEN" or "CLOSE"; file is "CON" for the console.
  RunTimeError(Failure failure, std::string_view operation, std::string_view file,
               std::string_view reason);
  const std::string& operation() const { return operation_; }
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string operation_, file_, reason_;
};

/// One value for an output layout: an integer (I), a real (F) or a character value (A, A1),
/// whose declared length is the length of the view. All text is code page 866.
using Value = std::variant<std::int32_t, float, std::string_view>;

/// The records a layout produces from the values, without line ends or carriage control.
/// Values are taken in order; when they run out, texts, skips and "/" are followed up to the
/// next value item or the end, and the record then open is the last. Skip columns with nothing
/// after them in the record are dropped. A value of the wrong kind for its item, or values for
/// a layout without value items, is a fault of the caller (std::logic_error).
std::vector<std::string> formatRecords(const RecordLayout& layout, std::span<const Value> values);
std::vector<std::string> formatRecords(const RecordLayout& layout,
                                       std::initializer_list<Value> values);

/// Where formatRecords gives the records one by one as they are made.
class RecordSink {
 public:
  /// One record's bytes, valid during the call only.
  virtual void record(std::string_view bytes) = 0;

 protected:
  ~RecordSink() = default;
};

/// The same records given to `sink` in order, as each is made: none is kept.
void formatRecords(const RecordLayout& layout, std::span<const Value> values, RecordSink& sink);

/// A character array as values for rA1 items: one value of length 1 per character. The views
/// point into `text`.
std::vector<Value> characterElements(std::string_view text);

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
  /// One typed line, for the pause prompt and the number reads; nothing at the end of input.
  /// A line end left in the line (CR or LF) ends it there and the rest is dropped. The
  /// open-line state is not touched.
  std::optional<std::string> readLine();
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
  std::string shown_;  // the bytes of the record being shown
};

/// Writes the records of one layout to the console.
void writeRecords(Console& console, const RecordLayout& layout, std::span<const Value> values = {});
void writeRecords(Console& console, const RecordLayout& layout,
                  std::initializer_list<Value> values);

/// Reads one number typed at the console: an open line is ended first; blanks and empty lines
/// are passed over; the value ends at a blank, tab, comma, slash or the line end and the rest of
/// the line is dropped. A comma or slash before any value, and r*, keep the target; r*v gives v.
/// Failures (RunTimeError on "CON"): F6501 end of input, F6101 not an integer, F6100 beyond
/// 2147483647 in magnitude, F6103 not a real, F6504 quotes or parentheses, F6502 r below 1.
void readConsoleNumber(Console& console, std::int32_t& target);
void readConsoleNumber(Console& console, float& target);

// ---------------------------------------------------------------- file channels

namespace detail {
class TextChannel;
}

/// A text file opened by name in the working directory. Records written collect in a buffer
/// and reach the file at closeTextFile at the latest; a channel still open when it is
/// destroyed is written out and closed. A moved-from TextFile may only be assigned or destroyed.
class TextFile {
 public:
  /// Made by openTextFile and textFileInMemory.
  explicit TextFile(std::unique_ptr<detail::TextChannel> channel);
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  ~TextFile();

  const std::string& name() const;
  /// The open channel behind it, for the record engine's reading and writing.
  detail::TextChannel& channel() const { return *channel_; }

 private:
  std::unique_ptr<detail::TextChannel> channel_;
};

/// Opens for reading and writing (created empty when missing), falling back to read-only, then
/// write-only; a directory is never opened. Failure: RunTimeError ": OPEN(".
TextFile openTextFile(std::string_view name);
/// Writes out what is pending and releases the file; nothing for a closed channel. Failure:
/// RunTimeError ": WRITE(".
void closeTextFile(TextFile& file);

/// A channel named `name` that reads `bytes` as a file's contents, with no file behind it
/// (fuzzing, tests). Writing to it is refused as to a file open for reading only.
TextFile textFileInMemory(std::string_view name, std::string bytes);

/// Appends the records of one layout, each followed by CR LF. The first write on a channel
/// empties the file from the current position on. Failure: RunTimeError F6422 ": WRITE(".
void writeRecords(TextFile& file, const RecordLayout& layout, std::span<const Value> values = {});
void writeRecords(TextFile& file, const RecordLayout& layout, std::initializer_list<Value> values);

/// Reads one statement's records from a file, target by target, so that a later target may be
/// chosen from an earlier field. Failures (RunTimeError ": READ("): F6501 past the last line,
/// F6101 / F6100 an integer field that is no integer / too large, F6103 a real field that is no
/// real. A target of the wrong kind for its item is a fault of the caller (std::logic_error).
class RecordReader {
 public:
  /// Starts the statement on the file's next line.
  RecordReader(TextFile& file, const RecordLayout& layout);
  /// The next Iw field.
  void read(std::int32_t& target);
  /// The next Fw.d field.
  void read(float& target);
  /// The next Aw or A field, into a character variable of length target.size().
  void read(std::span<char> target);
  /// Follows the layout through skips and "/" up to the next value item or its end, then skips
  /// the rest of the current line. Called once, after the last target.
  void finish();

 private:
  const LayoutItem& nextValueItem();
  void followLayout();
  std::string_view readField(int width, bool numeric, long& startColumn);
  // The next Iw (kind integer) or Fw.d (kind real) field.
  template <class T>
  void readNumber(T& target, ItemKind kind);
  void consumeRepetition();

  detail::TextChannel& channel_;
  RecordLayout layout_;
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
