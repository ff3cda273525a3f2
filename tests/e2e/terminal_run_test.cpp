// The real program in a real pseudo-terminal (tmux, 80 x 25): what the user sees at every pause,
// where the cursor waits, and that the terminal is handed back clean however the run ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "records/cp866.hpp"
#include "tests/e2e/run.hpp"
#include "tests/e2e/tmux.hpp"

namespace orma::e2e {
namespace {

using namespace std::chrono_literals;

/// The program in tmux. The shell around it keeps the terminal settings before and after, the
/// exit status, and (unless shown) the error output, then stays so the screen can be read. It
/// shares the program's process group, so it ignores the terminal's interrupts itself, as an
/// interactive shell would by running the program as a job of its own.
class TerminalRun {
 public:
  explicit TerminalRun(const Workplace& place, int rows = 25, bool errorOnScreen = false,
                       const std::string& environment = "")
      : place_(place),
        session_(place.path(), 80, rows,
                 "trap '' INT QUIT; unset COLORTERM; stty -g > .stty-before; " + environment + " " +
                     shellQuote(programPath()) + (errorOnScreen ? "" : " 2> .err") +
                     "; s=$?; stty -g > .stty-after; echo $s > .status; exec sleep 600") {}

  TmuxSession& tmux() { return session_; }

  /// Waits for the program to end and returns its exit status.
  int status() {
    for (int i = 0; i < 400 && !place_.exists(".status"); ++i) std::this_thread::sleep_for(50ms);
    return place_.exists(".status") ? std::atoi(place_.read(".status").c_str()) : -1;
  }
  std::string err() const { return place_.read(".err"); }
  /// The program's own process.
  int programPid() {
    const int shell = session_.panePid();
    for (int i = 0; i < 100; ++i) {
      const std::string pid = runShell("pgrep -P " + std::to_string(shell) + " -x orma");
      if (!pid.empty()) return std::atoi(pid.c_str());
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  /// After the end: the same terminal settings as before, the main screen, the cursor shown.
  void expectTerminalHandedBackClean() {
    EXPECT_EQ(place_.read(".stty-before"), place_.read(".stty-after"));
    EXPECT_NE(place_.read(".stty-before"), "");
  }
  std::string flags(const std::string& format) { return session_.format(format); }

 private:
  const Workplace& place_;
  TmuxSession session_;
};

bool cursorAt(const ShownScreen& s, int row, int column) {
  return s.cursorRow == row && s.cursorColumn == column;
}

int codePoints(const std::string& utf8) {
  int n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) detail::decodeUtf8(utf8, i);
  return n;
}

/// Waits until `text` stands at row, column; the screen is dumped when it does not.
::testing::AssertionResult shows(TmuxSession& t, int row, int column, const std::string& text) {
  ShownScreen last;
  const int length = codePoints(text);
  const bool ok = t.waitFor([&](const ShownScreen& s) {
    last = s;
    return s.text(row, column, length) == text;
  });
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected \"" << text << "\" at row " << row
                                       << ", column " << column << "; the screen:\n"
                                       << last.dump();
}

void expectColours(const ShownScreen& s, int row, int firstColumn, int lastColumn, int fg, int bg) {
  for (int c = firstColumn; c <= lastColumn; ++c) {
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(c));
    if (fg >= 0) {
      EXPECT_EQ(s.at(row, c).foreground, fg);
    }
    EXPECT_EQ(s.at(row, c).background, bg);
  }
}

TEST(TerminalRun, WholeRunShowsEveryScreenWhereItBelongs) {
  Workplace place;
  TerminalRun run(place);
  TmuxSession& t = run.tmux();

  // The title screen, scrolled up three rows while its pause waits.
  ASSERT_TRUE(shows(t, 1, 25, "КАФЕДРА АРХИТЕКТУРЫ ТЕРК"));
  ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\""));
  ShownScreen s = t.capture();
  EXPECT_TRUE(cursorAt(s, 25, 1)) << s.dump();
  expectColours(s, 1, 25, 48, 10, 0);
  expectColours(s, 21, 42, 79, -1, 7);  // the version band, light grey
  EXPECT_EQ(s.at(21, 44).foreground, 0);
  EXPECT_EQ(s.text(21, 42, 36), "  версия 1 * февраль  1994 (учебная)");
  t.press("Enter");

