/*
 * Decides whether the bytes of a catalogue are UTF-8 and, if so, turns them into code page 866.
 * Plain ASCII reads the same in both, so isUtf8Text answers false for it and the bytes pass
 * through untouched, as does text with a broken sequence.
 */
#include "records/catalogue_encoding.hpp"

#include <cstddef>
#include <cstdint>

#include "records/cp866.hpp"

namespace orma {

namespace {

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
    // Every sequence whole: no overlong form, no surrogate, nothing beyond Unicode.
    const Utf8Lead lead = utf8Lead(b);
    if (lead.extra < 0) return false;
    const auto n = static_cast<std::size_t>(lead.extra);
    // i is below the size here, so the subtraction cannot wrap; a sequence cut off by the end of
    // the text fails.
    if (bytes.size() - i - 1 < n) return false;
    char32_t c = lead.bits;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if ((next >> 6) != 0x2) return false;
      c = c << 6 | (next & 0x3Fu);
    }
    if (!utf8Character(c, lead.least)) return false;
    beyondAscii = true;
    i += n + 1;
  }
  return beyondAscii;
}

std::string catalogueTextAsCp866(std::string bytes) {
  if (!isUtf8Text(bytes)) return bytes;
  std::string_view text(bytes);
  // The mark is itself beyond ASCII, so it makes even an otherwise ASCII text count as UTF-8. It
  // is cut off so that the first line keeps its columns.
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  return cp866FromUtf8(text);
}

}  // namespace orma
