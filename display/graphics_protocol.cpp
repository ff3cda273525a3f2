#include "display/graphics_protocol.hpp"

#include <string_view>

namespace orma {

namespace {

constexpr char escape = '\x1b';

bool startsWith(const char* s, std::string_view prefix) {
  return s != nullptr && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// True when the parameters of a device attributes reply ("?62;4;6") list 4 after the class.
bool listsSixel(std::string_view parameters) {
  std::size_t at = parameters.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = parameters.find(';', at + 1);
    if (parameters.substr(
            at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1) == "4")
      return true;
    at = next;
  }
  return false;
}

}  // namespace

std::string_view graphicsQuery() {
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?80$p\x1b[c";
}

GraphicsProtocol GraphicsReplies::protocol() const {
  return kitty   ? GraphicsProtocol::kitty
         : sixel ? GraphicsProtocol::sixel
                 : GraphicsProtocol::braille;
}

GraphicsReplies readGraphicsReplies(std::string_view input) {
  GraphicsReplies replies;
  std::size_t i = 0;
  while (i < input.size()) {
    if (input[i] != escape) {
      replies.other += input[i++];
      replies.used = i;
      continue;
    }
    if (i + 1 >= input.size()) break;  // a lone ESC so far: wait for what follows
    if (input[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < input.size() && !(input[end] >= 0x40 && input[end] <= 0x7E)) ++end;
      if (end >= input.size()) break;
      const std::string_view sequence = input.substr(i, end + 1 - i);
      if (input[end] == 'c' && input[i + 2] == '?') {
        replies.complete = true;
        replies.sixel = listsSixel(sequence.substr(3, sequence.size() - 4));
      } else if (input[end] == 'y' && sequence.size() >= 8 &&
                 sequence.substr(sequence.size() - 2) == "$y" && sequence[2] == '?') {
        // A mode report: ESC [ ? mode ; state $ y
        const std::string_view report = sequence.substr(3, sequence.size() - 5);
        const std::size_t semicolon = report.find(';');
        const std::string_view mode = report.substr(0, semicolon);
        const int state = semicolon != std::string_view::npos && semicolon + 2 == report.size()
                              ? report[semicolon + 1] - '0'
                              : 0;
        if (mode == "80")
          replies.sixelDisplayMode = state == 1 || state == 2 ? state : 0;
        else
          replies.other += sequence;
      } else {
        replies.other += sequence;
      }
      i = end + 1;
    } else if (input[i + 1] == '_') {
      const std::size_t end = input.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) break;
      const std::string_view body = input.substr(i + 2, end - i - 2);
      if (body.substr(0, 1) == "G" && body.find(";OK") != std::string_view::npos)
        replies.kitty = true;
      else if (body.substr(0, 1) != "G")
        replies.other += input.substr(i, end + 2 - i);
      i = end + 2;
    } else {
      replies.other += input.substr(i, 2);
      i += 2;
    }
    replies.used = i;
    if (replies.complete) break;
  }
  return replies;
}

bool insideMultiplexer(const char* tmux, const char* sty, const char* term) {
  return (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0') ||
         startsWith(term, "screen") || startsWith(term, "tmux");
}

}  // namespace orma
