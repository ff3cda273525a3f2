// Layouts parsed at run time, and items written back in the notation.
#include "records/record_layout.hpp"

#include <utility>

namespace orma {

ParsedLayout::ParsedLayout(std::string_view notation) {
  std::vector<LayoutItem> items;
  result_ = detail::parseLayoutNotation(
      notation, [&](const LayoutItem& item) { items.push_back(item); },
      [&](char b) { text_ += b; });
  if (result_.fault != LayoutFault::none) return;
  // The texts are placed once all are collected, so that the views stay valid.
  detail::placeTexts(items, text_);
  items_ = std::move(items);
}

std::string describe(const LayoutItem& item) {
  std::string s;
  if (item.repeat > 1 && item.takesValue()) s += std::to_string(item.repeat);
  switch (item.kind) {
    case ItemKind::text:
      s += '"';
      s += item.text;
      s += '"';
      break;
    case ItemKind::skip:
      s += std::to_string(item.width);
      s += 'X';
      break;
    case ItemKind::slash: s += '/'; break;
    case ItemKind::integer:
      s += 'I';
      s += std::to_string(item.width);
      break;
    case ItemKind::real:
      s += 'F';
      s += std::to_string(item.width);
      s += '.';
      s += std::to_string(item.decimals);
      break;
    case ItemKind::character:
      s += 'A';
      if (item.width > 0) s += std::to_string(item.width);
      break;
  }
  return s;
}

}  // namespace orma
