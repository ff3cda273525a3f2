// Text file channels: opening, buffered writing with the cut at the first write, and reading
// records field by field from a file read in chunks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "records/editing.hpp"
#include "records/records.hpp"

namespace orma {

namespace {

constexpr std::size_t readChunk = 64 * 1024;
constexpr std::size_t pendingLimit = 64 * 1024;  // written records beyond this go to disk at once

std::string systemReason(int error) { return std::strerror(error); }

std::string lines(long n) { return n == 1 ? "1 line" : std::to_string(n) + " lines"; }

}  // namespace

// ---------------------------------------------------------------- life of a channel

TextFile::TextFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

TextFile::TextFile(TextFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      readable_(other.readable_),
      writable_(other.writable_),
      regular_(other.regular_),
      written_(other.written_),
      pending_(std::move(other.pending_)),
      input_(std::move(other.input_)),
      readPos_(other.readPos_),
      inputOffset_(other.inputOffset_),
      inputEnded_(other.inputEnded_),
      line_(other.line_),
      column_(other.column_) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    TextFile incoming(std::move(other));
    swap(incoming);  // incoming now holds this channel's old file and closes it
  }
  return *this;
}

void TextFile::swap(TextFile& other) noexcept {
  using std::swap;
  swap(name_, other.name_);
  swap(fd_, other.fd_);
  swap(readable_, other.readable_);
  swap(writable_, other.writable_);
  swap(regular_, other.regular_);
  swap(written_, other.written_);
  swap(pending_, other.pending_);
  swap(input_, other.input_);
  swap(readPos_, other.readPos_);
  swap(inputOffset_, other.inputOffset_);
  swap(inputEnded_, other.inputEnded_);
  swap(line_, other.line_);
  swap(column_, other.column_);
}

TextFile::~TextFile() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    // Nothing can be reported from here; what could be written is written.
  }
  ::close(fd_);
  fd_ = -1;
}

