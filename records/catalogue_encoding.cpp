#include "records/catalogue_encoding.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "records/cp866.hpp"

namespace orma {

namespace {

/// The well-formed UTF-8 sequences by lead byte: how many continuation bytes follow, and the
/// range the first of them must lie in (the others lie in 0x80 to 0xBF). The narrower ranges
/// keep out overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
struct LeadByte {
  std::uint8_t first, last;  // lead bytes of this row
  int continuations;
  std::uint8_t low, high;  // range of the first continuation byte
};
constexpr std::array<LeadByte, 8> leadBytes{{
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
}};

const LeadByte* leadByteOf(std::uint8_t b) {
  for (const LeadByte& lead : leadBytes)
    if (b >= lead.first && b <= lead.last) return &lead;
  return nullptr;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool isUtf8Text(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const LeadByte* lead = leadByteOf(b);
    if (lead == nullptr) return false;
    const auto n = static_cast<std::size_t>(lead->continuations);
    if (bytes.size() - i - 1 < n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<std::uint8_t>(bytes[i + k]);
      const std::uint8_t low = k == 1 ? lead->low : 0x80;
      const std::uint8_t high = k == 1 ? lead->high : 0xBF;
      if (c < low || c > high) return false;
    }
    beyondAscii = true;
    i += n + 1;
  }
  return beyondAscii;
}

std::string catalogueTextAsCp866(std::string bytes) {
  if (!isUtf8Text(bytes)) return bytes;
  std::string_view text(bytes);
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  return cp866FromUtf8(text);
}

}  // namespace orma