  // The information screen, scrolled up four rows; its prompt black on light grey.
  ASSERT_TRUE(shows(t, 24, 1, "                  ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ \"ENTER\" "));
  s = t.capture();
  EXPECT_EQ(s.text(2, 21, 30), "╔════════════════════════════╗");
  expectColours(s, 2, 21, 50, 13, 0);
  expectColours(s, 2, 51, 52, -1, 0);
  expectColours(s, 2, 53, 53, -1, 7);
  expectColours(s, 24, 19, 40, 0, 7);
  EXPECT_TRUE(cursorAt(s, 25, 1)) << s.dump();
  t.press("Enter");

  // Table 1, white on magenta, and its pause.
  ASSERT_TRUE(shows(t, 24, 1, "         ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\""));
  s = t.capture();
  EXPECT_EQ(s.text(10, 1, 73),
            " 1.│ ЖЕЛЕЗОБЕТОН    │    2500.    │        30.0      │      3500.       │");
  EXPECT_EQ(s.text(23, 1, 4), "14.│");
  expectColours(s, 10, 1, 80, 15, 5);
  EXPECT_TRUE(cursorAt(s, 25, 1)) << s.dump();
  t.press("Enter");

  // The material prompt; the number is typed on the line below it.
  ASSERT_TRUE(shows(t, 24, 10, "ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА КОНСТРУКЦИИ В ТАБЛ.1"));
  EXPECT_TRUE(cursorAt(t.capture(), 25, 1));
  // The pause's prompt, the line its (empty) answer was typed on, one empty line, the prompt.
  EXPECT_TRUE(shows(t, 21, 1, "         ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\""));
  EXPECT_EQ(t.capture().rowText(22) + t.capture().rowText(23), std::string(160, ' '));
  t.type("1");
  t.press("Enter");

  // The material block and the change box.
  ASSERT_TRUE(shows(t, 19, 17, "┌──────────────────────────────────────────────┐"));
  s = t.capture();
  EXPECT_EQ(s.text(12, 27, 25), "МАТЕРИАЛ  1   ЖЕЛЕЗОБЕТОН");
  EXPECT_EQ(s.text(14, 17, 48), "G, кг/м.куб             E, Па           Спр, м/с");
  EXPECT_EQ(s.text(15, 22, 41), "2500.             30.00000          3500.");
  EXPECT_EQ(s.text(20, 17, 48), "│        ВЫ ХОТИТЕ ВНЕСТИ ИЗМЕНЕНИЯ ?          │");
  EXPECT_EQ(s.text(22, 17, 48), "└──────────────────────────────────────────────┘");
  EXPECT_TRUE(cursorAt(s, 25, 1)) << s.dump();
  expectColours(s, 19, 1, 80, 15, 5);
  t.type("0");
  t.press("Enter");

  // The thickness prompt, its echo and the same change box.
  ASSERT_TRUE(shows(t, 24, 10, "ТОЛЩИНА КОНСТРУКЦИИ - h, [ м ] "));
  t.type(".12");
  t.press("Enter");
  ASSERT_TRUE(shows(t, 16, 10, "ТОЛЩИНА КОНСТРУКЦИИ h =  .12 [м]"));
  ASSERT_TRUE(shows(t, 19, 17, "┌──────────────────────────────────────────────┐"));
  t.type("0");
  t.press("Enter");

  // The chart in symbols: 25 of its 30 rows fit, the bottom ones, so the prompt (graphics row
  // 29) is on row 24 and the answer is typed on row 25.
  ASSERT_TRUE(shows(t, 24, 7, "PRESS KEY \" ENTER \""));
  s = t.capture();
  EXPECT_EQ(s.text(21, 6, 3), "100");
  EXPECT_EQ(s.text(21, 71, 4), "4000");
  EXPECT_EQ(s.at(21, 71).foreground, 7);
  EXPECT_EQ(s.at(21, 78).foreground, 13);
  EXPECT_TRUE(cursorAt(s, 25, 1)) << s.dump();
  t.type("x");
  ASSERT_TRUE(shows(t, 25, 1, "x"));
  t.press("Enter");

