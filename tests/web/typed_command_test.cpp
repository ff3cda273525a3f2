/*
 * Checks namesCatalogue against typed lines: DAT1 counts in either letter case, after a path, in
 * quotes or before further words, but not inside a longer name such as DAT10.
 */
#include "web/typed_command.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace orma {
namespace {

struct CommandCase {
  std::string_view line;
  bool opensEditor;
};

TEST(TypedCommand, OpensTheEditorOnlyForALineNamingTheCatalogue) {
  const CommandCase cases[] = {
      {"edit DAT1", true},
      {"notepad dat1", true},
      {"vi ./DAT1", true},
      {"type C:\\ORMA\\Dat1", true},
      {"edit \"DAT1\"", true},
      {"DAT1", true},
      {"cat DAT1 > copy", true},
      {"edit DAT10", false},
      {"copy DAT1.BAK x", false},
      {"edit XDAT1", false},
      {"type RES", false},
      {"dir", false},
      {"", false},
      {"edit DAT", false},
      {"Д1", false},
  };
  for (const auto& c : cases) {
    // Puts the typed line into a failure's message, since all cases share one expectation.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(namesCatalogue(c.line), c.opensEditor);
  }
}

}  // namespace
}  // namespace orma
