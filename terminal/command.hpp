// The system's command runner: starts a command and waits for it, as a shell would.
#pragma once

#include <string>
#include <vector>

namespace orma {

/// Runs argv[0] (looked up along PATH) with its arguments and waits for it. False when it cannot
/// be started. The command's outcome is not reported. While it runs, SIGINT and SIGQUIT are
/// left to the command (as a shell leaves Ctrl-C to the command it waits for); SIGTERM and
/// SIGHUP are passed on to it and stay recorded, for throwIfInterrupted() afterwards. The
/// command starts with no signal blocked and every signal at its default, except those this
/// process was started with ignored: they stay ignored, as a shell passes them on (interrupt,
/// job control and fault signals aside, which the command always gets at their default).
/// Needs installSignalHandlers() for the stop signals to be recorded and passed on.
bool runCommand(const std::vector<std::string>& argv);

}  // namespace orma
