// The terminal session's way back on every exit path: normal, exit(), and the signals that end
// the process. Part of the session library.
#pragma once

#include <string_view>

namespace orma::signals {

/// The bytes that give the normal screen back: colours reset, cursor shown, main screen.
inline constexpr std::string_view leaveSequence = "\x1b[0m\x1b[?25h\x1b[?1049l";
/// Sixel display mode (80) reset, so that sixel images are placed at the cursor; and set again.
inline constexpr std::string_view sixelDisplayOff = "\x1b[?80l";
inline constexpr std::string_view sixelDisplayOn = "\x1b[?80h";

/// Async-signal-safe: gives the terminal back as the session found it (its saved modes, any
/// images deleted, sixel display mode set again where it was), when the session's modes are in
/// force. They count as in force until the end, so that a SIGTSTP meanwhile waits instead of
/// stopping half-way.
void restoreTerminalNow();

/// Catches the ending signals (see endingSignals) for restoreTerminalNow(), then lets each end
/// the process as it would have; also restores at exit().
void holdEndingSignals();
/// Gives the ending signals back their dispositions of before.
void releaseEndingSignals();

}  // namespace orma::signals
