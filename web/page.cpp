// The program in a web page: the screen model painted into the page's canvas, keys typed into
// the page echoed into it, commands typed at a pause prompt given to the page, and the files of
// the working folder (in memory) as the page shows them. The other end of every call into the
// page is Module.page in page.js; the working folder is the current directory, which the page
// sets up before a run.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "display/display_facility.hpp"
#include "display/screen_pixels.hpp"
#include "records/records.hpp"
#include "web/file_text.hpp"
#include "web/typed_command.hpp"
#include "web/typed_line.hpp"

// ---------------------------------------------------------------- calls into the page

// The screen's pixels as RGBA, and the cursor's cell (row and column from 1) in the colour it
// is drawn in.
EM_JS(void, pagePaint,
      (const std::uint8_t* rgba, int width, int height, int row, int column, int red, int green,
       int blue),
      {
        Module.page.paint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, row,
                          column, [ red, green, blue ]);
      });
// The next byte typed and not yet taken, or -1.
EM_JS(int, pageKeyByte, (), { return Module.page.keyByte(); });
// Returns once a byte has been typed.
EM_ASYNC_JS(void, pageWaitForKeys, (), { await Module.page.keysTyped(); });
// The run waits at a console read, the `reads`-th of the run.
EM_JS(void, pageReading, (int reads), { Module.page.reading(reads); });
// Opens the catalogue editor; returns once it is closed.
EM_ASYNC_JS(void, pageEditCatalogue, (), { await Module.page.editCatalogue(); });

namespace orma {

namespace {

/// The screen model painted into the page.
class PagePainter {
 public:
  explicit PagePainter(const DisplayFacility& display) : display_(display) {}

  void paint() {
    renderScreen(display_, screen_);
    rgba_.resize(screen_.pixels.size() * 4);
    std::uint8_t* out = rgba_.data();
    for (const std::uint8_t index : screen_.pixels) {
      const auto& rgb = vgaPalette[index & 15];
      *out++ = rgb[0];
      *out++ = rgb[1];
      *out++ = rgb[2];
      *out++ = 0xFF;
    }
    const int row = display_.row(), column = display_.column();
    const auto& cursor = vgaPalette[display_.cells().at(row, column).foreground & 15];
    pagePaint(rgba_.data(), screen_.width, screen_.height, row, column, cursor[0], cursor[1],
              cursor[2]);
  }

 private:
  const DisplayFacility& display_;
  IndexedImage screen_;
  std::vector<std::uint8_t> rgba_;
};

/// Console input typed into the page: the screen is painted, then the keys are taken as they
/// come, each batch echoed and painted at once.
class PageKeyboard final : public ConsoleSource {
 public:
  PageKeyboard(DisplayFacility& display, PagePainter& painter)
      : painter_(painter), line_(display) {}

  std::optional<std::string> readLine() override {
    painter_.paint();
    pageReading(++reads_);
    for (;;) {
      int byte = pageKeyByte();
      if (byte < 0) {
        pageWaitForKeys();
        continue;
      }
      for (; byte >= 0; byte = pageKeyByte()) {
        switch (line_.feed(static_cast<unsigned char>(byte))) {
          case TypedLine::State::typing: break;
          case TypedLine::State::entered: painter_.paint(); return line_.take();
          case TypedLine::State::ended: painter_.paint(); return std::nullopt;
        }
      }
      painter_.paint();
    }
  }

 private:
  PagePainter& painter_;
  TypedLine line_;
  int reads_ = 0;
};

/// Commands typed at a pause prompt: a line naming the catalogue opens the page's catalogue
/// editor and the run waits until it is closed; any other line runs nothing.
CommandHost pageCommands() {
  CommandHost host;
  host.runCommand = [](const std::vector<std::string>& argv) {
    if (argv.empty() || !namesCatalogue(argv.back())) return false;
    pageEditCatalogue();
    return true;
  };
  return host;
}

/// Typed lines from a script, echoed as the page echoes keys; the run is not painted.
class ScriptedKeyboard final : public ConsoleSource {
 public:
  ScriptedKeyboard(DisplayFacility& display, std::string_view script)
      : line_(display), script_(script) {}

  std::optional<std::string> readLine() override {
    while (!script_.empty()) {
      const auto byte = static_cast<unsigned char>(script_.front());
      script_.remove_prefix(1);
      if (line_.feed(byte) == TypedLine::State::entered) return line_.take();
    }
    return std::nullopt;
  }

 private:
  TypedLine line_;
  std::string_view script_;
};

// The texts the exports below hand the page, kept until their next call.
std::string failureText;
std::string fileText;

// Through C's streams: the C++ ones would bring the whole of locales into the page.
std::string readWholeFile(const char* name) {
  std::string bytes;
  if (std::FILE* file = std::fopen(name, "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

bool writeWholeFile(const char* name, std::string_view bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

}  // namespace orma

using namespace orma;

/// One whole run in the page, from the title screen to the stop: 0 after the stop, 1 after a
/// failure, whose message orma_failure() then gives. Called again for a new run.
extern "C" EMSCRIPTEN_KEEPALIVE int orma_run() {
  failureText.clear();
  DisplayFacility display;
  PagePainter painter(display);
  ScreenSink sink(display);
  PageKeyboard keyboard(display, painter);
  Console console(sink, keyboard);
  Program program{display, console, pageCommands()};
  try {
    runProgram(program);
    console.finish();
    painter.paint();
    return 0;
  } catch (const StopError& e) {
    failureText = utf8FromTextFile(e.what());
  } catch (const std::exception& e) {
    // Nothing the run itself raises; still say what happened.
    failureText = std::string("\r\n") + e.what() + "\r\n";
  }
  painter.paint();
  return 1;
}

/// The message of the last run's failure as the error output shows it, UTF-8; empty after a
/// stop.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orma_failure() { return failureText.c_str(); }

/// A whole run answered from `script` (UTF-8, each answer ended by CR), without painting: how
/// long the program itself takes in the page. 0 after the stop, 1 after a failure.
extern "C" EMSCRIPTEN_KEEPALIVE int orma_scripted_run(const char* script) {
  DisplayFacility display;
  ScreenSink sink(display);
  ScriptedKeyboard keyboard(display, script);
  Console console(sink, keyboard);
  Program program{display, console};
  try {
    runProgram(program);
    console.finish();
    return 0;
  } catch (const StopError&) {
    return 1;
  }
}

/// A text file of the working folder as UTF-8 (empty when it cannot be read).
extern "C" EMSCRIPTEN_KEEPALIVE const char* orma_text_file(const char* name) {
  fileText = utf8FromTextFile(readWholeFile(name));
  return fileText.c_str();
}

/// Writes UTF-8 text as a code page 866 text file of the working folder: 0, or 1 when it cannot.
extern "C" EMSCRIPTEN_KEEPALIVE int orma_write_text_file(const char* name, const char* utf8) {
  return writeWholeFile(name, textFileFromUtf8(utf8)) ? 0 : 1;
}
