// RecordLayout: the fixed-column layout of a text record, written in its own notation and
// checked at compile time:
//
//   constexpr RecordLayout tableRow =
//       layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 4X, "│"))L">;
//
// Items, separated by commas inside one pair of parentheses:
//   "text"  the characters between the quotes (UTF-8 in the source, code page 866 in the
//           layout); a quote inside the text is written twice. 'text' with apostrophes is the
//           same item, for texts that hold double quotes.
//   nX      n columns skipped
//   /       end of the record
//   Iw      integer in w columns            rIw    r such fields
//   Fw.d    real, d decimals, w columns     rFw.d  r such fields
//   Aw      character value in w columns    rAw    r such fields (rA1: one character each)
//   A       character value as wide as its declared length
// A layout with a syntax error, or with a character that has no code page 866 byte, does not
// build: the compiler names the fault in the function it refuses to call.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp866.hpp"
#include "records/layout_item.hpp"
#include "records/layout_notation.hpp"

namespace orma {

/// An ordered list of layout items. A view: the items live in static storage (compile-time
/// layouts) or in a ParsedLayout.
class RecordLayout {
 public:
  constexpr RecordLayout() = default;
  constexpr explicit RecordLayout(std::span<const LayoutItem> items) : items_(items) {}

  constexpr std::span<const LayoutItem> items() const { return items_; }
  constexpr std::size_t size() const { return items_.size(); }
  constexpr const LayoutItem& operator[](std::size_t i) const { return items_[i]; }
  /// True when at least one item takes a value.
  constexpr bool hasValueItems() const {
    for (const LayoutItem& item : items_)
      if (item.takesValue()) return true;
    return false;
  }

 private:
  std::span<const LayoutItem> items_;
};

namespace detail {

// Not constexpr on purpose: a call in a constant evaluation is the compile error, and the
// function's name tells what is wrong with the layout.
inline void layoutDoesNotBeginWithParenthesis() {}
inline void layoutDoesNotEndWithParenthesis() {}
inline void layoutTextHasNoClosingQuote() {}
inline void layoutTextHasCharacterWithoutCp866Byte() {}
inline void layoutHasUnknownItem() {}
inline void layoutItemHasNoWidth() {}
inline void layoutItemHasNoDecimals() {}
inline void layoutHasZeroCount() {}
inline void layoutHasTooLargeNumber() {}
inline void layoutHasEmptyItem() {}
inline void layoutItemsNeedComma() {}
inline void layoutHasTextAfterClosingParenthesis() {}

constexpr void rejectLayout(LayoutFault fault) {
  switch (fault) {
    case LayoutFault::none: return;
    case LayoutFault::missingOpeningParenthesis: layoutDoesNotBeginWithParenthesis(); return;
    case LayoutFault::missingClosingParenthesis: layoutDoesNotEndWithParenthesis(); return;
    case LayoutFault::unterminatedText: layoutTextHasNoClosingQuote(); return;
    case LayoutFault::characterWithoutCp866Byte: layoutTextHasCharacterWithoutCp866Byte(); return;
    case LayoutFault::unknownItem: layoutHasUnknownItem(); return;
    case LayoutFault::missingWidth: layoutItemHasNoWidth(); return;
    case LayoutFault::missingDecimals: layoutItemHasNoDecimals(); return;
    case LayoutFault::zeroCount: layoutHasZeroCount(); return;
    case LayoutFault::numberTooLarge: layoutHasTooLargeNumber(); return;
    case LayoutFault::missingItem: layoutHasEmptyItem(); return;
    case LayoutFault::missingSeparator: layoutItemsNeedComma(); return;
    case LayoutFault::textAfterLayout: layoutHasTextAfterClosingParenthesis(); return;
  }
}

template <Utf8Literal S>
consteval LayoutParseResult measureLayout() {
  const LayoutParseResult r = parseLayoutNotation(
      S.view(), [](const LayoutItem&) {}, [](char) {});
  rejectLayout(r.fault);
  return r;
}

template <Utf8Literal S>
struct CompiledLayout {
  static constexpr LayoutParseResult measure = measureLayout<S>();

  static constexpr std::array<char, measure.textBytes> text = [] {
    std::array<char, measure.textBytes> out{};
    std::size_t n = 0;
    parseLayoutNotation(
        S.view(), [](const LayoutItem&) {}, [&](char b) { out[n++] = b; });
    return out;
  }();

  static constexpr std::array<LayoutItem, measure.itemCount> items = [] {
    std::array<LayoutItem, measure.itemCount> out{};
    std::size_t n = 0;
    parseLayoutNotation(
        S.view(), [&](const LayoutItem& item) { out[n++] = item; }, [](char) {});
    placeTexts(out, std::string_view(text.data(), text.size()));
    return out;
  }();
};

}  // namespace detail

/// layout<R"L((1X, I2, ".│"))L">: a layout parsed and converted to code page 866 at compile
/// time.
template <detail::Utf8Literal S>
inline constexpr RecordLayout layout{std::span<const LayoutItem>(detail::CompiledLayout<S>::items)};

/// A layout parsed at run time (tests, tools). Owns its items and texts.
class ParsedLayout {
 public:
  /// Parses the notation; fault() says whether it is a layout.
  explicit ParsedLayout(std::string_view notation);
  ParsedLayout(const ParsedLayout&) = delete;
  ParsedLayout& operator=(const ParsedLayout&) = delete;

  LayoutFault fault() const { return result_.fault; }
  /// Byte offset in the notation where the fault was found.
  std::size_t faultPosition() const { return result_.position; }
  RecordLayout view() const { return RecordLayout(items_); }
  operator RecordLayout() const { return view(); }

 private:
  LayoutParseResult result_;
  std::string text_;
  std::vector<LayoutItem> items_;
};

/// The item in the notation, e.g. "F5.0", "12X", "80A1", "\"│\"" (texts as code page 866).
std::string describe(const LayoutItem& item);

}  // namespace orma
