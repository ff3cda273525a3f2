// Reading statements: one layout's records read from a channel, target by target.
#include <algorithm>
#include <stdexcept>

#include "records/editing.hpp"
#include "records/records.hpp"
#include "records/text_channel.hpp"

namespace orma {

RecordReader::RecordReader(TextFile& file, const RecordLayout& format)
    : channel_(file.channel()), layout_(format) {
  if (!channel_.open())
    throw std::logic_error("records read from the closed file " + channel_.name());
  channel_.beginLine();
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
      for (int k = 0; k < item.width && !channel_.atLineEnd(); ++k) channel_.take();
    } else if (item.kind == ItemKind::slash) {
      channel_.skipRestOfLine();
      channel_.beginLine();
    }
    ++item_;
  }
}

const LayoutItem& RecordReader::nextValueItem() {
  if (repeatLeft_ > 0) return layout_[item_];  // more fields of the item read last
  followLayout();
  if (item_ == layout_.size()) {
    // More targets than value items: the next line, from the first item again.
    if (!layout_.hasValueItems())
      throw std::logic_error("targets given to a layout without value items");
    channel_.skipRestOfLine();
    channel_.beginLine();
    item_ = 0;
    followLayout();
  }
  return layout_[item_];
}

void RecordReader::consumeRepetition() {
  if (--repeatLeft_ == 0) ++item_;
}

std::string_view RecordReader::readField(int width, bool numeric, long& startColumn) {
  startColumn = channel_.column() + 1;
  if (width <= 0) return {};
  return channel_.takeField(static_cast<std::size_t>(width), numeric);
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
    throw RunTimeError(failure.failure, "READ", channel_.name(),
                       failure.reason + " (line " + std::to_string(channel_.line()) + ", column " +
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
  const std::string_view field = readField(static_cast<int>(width), false, column);
  // The variable takes the field's last `length` characters, or all of it and blanks after;
  // where the line ends inside the field, the missing characters are blanks too.
  const std::size_t first = width >= length ? width - length : 0;
  for (std::size_t i = 0; i < length; ++i)
    target[i] = first + i < field.size() ? field[first + i] : ' ';
  consumeRepetition();
}

void RecordReader::finish() {
  followLayout();
  channel_.skipRestOfLine();
}

}  // namespace orma
