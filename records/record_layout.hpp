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
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp866.hpp"

namespace orma {

/// What one layout item does.
enum class ItemKind : std::uint8_t {
  text,       ///< "text": written unchanged; passed over on input
  skip,       ///< nX: `width` columns
  slash,      ///< /: ends the record on output, skips the rest of the line on input
  integer,    ///< Iw
  real,       ///< Fw.d
  character,  ///< Aw; `width` 0 is A, as wide as the value's declared length
};

/// One item of a layout. `repeat` is r of rIw, rFw.d, rAw (1 otherwise).
struct LayoutItem {
  ItemKind kind = ItemKind::text;
  int repeat = 1;
  int width = 0;
  int decimals = 0;
  std::string_view text;  ///< code page 866 bytes of a text item

  /// True for I, F and A items, which take a value (output) or fill a target (input).
  constexpr bool takesValue() const {
    return kind == ItemKind::integer || kind == ItemKind::real || kind == ItemKind::character;
  }
};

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

/// Why a layout text is not a layout.
enum class LayoutFault : std::uint8_t {
  none,
  missingOpeningParenthesis,
  missingClosingParenthesis,
  unterminatedText,
  characterWithoutCp866Byte,
  unknownItem,
  missingWidth,
  missingDecimals,
  zeroCount,
  numberTooLarge,
  missingItem,
  missingSeparator,
  textAfterLayout,
};

/// Plain words for a fault.
constexpr std::string_view describe(LayoutFault fault) {
  switch (fault) {
    case LayoutFault::none: return "no fault";
    case LayoutFault::missingOpeningParenthesis: return "the layout does not begin with '('";
    case LayoutFault::missingClosingParenthesis: return "the layout does not end with ')'";
    case LayoutFault::unterminatedText: return "a text has no closing quote";
    case LayoutFault::characterWithoutCp866Byte:
      return "a text holds a character that code page 866 does not have";
    case LayoutFault::unknownItem: return "an item is none of \"text\", nX, /, Iw, Fw.d, Aw, A";
    case LayoutFault::missingWidth: return "an I or F item has no width";
    case LayoutFault::missingDecimals: return "an F item has no '.' and number of decimals";
    case LayoutFault::zeroCount: return "a width, a skip or a repeat count is 0";
    case LayoutFault::numberTooLarge: return "a width, a skip or a repeat count is too large";
    case LayoutFault::missingItem: return "an item is missing between two commas";
    case LayoutFault::missingSeparator: return "two items are not separated by a comma";
    case LayoutFault::textAfterLayout: return "something follows the closing ')'";
  }
  return "unknown fault";
}

/// Where parsing stopped and why; `position` is a byte offset in the UTF-8 notation.
struct LayoutParseResult {
  LayoutFault fault = LayoutFault::none;
  std::size_t position = 0;
  std::size_t itemCount = 0;
  std::size_t textBytes = 0;
};

namespace detail {

inline constexpr int largestLayoutNumber = 100000;

// Blanks, tabs and line ends may stand around items, so long layouts can span source lines.
constexpr bool isLayoutBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The one parser of the notation, for compile time and run time. It hands every item to
/// `addItem` (text items with an empty view) and every byte of a text to `addTextByte`, in
/// order; a text item's bytes come right before the item itself.
template <class AddItem, class AddTextByte>
constexpr LayoutParseResult parseLayoutNotation(std::string_view s, AddItem&& addItem,
                                                AddTextByte&& addTextByte) {
  LayoutParseResult result;
  std::size_t i = 0;
  const auto fail = [&](LayoutFault fault, std::size_t at) {
    result.fault = fault;
    result.position = at;
    return result;
  };
  const auto skipBlanks = [&] {
    while (i < s.size() && isLayoutBlank(s[i])) ++i;
  };
  // Reads an unsigned number; -1 when none stands at i, -2 when it is too large.
  const auto readNumber = [&]() -> int {
    if (i >= s.size() || !isDigit(s[i])) return -1;
    int n = 0;
    while (i < s.size() && isDigit(s[i])) {
      n = n * 10 + (s[i] - '0');
      if (n > largestLayoutNumber) return -2;
      ++i;
    }
    return n;
  };

  skipBlanks();
  if (i >= s.size() || s[i] != '(') return fail(LayoutFault::missingOpeningParenthesis, i);
  ++i;
  skipBlanks();
  if (i < s.size() && s[i] == ')') {  // the empty layout "()"
    ++i;
    skipBlanks();
    if (i != s.size()) return fail(LayoutFault::textAfterLayout, i);
    return result;
  }

  for (;;) {
    skipBlanks();
    const std::size_t start = i;
    if (i >= s.size()) return fail(LayoutFault::missingClosingParenthesis, i);
    LayoutItem item;
    const char c = s[i];
    if (c == ',' || c == ')') return fail(LayoutFault::missingItem, i);
    if (c == '"' || c == '\'') {
      const char quote = c;
      ++i;
      std::size_t length = 0;
      for (;;) {
        if (i >= s.size()) return fail(LayoutFault::unterminatedText, start);
        if (s[i] == quote) {
          if (i + 1 < s.size() && s[i + 1] == quote) {  // a doubled quote stands for one
            addTextByte(quote);
            ++length;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        const std::size_t at = i;
        const int byte = cp866Byte(decodeUtf8(s, i));
        if (byte < 0) return fail(LayoutFault::characterWithoutCp866Byte, at);
        addTextByte(static_cast<char>(static_cast<unsigned char>(byte)));
        ++length;
      }
      item.kind = ItemKind::text;
      item.width = static_cast<int>(length);
      result.textBytes += length;
    } else if (c == '/') {
      ++i;
      item.kind = ItemKind::slash;
    } else {
      const int count = readNumber();
      if (count == -2) return fail(LayoutFault::numberTooLarge, start);
      if (count == 0) return fail(LayoutFault::zeroCount, start);
      if (i >= s.size()) return fail(LayoutFault::missingClosingParenthesis, i);
      const char letter = s[i];
      if (letter == 'X' && count > 0) {
        ++i;
        item.kind = ItemKind::skip;
        item.width = count;
      } else if (letter == 'I' || letter == 'F' || letter == 'A') {
        ++i;
        item.repeat = count > 0 ? count : 1;
        const int width = readNumber();
        if (width == -2) return fail(LayoutFault::numberTooLarge, start);
        if (width == 0) return fail(LayoutFault::zeroCount, start);
        if (letter == 'A') {
          item.kind = ItemKind::character;
          item.width = width > 0 ? width : 0;
        } else {
          if (width < 0) return fail(LayoutFault::missingWidth, start);
          item.width = width;
          if (letter == 'I') {
            item.kind = ItemKind::integer;
          } else {
            item.kind = ItemKind::real;
            if (i >= s.size() || s[i] != '.') return fail(LayoutFault::missingDecimals, start);
            ++i;
            const int decimals = readNumber();
            if (decimals == -2) return fail(LayoutFault::numberTooLarge, start);
            if (decimals < 0) return fail(LayoutFault::missingDecimals, start);
            item.decimals = decimals;
          }
        }
      } else {
        return fail(LayoutFault::unknownItem, start);
      }
    }
    addItem(item);
    ++result.itemCount;

    skipBlanks();
    if (i >= s.size()) return fail(LayoutFault::missingClosingParenthesis, i);
    if (s[i] == ',') {
      ++i;
      continue;
    }
    if (s[i] == ')') {
      ++i;
      skipBlanks();
      if (i != s.size()) return fail(LayoutFault::textAfterLayout, i);
      return result;
    }
    return fail(LayoutFault::missingSeparator, i);
  }
}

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
    std::size_t n = 0, offset = 0;
    parseLayoutNotation(
        S.view(),
        [&](const LayoutItem& item) {
          LayoutItem placed = item;
          if (item.kind == ItemKind::text) {
            const auto length = static_cast<std::size_t>(item.width);
            placed.text = std::string_view(text.data() + offset, length);
            placed.width = 0;
            offset += length;
          }
          out[n++] = placed;
        },
        [](char) {});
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
