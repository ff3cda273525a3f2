// The parser of the layout notation, one small step per part of the grammar:
//
//   layout  = "(" [ item { "," item } ] ")"
//   item    = text | "/" | count "X" | [ count ] ( "I" width | "F" width "." decimals
//                                                | "A" [ width ] )
//   text    = '"' { character | '""' } '"'  |  "'" { character | "''" } "'"
//
// Blanks, tabs and line ends may stand around items. Each step fills the plain LayoutItem and
// reports a fault where it stops; the same parser runs at compile time and at run time.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "records/cp866.hpp"
#include "records/layout_item.hpp"

namespace orma::detail {

inline constexpr int largestLayoutNumber = 100000;

// Blanks, tabs and line ends may stand around items, so long layouts can span source lines.
constexpr bool isLayoutBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// One pass over a notation. Every item goes to `addItem` (text items with an empty view) and
/// every byte of a text to `addTextByte`, in order; a text item's bytes come right before the
/// item itself.
template <class AddItem, class AddTextByte>
class NotationParser {
 public:
  constexpr NotationParser(std::string_view notation, AddItem& addItem, AddTextByte& addTextByte)
      : s_(notation), addItem_(addItem), addTextByte_(addTextByte) {}

  /// The whole layout: "(", the items separated by commas, ")", and nothing after it.
  constexpr LayoutParseResult parse() {
    skipBlanks();
    if (!take('(')) return failed(LayoutFault::missingOpeningParenthesis, i_);
    skipBlanks();
    Next next = take(')') ? Next::end : Next::item;  // "()" is the empty layout
    while (next == Next::item) next = item() ? separator() : Next::fault;
    if (next == Next::fault) return result_;
    skipBlanks();
    if (i_ != s_.size()) return failed(LayoutFault::textAfterLayout, i_);
    return result_;
  }

 private:
  // What follows an item; the parts of a layout come in this order, an item again after a comma.
  enum class Next : std::uint8_t { item, end, fault };

  // An unsigned number where the parser stands, if one stands there.
  struct Number {
    bool given = false;
    bool tooLarge = false;
    int value = 0;
  };

