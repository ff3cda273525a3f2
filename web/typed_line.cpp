#include "web/typed_line.hpp"

#include <utility>

#include "terminal/echo.hpp"

namespace orma {

TypedLine::State TypedLine::feed(unsigned char byte) {
  if (state_ != State::typing) {
    line_.clear();
    state_ = State::typing;
  }
  const std::optional<Key> key = keys_.feed(byte);
  if (!key) return state_;
  switch (key->kind) {
    case Key::Kind::character:
      line_ += key->code;
      echoTyped(display_, key->code);
      break;
    case Key::Kind::backspace:
      if (!line_.empty()) {
        line_.pop_back();
        eraseTyped(display_);
      }
      break;
    case Key::Kind::enter:
      display_.consoleWrite("\r\n");
      state_ = State::entered;
      break;
    case Key::Kind::endOfInput: state_ = State::ended; break;
    case Key::Kind::interrupt: break;  // a page has no Ctrl-C of its own: it copies there
    case Key::Kind::repaint: break;    // the canvas always shows the whole screen
  }
  return state_;
}

std::string TypedLine::take() {
  state_ = State::typing;
  return std::exchange(line_, {});
}

}  // namespace orma
