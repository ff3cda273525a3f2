// A small program around a Terminal session, run by the session tests (in a pseudo-terminal)
// and by hand in real terminals. The first argument names what it does:
//   text     shows a text screen and ends normally
//   throw    shows a text screen and ends by an exception
//   abort    shows a text screen and aborts
//   exit     shows a text screen and calls exit(3)
//   read     reads lines until the end of input; after the session prints each as hex
//   second   shows a text screen and tries to open a second session beside it
//   command  reads lines until the end of input, running each with sh -c in the normal screen
//   graphics draws the chart in mode 18, reads lines at its prompt, then text mode
//   demo     the chart-like picture with labels and a prompt, then a text screen, for the eye
//   palette  a row of 16 full blocks, one in each palette colour, from column 1 of row 3; then
//            reads one line
//   stream   stream mode: copies input lines to output as hex, then writes the argument text
//   stream-exit  the same, then calls exit(0) with the output not yet sent
//   winsize FILE writes the terminal's size as the kernel has it into FILE (rows, columns,
//            pixels across, pixels down) and ends, without a session
// After a session the outcome stands on the normal screen: "lines:", "stopped by signal N",
// "error: ...".
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/display_chart.hpp"
#include "display/display_facility.hpp"
#include "records/cp866.hpp"
#include "terminal/command.hpp"
#include "terminal/session.hpp"
#include "terminal/signals.hpp"
#include "terminal/stream.hpp"

namespace {

using namespace orma;

std::string hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (const char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    out += two;
  }
  return out.empty() ? "-" : out;
}

void textScreen(DisplayFacility& d) {
  d.setBackgroundColour(Colour::blue);
  d.setTextColour(Colour::white);
  d.clearScreen();
  d.setTextPosition(2, 10);
  d.showText("ПРОГРАММА РАСЧЕТА ЗВУКОИЗОЛЯЦИИ"_cp);
  d.setTextColour(Colour::yellow);
  d.setTextPosition(4, 10);
  d.showText("┌────────┐ ▓▒░"_cp);
  d.setTextPosition(5, 10);
  d.showText("│ тест   │ \x01\x02\x03\x1b\x7f"_cp);
  d.setTextPosition(6, 10);
  d.showText("└────────┘"_cp);
  d.setTextColour(Colour::lightGrey);
  d.setTextPosition(24, 1);
}

void picture(DisplayFacility& d, bool labels) {
  drawChart(d);
  if (labels) {
    d.setTextWindow(1, 1, graphicsModeRows, screenColumns);
    d.setTextColour(Colour::lightMagenta);
    d.setTextPosition(4, 6);
    d.showText(std::string("R\0\0", 3));
    d.setTextColour(Colour::lightGrey);
    d.setTextPosition(6, 5);
    d.showText(std::string("60\0\0", 4));
    d.setTextPosition(27, 6);
    d.showText(std::string("100  125          250          500\0\0", 36));
    d.setTextColour(Colour::lightMagenta);
    d.setTextPosition(27, 78);
    d.showText(std::string("f\0\0", 3));
  } else {
    d.setTextPosition(28, 1);
  }
  showChartPrompt(d);
}

int session(const std::string& what) {
  DisplayFacility display;
  std::vector<std::string> lines;
  bool ended = false;
  {
    Terminal terminal(display);
    if (what == "read" || what == "text" || what == "throw" || what == "abort" || what == "exit" ||
        what == "command" || what == "second")
      textScreen(display);
    if (what == "palette") {
      textScreen(display);
      display.setBackgroundColour(Colour::black);
      display.setTextPosition(3, 1);
      for (int c = 0; c < 16; ++c) {
        display.setTextColour(c);
        display.showText("\xdb\xdb");
      }
      display.setTextPosition(24, 1);
      terminal.readLine();
    } else if (what == "text") {
      terminal.present();
    } else if (what == "second") {
      terminal.present();
      DisplayFacility other;
      Terminal second(other);
    } else if (what == "throw") {
      terminal.present();
      throw std::runtime_error("thrown on purpose");
    } else if (what == "abort") {
      terminal.present();
      std::abort();
    } else if (what == "exit") {
      terminal.present();
      std::exit(3);
    } else if (what == "read") {
      while (std::optional<std::string> line = terminal.readLine()) lines.push_back(*line);
      ended = true;
    } else if (what == "command") {
      while (std::optional<std::string> line = terminal.readLine()) {
        lines.push_back(*line);
        terminal.handOver([&] { runCommand({"sh", "-c", *line}); });
      }
      ended = true;
    } else if (what == "graphics" || what == "demo") {
      picture(display, what == "demo");
      while (std::optional<std::string> line = terminal.readLine()) {
        lines.push_back(*line);
        if (line->empty()) break;
      }
      display.setScreenMode(startupMode);
      if (what == "demo") {
        textScreen(display);
        if (std::optional<std::string> line = terminal.readLine()) lines.push_back(*line);
      } else {
        display.showText("back in text mode"_cp);
        terminal.readLine();
      }
    }
  }
  std::printf("lines:");
  for (const std::string& line : lines) std::printf(" %s", hex(line).c_str());
  std::printf("%s\n", ended ? " end" : "");
  return 0;
}

int stream(const char* text, bool exitUnsent) {
  StreamOutput output;
  StreamInput input(output);
  while (std::optional<std::string> line = input.readLine()) output.write(hex(*line) + "\n");
  if (text != nullptr) output.write(cp866FromUtf8(text));
  if (exitUnsent) std::exit(0);
  output.flush();
  return 0;
}

int windowSize(const char* file) {
  winsize size{};
  if (file == nullptr || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 1;
  // Written aside and renamed, so that a reader never sees half of it.
  const std::string aside = std::string(file) + ".part";
  std::FILE* out = std::fopen(aside.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d %d %d %d\n", size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel);
  if (std::fclose(out) != 0) return 1;
  return std::rename(aside.c_str(), file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  const std::string what = argc > 1 ? argv[1] : "text";
  installSignalHandlers();
  try {
    if (what == "winsize") return windowSize(argc > 2 ? argv[2] : nullptr);
    if (what == "stream" || what == "stream-exit")
      return stream(argc > 2 ? argv[2] : nullptr, what == "stream-exit");
    return session(what);
  } catch (const Interrupted& stop) {
    std::printf("stopped by signal %d\n", stop.signal);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
