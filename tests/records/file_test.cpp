// Text file channels: opening, writing, reading records field by field, and their failures.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "records/records.hpp"
#include "tests/support/run_time_error.hpp"
#include "tests/support/working_directory.hpp"

namespace orma {
namespace {

namespace fs = std::filesystem;

using test::readFile;
using test::runTimeErrorOf;
using test::writeFile;

// Each test works in a fresh directory of its own, which is also the working directory, so
// that files are named as the program names them.
class FileFixture : public test::WorkingDirectory {};

// ---------------------------------------------------------------- reading statements

using Got = std::variant<std::int32_t, float, std::string>;

// One READ statement: its layout and the variables it fills, in order. An empty target list still
// runs the layout, which is how lines are skipped.
struct Statement {
  std::string_view notation;
  std::string_view targets;  // "i" integer, "f" real, "aN" character of length N, blank-separated
};

// Where the statements read DAT1's bytes from: the file, or a channel over the same bytes in
// memory, which must read exactly like it.
enum class Source { file, memory };
// Listed so that the tests can run the same cases over both kinds of channel and expect the same
// results.
constexpr Source sources[] = {Source::file, Source::memory};

std::string_view nameOf(Source source) { return source == Source::file ? "file" : "memory"; }

// Reads the statements from DAT1, collecting what every target received.
std::vector<Got> readStatements(const std::vector<Statement>& statements,
                                Source source = Source::file) {
  // Both kinds start from the bytes the test wrote to DAT1 and carry the same name, so that error
  // messages come out identical too.
  TextFile file =
      source == Source::file ? openTextFile("DAT1") : textFileInMemory("DAT1", readFile("DAT1"));
  std::vector<Got> got;
  for (const Statement& s : statements) {
    const ParsedLayout parsed(s.notation);
    // A notation that does not parse is a mistake in the test table; it is reported together with
    // its text.
    EXPECT_EQ(parsed.fault(), LayoutFault::none) << s.notation;
    // A new reader for each statement on the one shared channel: the file keeps its place, so a
    // statement goes on at the line after the one where the last ended.
    RecordReader reader(file, parsed);
    std::istringstream targets{std::string(s.targets)};
    // Targets are handled strictly in order, and the values are collected in that order.
    for (std::string t; targets >> t;) {
      if (t == "i") {
        // A start value that the tables do not expect, so a target the reader failed to set shows
        // up as a difference.
        std::int32_t v = -99;
        reader.read(v);
        got.emplace_back(v);
      } else if (t == "f") {
        float v = -99.0f;
        reader.read(v);
        got.emplace_back(v);
      } else {
        // The number after the letter is the length: "a4" gives a target of four characters,
        // filled with question marks to reveal any the reader leaves alone.
        std::string v(std::stoul(t.substr(1)), '?');
        reader.read(std::span<char>(v));
        got.emplace_back(v);
      }
    }
    // Completes the statement, which includes passing over the rest of its line. Without it the
    // next statement would not begin on a new line.
    reader.finish();
  }
  // Reached only if no read failed. After a fault the exception leaves the function, and the
  // channel is closed by its destructor.
  closeTextFile(file);
  return got;
}

// The file content, the statements run on it in turn, and the values of all their targets in one
// list. Comparing variants checks the type of each value as well.
struct ReadCase {
  std::string_view title;
  std::string content;
  std::vector<Statement> statements;
  std::vector<Got> got;
};

// A comma ends a numeric field early, and the next field starts right after it. A character field
// wider than its target keeps the last characters, so A5 on "abcde" gives "cde" to three; a
// narrower one is padded with blanks. Fields past the end of a line read as blanks, hence 0. When
// targets are left over, the layout starts again on the next line. Six slashes pass seven lines,
// so the statement after them reads L8.
const ReadCase readCases[] = {
    {"implied decimals",
     "  3000000\r\n       30\r\n   30.000\r\n",
     {{"(F9.5)", "f"}, {"(F9.5)", "f"}, {"(F9.5)", "f"}},
     {30.0f, 0.0003f, 30.0f}},
    {"a comma ends a field", " 2,5  \r\n", {{"(F4.0, F4.0)", "f f"}}, {2.0f, 5.0f}},
    {"commas one after another", "1,2,3\r\n", {{"(I3, I3, I3)", "i i i"}}, {1, 2, 3}},
    {"base and digits", "16#FF2#101\n", {{"(I5, I5)", "i i"}}, {255, 5}},
    {"exponents",
     "1.5E3  1.5D3  1.5+3  15-1\n",
     {{"(F7.0, F7.0, F7.0, F4.1)", "f f f f"}},
     {1500.0f, 1500.0f, 1500.0f, 0.15f}},
    {"blanks and tabs in a number", " 1 \t2\n", {{"(I5)", "i"}}, {12}},
    {"empty fields", "     \n", {{"(I3, F2.1)", "i f"}}, {0, 0.0f}},
    {"wide and narrow character fields", "abcdefg\n", {{"(A5, A2)", "a3 a4"}}, {"cde", "fg  "}},
    {"A as wide as the target", "abcdefg\n", {{"(1X, A)", "a4"}}, {"bcde"}},
    {"a short line", "7\r\n", {{"(I2, F5.0, A4, I3)", "i f a4 i"}}, {7, 0.0f, "    ", 0}},
    {"a line end inside a field", "12\r\n34\r\n", {{"(I5)", "i"}, {"(I5)", "i"}}, {12, 34}},
    {"line feeds alone", "1\n2\n", {{"(I2)", "i"}, {"(I2)", "i"}}, {1, 2}},
    {"no line end after the last line", "1\r\n2", {{"(I2)", "i"}, {"(A3)", "a3"}}, {1, "2  "}},
    {"a slash skips the rest of the line", "12\n34\n", {{"(I1, /, I1)", "i i"}}, {1, 3}},
    {"a statement skips the rest of its line", "12\n34", {{"(I1)", "i"}, {"(I1)", "i"}}, {1, 3}},
    {"a carriage return alone is data", "a\rb\r\n", {{"(A3)", "a3"}}, {"a\rb"}},
    {"a comma is data in a character field", "ab,cd\n", {{"(A5)", "a5"}}, {"ab,cd"}},
    {"a skip stops at the line end", "abc\n9\n", {{"(5X, I2)", "i"}, {"(I1)", "i"}}, {0, 9}},
    {"more targets than value items", "1\n2\n", {{"(I1)", "i i"}}, {1, 2}},
    {"texts are passed over", "12\n", {{R"(("zz", I2))", "i"}}, {12}},
    {"slashes without targets",
     "L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8 x\n",
     {{"(/, /, /, /, /, /)", ""}, {"(A2)", "a2"}},
     {"L8"}},
    {"the last line without a line end", "L1\nL2", {{"(/)", ""}}, {}},
};

TEST_F(FileFixture, ReadsFieldsByTheReadingRules) {
  for (const ReadCase& c : readCases) {
    // Written once for both sources, since reading does not change the file.
    writeFile("DAT1", c.content);
    for (const Source source : sources) {
      SCOPED_TRACE(testing::Message() << c.title << ", from the " << nameOf(source));
      EXPECT_EQ(readStatements(c.statements, source), c.got);
    }
  }
}

// A file content, the statements that lead to the fault, and the complete message.
struct ReadFault {
  std::string content;
  std::vector<Statement> statements;
  std::string_view what;
};

// Lines and columns count from 1, over the whole file and the whole line, not within the statement
// or field. In "xx1x" the field starts at column 3 and its wrong character is at column 4. Slashes
// need their lines as well: "(/, /)" asks for three lines, so a file of two ends too early
// although there is no target.
const ReadFault readFaults[] = {
    {"a2\r\n",
     {{"(I2)", "i"}},
     "\r\nrun-time error F6101: READ(DAT1)\r\n- the field holds 'a', which is not part of an "
     "integer (line 1, "
     "column 1)\r\n"},
    {"1\n 1.5\n",
     {{"(I1)", "i"}, {"(I4)", "i"}},
     "\r\nrun-time error F6101: READ(DAT1)\r\n- the field holds '.', which is not part of an "
     "integer (line 2, "
     "column 3)\r\n"},
    {"\x1B\n",
     {{"(I1)", "i"}},
     "\r\nrun-time error F6101: READ(DAT1)\r\n- the field holds the byte 0x1B, which is not part "
     "of an integer "
     "(line 1, column 1)\r\n"},
    {" \xAE\n",
     {{"(I2)", "i"}},
     "\r\nrun-time error F6101: READ(DAT1)\r\n- the field holds 'о' (byte 0xAE), which is not "
     "part of an integer (line 1, column 2)\r\n"},
    {"xx1x\n",
     {{"(2X, F4.0)", "f"}},
     "\r\nrun-time error F6103: READ(DAT1)\r\n- the field holds 'x', which is not part of a real "
     "number (line 1, "
     "column 4)\r\n"},
    {"1E\n",
     {{"(F3.0)", "f"}},
     "\r\nrun-time error F6103: READ(DAT1)\r\n- the field has an exponent without digits (line 1, "
     "column 2)\r\n"},
    {"99999999999\n",
     {{"(I11)", "i"}},
     "\r\nrun-time error F6100: READ(DAT1)\r\n- the field holds a number beyond 2147483647 in "
     "magnitude (line 1, "
     "column 1)\r\n"},
    {"1\n",
     {{"(I1)", "i"}, {"(I1)", "i"}},
     "\r\nrun-time error F6501: READ(DAT1)\r\n- end of file: DAT1 has 1 line, and line 2 was to be "
     "read\r\n"},
    {"",
     {{"(I1)", "i"}},
     "\r\nrun-time error F6501: READ(DAT1)\r\n- end of file: DAT1 is empty, and line 1 was to be "
     "read\r\n"},
    {"1\n2\n",
     {{"(I1, /, /, I1)", "i i"}},
     "\r\nrun-time error F6501: READ(DAT1)\r\n- end of file: DAT1 has 2 lines, and line 3 was to "
     "be read\r\n"},
    {"l1\r\nl2\r\n",
     {{"(/, /)", ""}},
     "\r\nrun-time error F6501: READ(DAT1)\r\n- end of file: DAT1 has 2 lines, and line 3 was to "
     "be read\r\n"},
};

TEST_F(FileFixture, FaultyFieldsAndMissingLinesStopTheRead) {
  for (const ReadFault& c : readFaults) {
    writeFile("DAT1", c.content);
    for (const Source source : sources) {
      SCOPED_TRACE(testing::Message() << '"' << c.content << "\" from the " << nameOf(source));
      // The whole message is compared, so the memory channel must name the file and count its
      // lines exactly as the file channel does.
      EXPECT_EQ(runTimeErrorOf([&] { readStatements(c.statements, source); }).message, c.what);
    }
  }
}

TEST_F(FileFixture, ReadsTheFirstCharactersOfALineIntoACharacterArray) {
  // The first line has 79 characters, four more than the buffer takes.
  writeFile("DAT1", std::string(70, 'a') + "bcdefghij\r\n 2\r\n");
  TextFile file = openTextFile("DAT1");
  std::string buffer(75, '?');
  // The layout offers 80 fields, but only 75 are used; the statement may stop before its layout is
  // exhausted.
  RecordReader reader(file, layout<"(80A1)">);
  // Each element is a target of one character, matching one A1 field.
  for (std::size_t k = 0; k < buffer.size(); ++k) reader.read(std::span<char>(&buffer[k], 1));
  reader.finish();
  EXPECT_EQ(buffer, std::string(70, 'a') + "bcdef");
  std::int32_t n = 0;
  // Gets the 2 only if finish passed over the "ghij" left on the first line.
  readRecords(file, layout<"(I2)">, n);
  EXPECT_EQ(n, 2);
  closeTextFile(file);
}

TEST_F(FileFixture, ReadsLongLinesAndManyLines) {
  // Only three characters of this line are wanted, yet its full length has to be passed to reach
  // the next one.
  std::string content(30u << 20, 'x');  // one line of 30 MB
  content += "\n";
  constexpr int lineCount = 200000;
  // Each number equals its place, so a line lost or read twice changes the sum below.
  for (int k = 1; k <= lineCount; ++k) content += std::to_string(k) + "\r\n";
  writeFile("DAT1", content);

  TextFile file = openTextFile("DAT1");
  std::array<char, 3> head{};
  readRecords(file, layout<"(A3)">, std::span<char>(head));
  EXPECT_EQ(std::string(head.data(), head.size()), "xxx");
  // The sum is 20000100000, which does not fit in 32 bits.
  long long sum = 0;
  for (int k = 1; k <= lineCount; ++k) {
    std::int32_t n = 0;
    readRecords(file, layout<"(I7)">, n);
    sum += n;
  }
  EXPECT_EQ(sum, static_cast<long long>(lineCount) * (lineCount + 1) / 2);
  std::int32_t n = 0;
  // After the last line there must be nothing left, not even an empty record from the final line
  // end.
  EXPECT_THROW(readRecords(file, layout<"(I7)">, n), RunTimeError);
  closeTextFile(file);
}

// ---------------------------------------------------------------- opening and writing

TEST_F(FileFixture, OpeningAMissingFileCreatesItEmpty) {
  // Makes sure that the file found below was created by the open and was not there already.
  ASSERT_FALSE(fs::exists("DAT1"));
  TextFile file = openTextFile("DAT1");
  EXPECT_TRUE(fs::exists("DAT1"));
  std::int32_t n = 0;
  // The new file has no first line, so reading fails although opening succeeded.
  EXPECT_THROW(readRecords(file, layout<"(I2)">, n), RunTimeError);
  closeTextFile(file);
  EXPECT_TRUE(fs::exists("DAT1"));
  // Neither the failed read nor the close may leave any bytes behind.
  EXPECT_EQ(fs::file_size("DAT1"), 0u);
  EXPECT_EQ(fs::status("DAT1").permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(FileFixture, RecordsEndWithCarriageReturnAndLineFeed) {
  TextFile file = openTextFile("RES");
  // The slash ends the first record and an empty one follows it, which gives the second "\r\n".
  // Unlike at the console, the first character is not taken as control: all twelve blanks are
  // written.
  writeRecords(file, layout<"(12X, I2, /)">, {7});
  writeRecords(file, layout<R"L(("абв"))L">);
  closeTextFile(file);
  EXPECT_EQ(readFile("RES"), std::string(12, ' ') + " 7\r\n\r\n" + std::string("абв"_cp) + "\r\n");
}

TEST_F(FileFixture, ASecondShorterWriteLeavesNoTrailingLines) {
  // The second pass opens the file that already holds five lines and writes only two. Nothing of
  // the longer content may remain after them.
  for (const int lines : {5, 2}) {
    TextFile file = openTextFile("RES");
    for (int k = 1; k <= lines; ++k) writeRecords(file, layout<"(I3)">, {k});
    closeTextFile(file);
  }
  EXPECT_EQ(readFile("RES"), "  1\r\n  2\r\n");
}

TEST_F(FileFixture, WritingAfterReadingReplacesTheRestOfTheFile) {
  writeFile("DAT1", "a\nb\nc\n");
  TextFile file = openTextFile("DAT1");
  std::array<char, 1> c{};
  // Moves the channel past the first line, so the write that follows starts at the second.
  readRecords(file, layout<"(A1)">, std::span<char>(c));
  writeRecords(file, layout<R"L(("x"))L">);
  closeTextFile(file);
  // The line already read keeps its bare line feed; from there on, lines b and c are replaced by
  // the one new record.
  EXPECT_EQ(readFile("DAT1"), "a\nx\r\n");
}

TEST_F(FileFixture, AReopenedFileIsReadFromItsFirstLine) {
  writeFile("DAT1", "1\n2\n");
  for (int pass = 0; pass < 2; ++pass) {
    TextFile file = openTextFile("DAT1");
    std::int32_t n = 0;
    readRecords(file, layout<"(I1)">, n);
    EXPECT_EQ(n, 1);
    closeTextFile(file);
  }
}

TEST_F(FileFixture, AChannelLeftOpenIsWrittenOutWhenDestroyed) {
  {
    // The inner block ends without closeTextFile, so the destructor alone must bring the record to
    // the file.
    TextFile file = openTextFile("RES");
    writeRecords(file, layout<"(I2)">, {42});
  }
  EXPECT_EQ(readFile("RES"), "42\r\n");
}

TEST_F(FileFixture, AMovedChannelKeepsItsRecords) {
  TextFile first = openTextFile("A");
  writeRecords(first, layout<"(I1)">, {1});
  TextFile second = openTextFile("B");
  writeRecords(second, layout<"(I1)">, {2});
  second = std::move(first);  // B is written out and closed; second now carries A
  // Read while second is still open on A: the assignment itself must have written out B.
  EXPECT_EQ(readFile("B"), "2\r\n");
  // Goes behind the record written before the move, so the channel's place and its pending output
  // moved with it.
  writeRecords(second, layout<"(I1)">, {3});
  closeTextFile(second);
  EXPECT_EQ(readFile("A"), "1\r\n3\r\n");
}

TEST_F(FileFixture, ADirectoryIsNoTextFile) {
  // A directory under the requested name exists, so the open must fail for its kind and not
  // because it is missing.
  fs::create_directory("RES");
  EXPECT_EQ(runTimeErrorOf([] { openTextFile("RES"); }).message,
            "\r\nrun-time error F6414: OPEN(RES)\r\n- RES is a directory, not a text file\r\n");
}

TEST_F(FileFixture, AFileThatCannotBeCreatedFailsToOpen) {
  // The directory in the path does not exist, so creating the file, the usual answer to a missing
  // one, fails as well.
  EXPECT_EQ(runTimeErrorOf([] { openTextFile("missing/RES"); }).message,
            "\r\nrun-time error F6414: OPEN(missing/RES)\r\n- the file can be neither opened nor "
            "created: No such "
            "file or directory\r\n");
}

TEST_F(FileFixture, AFullDeviceRefusesTheWrite) {
  // On Linux this device refuses every write for lack of space; other systems may not have it.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TextFile file = openTextFile("/dev/full");
  // Must succeed, since it stands outside the part where an error is expected: the refusal appears
  // only when the channel is closed.
  writeRecords(file, layout<"(I2)">, {1});
  EXPECT_EQ(runTimeErrorOf([&] { closeTextFile(file); }).message,
            "\r\nrun-time error F6422: WRITE(/dev/full)\r\n- the system refused to write "
            "/dev/full: No space left on "
            "device\r\n");
}

// These need child processes, which the browser build does not have.
#if GTEST_HAS_DEATH_TEST

// A file size limit refuses writes for every user, also for the superuser. Runs in a child
// process: it reports the failure on the error output and its kind in the exit status.
[[noreturn]] void writePastAFileSizeLimit() {
  ::signal(SIGXFSZ, SIG_IGN);
  // At most 1000 bytes per file. Going beyond a limit normally raises SIGXFSZ, which ends the
  // process; with the signal ignored, the write returns an error that the channel can report.
  const rlimit limit{1000, 1000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const auto e = runTimeErrorOf([] {
    TextFile file = openTextFile("RES");
    // Each record is 80 characters plus its line end, so 100 of them make 8200 bytes. The close is
    // inside the expected part too, because the refusal may come at either point.
    for (int k = 0; k < 100; ++k) writeRecords(file, layout<"(I80)">, {k});
    closeTextFile(file);
  });
  std::fputs(e.message.c_str(), stderr);
  // Ends the child at once, without running destructors or exit handlers, and passes the verdict
  // on as its status.
  std::_Exit(e.code == "F6422" && e.operation == "WRITE" ? 0 : 1);
}

TEST_F(FileFixture, AFileSizeLimitRefusesTheWrite) {
  // The limit is set in the child only, so the tests that follow in this process are not
  // restricted by it.
  EXPECT_EXIT(
      writePastAFileSizeLimit(), testing::ExitedWithCode(0),
      "run-time error F6422: WRITE\\(RES\\)\r\n- the system refused to write RES: File too large");
}

// Permission bits do not hold back the superuser, so for the superuser `body` runs in a child
// process as the user "nobody", in the test's directory handed over to that user.
void asUnprivilegedUser(const std::function<void()>& body) {
  // An ordinary user is already bound by the permission bits, so no child process is needed.
  if (::geteuid() != 0) return body();
  const passwd* nobody = ::getpwnam("nobody");
  // Leaves only this function, so a caller must not do anything after it that relies on the body
  // having run.
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  // The order matters: the directory is handed over and the groups are dropped while the process
  // is still superuser, and the user comes last because nothing else could be changed after it.
  // Failures in the child do not reach the parent by themselves, so they are turned into status 1;
  // status 2 means the switch itself failed.
  EXPECT_EXIT(
      {
        if (::chown(".", uid, gid) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
          std::_Exit(2);
        body();
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(FileFixture, AReadOnlyFileIsReadButNotWritten) {
  asUnprivilegedUser([] {
    writeFile("DAT1", "5\n");
    fs::permissions("DAT1", fs::perms::owner_read);
    // Opening succeeds with reading alone; the missing right matters only once a record is
    // written.
    TextFile file = openTextFile("DAT1");
    std::int32_t n = 0;
    readRecords(file, layout<"(I1)">, n);
    EXPECT_EQ(n, 5);
    const auto e = runTimeErrorOf([&] { writeRecords(file, layout<"(I1)">, {1}); });
    EXPECT_EQ(e.code, "F6422");
    EXPECT_EQ(e.operation, "WRITE");
    // Must not fail: the refused record may not linger and be tried again on closing.
    closeTextFile(file);
    EXPECT_EQ(readFile("DAT1"), "5\n");
  });
}

TEST_F(FileFixture, AWriteOnlyFileIsWrittenButNotRead) {
  asUnprivilegedUser([] {
    writeFile("RES", "old\n");
    fs::permissions("RES", fs::perms::owner_write);
    // Opening succeeds with writing alone and does not report that reading is impossible; the
    // first read does.
    TextFile file = openTextFile("RES");
    std::int32_t n = 0;
    const auto e = runTimeErrorOf([&] { readRecords(file, layout<"(I1)">, n); });
    EXPECT_EQ(e.code, "F6501");
    EXPECT_EQ(e.reason, "RES could be opened for writing only, so nothing can be read from it");
    // The failed read leaves the channel usable, and the record replaces the old content from the
    // start of the file.
    writeRecords(file, layout<"(I1)">, {1});
    closeTextFile(file);
    // The test needs the read permission back to look at the result itself.
    fs::permissions("RES", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile("RES"), "1\r\n");
  });
}

#endif  // GTEST_HAS_DEATH_TEST

TEST(MemoryChannel, IsReadLikeAFileAndRefusesWrites) {
  TextFile file = textFileInMemory("DAT1", "12\r\n34");
  std::int32_t n = 0;
  readRecords(file, layout<"(I2)">, n);
  EXPECT_EQ(n, 12);
  // The refusal comes at the write itself and not at the close, with the same code as for a
  // read-only file.
  EXPECT_EQ(runTimeErrorOf([&] { writeRecords(file, layout<"(I1)">, {1}); }).message,
            "\r\nrun-time error F6422: WRITE(DAT1)\r\n- DAT1 could be opened for reading only, so "
            "nothing can be written to it\r\n");
  // The refused write has not moved the channel, so the second line comes next. It has no line end
  // and is still read whole.
  readRecords(file, layout<"(I2)">, n);
  EXPECT_EQ(n, 34);
  closeTextFile(file);
  // Using a closed channel is a mistake in the calling code, so it raises a logic_error and not
  // the end-of-file error, though no line is left either.
  EXPECT_THROW(readRecords(file, layout<"(I2)">, n), std::logic_error);
}

}  // namespace
}  // namespace orma
