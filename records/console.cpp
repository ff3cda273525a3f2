// The console channel: carriage control, the open-line state, and numbers typed at a prompt.
#include <algorithm>
#include <string>

#include "records/editing.hpp"
#include "records/records.hpp"

namespace orma {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view console = "CON";

}  // namespace

void Console::writeRecord(std::string_view record) {
  const char control = record.empty() ? ' ' : record.front();
  std::string_view before;
  switch (control) {
    case '0': before = lineOpen_ ? "\r\n\r\n" : "\r\n"; break;
    case '1': before = "\r\n\f\b \r"; break;
    case '+': before = "\r"; break;
    default:
      if (lineOpen_) before = lineEnd;
      break;
  }
  // Built where the last record was, so that no record needs memory of its own.
  shown_.assign(before);
  if (!record.empty()) shown_.append(record.substr(1));
  if (!shown_.empty()) out_.write(shown_);
  lineOpen_ = true;
}

void Console::writeLine(std::string_view text) {
  std::string out;
  if (lineOpen_) out = lineEnd;
  out += text;
  out += lineEnd;
  out_.write(out);
}

std::optional<std::string> Console::readLine() {
  std::optional<std::string> line = in_.readLine();
  if (line) line->resize(std::min(line->size(), line->find_first_of("\r\n")));
  return line;
}

void Console::endOpenLine() {
  if (!lineOpen_) return;
  out_.write(lineEnd);
  lineOpen_ = false;
}

void Console::finish() { endOpenLine(); }

void writeRecords(Console& channel, const RecordLayout& format, std::span<const Value> values) {
  struct Shown final : RecordSink {
    explicit Shown(Console& to) : console(to) {}
    void record(std::string_view bytes) override { console.writeRecord(bytes); }
    Console& console;
  } shown(channel);
  formatRecords(format, values, shown);
}

void writeRecords(Console& channel, const RecordLayout& format,
                  std::initializer_list<Value> values) {
  writeRecords(channel, format, std::span<const Value>(values.begin(), values.size()));
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// A value ends at a blank, a tab, a comma, a slash or the end of the line.
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

[[noreturn]] void entryFault(Failure failure, std::string_view reason) {
  throw RunTimeError(failure, "READ", console, reason);
}

template <class Target>
void readNumber(Console& channel, Target& target) {
  channel.endOpenLine();
  for (;;) {
    const std::optional<std::string> line = channel.readLine();
    if (!line)
      entryFault(Failure::endOfFile,
                 "end of input: the console input ended while a number was awaited");
    const std::string_view s = *line;
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i == s.size()) continue;             // an empty line: keep waiting for the value
    if (s[i] == ',' || s[i] == '/') return;  // no value: the target keeps what it holds
    std::size_t end = i;
    while (end < s.size() && !endsValue(s[end])) ++end;
    std::string_view entry = s.substr(i, end - i);

    // r*v: r copies of v, of which one target takes the first; r*: r empty values.
    const std::size_t star = entry.find('*');
    if (star != std::string_view::npos && star > 0 &&
        entry.substr(0, star).find_first_not_of("0123456789") == std::string_view::npos) {
      if (entry.substr(0, star).find_first_not_of('0') == std::string_view::npos)
        entryFault(Failure::repeatCountBelowOne,
                   "the entry repeats its value 0 times; a repeat count must be 1 or more");
      entry.remove_prefix(star + 1);
      if (entry.empty()) return;
    }
    const char first = entry.front();
    if (first == '\'' || first == '"' || first == '(' || first == ')')
      entryFault(Failure::quotedEntry, "the entry is text in quotes or parentheses, not a number");
    const NumberReading<Target> r = readNumberField<Target>(entry, 0);
    if (r.fault != NumberFault::none) {
      const NumberFailure failure = describeFailure(r, "the entry");
      entryFault(failure.failure, failure.reason);
    }
    target = r.value;
    return;
  }
}

}  // namespace

void readConsoleNumber(Console& channel, std::int32_t& target) { readNumber(channel, target); }
void readConsoleNumber(Console& channel, float& target) { readNumber(channel, target); }

}  // namespace orma