  // The finished screen and the closing menu.
  ASSERT_TRUE(shows(t, 7, 32, "РАСЧЕТ ЗАКОНЧЕН"));
  s = t.capture();
  expectColours(s, 7, 21, 60, -1, 0);
  expectColours(s, 7, 61, 61, -1, 5);
  EXPECT_EQ(s.at(7, 32).foreground, 15);
  EXPECT_EQ(s.text(10, 22, 38), "┌────────────────────────────────────┐");
  EXPECT_EQ(s.text(17, 22, 38), "└────────────────────────────────────┘");
  expectColours(s, 12, 22, 59, 7, 5);
  EXPECT_TRUE(cursorAt(s, 21, 1)) << s.dump();
  t.type("0");
  t.press("Enter");

  EXPECT_EQ(run.status(), 0) << run.err();
  EXPECT_EQ(run.err(), "");
  EXPECT_TRUE(t.waitForText("РАСЧЕТ ЗАКОНЧЕН. РЕЗУЛЬТАТ - В ФАЙЛЕ RES"))
      << "the stop message stays on the normal screen";
  run.expectTerminalHandedBackClean();
  EXPECT_EQ(run.flags("#{alternate_on}#{cursor_flag}"), "01");
  const auto report = readFile(sourceDirectory() + "/tests/dialog/expected/RES");
  EXPECT_EQ(place.read("RES"), report.value_or("(missing expected RES)"));
}

TEST(TerminalRun, WholeChartInSymbolsWhenThirtyRowsFit) {
  Workplace place;
  TerminalRun run(place, 31);
  TmuxSession& t = run.tmux();
  for (const char* answer : {"", "", "", "1", "0", ".12", "0"}) {
    ASSERT_TRUE(t.waitFor([](const ShownScreen& s) { return s.cursorColumn == 1; }));
    std::this_thread::sleep_for(150ms);
    if (*answer) t.type(answer);
    t.press("Enter");
  }
  ASSERT_TRUE(shows(t, 29, 7, "PRESS KEY \" ENTER \""));
  const ShownScreen s = t.capture();
  // Labels as real characters in their colours, one row higher than drawn.
  EXPECT_EQ(s.text(3, 6, 1), "R");
  EXPECT_EQ(s.at(3, 6).foreground, 13);
  EXPECT_EQ(s.text(5, 5, 2), "60");
  EXPECT_EQ(s.text(26, 6, 35), "100  125          250          500 ");
  EXPECT_EQ(s.text(26, 49, 4), "1000");
  // The curves as braille cells in their colours: light cyan and light magenta somewhere.
  int cyan = 0, magenta = 0;
  for (int r = 1; r <= 26; ++r)
    for (int c = 1; c <= 80; ++c) {
      const ShownCell& cell = s.at(r, c);
      if (cell.ch < 0x2800 || cell.ch > 0x28FF) continue;
      cyan += cell.foreground == 11;
      magenta += cell.foreground == 13;
    }
  EXPECT_GT(cyan, 10) << s.dump();
  EXPECT_GT(magenta, 10) << s.dump();
  EXPECT_TRUE(cursorAt(s, 30, 1)) << s.dump();
}

// Where a text stands on the screen: row and column (from 1), or 0, 0.
std::pair<int, int> find(const ShownScreen& s, const std::string& text) {
  for (int r = 1; r <= static_cast<int>(s.cells.size()); ++r) {
    const std::string row = s.rowText(r);
    const std::size_t at = row.find(text);
    if (at != std::string::npos) return {r, codePoints(row.substr(0, at)) + 1};
  }
  return {0, 0};
}

