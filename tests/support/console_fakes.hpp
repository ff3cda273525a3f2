// Stand-ins for the console's two ends: output kept as bytes, and typed lines from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/records.hpp"

namespace orma::test {

/// Console output kept as bytes, and passed on to `next` (the screen, say) when one is given.
/// `beforeWrite`, when set, runs before each write reaches `next`.
class RecordingSink final : public ConsoleSink {
 public:
  RecordingSink() = default;
  explicit RecordingSink(ConsoleSink& next, std::function<void()> beforeWrite = {})
      : next_(&next), beforeWrite_(std::move(beforeWrite)) {}
  void write(std::string_view cp866) override {
    bytes += cp866;
    if (beforeWrite_) beforeWrite_();
    if (next_ != nullptr) next_->write(cp866);
  }
  std::string bytes;

 private:
  ConsoleSink* next_ = nullptr;
  std::function<void()> beforeWrite_;
};

/// Typed lines in order, then the end of input.
class TypedLines final : public ConsoleSource {
 public:
  explicit TypedLines(std::vector<std::string> lines = {}) : lines_(lines.begin(), lines.end()) {}
  std::optional<std::string> readLine() override {
    ++reads_;
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  /// Replaces what is left to type: `line`, or nothing at all.
  void type(std::optional<std::string> line) {
    lines_.clear();
    if (line) lines_.push_back(std::move(*line));
  }
  std::size_t left() const { return lines_.size(); }
  int reads() const { return reads_; }

 private:
  std::deque<std::string> lines_;
  int reads_ = 0;
};

}  // namespace orma::test
