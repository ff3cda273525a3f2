// What a command line typed at a pause prompt does in the page, which has no command
// interpreter: a line that names the catalogue file opens the catalogue editor; any other
// line runs nothing.
#pragma once

#include <string_view>

namespace orma {

/// True when one of the line's words is the catalogue's file name, DAT1, in any case, also
/// with a folder before it ("edit DAT1", "notepad dat1", "vi ./DAT1"). Words are separated by
/// blanks, tabs, quotes and the characters of command syntax.
bool namesCatalogue(std::string_view commandLine);

}  // namespace orma
