// Layout application on output, and the run-time error of a failed transfer.
#include "records/records.hpp"

#include <algorithm>
#include <stdexcept>

#include "records/editing.hpp"

namespace orma {

// Turns a layout and a list of values into finished records, and builds the error that names a
// failed transfer as operation(file). formatRecords walks the layout items and draws values in
// order, while RecordBuilder collects the bytes of one record and hands them to a RecordSink
// whenever a record ends. The other overloads go through that same walk and differ only in how
// values arrive or records are kept.
RunTimeError::RunTimeError(Failure failure, std::string_view operation, std::string_view file,
                           std::string_view reason)
    : StopError(failure, std::string(operation) + "(" + std::string(file) + ")", reason),
      operation_(operation),
      file_(file),
      reason_(reason) {}

namespace {

// One record being put together: skipped columns become blanks only when something follows.
// The record is built in a buffer kept from record to record, so that a field costs a copy.
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordSink& sink) : sink_(sink) {}
  void skip(int columns) { pendingBlanks_ += static_cast<std::size_t>(columns); }
  // A field of `width` columns written in place by `edit`.
  template <class Edit>
  void field(int width, Edit&& edit) {
    // Returning before placeBlanks leaves earlier skips pending, so a field without width adds
    // nothing to the record. Otherwise edit has to fill all width bytes, because the buffer may
    // still hold bytes of an earlier record.
    if (width <= 0) return;
    placeBlanks();
    edit(take(static_cast<std::size_t>(width)));
  }
  void text(std::string_view s) {
    if (s.empty()) return;
    placeBlanks();
    std::copy(s.begin(), s.end(), take(s.size()));
  }
  void endRecord() {
    // The sink gets a view into the reused buffer, which the next record overwrites, so a sink
    // that keeps records must copy the bytes. Blanks still pending are dropped: I2, 3X gives a
    // record of 2 bytes.
    sink_.record({buffer_.data(), used_});
    used_ = 0;
    pendingBlanks_ = 0;
  }

 private:
  static constexpr std::size_t firstSize = 128;  // most records fit
  // The next `count` bytes of the record, to be written.
  char* take(std::size_t count) {
    // Growth may move the buffer, so a pointer from take holds only until the next call. With 120
    // bytes used of 128, asking for 20 more resizes to 256; asking for 300 resizes to 420.
    if (used_ + count > buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), used_ + count));
    char* at = buffer_.data() + used_;
    used_ += count;
    return at;
  }
  void placeBlanks() {
    if (pendingBlanks_ == 0) return;
    std::fill_n(take(pendingBlanks_), pendingBlanks_, ' ');
    pendingBlanks_ = 0;
  }
  std::string buffer_ = std::string(firstSize, ' ');
  RecordSink& sink_;
  std::size_t used_ = 0;
  std::size_t pendingBlanks_ = 0;
};

[[noreturn]] void wrongValue(const LayoutItem& item, std::string_view given) {
  throw std::logic_error("layout item " + describe(item) + " was given " + std::string(given));
}

void writeValue(RecordBuilder& record, const LayoutItem& item, const Value& value) {
  switch (item.kind) {
    case ItemKind::integer: {
      const auto* v = std::get_if<std::int32_t>(&value);
      if (v == nullptr) wrongValue(item, "a value that is not an integer");
      record.field(item.width, [&](char* out) { editInteger(*v, item.width, out); });
      return;
    }
    case ItemKind::real: {
      const auto* v = std::get_if<float>(&value);
      if (v == nullptr) wrongValue(item, "a value that is not a real");
      record.field(item.width, [&](char* out) { editReal(*v, item.width, item.decimals, out); });
      return;
    }
    case ItemKind::character: {
      const auto* v = std::get_if<std::string_view>(&value);
      if (v == nullptr) wrongValue(item, "a value that is not a character value");
      const std::size_t length = v->size();
      // Without a width the value is written at its own length.
      if (item.width == 0) {
        record.text(*v);
        return;
      }
      const auto width = static_cast<std::size_t>(item.width);
      record.field(item.width, [&](char* out) {
        // A short value is set to the right and a long one keeps its first characters: in width 5
        // "abc" becomes two blanks and "abc", in width 2 it becomes "ab".
        if (width >= length) {
          std::fill(out, out + (width - length), ' ');
          std::copy(v->begin(), v->end(), out + (width - length));
        } else {
          std::copy(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(width), out);
        }
      });
      return;
    }
    default: return;
  }
}

}  // namespace

void formatRecords(const RecordLayout& format, std::span<const Value> values, RecordSink& sink) {
  // Without this check, leftover values would restart the layout forever, since no item would
  // consume one.
  if (!values.empty() && !format.hasValueItems())
    throw std::logic_error("values were given to a layout without value items");
  RecordBuilder record(sink);
  std::size_t next = 0;
  for (std::size_t i = 0;; ++i) {
    if (i == format.size()) {
      if (next == values.size()) break;
      // More values than value items: a new record, from the first item again.
      record.endRecord();
      i = 0;
    }
    const LayoutItem& item = format[i];
    switch (item.kind) {
      case ItemKind::text: record.text(item.text); break;
      case ItemKind::skip: record.skip(item.width); break;
      case ItemKind::slash: record.endRecord(); break;
      case ItemKind::integer:
      case ItemKind::real:
      case ItemKind::character:
        for (int r = 0; r < item.repeat; ++r) {
          // Output stops at the first value item left without a value, so texts before it are
          // written and those after it are not. 2I3 with three values gives a record of two fields
          // and one of a single field.
          if (next == values.size()) {
            record.endRecord();
            return;
          }
          writeValue(record, item, values[next++]);
        }
        break;
    }
  }
  record.endRecord();
}

std::vector<std::string> formatRecords(const RecordLayout& format, std::span<const Value> values) {
  struct Collected final : RecordSink {
    std::vector<std::string> records;
    void record(std::string_view bytes) override { records.emplace_back(bytes); }
  } collected;
  formatRecords(format, values, collected);
  // A member of a local object is not moved implicitly on return; without std::move the strings
  // would be copied.
  return std::move(collected.records);
}

std::vector<std::string> formatRecords(const RecordLayout& format,
                                       std::initializer_list<Value> values) {
  return formatRecords(format, std::span<const Value>(values.begin(), values.size()));
}

std::vector<Value> characterElements(std::string_view text) {
  std::vector<Value> elements;
  elements.reserve(text.size());
  // Each element is a one-character view into text, so the characters must outlive the returned
  // values.
  for (std::size_t i = 0; i < text.size(); ++i) elements.emplace_back(text.substr(i, 1));
  return elements;
}

}  // namespace orma
