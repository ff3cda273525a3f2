// The value types of record layouts: one item, and why a notation is not a layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace orma
