/*
 * Asks a terminal what it can do and gathers its answers. The caller sends the query once, then
 * passes each escape sequence it reads to take(), which records what a reply tells and returns
 * false for anything else, so that keys typed meanwhile can be handled as keys. The device
 * attributes reply closes the exchange; protocol() gives its final answer only from then on.
 */
#include "display/graphics_protocol.hpp"

#include <string_view>
#include <vector>

namespace orma {

namespace {

bool startsWith(const char* s, std::string_view prefix) {
  return s != nullptr && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// Empty fields are kept, so positions stay meaningful: "2::1" gives "2", "" and "1". The parts are
// views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) return parts;
    at = next + 1;
  }
}

// True when the parameters of a device attributes reply ("62;4;6") list 4 after the class.
bool listsSixel(std::string_view parameters) {
  const std::vector<std::string_view> fields = split(parameters, ';');
  // Field 0 is the terminal class, so a 4 there is not the sixel feature.
  for (std::size_t i = 1; i < fields.size(); ++i)
    if (fields[i] == "4") return true;
  return false;
}

// True when SGR parameters ("0;48;2;1;2;3" or "0;48:2::1:2:3") hold the background 1, 2, 3.
bool holdsTheAskedColour(std::string_view parameters) {
  const std::vector<std::string_view> fields = split(parameters, ';');
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].substr(0, 5) == "48:2:") {
      const std::vector<std::string_view> sub = split(fields[i], ':');
      const std::size_t n = sub.size();
      // Counted from the end because a colour space field, possibly empty, may stand before the
      // components: "48:2:1:2:3" has 5 parts, "48:2::1:2:3" has 6.
      if (n >= 5 && sub[n - 3] == "1" && sub[n - 2] == "2" && sub[n - 1] == "3") return true;
    } else if (fields[i] == "48" && i + 4 < fields.size() && fields[i + 1] == "2" &&
               fields[i + 2] == "1" && fields[i + 3] == "2" && fields[i + 4] == "3") {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view terminalQuery() {
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
         "\x1b[?80$p"                                  // sixel display mode
         "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"       // 24-bit colour, asked back
         "\x1bP+q5463;524742\x1b\\"                    // Tc, RGB
         "\x1b[c";                                     // device attributes
}

bool TerminalReplies::take(std::string_view s) {
  if (complete || s.size() < 3 || s[0] != '\x1b') return false;
  const std::string_view st = "\x1b\\";
  if (s[1] == '[' && s[2] == '?') {
    const std::string_view body = s.substr(3);
    if (!body.empty() && body.back() == 'c') {  // device attributes: ESC [ ? class ; features c
      complete = true;
      sixel = listsSixel(body.substr(0, body.size() - 1));
      return true;
    }
    if (body.size() >= 6 && body.substr(0, 3) == "80;" && body.substr(body.size() - 2) == "$y") {
      const char state = body[3];  // ESC [ ? 80 ; state $ y
      // Six characters, as in "80;2$y", mean a one-digit state; any other length or digit is still
      // taken as a reply but leaves 0.
      sixelDisplayMode = body.size() == 6 && (state == '1' || state == '2') ? state - '0' : 0;
      return true;
    }
    return false;
  }
  if (s.size() < 4 || s.substr(s.size() - 2) != st) return false;
  const std::string_view body = s.substr(2, s.size() - 4);
  if (s[1] == '_' && body.substr(0, 1) == "G") {
    // An error answer is also taken, so it does not reach the caller as input; `kitty` just stays
    // false.
    if (body.find(";OK") != std::string_view::npos) kitty = true;
    return true;
  }
  if (s[1] == 'P' && body.size() >= 3 && body.substr(1, 2) == "$r") {  // SGR asked back
    // The leading 1 marks a valid report. The final m is checked first, which also rules out a
    // bare "1$r", too short for the size - 4 that strips "1$r" and the m.
    if (body[0] == '1' && body.back() == 'm')
      trueColour = trueColour || holdsTheAskedColour(body.substr(3, body.size() - 4));
    return true;
  }
  if (s[1] == 'P' && body.size() >= 3 && body.substr(1, 2) == "+r") {  // a capability
    if (body[0] == '1') trueColour = true;
    return true;
  }
  return false;
}

GraphicsProtocol TerminalReplies::protocol() const {
  return kitty   ? GraphicsProtocol::kitty
         : sixel ? GraphicsProtocol::sixel
                 : GraphicsProtocol::braille;
}

bool insideMultiplexer(const char* tmux, const char* sty, const char* term) {
  return (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0') ||
         startsWith(term, "screen") || startsWith(term, "tmux");
}

}  // namespace orma
