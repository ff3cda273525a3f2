// One console line typed key by key into the screen model: what the page sends as a terminal
// would (UTF-8 text, CR for Enter, DEL for Backspace, Ctrl-D or Ctrl-Z for the end of input)
// decoded into keys and echoed as the terminal session echoes them. No I/O.
#pragma once

#include <cstddef>
#include <string>

#include "display/display_facility.hpp"
#include "terminal/echo.hpp"
#include "terminal/keys.hpp"

namespace orma {

class TypedLine {
 public:
  /// After entered, take() gives the line.
  using State = LineStep;

  explicit TypedLine(DisplayFacility& display) : display_(display) {}

  /// Takes one byte of typed input, echoing what it completes. After entered or ended the next
  /// byte starts a new line.
  State feed(unsigned char byte);
  /// The line Enter ended, code page 866, without its line end.
  std::string take();

 private:
  DisplayFacility& display_;
  KeyDecoder keys_;
  std::string line_;
  State state_ = State::typing;
};

}  // namespace orma
