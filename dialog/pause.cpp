#include "dialog/pause.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/cp866.hpp"

namespace orma {

namespace {

/// UTF-8 of a typed line for the interpreter. A tab stays a tab (it separates words on a
/// command line); code 0, where bytes formed no character, is left out; every other byte
/// becomes its code page 866 character.
constexpr std::array<Utf8Bytes, 256> commandUtf8 = [] {
  std::array<Utf8Bytes, 256> t = cp866Utf8Keeping({'\t'});
  t[0] = {0, 0, 0, 0};  // no character: kept out of the command
  return t;
}();

std::string commandText(std::string_view cp866) {
  std::string out;
  appendUtf8FromCp866(out, cp866, commandUtf8);
  return out;
}

/// Runs the line through the interpreter named by COMSPEC with "/c", or where that is unset or
/// cannot be started, through the system shell with "-c". The line is one argument.
void runTypedCommand(const CommandHost& commands, const std::string& line) {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0' && commands.runCommand({comspec, "/c", line})) return;
  commands.runCommand({"/bin/sh", "-c", line});
}

}  // namespace

void pausePrompt(Console& console, std::string_view text, const CommandHost& commands) {
  console.writeLine(text);
  std::optional<std::string> typed = console.readLine();
  if (!typed) return;  // end of input: nothing to run
  std::string line = std::move(*typed);
  if (line.size() > pauseLineLength) line.resize(pauseLineLength);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line.size() < 2) return;
  const std::string command = commandText(line);
  commands.handOver([&] { runTypedCommand(commands, command); });
  commands.throwIfStopped();
}

void stopProgram(Console& console, std::string_view text) { console.writeLine(text); }

}  // namespace orma