// A whole run in a terminal of 24 and of 25 rows: at every wait its prompt stands on the
// screen with the cursor under it, and the answer typed shows where the cursor was; the chart in
// symbols is whole, its labels and its prompt on the screen at once.
TEST(TerminalRun, EveryWaitShowsItsPromptAndTheAnswerOnSmallTerminals) {
  const struct {
    std::string prompt;  // the wait's prompt, as it shows
    std::string answer;
  } waits[] = {
      {"ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\"", "x"},
      {"ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ \"ENTER\"", "y"},
      {"ДЛЯ ПРОДОЛЖЕHИЯ РАБОТЫ HАЖМИТЕ \"ENTER\"", ""},
      {"ПОРЯДКОВЫЙ НОМЕР МАТЕРИАЛА КОНСТРУКЦИИ В ТАБЛ.1", "1"},
      {"ВЫ ХОТИТЕ ВНЕСТИ ИЗМЕНЕНИЯ ?", "0"},
      {"ТОЛЩИНА КОНСТРУКЦИИ - h, [ м ]", ".12"},
      {"ВЫ ХОТИТЕ ВНЕСТИ ИЗМЕНЕНИЯ ?", "0"},
      {"PRESS KEY \" ENTER \"", "z"},
      {"ДЛЯ     ПОВТОРНОГО       РАСЧЕТА", "0"},
  };
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    Workplace place;
    TerminalRun run(place, rows);
    TmuxSession& t = run.tmux();
    int step = 0;
    for (const auto& w : waits) {
      SCOPED_TRACE(w.prompt);
      ShownScreen s;
      // The wait has begun once its prompt shows with the cursor below it, at the start of a line.
      ASSERT_TRUE(t.waitFor([&](const ShownScreen& now) {
        s = now;
        const auto [row, column] = find(now, w.prompt);
        return row > 0 && now.cursorRow >= row && now.cursorColumn == 1;
      })) << s.dump();
      std::this_thread::sleep_for(150ms);
      s = t.capture();
      EXPECT_LE(s.cursorRow, rows);
      if (w.prompt == "PRESS KEY \" ENTER \"") {
        for (const char* label : {"R", "60", "50", "40", "30", "25", "100", "125", "250", "500",
                                  "1000", "2000", "4000"})
          EXPECT_GT(find(s, label).first, 0) << label << '\n' << s.dump();
        EXPECT_EQ(find(s, "PRESS KEY").first, rows - 1) << s.dump();
        EXPECT_EQ(find(s, "60").first < find(s, "25").first, true) << s.dump();
        EXPECT_EQ(find(s, "25").first < find(s, "4000").first, true) << s.dump();
      }
      const int row = s.cursorRow, column = s.cursorColumn;
      if (!w.answer.empty()) {
        t.type(w.answer);
        EXPECT_TRUE(shows(t, row, column, w.answer)) << "the answer is not seen as typed";
      }
      t.press("Enter");
      ++step;
    }
    EXPECT_EQ(step, static_cast<int>(std::size(waits)));
    EXPECT_EQ(run.status(), 0) << run.err();
    const auto report = readFile(sourceDirectory() + "/tests/dialog/expected/RES");
    EXPECT_EQ(place.read("RES"), report.value_or("(missing expected RES)"));
  }
}

// Smaller than 80 x 24 the program asks for more room, in Russian first, and takes nothing
// typed meanwhile as an answer; given the room, it shows the screen it waits at.
TEST(TerminalRun, BelowTheSmallestSizeNoKeyIsAnAnswer) {
  Workplace place;
  TerminalRun run(place, 20);
  TmuxSession& t = run.tmux();
  t.resize(70, 20);
  ASSERT_TRUE(t.waitForText("Увеличьте окно терминала до 80 x 24 (сейчас 70 x 20)"))
      << t.capture().dump();
  const ShownScreen s = t.capture();
  const auto [row, column] = find(s, "Увеличьте");
  EXPECT_EQ(column, 1 + (70 - 52) / 2) << s.dump();
  EXPECT_EQ(find(s, "Please enlarge the terminal").first, row + 1);
  for (int i = 0; i < 5; ++i) {
    t.type("1");
    t.press("Enter");
  }
  std::this_thread::sleep_for(300ms);
  t.resize(80, 25);
  // Still the title screen: none of the five Enters was taken.
  ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\""));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(cursorAt(t.capture(), 25, 1)) << t.capture().dump();
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 19, "ДЛЯ ПРОДОЛЖЕНИЯ"));
  t.press("C-c");
  EXPECT_EQ(run.status(), 130);
}

