// The interactive run: the program as it starts without arguments.
#pragma once

namespace orma {

/// Runs the whole dialogue, on the terminal or in stream mode, and returns the exit status:
/// 0 after the stop message, 1 after a run-time error. A stop signal ends the process by that
/// signal.
int runInteractive();

}  // namespace orma
