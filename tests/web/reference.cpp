// The native side of the page's tests: the program's own model runs the answers read from
// standard input (one a line, UTF-8; a DEL byte is Backspace), typed key by key as the page
// types them, and at every wait the screen's pixels are written as PNG, once while the program
// waits and once with the answer typed, before its Enter:
//
//   orma_web_reference FOLDER [EDITED]
//
// FOLDER receives NN-waiting.png, NN-typed.png, final.png, run.json (what was written, with the
// text positions, the end of the run and a failure's message) and run/, the working folder,
// with RES after a whole run. The run starts with the shipped catalogue; a command naming DAT1
// typed at a pause puts the catalogue EDITED in its place, as the page's editor does.
#include <png.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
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

#ifndef ORMA_SOURCE_DIR_DEFAULT
#error "ORMA_SOURCE_DIR_DEFAULT must name the source folder"
#endif

namespace {

namespace fs = std::filesystem;
using namespace orma;

void writePicture(const IndexedImage& pixels, const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.width);
  image.height = static_cast<png_uint_32>(pixels.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(vgaPalette.size());
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.pixels.data(), pixels.width,
                               vgaPalette.data()))
    throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

std::string jsonText(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

/// The screen at one moment, written as `name`.png.
class Shots {
 public:
  explicit Shots(fs::path folder) : folder_(std::move(folder)) {}

  std::string shoot(const DisplayFacility& display, const std::string& name) {
    writePicture(screenPixels(display), folder_ / (name + ".png"));
    return "{\"png\": " + jsonText(name + ".png") + ", \"row\": " + std::to_string(display.row()) +
           ", \"column\": " + std::to_string(display.column()) +
           ", \"graphics\": " + (display.graphicsMode() ? "true" : "false") + "}";
  }

 private:
  fs::path folder_;
};

/// The answers typed into the model, a shot of every wait.
class ReferenceKeyboard final : public ConsoleSource {
 public:
  ReferenceKeyboard(DisplayFacility& display, Shots& shots, std::vector<std::string> answers)
      : display_(display), shots_(shots), answers_(std::move(answers)), line_(display) {}

  std::optional<std::string> readLine() override {
    const std::size_t wait = waits.size();
    const std::string number = (wait < 9 ? "0" : "") + std::to_string(wait + 1);
    std::string record = "{\"waiting\": " + shots_.shoot(display_, number + "-waiting");
    if (wait >= answers_.size()) {  // the answers are over: the end of input
      waits.push_back(record + "}");
      return std::nullopt;
    }
    for (const char byte : answers_[wait]) line_.feed(static_cast<unsigned char>(byte));
    record += ", \"keys\": " + jsonText(answers_[wait]) +
              ", \"typed\": " + shots_.shoot(display_, number + "-typed") + "}";
    waits.push_back(record);
    if (line_.feed('\r') != TypedLine::State::entered)
      throw std::logic_error("an answer must not end the input");
    return line_.take();
  }

  std::vector<std::string> waits;

 private:
  DisplayFacility& display_;
  Shots& shots_;
  std::vector<std::string> answers_;
  TypedLine line_;
};

/// Commands typed at a pause: one naming the catalogue replaces it with `edited`.
CommandHost editingCommands(const std::optional<fs::path>& edited) {
  CommandHost host;
  host.runCommand = [edited](const std::vector<std::string>& argv) {
    if (!edited || argv.empty() || !namesCatalogue(argv.back())) return false;
    fs::copy_file(*edited, "DAT1", fs::copy_options::overwrite_existing);
    return true;
  };
  return host;
}

int reference(const fs::path& folder, const std::optional<fs::path>& edited) {
  std::vector<std::string> answers;
  for (std::string line; std::getline(std::cin, line);) answers.push_back(line);

  const fs::path work = folder / "run";
  fs::create_directories(work);
  fs::copy_file(fs::path(ORMA_SOURCE_DIR_DEFAULT) / "data" / "DAT1", work / "DAT1",
                fs::copy_options::overwrite_existing);
  fs::remove(work / "RES");
  const fs::path previous = fs::current_path();
  fs::current_path(work);

  Shots shots(folder);
  DisplayFacility display;
  ScreenSink sink(display);
  ReferenceKeyboard keyboard(display, shots, answers);
  Console console(sink, keyboard);
  Program program{display, console, editingCommands(edited)};
  int status = 0;
  std::string failure;
  try {
    runProgram(program);
    console.finish();
  } catch (const StopError& e) {
    status = 1;
    failure = utf8FromTextFile(e.what());
  }
  fs::current_path(previous);

  std::string json = "{\"status\": " + std::to_string(status) +
                     ", \"failure\": " + jsonText(failure) + ", \"waits\": [";
  for (std::size_t i = 0; i < keyboard.waits.size(); ++i)
    json += (i == 0 ? "\n  " : ",\n  ") + keyboard.waits[i];
  json += "],\n \"final\": " + shots.shoot(display, "final") + "}\n";
  std::FILE* out = std::fopen((folder / "run.json").c_str(), "wb");
  if (out == nullptr || std::fputs(json.c_str(), out) < 0 || std::fclose(out) != 0)
    throw std::runtime_error("cannot write " + (folder / "run.json").string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: orma_web_reference FOLDER [EDITED] < answers\n", stderr);
    return 2;
  }
  try {
    const fs::path folder = fs::absolute(argv[1]);
    const std::optional<fs::path> edited =
        argc == 3 ? std::optional(fs::absolute(argv[2])) : std::nullopt;
    fs::create_directories(folder);
    return reference(folder, edited);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orma_web_reference: %s\n", e.what());
    return 1;
  }
}
