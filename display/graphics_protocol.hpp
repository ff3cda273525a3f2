// What a terminal shows, learnt by asking it: its means of showing the graphics picture and
// whether it takes 24-bit colour.
#pragma once

#include <string_view>

namespace orma {

/// How the graphics screen is shown.
enum class GraphicsProtocol { braille, sixel, kitty };

/// The question sent to the terminal at start: a kitty graphics query, the state of sixel
/// display mode (80, which would put every image at the top-left corner), a 24-bit background
/// set and asked back (DECRQSS of SGR) and undone, the "Tc" and "RGB" capabilities
/// (XTGETTCAP), then a request for the primary device attributes, which every terminal
/// answers, and last (so its reply ends the wait).
std::string_view terminalQuery();

/// What the terminal's replies to terminalQuery() tell, taken one whole escape sequence at a
/// time as the key decoder delimits them.
struct TerminalReplies {
  bool complete = false;  ///< the device attributes have come: nothing more is awaited
  bool sixel = false;     ///< the device attributes list 4 (sixel graphics)
  bool kitty = false;     ///< the kitty query was answered OK
  /// The reported state of sixel display mode (80): 1 set, 2 reset, 0 not reported.
  int sixelDisplayMode = 0;
  /// The 24-bit colour came back as set, or "Tc" or "RGB" was reported.
  bool trueColour = false;

  /// Takes one escape sequence (from its ESC to its end); true when it is a reply to the
  /// query. Nothing is taken once the replies are complete.
  bool take(std::string_view sequence);
  /// The protocol to use: kitty, else sixel, else braille.
  GraphicsProtocol protocol() const;
};

/// True inside a terminal multiplexer, whose own answers say nothing of the terminal outside:
/// TMUX or STY set, or TERM beginning with "screen" or "tmux". Arguments may be null.
bool insideMultiplexer(const char* tmux, const char* sty, const char* term);

}  // namespace orma
