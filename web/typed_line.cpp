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
  // An interrupt or a repaint does nothing: a page has no Ctrl-C of its own (it copies there),
  // and its canvas always shows the whole screen.
  state_ = typeKey(display_, line_, *key);
  return state_;
}

std::string TypedLine::take() {
  state_ = State::typing;
  return std::exchange(line_, {});
}

}  // namespace orma
