// The real program in stream mode (standard input from a file): whole runs byte for byte, every
// failure path with its exact message, exit status and what it leaves on disk, and hostile input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/run.hpp"
#include "tests/e2e/tmux.hpp"
#include "tests/support/catalogue_lines.hpp"

namespace orma::e2e {
namespace {

using orma::test::catalogueText;
using orma::test::fileRecords;

/// The shipped catalogue with columns [first, first + text.size()) of line `line` replaced.
std::string catalogueWith(int line, int first, const std::string& text) {
  // Lines and columns count from 1, as in the catalogue's layout, so catalogueWith(9, 28, "x")
  // changes index 27 of lines[8]. A line number outside the catalogue makes at() throw.
  auto lines = fileRecords(shippedCatalogue());
  std::string& l = lines.at(static_cast<std::size_t>(line - 1));
  // A line that is too short is padded with blanks, since replace() throws when it starts past the
  // end. As many characters go in as come out, so the columns after the field keep their places.
  if (l.size() < static_cast<std::size_t>(first - 1) + text.size())
    l.resize(static_cast<std::size_t>(first - 1) + text.size(), ' ');
  l.replace(static_cast<std::size_t>(first - 1), text.size(), text);
  return catalogueText(lines);
}

std::string expected(const std::string& name) {
  const auto bytes = readFile(sourceDirectory() + "/tests/" + name);
  // The function returns a value, so it cannot use a fatal assertion: it records the failure and
  // goes on with an empty string.
  if (!bytes) ADD_FAILURE() << "missing expected file tests/" << name;
  return bytes.value_or("");
}

/// The first line of a run-time error message: CR LF, the line, CR LF, "- " and a reason, CR LF.
std::string errorHead(const std::string& err) {
  // A message of the wrong shape comes back with a marker in front, so the caller's comparison
  // fails and shows the whole text.
  if (err.rfind("\r\n", 0) != 0) return "(no leading CR LF) " + err;
  // The search starts after the leading CR LF. For "\r\nX\r\n- why\r\n" end is 3, and the head is
  // the end - 2 = 1 character from index 2, "X".
  const std::size_t end = err.find("\r\n", 2);
  if (end == std::string::npos || err.compare(end + 2, 2, "- ") != 0 || err.size() < 2 ||
      err.compare(err.size() - 2, 2, "\r\n") != 0)
    return "(malformed) " + err;
  return err.substr(2, end - 2);
}

TEST(StreamRun, StandardRunGivesTheExpectedConsoleAndReport) {
  Workplace place;
  const Outcome run = runStream(place, standardAnswers());
  // The checks are not fatal, so one run shows every mismatch among status, error output, console
  // and report.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected("e2e/expected/standard_run.out"));
  EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
}

TEST(StreamRun, ChartShownAgainChangesNothingInTheReport) {
  Workplace place;
  // The first eight lines are the standard answers up to the chart's pause. Then menu answer 1
  // shows the chart again, with an empty line for its pause, twice over, and 0 ends the run.
  const Outcome run = runStream(place, "\n\n\n1\n0\n.12\n0\n\n1\n\n1\n\n0\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
}

TEST(StreamRun, CatalogueEditedAtTheChartPauseLeavesTheReportWhole) {
  // A command at the chart's pause replaces DAT1 with one whose number and value fields hold
  // letters; the report still names and describes the material that was calculated.
  std::string edited = catalogueWith(8, 2, "x1");
  auto lines = fileRecords(edited);
  lines[8].replace(26, 4, "2y00");
  edited = catalogueText(lines);
  Workplace place;
  // The edited catalogue waits under another name, so the program reads the shipped DAT1 first and
  // the cp at the chart's pause swaps it in mid-run.
  place.write("DAT1.edited", edited);
  const Outcome run = runStream(place, "\n\n\n1\n0\n.12\n0\ncp DAT1.edited DAT1\n0\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Without this check the report could match simply because the command had not run.
  EXPECT_EQ(place.read("DAT1"), edited) << "the command ran";
  EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
}

TEST(StreamRun, PauseLinesRunAsTheyWereTyped) {
  struct Case {
    const char* what;
    std::string line;                 // typed at the title pause, without its line end
    std::vector<std::string> exist;   // files in the workplace afterwards
    std::vector<std::string> absent;  // files not there afterwards
  };
  const Case cases[] = {
      {"a CR ends the line", "touch A\rB", {"A"}, {"A♪B", "A\rB"}},
      {"lines ended by CR alone: the first one", "touch C\rtouch D\r", {"C"}, {"D"}},
      // Bytes that form no character make no pattern: "AxyB" is not what was typed.
      {"bytes that are not UTF-8",
       "rm -f A\xFF\xFE"
       "B",
       {"AxyB"},
       {}},
      {"an overlong slash",
       "touch E\xC0\xAF"
       "F",
       {"EF"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace place;
    // The file is there in every case, though only the one with rm checks that it survives.
    place.write("AxyB", "");
    // The case's line takes the place of the empty line at the title pause, hence substr(1). The
    // rest is a standard run, so the report must come out as usual.
    const Outcome run = runStream(place, c.line + "\n" + standardAnswers().substr(1));
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : c.exist) EXPECT_TRUE(place.exists(name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(place.exists(name)) << name;
    EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
  }
}

TEST(StreamRun, OutputNeverCarriesAControlByteFromTheCatalogue) {
  // Names and header lines holding a terminal title sequence, BEL, CR and NUL.
  std::string hostile = catalogueWith(1, 2, "\x1b]2;owned\x07\r\x1b[2J");
  auto lines = fileRecords(hostile);
  // The length is given because the literal has a NUL inside, where a plain conversion would stop.
  // 11 counts the ten bytes written and the literal's own terminating NUL; with "ZZ" that makes
  // 13, as many as are replaced, so the later columns stay in place.
  lines[7].replace(6, 13, std::string("\x1b[31m\x07\r\0\x0e\x1b", 11) + "ZZ");
  hostile = catalogueText(lines);
  Workplace place;
  place.write("DAT1", hostile);
  const Outcome run = runStream(place, standardAnswers());
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char c : run.out) {
    // char may be signed, and then a UTF-8 byte such as 0xD0 would be negative and pass for a
    // control byte.
    const auto b = static_cast<unsigned char>(c);
    EXPECT_FALSE(b < 0x20 && b != '\r' && b != '\n' && b != '\f' && b != '\b')
        << "control byte " << static_cast<int>(b) << " reached standard output";
  }
  // The loop above would also pass if the header text were missing altogether, so this checks that
  // it is shown.
  EXPECT_NE(run.out.find("←]2;owned•"), std::string::npos) << "ESC and BEL show as their glyphs";
}

// One failing run for StreamFailure. The cases name only the fields that differ from the defaults,
// in the order declared here, as designated initializers require. "(directory)" as the catalogue
// makes DAT1 a directory.
struct FailureCase {
  const char* name;
  std::string catalogue = {};  // DAT1 bytes; "(none)" for no DAT1; empty for the shipped one
  std::string input;
  long fileSizeLimit = -1;    // bytes, -1 for none
  bool resDirectory = false;  // RES is a directory
  std::string head;           // first line of the message
  int status = 1;
};

// GoogleTest builds the test's name from this, so names must be unique within a suite and hold no
// blanks or punctuation.
std::string caseName(const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; }

class StreamFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StreamFailure, StopsWithItsMessage) {
  const FailureCase& c = GetParam();
  Workplace place;
  // The Workplace constructor has already written the shipped DAT1, so each branch starts by
  // removing or overwriting it. An empty string keeps it, which means that an empty DAT1 cannot be
  // asked for here.
  if (c.catalogue == "(none)") {
    std::filesystem::remove(place.file("DAT1"));
  } else if (c.catalogue == "(directory)") {
    // The file has to go first, because a directory cannot be created under a name that a file
    // holds.
    std::filesystem::remove(place.file("DAT1"));
    std::filesystem::create_directory(place.file("DAT1"));
  } else if (!c.catalogue.empty()) {
    place.write("DAT1", c.catalogue);
  }
  if (c.resDirectory) std::filesystem::create_directory(place.file("RES"));
  const Outcome run = runStream(place, c.input, c.fileSizeLimit);
  EXPECT_EQ(run.status, c.status);
  // The head alone is compared; the reason after "- " may vary, and errorHead checks only that its
  // line is there.
  EXPECT_EQ(errorHead(run.err), c.head) << run.err;
}

// Answers for a whole run, for cases that are expected to stop on something other than the end of
// input.
const std::string fullRun = standardAnswers();

INSTANTIATE_TEST_SUITE_P(Catalogue, StreamFailure,
                         ::testing::Values(FailureCase{.name = "Missing",
                                                       .catalogue = "(none)",
                                                       .input = fullRun,
                                                       .head = "run-time error F6501: READ(DAT1)"},
                                           FailureCase{.name = "Directory",
                                                       .catalogue = "(directory)",
                                                       .input = fullRun,
                                                       .head = "run-time error F6414: OPEN(DAT1)"},
                                           FailureCase{.name = "LetterInNumber",
                                                       .catalogue = catalogueWith(8, 2, "a1"),
                                                       .input = fullRun,
                                                       .head = "run-time error F6101: READ(DAT1)"},
                                           FailureCase{.name = "LetterInDensity",
                                                       .catalogue = catalogueWith(9, 28, "x"),
                                                       .input = fullRun,
                                                       .head = "run-time error F6103: READ(DAT1)"}),
                         caseName);

// Each input stops a little later in the dialogue, and the name says which question finds nothing.
// AtMenu ends before the chart's pause: that pause goes on, and the menu's number is the read that
// fails. The message is the same throughout, so it does not show which read failed.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, StreamFailure,
    ::testing::Values(
        // A pause at the end of input goes on; the next number read fails.
        FailureCase{.name = "AtFirstPause", .input = "", .head = "run-time error F6501: READ(CON)"},
        FailureCase{
            .name = "AtMaterial", .input = "\n\n\n", .head = "run-time error F6501: READ(CON)"},
        FailureCase{
            .name = "AtChangeBox", .input = "\n\n\n1\n", .head = "run-time error F6501: READ(CON)"},
        FailureCase{.name = "AtThickness",
                    .input = "\n\n\n1\n0\n",
                    .head = "run-time error F6501: READ(CON)"},
        FailureCase{.name = "AtMenu",
                    .input = "\n\n\n1\n0\n.12\n0\n",
                    .head = "run-time error F6501: READ(CON)"}),
    caseName);

// Three empty lines pass the pauses, so the bad entry meets the material question; BadReal and
// NotUtf8InReal first answer 1 and 0 to reach the thickness. A number of 10,000 digits is still a
// number and gives F6100, while text that is no integer, 1.5 included, gives F6101.
INSTANTIATE_TEST_SUITE_P(
    Entries, StreamFailure,
    ::testing::Values(FailureCase{.name = "IntegerTooLarge",
                                  .input = "\n\n\n1" + std::string(9999, '0') + "\n",
                                  .head = "run-time error F6100: READ(CON)"},
                      FailureCase{.name = "LongGarbage",
                                  .input = "\n\n\n" + std::string(10000, 'x') + "\n",
                                  .head = "run-time error F6101: READ(CON)"},
                      FailureCase{.name = "QuotedText",
                                  .input = "\n\n\n'1'\n",
                                  .head = "run-time error F6504: READ(CON)"},
                      FailureCase{.name = "ZeroRepeat",
                                  .input = "\n\n\n0*5\n",
                                  .head = "run-time error F6502: READ(CON)"},
                      FailureCase{.name = "RealForInteger",
                                  .input = "\n\n\n1.5\n",
                                  .head = "run-time error F6101: READ(CON)"},
                      FailureCase{.name = "BadReal",
                                  .input = "\n\n\n1\n0\n.1x\n",
                                  .head = "run-time error F6103: READ(CON)"},
                      // Bytes that form no character are no digits either.
                      FailureCase{.name = "NotUtf8InInteger",
                                  .input = "\n\n\n1\xFF\n",
                                  .head = "run-time error F6101: READ(CON)"},
                      FailureCase{.name = "NotUtf8InReal",
                                  .input = "\n\n\n1\n0\n.12\xC0\xAF\n",
                                  .head = "run-time error F6103: READ(CON)"}),
    caseName);

// With a limit of 0 the file can still be opened and created, so the failure comes at WRITE; a
// directory named RES already fails at OPEN. The message itself goes through a pipe, which the
// limit does not affect.
INSTANTIATE_TEST_SUITE_P(
    Report, StreamFailure,
    ::testing::Values(
        // The report is the first file written: a file-size limit of 0 refuses it.
        FailureCase{.name = "WriteRefused",
                    .input = fullRun,
                    .fileSizeLimit = 0,
                    .head = "run-time error F6422: WRITE(RES)"},
        FailureCase{.name = "ResIsADirectory",
                    .input = fullRun,
                    .resDirectory = true,
                    .head = "run-time error F6414: OPEN(RES)"}),
    caseName);

/// The last line of the output, before its final CR LF, without trailing blanks.
std::string lastLine(const std::string& out) {
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) return "(no final CR LF)";
  const std::size_t end = out.size() - 2;
  // The search starts before the final CR LF, so it finds the one that ends the line above. With
  // end == 0 the output is a lone CR LF, and end - 1 would wrap round. For "a\r\nb  \r\n" end is 6
  // and begin is 1, so the line is "b  ", trimmed to "b". Output ending in two CR LF pairs gives
  // an empty line.
  const std::size_t begin = end == 0 ? std::string::npos : out.rfind("\r\n", end - 1);
  std::string line = out.substr(begin == std::string::npos ? 0 : begin + 2,
                                end - (begin == std::string::npos ? 0 : begin + 2));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

/// The last header line of the shipped catalogue as shown: its characters 2 to 75, as UTF-8.
std::string lastHeaderLineShown() {
  // The cut comes before the conversion because CP866 has one byte per character; in UTF-8, 74
  // bytes would be fewer Cyrillic characters and could split one.
  std::string line = fileRecords(shippedCatalogue()).at(6).substr(1, 74);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return orma::utf8FromCp866(line);
}

TEST(StreamRun, EveryEndOfTheRunEndsAnOpenConsoleLine) {
  struct Case {
    const char* what;
    std::string catalogue;  // empty: the shipped one
    std::string input;
    std::string head;  // first line of the error message; empty for none
    int status;
    std::string lastLine;  // the last line shown, ended by one CR LF
  };
  // The expected last lines carry no trailing blanks, since lastLine() strips them. Cutting the
  // catalogue to nine lines leaves seven header lines and two materials. In the signal case two
  // empty lines pass the first pauses and the command is typed at the third; $PPID is the parent
  // of the shell that runs it, so the signal goes to the program under test.
  const Case cases[] = {
      {"catalogue of one line", " one line only\r\n", "\n\n", "run-time error F6501: READ(DAT1)", 1,
       "one line only"},
      {"catalogue ending after two materials", catalogueText([] {
         auto lines = fileRecords(shippedCatalogue());
         lines.resize(9);
         return lines;
       }()),
       "\n\n", "run-time error F6501: READ(DAT1)", 1,
       " 2.│ БЕТОН ТЯЖЕЛЫЙ  │    2400.    │        30.0      │      3610.       │"},
      {"letter in the number of the first material", catalogueWith(8, 2, "a1"), "\n\n",
       "run-time error F6101: READ(DAT1)", 1, lastHeaderLineShown()},
      {"letter in the density of the second material", catalogueWith(9, 28, "x"), "\n\n",
       "run-time error F6103: READ(DAT1)", 1,
       " 1.│ ЖЕЛЕЗОБЕТОН    │    2500.    │        30.0      │      3500.       │"},
      // The catalogue's pause leaves the line of the last row open; an empty line follows.
      {"stop signal at the catalogue's pause", "", "\n\nkill -TERM $PPID\n", "", 128 + 15, ""},
      {"the stop", "", standardAnswers(), "", 0, "РАСЧЕТ ЗАКОНЧЕН. РЕЗУЛЬТАТ - В ФАЙЛЕ RES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace place;
    if (!c.catalogue.empty()) place.write("DAT1", c.catalogue);
    const Outcome run = runStream(place, c.input);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty head leaves the error output unchecked; the status and the last line still are.
    if (!c.head.empty()) {
      EXPECT_EQ(errorHead(run.err), c.head);
    }
    EXPECT_EQ(lastLine(run.out), c.lastLine);
  }
}

TEST(StreamRun, ClosedStandardDescriptorsReadAndWriteAsTheNullDevice) {
  struct Case {
    const char* what;
    std::vector<int> closed;
    std::string input;
    int status;
    std::string head;  // first line of the error message, where the error output is seen
    bool report;       // RES is the expected report
  };
  // A command at the title pause that fails when it cannot write to its standard error.
  const std::string probe = "echo probe >&2 || echo refused > mark\n";
  // The probe brings its own line end and replaces the title pause's empty line, hence substr(1).
  // If descriptor 2 were still closed in the shell, the redirection would fail and the second echo
  // would create mark. With all three closed the run also ends with 1, as its input is at an end,
  // but the message cannot be seen, so head stays empty.
  const Case cases[] = {
      // The pauses go on at the end of input; the first number read fails.
      {"input", {0}, standardAnswers(), 1, "run-time error F6501: READ(CON)", false},
      {"output", {1}, standardAnswers(), 0, "", true},
      {"error output", {2}, probe + standardAnswers().substr(1), 0, "", true},
      {"all three", {0, 1, 2}, standardAnswers(), 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace place;
    const Outcome run = runStreamClosing(place, c.input, c.closed);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.head.empty()) {
      EXPECT_EQ(errorHead(run.err), c.head);
    }
    if (c.report) {
      EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
    } else {
      EXPECT_FALSE(place.exists("RES"));
    }
    EXPECT_FALSE(place.exists("mark")) << place.read("mark");
    // POSIX gives a newly opened file the lowest free descriptor. If 0, 1 or 2 stayed free, DAT1
    // could land on one of them and receive console output, so its bytes are compared with the
    // shipped ones.
    EXPECT_EQ(place.read("DAT1"), shippedCatalogue());
  }
}

TEST(StreamRun, ArithmeticFailuresStopBeforeTheChartAndTheReport) {
  struct Case {
    const char* what;
    int column;
    std::string field;
    std::string head;
  };
  // Both fields are four characters wide, columns 27 to 30 and 62 to 65, so the blanks before the
  // 0 overwrite the old digits.
  const Case cases[] = {
      {"density 0", 27, "   0", "run-time error M6201: MATH"},
      {"sound speed 0", 62, "   0", "run-time error M6103: MATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace place;
    place.write("DAT1", catalogueWith(8, c.column, c.field));
    const Outcome run = runStream(place, fullRun);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(errorHead(run.err), c.head) << run.err;
    // The text belongs to the chart's pause, so its absence shows that the run stopped earlier.
    EXPECT_EQ(run.out.find("PRESS KEY"), std::string::npos) << "no chart after the failure";
    EXPECT_FALSE(place.exists("RES"));
  }
}

TEST(StreamRun, MissingCatalogueIsCreatedEmpty) {
  Workplace place;
  std::filesystem::remove(place.file("DAT1"));
  const Outcome run = runStream(place, fullRun);
  EXPECT_EQ(run.status, 1);
  // read() gives an empty string for a missing file too, so the next check means something only
  // once the file is known to exist.
  ASSERT_TRUE(place.exists("DAT1"));
  EXPECT_EQ(place.read("DAT1"), "");
  EXPECT_FALSE(place.exists("RES"));
}

TEST(StreamRun, ShortCatalogueShowsWhatItReadBeforeStopping) {
  auto lines = fileRecords(shippedCatalogue());
  // Seven header lines and five materials make 12, so the read of the sixth material meets the end
  // of the file.
  lines.resize(12);  // the header and five materials
  Workplace place;
  place.write("DAT1", catalogueText(lines));
  const Outcome run = runStream(place, fullRun);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(errorHead(run.err), "run-time error F6501: READ(DAT1)");
  // Row 5 must be on the console although the read after it failed: rows are shown as they are
  // read, not once the whole table is in.
  EXPECT_NE(run.out.find(" 5.│ КИРПИЧ КЕРАМ."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(" 6.│"), std::string::npos);
}

TEST(StreamRun, RefusedReportWriteLeavesAnEmptyFile) {
  Workplace place;
  const Outcome run = runStream(place, fullRun, 0);
  EXPECT_EQ(run.status, 1);
  // Opening RES created it before the write was refused. Both checks are needed, since read()
  // alone cannot tell an empty file from none.
  EXPECT_TRUE(place.exists("RES"));
  EXPECT_EQ(place.read("RES"), "");
}

TEST(StreamRun, FilesThePermissionsKeepAwayStopAtOpen) {
  namespace fs = std::filesystem;
  // When the tests run as root the program runs as "nobody", who must be able to enter the folder;
  // otherwise the run would fail at chdir or for a reason other than the one tested.
  const auto everyone = fs::perms::all;
  const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  {
    SCOPED_TRACE("DAT1 that cannot be read");
    Workplace place;
    fs::permissions(place.path(), everyone);
    // With no bits at all the file is closed to its owner too, so the case also holds when the
    // tests run as an ordinary user and no change of user takes place.
    fs::permissions(place.file("DAT1"), fs::perms::none);
    const Outcome run = runStreamUnprivileged(place, fullRun);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(errorHead(run.err), "run-time error F6414: OPEN(DAT1)") << run.err;
    // The word stands in the catalogue's table heading, so nothing of the table was shown before
    // the stop.
    EXPECT_EQ(run.out.find("ТАБЛИЦА"), std::string::npos);
  }
  {
    SCOPED_TRACE("a directory RES cannot be created in");
    Workplace place;
    fs::permissions(place.path(), everyone);
    fs::permissions(place.file("DAT1"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without the write bit no file can be created in the folder, while DAT1 can still be read, so
    // the run gets as far as opening RES.
    fs::permissions(place.path(), readAndEnter);
    const Outcome run = runStreamUnprivileged(place, fullRun);
    // The write bit comes back before the block ends: an ordinary user needs it to remove the
    // folder's contents when the Workplace goes.
    fs::permissions(place.path(), everyone);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(errorHead(run.err), "run-time error F6414: OPEN(RES)") << run.err;
    EXPECT_FALSE(place.exists("RES"));
  }
}

TEST(StreamRun, HugeCatalogueAndLongLinesAreReadAsUsual) {
  auto lines = fileRecords(shippedCatalogue());
  // The blank fills column 1, which is not shown, so the H's begin at column 2.
  lines[0] = " " + std::string(1 << 20, 'H');  // a header line of a mebibyte
  std::string bytes = catalogueText(lines);
  bytes += std::string(100u << 20, 'z');  // 100 MB after the 21 lines, never read
  Workplace place;
  place.write("DAT1", bytes);
  const Outcome run = runStream(place, fullRun);
  EXPECT_EQ(run.status, 0) << run.err;
  // Columns 2 to 75 make 74 characters. The CR LF on both sides rules out a longer line, which a
  // search for the H's alone would accept.
  EXPECT_NE(run.out.find("\r\n" + std::string(74, 'H') + "\r\n"), std::string::npos)
      << "the header line shows cut after its 75th character";
  EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
}

TEST(StreamRun, LongEntriesAreReadToTheirValue) {
  Workplace place;
  // 10,000 blanks before the material number, 10,000 characters after the thickness.
  const std::string input =
      "\n\n\n" + std::string(10000, ' ') + "1\n0\n.12 " + std::string(10000, 'q') + "\n0\n\n0\n";
  const Outcome run = runStream(place, input);
  EXPECT_EQ(run.status, 0) << run.err;
  // The same report as in a standard run shows that 1 and .12 were read in full despite the
  // padding.
  EXPECT_EQ(place.read("RES"), expected("dialog/expected/RES"));
}

}  // namespace
}  // namespace orma::e2e
