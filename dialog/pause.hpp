// The console's pause prompt, which may run a typed line as a system command, and the stop.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace orma {

/// Where a command typed at a pause prompt runs: the system's command runner and its stop
/// check, which the program's entry supplies (a host left as it is starts nothing), and the
/// console's hand-over. On the terminal, handOver gives the terminal back to the command in its
/// normal state and takes it again afterwards; elsewhere it simply calls run.
struct CommandHost {
  /// Runs argv[0] with its arguments and waits for it; false when it cannot be started.
  std::function<bool(const std::vector<std::string>& argv)> runCommand =
      [](const std::vector<std::string>&) { return false; };
  /// Once the command is over: throws when a stop was requested while it ran.
  std::function<void()> throwIfStopped = [] {};
  std::function<void(const std::function<void()>& run)> handOver =
      [](const std::function<void()>& run) { run(); };
};

/// The longest line a pause prompt keeps: a buffer of 128 characters, its line end included.
inline constexpr std::size_t pauseLineLength = 127;

/// Shows `text` (code page 866) on a line of its own, waits for one line of input (a CR or LF
/// inside it ends it there) and runs it as a command when, after trailing blanks and tabs are
/// cut, two or more characters remain.
/// The command's outcome is ignored. The console's open-line state is left as it was.
void pausePrompt(Console& console, std::string_view text, const CommandHost& commands);

/// Shows `text` on a line of its own: the end of the run. The caller then ends the process.
void stopProgram(Console& console, std::string_view text);

}  // namespace orma
