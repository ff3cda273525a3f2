// Which means of showing the graphics picture a terminal has, learnt by asking it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orma {

/// How the graphics screen is shown.
enum class GraphicsProtocol { braille, sixel, kitty };

/// The question sent to the terminal at start: a kitty graphics query, the state of sixel
/// display mode (80, which would put every image at the top-left corner), then a request for
/// the primary device attributes, which every terminal answers (so its reply ends the wait).
std::string_view graphicsQuery();

/// What the terminal's replies to graphicsQuery() tell.
struct GraphicsReplies {
  bool complete = false;  ///< the device attributes have come: nothing more is awaited
  bool sixel = false;     ///< the device attributes list 4 (sixel graphics)
  bool kitty = false;     ///< the kitty query was answered OK
  /// The reported state of sixel display mode (80): 1 set, 2 reset, 0 not reported.
  int sixelDisplayMode = 0;
  std::string other;     ///< input that belongs to no reply (keys typed meanwhile), in order
  std::size_t used = 0;  ///< bytes taken; the rest is the start of an unfinished sequence

  /// The protocol to use: kitty, else sixel, else braille.
  GraphicsProtocol protocol() const;
};

/// Reads the replies in `input`, the bytes received so far.
GraphicsReplies readGraphicsReplies(std::string_view input);

/// True inside a terminal multiplexer, whose own answers say nothing of the terminal outside:
/// TMUX or STY set, or TERM beginning with "screen" or "tmux". Arguments may be null.
bool insideMultiplexer(const char* tmux, const char* sty, const char* term);

}  // namespace orma
