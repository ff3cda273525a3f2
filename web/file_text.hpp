// The working folder's text files as the page shows and edits them: code page 866 with CR LF
// line ends on the program's side, UTF-8 on the page's.
#pragma once

#include <string>
#include <string_view>

namespace orma {

/// UTF-8 of a code page 866 text file, every byte as its character except the line ends and
/// the tab, which stay what they are (`iconv -f CP866 -t UTF-8` gives the same).
std::string utf8FromTextFile(std::string_view cp866);

/// The code page 866 file of UTF-8 text: every line ended by CR LF (a last line without a line
/// end gets one; an empty text stays empty), a character without a code page 866 byte as '?'.
std::string textFileFromUtf8(std::string_view utf8);

}  // namespace orma
