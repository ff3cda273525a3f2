#include "terminal/echo.hpp"

#include <string_view>

namespace orma {

void echoTyped(DisplayFacility& display, char code) {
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
    display.setTextPosition(row - 1, last);
  }
}

}  // namespace orma