// A terminal that cannot place its cursor (TERM=dumb) gets the console dialogue as plain lines,
// as in stream mode: no escape sequence, no alternate screen.
TEST(TerminalRun, ADumbTerminalGetsTheStreamDialogue) {
  Workplace place;
  TerminalRun run(place, 25, false, "TERM=dumb");
  TmuxSession& t = run.tmux();
  t.pipeOutput(place.file(".raw"));
  ASSERT_TRUE(t.waitForText("ДЛЯ HАЧАЛА РАБОТЫ HАЖМИТЕ КЛАВИШУ \"ENTER\"")) << t.capture().dump();
  EXPECT_EQ(run.flags("#{alternate_on}"), "0");
  t.press("Enter");
  ASSERT_TRUE(t.waitForText("ДЛЯ ПРОДОЛЖЕНИЯ РАБОТЫ НАЖМИТЕ \"ENTER\""));
  t.press("C-c");
  EXPECT_EQ(run.status(), 130) << run.err();
  // The pane's output is copied from when the pipe was set up, which may be after the first
  // prompt: what was sent after it is there once the copy has caught up.
  std::string raw;
  for (int i = 0; i < 200; ++i) {
    raw = place.read(".raw");
    if (raw.find("ДЛЯ ПРОДОЛЖЕНИЯ") != std::string::npos) break;
    std::this_thread::sleep_for(25ms);
  }
  ASSERT_NE(raw.find("ДЛЯ ПРОДОЛЖЕНИЯ"), std::string::npos) << raw;
  EXPECT_EQ(raw.find('\x1b'), std::string::npos) << "an escape sequence: " << raw;
}

struct Stop {
  const char* name;
  const char* how;  // "C-d", "C-c", or a signal name sent with kill
  int status;
  std::string err;  // the whole error output, or only its first line for run-time errors
};

std::string caseName(const ::testing::TestParamInfo<Stop>& info) { return info.param.name; }

class TerminalStop : public ::testing::TestWithParam<Stop> {};

TEST_P(TerminalStop, HandsTheTerminalBackClean) {
  const Stop& c = GetParam();
  Workplace place;
  TerminalRun run(place);
  TmuxSession& t = run.tmux();
  ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 19, "ДЛЯ ПРОДОЛЖЕНИЯ"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 10, "ДЛЯ ПРОДОЛЖЕHИЯ"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 10, "ПОРЯДКОВЫЙ НОМЕР"));
  const std::string how = c.how;
  if (how.rfind("C-", 0) == 0) {
    t.press(how);
  } else {
    const int pid = run.programPid();
    ASSERT_GT(pid, 0);
    runShell("kill -" + how + " " + std::to_string(pid));
  }
  EXPECT_EQ(run.status(), c.status);
  if (c.status == 1) {
    EXPECT_EQ(run.err().substr(0, c.err.size()), c.err) << run.err();
  } else {
    EXPECT_EQ(run.err(), c.err);
  }
  run.expectTerminalHandedBackClean();
  EXPECT_EQ(run.flags("#{alternate_on}#{cursor_flag}"), "01");
}

INSTANTIATE_TEST_SUITE_P(
    AtANumberPrompt, TerminalStop,
    ::testing::Values(Stop{"CtrlD", "C-d", 1, "\r\nrun-time error F6501: READ(CON)\r\n- "},
                      Stop{"CtrlZ", "C-z", 1, "\r\nrun-time error F6501: READ(CON)\r\n- "},
                      Stop{"CtrlC", "C-c", 130, "\r\nprogram stopped by signal SIGINT\r\n"},
                      Stop{"Interrupt", "INT", 130, "\r\nprogram stopped by signal SIGINT\r\n"},
                      Stop{"Terminate", "TERM", 143, "\r\nprogram stopped by signal SIGTERM\r\n"},
                      Stop{"HangUp", "HUP", 129, "\r\nprogram stopped by signal SIGHUP\r\n"}),
    caseName);

TEST(TerminalRun, SignalWhileAPauseCommandRunsStopsTheProgram) {
  for (const char* sig : {"TERM", "HUP"}) {
    SCOPED_TRACE(sig);
    Workplace place;
    TerminalRun run(place);
    TmuxSession& t = run.tmux();
    ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА"));
    t.type("sleep 30; touch slept");
    t.press("Enter");
    const int pid = run.programPid();
    ASSERT_GT(pid, 0);
    // The command has the terminal: the program's screen is gone while it runs.
    ASSERT_TRUE(t.waitFor(
        [](const ShownScreen& s) { return s.rowText(1).find("КАФЕДРА") == std::string::npos; }));
    runShell(std::string("kill -") + sig + " " + std::to_string(pid));
    const auto started = std::chrono::steady_clock::now();
    const int status = run.status();
    EXPECT_EQ(status, std::string(sig) == "TERM" ? 143 : 129);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s)
        << "the command was not left to run out";
    EXPECT_FALSE(place.exists("slept"));
    run.expectTerminalHandedBackClean();
  }
}

