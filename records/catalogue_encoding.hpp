// The encoding of a catalogue file: code page 866 as the program has always read it, or UTF-8
// as a UTF-8 editor writes it.
#pragma once

#include <string>
#include <string_view>

namespace orma {

/// True when `bytes` are valid UTF-8 (shortest forms only, no surrogates, nothing above
/// U+10FFFF) and hold at least one character beyond ASCII. Code page 866 text with Cyrillic or
/// box-drawing characters never is: its bytes 0x80 to 0xFF stand alone, where UTF-8 needs a
/// lead byte followed by continuation bytes.
bool isUtf8Text(std::string_view bytes);

/// Catalogue text in the program's code page 866: UTF-8 text (by isUtf8Text) one character per
/// byte, so that columns count characters, without a leading byte order mark, a character that
/// code page 866 lacks as '?'; any other text as it is.
std::string catalogueTextAsCp866(std::string bytes);

}  // namespace orma