  constexpr bool atEnd() const { return i_ >= s_.size(); }
  constexpr bool take(char c) {
    if (atEnd() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  constexpr void skipBlanks() {
    while (!atEnd() && isLayoutBlank(s_[i_])) ++i_;
  }
  constexpr bool fail(LayoutFault fault, std::size_t at) {
    result_.fault = fault;
    result_.position = at;
    return false;
  }
  constexpr LayoutParseResult failed(LayoutFault fault, std::size_t at) {
    fail(fault, at);
    return result_;
  }

  constexpr Number number() {
    Number n;
    for (; !atEnd() && isDigit(s_[i_]); ++i_) {
      n.given = true;
      n.value = n.value * 10 + (s_[i_] - '0');
      if (n.value > largestLayoutNumber) {
        n.tooLarge = true;
        break;
      }
    }
    return n;
  }

  // A comma leads to the next item, ")" ends the layout.
  constexpr Next separator() {
    skipBlanks();
    if (take(',')) return Next::item;
    if (take(')')) return Next::end;
    fail(atEnd() ? LayoutFault::missingClosingParenthesis : LayoutFault::missingSeparator, i_);
    return Next::fault;
  }

  // One item: a text, "/", or an item with a letter.
  constexpr bool item() {
    skipBlanks();
    start_ = i_;
    if (atEnd()) return fail(LayoutFault::missingClosingParenthesis, i_);
    if (s_[i_] == ',' || s_[i_] == ')') return fail(LayoutFault::missingItem, i_);
    LayoutItem item;
    if (s_[i_] == '"' || s_[i_] == '\'') {
      if (!text(item)) return false;
    } else if (take('/')) {
      item.kind = ItemKind::slash;
    } else if (!letterItem(item)) {
      return false;
    }
    addItem_(item);
    ++result_.itemCount;
    return true;
  }

  // "text" or 'text'; the quote doubled inside stands for one.
  constexpr bool text(LayoutItem& item) {
    const char quote = s_[i_++];
    std::size_t length = 0;
    for (;;) {
      if (atEnd()) return fail(LayoutFault::unterminatedText, start_);
      int byte = quote;
      if (take(quote)) {
        if (!take(quote)) break;
      } else {
        const std::size_t at = i_;
        byte = cp866Byte(decodeUtf8(s_, i_));
        if (byte < 0) return fail(LayoutFault::characterWithoutCp866Byte, at);
      }
      addTextByte_(static_cast<char>(static_cast<unsigned char>(byte)));
      ++length;
    }
    item.kind = ItemKind::text;
    item.width = static_cast<int>(length);
    result_.textBytes += length;
    return true;
  }

  // nX, or rIw, rFw.d, rAw, rA with the repeat count r optional.
  constexpr bool letterItem(LayoutItem& item) {
    const Number count = number();
    if (count.tooLarge) return fail(LayoutFault::numberTooLarge, start_);
    if (count.given && count.value == 0) return fail(LayoutFault::zeroCount, start_);
    if (atEnd()) return fail(LayoutFault::missingClosingParenthesis, i_);
    if (count.given && take('X')) {
      item.kind = ItemKind::skip;
      item.width = count.value;
      return true;
    }
    const char letter = s_[i_];
    if (letter != 'I' && letter != 'F' && letter != 'A')
      return fail(LayoutFault::unknownItem, start_);
    ++i_;
    item.repeat = count.given ? count.value : 1;
    return widths(letter, item);
  }

  // The width of an I, F or A item (optional for A), and the decimals of an F item.
  constexpr bool widths(char letter, LayoutItem& item) {
    const Number width = number();
    if (width.tooLarge) return fail(LayoutFault::numberTooLarge, start_);
    if (width.given && width.value == 0) return fail(LayoutFault::zeroCount, start_);
    if (letter == 'A') {
      item.kind = ItemKind::character;
      item.width = width.value;
      return true;
    }
    if (!width.given) return fail(LayoutFault::missingWidth, start_);
    item.width = width.value;
    if (letter == 'I') {
      item.kind = ItemKind::integer;
      return true;
    }
    item.kind = ItemKind::real;
    if (!take('.')) return fail(LayoutFault::missingDecimals, start_);
    const Number decimals = number();
    if (decimals.tooLarge) return fail(LayoutFault::numberTooLarge, start_);
    if (!decimals.given) return fail(LayoutFault::missingDecimals, start_);
    item.decimals = decimals.value;
    return true;
  }

  std::string_view s_;
  AddItem& addItem_;
  AddTextByte& addTextByte_;
  std::size_t i_ = 0;      // the next byte of the notation
  std::size_t start_ = 0;  // where the current item begins
  LayoutParseResult result_;
};

/// Points the text items at their bytes, which follow one another in `bytes` in item order; until
/// then a text item holds its length in `width`.
constexpr void placeTexts(std::span<LayoutItem> items, std::string_view bytes) {
  std::size_t offset = 0;
  for (LayoutItem& item : items) {
    if (item.kind != ItemKind::text) continue;
    const auto length = static_cast<std::size_t>(item.width);
    item.text = bytes.substr(offset, length);
    item.width = 0;
    offset += length;
  }
}

/// The one parser of the notation, for compile time and run time; see NotationParser.
template <class AddItem, class AddTextByte>
constexpr LayoutParseResult parseLayoutNotation(std::string_view s, AddItem&& addItem,
                                                AddTextByte&& addTextByte) {
  return NotationParser<std::remove_reference_t<AddItem>, std::remove_reference_t<AddTextByte>>(
             s, addItem, addTextByte)
      .parse();
}

}  // namespace orma::detail
