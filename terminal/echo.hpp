// The echo of typed keys into the screen model, as the PC console echoes them, and the typing
// of a line key by key; no I/O. The terminal session and the browser page both type through it.
#pragma once

#include <string>

#include "display/display_facility.hpp"
#include "terminal/keys.hpp"

namespace orma {

/// Shows one typed character (code page 866) at the text position in the cells' colours; a tab
/// shows as a blank.
void echoTyped(DisplayFacility& display, char code);

/// Takes the last typed character off the screen: a blank in its cell, the text position back
/// on it, also where the line wrapped after it.
void eraseTyped(DisplayFacility& display);

/// Where a line being typed stands after a key.
enum class LineStep {
  typing,   ///< the line goes on
  entered,  ///< Enter ended it
  ended,    ///< the end of input (what was typed of the line is dropped)
};

/// Types one key into `line` (code page 866) and its echo into the screen: a character is added
/// and shown, Backspace takes the last one back, Enter ends the line with CR LF on the screen,
/// the end of input ends it. An interrupt or a repaint is the caller's to handle: here it does
/// nothing.
LineStep typeKey(DisplayFacility& display, std::string& line, const Key& key);

}  // namespace orma
