// Text file channels: opening a file by name (or bytes in memory), writing records to it, and
// closing it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "records/records.hpp"
#include "records/text_channel.hpp"

namespace orma {

// `channel` must not be null: name() and channel() dereference it unchecked.
TextFile::TextFile(std::unique_ptr<detail::TextChannel> channel) : channel_(std::move(channel)) {}
// Defaulted here because the header only declares TextChannel, and destroying the unique_ptr needs
// the complete type.
TextFile::TextFile(TextFile&&) noexcept = default;
// The channel replaced here is written out by its destructor, which hides failures; call
// closeTextFile first to see them.
TextFile& TextFile::operator=(TextFile&&) noexcept = default;
TextFile::~TextFile() = default;

const std::string& TextFile::name() const { return channel_->name(); }

namespace {

// The two booleans must agree with `flags`, as the channel refuses reads and writes by them alone.
struct Attempt {
  int flags;
  bool readable, writable;
};

// Read and write (created empty when missing), then read-only, then write-only.
constexpr Attempt openAttempts[] = {
    {O_RDWR | O_CREAT, true, true}, {O_RDONLY, true, false}, {O_WRONLY, false, true}};

}  // namespace

// A file without write permission fails the first attempt and opens with the second; the refusal
// then comes only at the first writeRecords.
TextFile openTextFile(std::string_view name) {
  const std::string path(name);
  const auto refuse = [&](const std::string& reason) -> TextFile {
    throw RunTimeError(Failure::openFailed, "OPEN", path, reason);
  };
  if (path.empty()) return refuse("a file needs a name");
  // open() takes a C string and would stop at the zero, opening a different name.
  if (path.find('\0') != std::string::npos)
    return refuse("the file name holds a character of code 0");

  int firstError = 0;
  for (const Attempt& attempt : openAttempts) {
    int fd;
    do {
      fd = ::open(path.c_str(), attempt.flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      // The first error is kept because later attempts can mask it: a missing file in a protected
      // directory gives EACCES, then ENOENT.
      if (firstError == 0) firstError = errno;
      continue;
    }
    // Owned at once, so the refusals below close the descriptor.
    detail::FileDescriptor file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
      return refuse("the system cannot tell what " + path + " is: " + std::strerror(errno));
    // A directory fails read-write opening but can succeed read-only, so it is caught here; the
    // EISDIR test after the loop covers one that cannot be read either.
    if (S_ISDIR(status.st_mode)) return refuse(path + " is a directory, not a text file");
    const detail::TextChannel::Access access{.readable = attempt.readable,
                                             .writable = attempt.writable,
                                             .regular = S_ISREG(status.st_mode)};
    return TextFile(std::make_unique<detail::TextChannel>(path, std::move(file), access));
  }
  if (firstError == EISDIR) return refuse(path + " is a directory, not a text file");
  return refuse(std::string("the file can be neither opened nor created: ") +
                std::strerror(firstError));
}

TextFile textFileInMemory(std::string_view name, std::string bytes) {
  return TextFile(std::make_unique<detail::TextChannel>(std::string(name), std::move(bytes)));
}

// A second call does nothing, even after a failed close, which has dropped the pending records.
void closeTextFile(TextFile& file) { file.channel().close(); }

void writeRecords(TextFile& file, const RecordLayout& format, std::span<const Value> values) {
  detail::TextChannel& channel = file.channel();
  // Checked here because the channel's writeRecord does not test whether it is open.
  if (!channel.open())
    throw std::logic_error("records written to the closed file " + channel.name());
  struct Written final : RecordSink {
    explicit Written(detail::TextChannel& to) : channel(to) {}
    void record(std::string_view bytes) override { channel.writeRecord(bytes); }
    detail::TextChannel& channel;
  } written(channel);
  formatRecords(format, values, written);
}

// The list's array outlives this call, so the span over it stays valid throughout.
void writeRecords(TextFile& file, const RecordLayout& format, std::initializer_list<Value> values) {
  writeRecords(file, format, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace orma
