/*
 * Keeps a typed line and its echo in step: each byte added to the line takes one cell on the
 * screen, and each byte removed blanks one.
 */
#include "terminal/echo.hpp"

#include <string_view>

namespace orma {

void echoTyped(DisplayFacility& display, char code) {
  // A tab shown as one blank can be undone by a single step back in eraseTyped().
  display.consoleWrite(std::string_view(code == '\t' ? " " : &code, 1));
}

void eraseTyped(DisplayFacility& display) {
  const int row = display.row(), column = display.column();
  if (column > 1) {
    display.consoleWrite("\b \b");
  } else if (row > 1) {
    // The character stands at the end of the row above (the line wrapped after it).
    const int last = display.cells().columns();
    display.setTextPosition(row - 1, last);
    display.consoleWrite(" ");
    // Writing the blank moved the position on, so it is set again.
    display.setTextPosition(row - 1, last);
  }
}

LineStep typeKey(DisplayFacility& display, std::string& line, const Key& key) {
  switch (key.kind) {
    case Key::Kind::character:
      line += key.code;
      echoTyped(display, key.code);
      break;
    case Key::Kind::backspace:
      // Without this check Backspace would erase what stood before the typed text.
      if (!line.empty()) {
        line.pop_back();
        eraseTyped(display);
      }
      break;
    case Key::Kind::enter: display.consoleWrite("\r\n"); return LineStep::entered;
    case Key::Kind::endOfInput: return LineStep::ended;
    case Key::Kind::interrupt:
    case Key::Kind::repaint: break;
  }
  return LineStep::typing;
}

}  // namespace orma