TEST(TerminalRun, PausesGoOnAtTheEndOfInputAndCtrlCStopsOnlyTheirCommand) {
  Workplace place;
  TerminalRun run(place);
  TmuxSession& t = run.tmux();
  // Ctrl-D at the title's pause is the end of input: nothing to run, the run goes on.
  ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА"));
  t.press("C-d");
  ASSERT_TRUE(shows(t, 24, 19, "ДЛЯ ПРОДОЛЖЕНИЯ"));
  // A command typed at the information screen's pause has the terminal; Ctrl-C ends the
  // command, and the program goes on with the catalogue.
  t.type("sleep 30; touch slept");
  t.press("Enter");
  ASSERT_TRUE(t.waitFor([](const ShownScreen& s) {
    return s.rowText(24).find("ДЛЯ ПРОДОЛЖЕНИЯ") == std::string::npos;
  }));
  std::this_thread::sleep_for(300ms);
  const auto started = std::chrono::steady_clock::now();
  t.press("C-c");
  // What the command printed can be read: the program asks for Enter before its screen.
  ASSERT_TRUE(t.waitForText("Нажмите Enter, чтобы вернуться в программу"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 10, "ДЛЯ ПРОДОЛЖЕHИЯ"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_FALSE(place.exists("slept"));
  EXPECT_FALSE(place.exists(".status")) << "the program is still running";
  t.press("C-c");
  EXPECT_EQ(run.status(), 130);
  run.expectTerminalHandedBackClean();
}

TEST(TerminalRun, RunTimeErrorStaysVisibleOnTheNormalScreen) {
  Workplace place;
  std::filesystem::remove(place.file("DAT1"));
  TerminalRun run(place, 25, true);
  TmuxSession& t = run.tmux();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(
        t.waitFor([](const ShownScreen& s) { return s.cursorRow == 25 && s.cursorColumn == 1; }));
    std::this_thread::sleep_for(200ms);
    t.press("Enter");
  }
  EXPECT_EQ(run.status(), 1);
  EXPECT_TRUE(t.waitForText("run-time error F6501: READ(DAT1)")) << t.capture().dump();
  run.expectTerminalHandedBackClean();
  EXPECT_EQ(run.flags("#{alternate_on}#{cursor_flag}"), "01");
}

TEST(TerminalRun, CatalogueControlBytesNeverReachTheTerminal) {
  Workplace place;
  std::string bytes = shippedCatalogue();
  // A title-setting sequence, BEL and NUL in the first header line and in the first name.
  bytes.replace(1, 14, std::string("\x1b]2;owned\x07\0\x1b[5n", 14));
  const std::size_t line8 = [&] {
    std::size_t at = 0;
    for (int i = 0; i < 7; ++i) at = bytes.find("\r\n", at) + 2;
    return at;
  }();
  bytes.replace(line8 + 6, 5, "\x07\x1b[2J");
  place.write("DAT1", bytes);
  TerminalRun run(place);
  TmuxSession& t = run.tmux();
  t.pipeOutput(place.file(".raw"));
  ASSERT_TRUE(shows(t, 24, 1, "   ДЛЯ HАЧАЛА"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 19, "ДЛЯ ПРОДОЛЖЕНИЯ"));
  t.press("Enter");
  ASSERT_TRUE(shows(t, 24, 10, "ДЛЯ ПРОДОЛЖЕHИЯ"));
  const ShownScreen s = t.capture();
  EXPECT_EQ(s.text(10, 6, 5), "•←[2J") << s.dump();  // BEL and ESC as their glyphs
  const std::string raw = place.read(".raw");
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.find('\x07'), std::string::npos) << "BEL reached the terminal";
  EXPECT_EQ(raw.find('\0'), std::string::npos) << "NUL reached the terminal";
  EXPECT_EQ(raw.find("\x1b]2;owned"), std::string::npos);
  EXPECT_EQ(raw.find("\x1b[2J\xe2"), std::string::npos);
  EXPECT_EQ(raw.find("\x1b[5n"), std::string::npos);
  t.press("C-c");
  EXPECT_EQ(run.status(), 130);
}

}  // namespace
}  // namespace orma::e2e
