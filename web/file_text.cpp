/*
 * Converts whole texts between code page 866 and UTF-8, keeping line ends one way and rebuilding
 * them the other.
 */
#include "web/file_text.hpp"

#include <array>

#include "records/cp866.hpp"

namespace orma {

std::string utf8FromTextFile(std::string_view cp866) {
  // Line ends and tabs are kept; every other byte is its glyph.
  static constexpr std::array<Utf8Bytes, 256> textFileUtf8 = cp866Utf8Keeping({'\r', '\n', '\t'});
  std::string out;
  appendUtf8FromCp866(out, cp866, textFileUtf8);
  return out;
}

std::string textFileFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 40);
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    const bool lastWithoutEnd = end == std::string_view::npos;
    if (lastWithoutEnd) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    // Without this, CR LF input would carry its CR into the converted line, before the CR LF added
    // below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += cp866FromUtf8(line);
    out += "\r\n";
    // After an unended last line this passes the size and stops the loop.
    start = end + 1;
  }
  return out;
}

}  // namespace orma