TextFile openTextFile(std::string_view name) {
  const std::string path(name);
  const auto refuse = [&](const std::string& reason) -> TextFile {
    throw RunTimeError(Failure::openFailed, "OPEN", path, reason);
  };
  if (path.empty()) return refuse("a file needs a name");
  if (path.find('\0') != std::string::npos)
    return refuse("the file name holds a character of code 0");

  constexpr int common = O_CLOEXEC | O_NOCTTY;
  struct Attempt {
    int flags;
    bool readable, writable;
  };
  const Attempt attempts[] = {
      {O_RDWR | O_CREAT, true, true}, {O_RDONLY, true, false}, {O_WRONLY, false, true}};
  int firstError = 0;
  for (const Attempt& attempt : attempts) {
    int fd;
    do {
      fd = ::open(path.c_str(), attempt.flags | common, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (firstError == 0) firstError = errno;
      continue;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      const int error = errno;
      ::close(fd);
      return refuse("the system cannot tell what " + path + " is: " + systemReason(error));
    }
    if (S_ISDIR(status.st_mode)) {
      ::close(fd);
      return refuse(path + " is a directory, not a text file");
    }
    TextFile file(path, fd);
    file.readable_ = attempt.readable;
    file.writable_ = attempt.writable;
    file.regular_ = S_ISREG(status.st_mode);
    return file;
  }
  if (firstError == EISDIR) return refuse(path + " is a directory, not a text file");
  return refuse("the file can be neither opened nor created: " + systemReason(firstError));
}

void closeTextFile(TextFile& file) {
  if (file.fd_ < 0) return;
  try {
    file.flush();
  } catch (...) {
    file.pending_.clear();
    ::close(std::exchange(file.fd_, -1));
    throw;
  }
  if (::close(std::exchange(file.fd_, -1)) != 0 && errno != EINTR)
    throw RunTimeError(
        Failure::writeRefused, "CLOSE", file.name_,
        "the system did not confirm that " + file.name_ + " was written: " + systemReason(errno));
}

// ---------------------------------------------------------------- writing

void TextFile::startWriting() {
  if (!writable_)
    throw RunTimeError(
        Failure::writeRefused, "WRITE", name_,
        name_ + " could be opened for reading only, so nothing can be written to it");
  // The records replace everything from the current position on; read-ahead is dropped.
  const long long at = inputOffset_ + static_cast<long long>(readPos_);
  if (regular_) {
    if (::ftruncate(fd_, static_cast<off_t>(at)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0)
      throw RunTimeError(
          Failure::writeRefused, "WRITE", name_,
          "the system refused to empty " + name_ + " for the new records: " + systemReason(errno));
  }
  input_.clear();
  readPos_ = 0;
  inputOffset_ = at;
  inputEnded_ = true;
  written_ = true;
}

void TextFile::flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      pending_.erase(0, done);
      throw RunTimeError(Failure::writeRefused, "WRITE", name_,
                         "the system refused to write " + name_ + ": " + systemReason(error));
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

void writeRecords(TextFile& file, const RecordLayout& format, std::span<const Value> values) {
  if (file.fd_ < 0) throw std::logic_error("records written to the closed file " + file.name_);
  const std::vector<std::string> records = formatRecords(format, values);
  if (!file.written_) file.startWriting();
  for (const std::string& record : records) {
    file.pending_ += record;
    file.pending_ += "\r\n";
  }
  if (file.pending_.size() >= pendingLimit) file.flush();
}

void writeRecords(TextFile& file, const RecordLayout& format, std::initializer_list<Value> values) {
  writeRecords(file, format, std::span<const Value>(values.begin(), values.size()));
}

// ---------------------------------------------------------------- reading primitives

bool TextFile::fill(std::size_t bytes) {
  while (input_.size() - readPos_ < bytes && !inputEnded_) {
    if (readPos_ > 0) {  // only a byte or two are left here: moving them is cheap
      inputOffset_ += static_cast<long long>(readPos_);
      input_.erase(0, readPos_);
      readPos_ = 0;
    }
    const std::size_t kept = input_.size();
    input_.resize(kept + readChunk);
    const ssize_t n = ::read(fd_, input_.data() + kept, readChunk);
    const int error = errno;
    input_.resize(kept + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) {
      if (error == EINTR) continue;
      throw RunTimeError(Failure::endOfFile, "READ", name_,
                         "the system refused to read " + name_ + ": " + systemReason(error));
    }
    if (n == 0) inputEnded_ = true;
  }
  return input_.size() - readPos_ >= bytes;
}

int TextFile::peek(std::size_t ahead) {
  if (!fill(ahead + 1)) return -1;
  return static_cast<unsigned char>(input_[readPos_ + ahead]);
}

// A line ends at LF or CR LF; the end of the file ends the last line.
bool TextFile::atLineEnd() {
  const int c = peek();
  return c < 0 || c == '\n' || (c == '\r' && peek(1) == '\n');
}

char TextFile::take() {
  ++column_;
  return input_[readPos_++];
}

void TextFile::skipRestOfLine() {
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

void TextFile::beginLine() {
  if (!readable_)
    throw RunTimeError(Failure::endOfFile, "READ", name_,
                       name_ + " could be opened for writing only, so nothing can be read from it");
  if (!fill(1)) {
    const std::string held = line_ == 0 ? name_ + " is empty" : name_ + " has " + lines(line_);
    throw RunTimeError(
        Failure::endOfFile, "READ", name_,
        "end of file: " + held + ", and line " + std::to_string(line_ + 1) + " was to be read");
  }
  ++line_;
  column_ = 0;
}

// ---------------------------------------------------------------- reading statements

RecordReader::RecordReader(TextFile& file, const RecordLayout& format)
    : file_(file), layout_(format) {
  if (file_.fd_ < 0) throw std::logic_error("records read from the closed file " + file_.name_);
  file_.beginLine();
}

// Passes over texts, skips and "/" up to the next value item, or to the end of the layout.
void RecordReader::followLayout() {
  while (repeatLeft_ == 0 && item_ < layout_.size()) {
    const LayoutItem& item = layout_[item_];
    if (item.takesValue()) {
      repeatLeft_ = item.repeat;
      return;
    }
    if (item.kind == ItemKind::skip) {
      for (int k = 0; k < item.width && !file_.atLineEnd(); ++k) file_.take();
    } else if (item.kind == ItemKind::slash) {
      file_.skipRestOfLine();
      file_.beginLine();
    }
    ++item_;
  }
}

const LayoutItem& RecordReader::nextValueItem() {
  followLayout();
  if (item_ == layout_.size()) {
    // More targets than value items: the next line, from the first item again.
    if (!layout_.hasValueItems())
      throw std::logic_error("targets given to a layout without value items");
    file_.skipRestOfLine();
    file_.beginLine();
    item_ = 0;
    followLayout();
  }
  return layout_[item_];
}

void RecordReader::consumeRepetition() {
  if (--repeatLeft_ == 0) ++item_;
}

std::string_view RecordReader::readField(int width, bool numeric, long& startColumn) {
  field_.clear();
  startColumn = file_.column_ + 1;
  for (int k = 0; k < width && !file_.atLineEnd(); ++k) {
    const char c = file_.take();
    if (numeric && c == ',') break;  // a comma ends a numeric field early
    field_ += c;
  }
  return field_;
}

template <class T>
void RecordReader::readNumber(T& target, ItemKind kind) {
  const LayoutItem& item = nextValueItem();
  if (item.kind != kind)
    throw std::logic_error(std::string(kind == ItemKind::integer ? "an integer" : "a real") +
                           " target for layout item " + describe(item));
  long column = 0;
  const NumberReading<T> r = readNumberField<T>(readField(item.width, true, column), item.decimals);
  if (r.fault != NumberFault::none) {
    const NumberFailure failure = describeFailure(r, "the field");
    throw RunTimeError(failure.failure, "READ", file_.name(),
                       failure.reason + " (line " + std::to_string(file_.line_) + ", column " +
                           std::to_string(column + static_cast<long>(r.offset)) + ")");
  }
  target = r.value;
  consumeRepetition();
}

void RecordReader::read(std::int32_t& target) { readNumber(target, ItemKind::integer); }
void RecordReader::read(float& target) { readNumber(target, ItemKind::real); }

void RecordReader::read(std::span<char> target) {
  const LayoutItem& item = nextValueItem();
  if (item.kind != ItemKind::character)
    throw std::logic_error("a character target for layout item " + describe(item));
  const std::size_t length = target.size();
  const std::size_t width = item.width == 0 ? length : static_cast<std::size_t>(item.width);
  long column = 0;
  readField(static_cast<int>(width), false, column);
  // Where the line ends inside the field, the missing characters are blanks.
  field_.resize(width, ' ');
  if (width >= length) {
    std::copy(field_.end() - static_cast<std::ptrdiff_t>(length), field_.end(), target.begin());
  } else {
    std::copy(field_.begin(), field_.end(), target.begin());
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(width), target.end(), ' ');
  }
  consumeRepetition();
}

void RecordReader::finish() {
  followLayout();
  file_.skipRestOfLine();
}

}  // namespace orma
