// The interactive run: on a terminal the screen model is shown and typed into; otherwise the
// console dialogue runs over standard input and output.
#include "main/interactive_run.hpp"

#include <langinfo.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dialog/program.hpp"
#include "dialog/screen_sink.hpp"
#include "display/display_facility.hpp"
#include "display/frame.hpp"
#include "display/terminal_charset.hpp"
#include "failures/failure.hpp"
#include "main/installed_files.hpp"
#include "records/records.hpp"
#include "terminal/command.hpp"
#include "terminal/session.hpp"
#include "terminal/signals.hpp"
#include "terminal/stream.hpp"

namespace {

using namespace orma;

/// Console input typed at the terminal, echoed into the screen model.
class TerminalSource final : public ConsoleSource {
 public:
  explicit TerminalSource(Terminal& terminal) : terminal_(terminal) {}
  std::optional<std::string> readLine() override { return terminal_.readLine(); }

 private:
  Terminal& terminal_;
};

// Standard output or input refused by the system is a failed console transfer, reported with
// the codes the file channels give a refused write and a refused read.
/// Runs one transfer on standard output or input; its failure becomes the console's run-time
/// error for `operation` with the system's reason.
template <class Transfer>
auto consoleTransfer(Failure failure, std::string_view operation, Transfer transfer) {
  try {
    return transfer();
  } catch (const std::runtime_error& e) {
    throw RunTimeError(failure, operation, "CON", e.what());
  }
}

class StreamSink final : public ConsoleSink {
 public:
  explicit StreamSink(StreamOutput& out) : out_(out) {}
  void write(std::string_view cp866) override {
    consoleTransfer(Failure::writeRefused, "WRITE", [&] { out_.write(cp866); });
  }
  void flush() {
    consoleTransfer(Failure::writeRefused, "WRITE", [&] { out_.flush(); });
  }
  StreamOutput& stream() { return out_; }

 private:
  StreamOutput& out_;
};

class StreamSource final : public ConsoleSource {
 public:
  explicit StreamSource(StreamSink& output) : output_(output), in_(output.stream()) {}
  /// The output so far goes out first, so that a failure of it is told apart from one of the
  /// read.
  std::optional<std::string> readLine() override {
    output_.flush();
    return consoleTransfer(Failure::endOfFile, "READ", [&] { return in_.readLine(); });
  }

 private:
  StreamSink& output_;
  StreamInput in_;
};

std::string signalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "SIG" + std::to_string(sig);
  }
}

/// Ends the process the way the signal itself would have, so the shell sees 128 + n.
[[noreturn]] void dieBySignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  std::_Exit(128 + sig);
}

/// Commands typed at a pause prompt run by the system's command runner; a stop signal recorded
/// meanwhile is thrown once the command is over.
CommandHost systemCommands() { return CommandHost{runCommand, throwIfInterrupted}; }

/// The failure message after all console output so far.
void writeError(StreamOutput& output, const std::string& message) {
  try {
    output.flush();
  } catch (const std::exception&) {
    // standard output is gone; the message still goes to the error output
  }
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
}

/// Runs the program. However the run ends, a console line still open gets its final CR LF
/// first; should that write fail too, what ended the run is what is reported.
void runToTheEnd(Program& program) {
  try {
    runProgram(program);
  } catch (...) {
    try {
      program.console.finish();
    } catch (const std::exception&) {
      // the console is gone; the end of the run is reported all the same
    }
    throw;
  }
  program.console.finish();
}

}  // namespace

namespace orma {

int runInteractive() {
  installSignalHandlers();
  // A file-size limit then refuses the write (and the run stops with its message) instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);

  StreamOutput output;
  const bool onTerminal = interactiveTerminal() && addressableTerminal(std::getenv("TERM"));
  // In stream mode nothing shows the screen: it keeps its cells but draws no pixels.
  DisplayFacility display(onTerminal ? DisplayFacility::Pixels::kept
                                     : DisplayFacility::Pixels::none);
  std::optional<Terminal> terminal;
  int stopSignal = 0;
  try {
    if (onTerminal) {
      // The terminal's character set is the locale's; everything else keeps the C locale.
      // Stream mode, whose bytes are UTF-8 whatever the locale, does not load it, nor does a
      // terminal whose locale means UTF-8 by its name alone.
      if (!localeKeepsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")))
        std::setlocale(LC_CTYPE, "");
      terminal.emplace(display);
      ScreenSink sink(display);
      TerminalSource source(*terminal);
      Console console(sink, source);
      CommandHost commands = systemCommands();
      commands.handOver = [&terminal](const std::function<void()>& run) {
        terminal->handOver(run);
      };
      Program program{display, console, commands, InstalledCatalogue(installedCatalogue)};
      runToTheEnd(program);
      terminal.reset();
      // The run's last screen goes with the terminal session; the stop message stays on the
      // normal screen.
      const TerminalCharset charset(::nl_langinfo(CODESET));
      const std::string message = charset.encode(utf8FromCp866(stopMessage)) + "\r\n";
      std::fputs(message.c_str(), stdout);
    } else {
      StreamSink sink(output);
      StreamSource source(sink);
      Console console(sink, source);
      Program program{display, console, systemCommands(), InstalledCatalogue(installedCatalogue)};
      runToTheEnd(program);
      sink.flush();
    }
    std::fflush(stdout);
    return 0;
  } catch (const StopError& e) {  // a run-time error or an arithmetic failure
    terminal.reset();
    writeError(output, e.what());
  } catch (const Interrupted& e) {
    terminal.reset();
    stopSignal = e.signal;
  } catch (const std::exception& e) {
    // Nothing the run itself can raise; still leave the terminal usable and say what happened.
    terminal.reset();
    writeError(output, std::string("\r\n") + e.what() + "\r\n");
  }
  if (stopSignal != 0) {
    writeError(output, "\r\nprogram stopped by signal " + signalName(stopSignal) + "\r\n");
    dieBySignal(stopSignal);
  }
  return 1;
}

}  // namespace orma
