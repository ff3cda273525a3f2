/*
 * Carries one parsed command line through to an exit status. The arguments become a Command
 * variant, and the visitor picks the handler for the alternative it holds. Help, version and calc
 * collect their text in a shared StandardOutput that is sent after the handler returns, table
 * passes rows on while it is still computing, and chart writes a PNG file instead. Failures travel
 * as exceptions: a usage error ends the run before a handler starts, and a StopError is reported
 * after whatever output was collected.
 */
#include "main/commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "chart/chart.hpp"
#include "display/display_facility.hpp"
#include "display/png.hpp"
#include "main/command_line.hpp"
#include "main/installed_files.hpp"
#include "main/progress.hpp"
#include "main/table.hpp"
#include "main/wall_output.hpp"
#include "records/catalogue.hpp"
#include "records/records.hpp"
#include "terminal/signals.hpp"

namespace orma {

namespace {

constexpr std::string_view helpPointer = "Try 'orma --help' for more information.\n";

/// Standard output, collected and sent in large pieces; a refused write is the console's
/// run-time error, as in the interactive run.
class StandardOutput {
 public:
  ~StandardOutput() {
    // An exception leaving a destructor would terminate the process, so it stops here;
    // runCommandLine flushes explicitly to have a refused write reported.
    try {
      flush();
    } catch (...) {
      // Only reached after a failure already reported.
    }
  }
  std::string& text() { return text_; }
  // The buffer is emptied before the write is tried, so text that was refused is not sent again by
  // a later flush or by the destructor.
  void flush() { send(std::exchange(text_, std::string())); }
  /// Sends what is collected, then `text`.
  void write(std::string_view text) {
    flush();
    send(text);
  }

 private:
  static void send(std::string_view text) {
    // Empty text makes no system call, so a command that prints nothing, such as chart, does not
    // fail on an unusable standard output.
    if (!text.empty() && !writeAll(STDOUT_FILENO, text))
      throw RunTimeError(
          Failure::writeRefused, "WRITE", "CON",
          std::string("the system refused to write to standard output: ") + std::strerror(errno));
  }

  std::string text_;
};

MaterialCatalog catalogueOf(const std::optional<std::string>& path) {
  MaterialCatalog catalog;
  readMaterialCatalog(path ? *path : defaultCatalogue(), catalog);
  return catalog;
}

int help(StandardOutput& out) {
  out.text() += usageText();
  return 0;
}

int version(StandardOutput& out) {
  out.text() += "orma " + std::string(programVersion()) + "\n";
  return 0;
}

int calc(const CalcCommand& command, StandardOutput& out) {
  const MaterialCatalog catalog = catalogueOf(command.catalogue);
  const WallResult wall = calculateWall(catalog, command.material, command.h);
  switch (command.format) {
    case OutputFormat::text: out.text() += wallText(wall); break;
    case OutputFormat::json:
      appendJsonObject(out.text(), wall);
      out.text() += '\n';
      break;
    case OutputFormat::csv:
      appendCsvHeader(out.text());
      appendCsvRow(out.text(), wall);
      break;
  }
  return 0;
}

int table(const TableCommand& command, StandardOutput& out) {
  const MaterialCatalog catalog = catalogueOf(command.catalogue);
  // The bar's total is in walls: 3 materials at 5 thicknesses make 15.
  TableProgress progress(static_cast<std::int64_t>(command.materials.size()) *
                         command.thicknesses.count);
  const bool outputOnTerminal = ::isatty(STDOUT_FILENO) == 1;
  // The bar goes when `progress` does, on a failure too.
  writeTable(catalog, command,
             TableSink{.send =
                           [&](std::string& text) {
                             if (outputOnTerminal) progress.clear();  // rows not into the bar
                             out.write(text);
                             // Emptied once sent, so that rows already written do not go out again
                             // with the next piece.
                             text.clear();
                           },
                       .advance = [&](std::int64_t done) { progress.advance(done); }});
  return 0;
}

/// Writes `bytes` to a new file at `path` (replacing one that is there).
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    throw RunTimeError(
        Failure::openFailed, "OPEN", path,
        "the file can be neither opened nor created: " + std::string(std::strerror(errno)));
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool written = writeAll(fd, view);
  // Kept before close, which may overwrite errno with a reason of its own.
  const int error = errno;
  // A failed close is reported when the write succeeded; otherwise the earlier write error below
  // is the one to tell.
  if (::close(fd) != 0 && written)
    throw RunTimeError(
        Failure::writeRefused, "CLOSE", path,
        "the system did not confirm that " + path + " was written: " + std::strerror(errno));
  if (!written)
    throw RunTimeError(Failure::writeRefused, "WRITE", path,
                       "the system refused to write " + path + ": " + std::strerror(error));
}

int chart(const ChartCommand& command) {
  const MaterialCatalog catalog = catalogueOf(command.catalogue);
  const WallResult wall = calculateWall(catalog, command.material, command.h);
  DisplayFacility display;
  drawChartPicture(display, wall.result.R);
  // The picture is encoded before writeFile opens the path with O_TRUNC, so a failure up to that
  // point leaves an existing file as it was.
  writeFile(command.output, encodePng(display.framebuffer()));
  return 0;
}

void writeError(std::string_view text) {
  // Written by length, because a string_view need not end in a null character.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string_view programVersion() { return ORMA_VERSION; }

int runCommandLine(std::span<const std::string_view> arguments) {
  Command command;
  try {
    command = parseCommandLine(arguments);
  } catch (const UsageError& e) {
    writeError(std::string(e.what()) + "\n" + std::string(helpPointer));
    return 2;
  }

  // Declared outside the try block so that the handler below can still flush what was collected.
  StandardOutput out;
  try {
    const int status = std::visit(
        [&out](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, HelpRequest>) {
            return help(out);
          } else if constexpr (std::is_same_v<C, VersionRequest>) {
            return version(out);
          } else if constexpr (std::is_same_v<C, CalcCommand>) {
            return calc(c, out);
          } else if constexpr (std::is_same_v<C, TableCommand>) {
            return table(c, out);
          } else {
            // ChartCommand is the alternative left; a new one added to Command would land here and
            // fail to compile until it gets its own branch.
            return chart(c);
          }
        },
        command);
    // Flushed inside the try block, so a refused write gives status 1 rather than being swallowed
    // by the destructor.
    out.flush();
    return status;
  } catch (const StopError& e) {
    // The rows done before the failure go out first, then the message.
    try {
      out.flush();
    } catch (const StopError&) {
      // Standard output is gone; the first failure is the one to tell.
    }
    writeError(e.what());
    return 1;
  }
}

}  // namespace orma
