// The console channel: carriage control with the open-line state, and typed numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/records.hpp"
#include "tests/support/console_fakes.hpp"
#include "tests/support/run_time_error.hpp"

namespace orma {
namespace {

using test::RecordingSink;
using test::runTimeErrorOf;
using test::TypedLines;

// googletest builds a fresh fixture for each test, so a test starts with no bytes sent and no line
// open. Members are initialized in declaration order, so the sink and the source must stand before
// the console that is built from them.
struct ConsoleFixture : testing::Test {
  RecordingSink sink;
  TypedLines source;
  Console console{sink, source};

  // Leaves a line open without a trace in the sink: the record " x" opens the line, and clearing
  // the bytes makes the next comparison see only what is sent after it.
  void openLine() {
    console.writeRecord(" x");
    sink.bytes.clear();
  }
};

// One record, the open-line state it meets, and the exact bytes that must reach the sink.
struct ControlCase {
  bool lineOpen;
  std::string_view record;
  std::string_view sent;
};

// The first character of a record is control and is not sent itself. With a blank, "\r\n" goes out
// only if a line is open; '0' adds one more line end to that, so "0text" gives one or two. '1' and
// '+' send the same bytes in both states, and '+' sends only "\r", which returns to the start of
// the same line.
constexpr ControlCase controlCases[] = {
    {false, " text", "text"},
    {true, " text", "\r\ntext"},
    {false, "xtext", "text"},  // any other character acts as a blank
    {true, "xtext", "\r\ntext"},
    {false, "0text", "\r\ntext"},
    {true, "0text", "\r\n\r\ntext"},
    {false, "1text", "\r\n\f\b \rtext"},
    {true, "1text", "\r\n\f\b \rtext"},
    {false, "+text", "\rtext"},
    {true, "+text", "\rtext"},
    {false, "", ""},  // an empty record is a record of one blank
    {true, "", "\r\n"},
    {true, " ", "\r\n"},
};

TEST_F(ConsoleFixture, CarriageControlDependsOnTheOpenLine) {
  for (const ControlCase& c : controlCases) {
    SCOPED_TRACE(testing::Message() << "record \"" << c.record << "\", line open " << c.lineOpen);
    // The previous case left its line open, so the state is reset before this case sets its own.
    // Whatever this sends is cleared below.
    console.endOpenLine();
    if (c.lineOpen) openLine();
    sink.bytes.clear();
    console.writeRecord(c.record);
    EXPECT_EQ(sink.bytes, c.sent);
    // Holds even for the empty record on a closed line, which sends no bytes and still opens the
    // line.
    EXPECT_TRUE(console.lineOpen());
  }
}

TEST_F(ConsoleFixture, LayoutRecordsFollowOneAnother) {
  // 10X gives ten blanks, of which the first is the control character, so nine are sent. The first
  // slash ends that record, the second ends an empty one that sends just "\r\n", and the last
  // record "   7" sends "\r\n" and loses its first blank.
  writeRecords(console, layout<R"L((10X, "ab", /, /, 2X, I2))L">, {7});
  EXPECT_EQ(sink.bytes, std::string(9, ' ') + "ab\r\n\r\n  7");
  sink.bytes.clear();
  // Two slashes separate three empty records. The line is still open from the statement before, so
  // each of the three sends a line end.
  writeRecords(console, layout<"(/, /)">);
  EXPECT_EQ(sink.bytes, "\r\n\r\n\r\n");
}

TEST_F(ConsoleFixture, PauseLinesKeepTheOpenLineState) {
  // Unlike a record, the text has no control character: it is sent whole, and its line end follows
  // at once.
  console.writeLine("wait");
  EXPECT_EQ(sink.bytes, "wait\r\n");
  EXPECT_FALSE(console.lineOpen());

  openLine();
  // The open line is ended first, then both leading blanks are sent as text. The state stays open
  // although the bytes end in a line end.
  console.writeLine("  wait");
  EXPECT_EQ(sink.bytes, "\r\n  wait\r\n");
  EXPECT_TRUE(console.lineOpen());
  sink.bytes.clear();
  console.writeRecord(" next");  // one more line end: an empty line after the pause
  EXPECT_EQ(sink.bytes, "\r\nnext");
}

TEST_F(ConsoleFixture, FinishEndsAnOpenLineOnce) {
  // With no open line there is nothing to end, so nothing may be sent.
  console.finish();
  EXPECT_EQ(sink.bytes, "");
  openLine();
  console.finish();
  console.finish();
  EXPECT_EQ(sink.bytes, "\r\n");
}

// One typed entry, read once as an integer and once as a real. An empty fault means that the read
// succeeds and the value is compared; with a fault set, the value column is not looked at.
struct EntryCase {
  std::vector<std::string> lines;
  std::int32_t integer;  // what an integer target holding 99 holds afterwards
  std::string_view integerFault;
  float real;  // what a real target holding 9.5 holds afterwards
  std::string_view realFault;
};

// The same entry may suit one type only: "16#1F" is 1 * 16 + 15 = 31 as an integer but a fault as
// a real, and "2147483648" is one too many for the integer while the real holds it. In "3*7" the
// number before the asterisk is a repeat count, and 7 is the value read.
const EntryCase entryCases[] = {
    {{"7"}, 7, "", 7.0f, ""},
    {{"7 8"}, 7, "", 7.0f, ""},
    {{"  -12\t"}, -12, "", -12.0f, ""},
    {{"5,6"}, 5, "", 5.0f, ""},
    {{"5/"}, 5, "", 5.0f, ""},
    {{","}, 99, "", 9.5f, ""},  // no value: the target keeps what it held
    {{"  /"}, 99, "", 9.5f, ""},
    {{"", "   ", "\t", "3"}, 3, "", 3.0f, ""},  // empty lines keep the read waiting
    {{"\r", " \n", "3"}, 3, "", 3.0f, ""},      // a line end left in the line ends it there
    {{"5\r"}, 5, "", 5.0f, ""},
    {{"\r5", "3"}, 3, "", 3.0f, ""},
    {{"3*7"}, 7, "", 7.0f, ""},
    {{"3*"}, 99, "", 9.5f, ""},
    {{"1*-2"}, -2, "", -2.0f, ""},
    {{"16#1F"}, 31, "", 0.0f, "F6103"},
    {{"1.5"}, 0, "F6101", 1.5f, ""},
    {{"0,12"}, 0, "", 0.0f, ""},  // a comma separates; it is no decimal comma
    {{".12"}, 0, "F6101", 0.12f, ""},
    {{"1.5E2"}, 0, "F6101", 150.0f, ""},
    {{"30"}, 30, "", 30.0f, ""},  // no implied decimals at the console
    {{"abc"}, 0, "F6101", 0.0f, "F6103"},
    {{"'7'"}, 0, "F6504", 0.0f, "F6504"},
    {{"\"7\""}, 0, "F6504", 0.0f, "F6504"},
    {{"(1,2)"}, 0, "F6504", 0.0f, "F6504"},
    {{"2*'x'"}, 0, "F6504", 0.0f, "F6504"},
    {{"0*5"}, 0, "F6502", 0.0f, "F6502"},
    {{"00*"}, 0, "F6502", 0.0f, "F6502"},
    {{"*5"}, 0, "F6101", 0.0f, "F6103"},
    {{"2147483647"}, 2147483647, "", 2147483647.0f, ""},
    {{"-2147483647"}, -2147483647, "", -2147483647.0f, ""},
    {{"2147483648"}, 0, "F6100", 2147483648.0f, ""},
    {{"1E39"}, 0, "F6101", 0.0f, "F6103"},
    {{}, 0, "F6501", 0.0f, "F6501"},  // end of input
    {{"", "  "}, 0, "F6501", 0.0f, "F6501"},
};

TEST_F(ConsoleFixture, TypedNumbersFollowTheEntryRules) {
  for (const EntryCase& c : entryCases) {
    // An entry case without lines has no lines[0], so the trace needs its own text for it.
    SCOPED_TRACE(testing::Message()
                 << "first line \"" << (c.lines.empty() ? "(end of input)" : c.lines[0]) << '"');
    {
      // The integer and the real reading each get their own source, because a read consumes the
      // lines it takes.
      TypedLines in(c.lines);
      Console typed(sink, in);
      // The start value differs from 0, so a target left alone, as after ",", can be told from one
      // that was set to 0.
      std::int32_t target = 99;
      if (c.integerFault.empty()) {
        readConsoleNumber(typed, target);
        EXPECT_EQ(target, c.integer);
      } else {
        const auto e = runTimeErrorOf([&] { readConsoleNumber(typed, target); });
        EXPECT_EQ(e.code, c.integerFault);
        EXPECT_EQ(e.operation, "READ");
        EXPECT_EQ(e.file, "CON");
      }
    }
    {
      TypedLines in(c.lines);
      Console typed(sink, in);
      float target = 9.5f;
      if (c.realFault.empty()) {
        readConsoleNumber(typed, target);
        EXPECT_EQ(target, c.real);
      } else {
        const auto e = runTimeErrorOf([&] { readConsoleNumber(typed, target); });
        EXPECT_EQ(e.code, c.realFault);
        EXPECT_EQ(e.file, "CON");
      }
    }
  }
}

TEST_F(ConsoleFixture, AReadTakesOneLineAndEndsTheOpenLine) {
  TypedLines in({"4 5", "6"});
  Console typed(sink, in);
  // The prompt is the first record, so no line end precedes it, and its line stays open until the
  // read ends it.
  typed.writeRecord(" prompt");
  std::int32_t n = 0;
  readConsoleNumber(typed, n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(sink.bytes, "prompt\r\n");
  EXPECT_FALSE(typed.lineOpen());
  EXPECT_EQ(in.left(), 1u);  // the rest of the first line was discarded, not kept for later
  readConsoleNumber(typed, n);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(sink.bytes, "prompt\r\n");  // no line was open the second time
}

TEST_F(ConsoleFixture, LongEntriesAreRead) {
  // Leading blanks and zeros do not count against the number, and the x characters after the blank
  // that ends "42" cause no fault. The ten thousand sevens are valid digits, so they fail for
  // magnitude and not for a bad character.
  TypedLines in(
      {std::string(10000, ' ') + std::string(10000, '0') + "42 " + std::string(10000, 'x'),
       std::string(9998, '0') + "2.5", std::string(10000, '7')});
  Console typed(sink, in);
  std::int32_t n = 0;
  readConsoleNumber(typed, n);
  EXPECT_EQ(n, 42);
  float v = 0;
  readConsoleNumber(typed, v);
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(runTimeErrorOf([&] { readConsoleNumber(typed, n); }).code, "F6100");
}

// The flag picks the target type, and with it the wording and the code of the expected message.
struct MessageCase {
  std::string line;
  bool integer;
  std::string_view what;
};

const MessageCase messageCases[] = {
    {"a2", true,
     "\r\nrun-time error F6101: READ(CON)\r\n- the entry holds 'a', which is not part of an "
     "integer\r\n"},
    {"1\x1B", true,
     "\r\nrun-time error F6101: READ(CON)\r\n- the entry holds the byte 0x1B, which is not part of "
     "an integer\r\n"},
    {"1\xA6", true,
     "\r\nrun-time error F6101: READ(CON)\r\n- the entry holds 'ж' (byte 0xA6), which is not "
     "part of an integer\r\n"},
    {"0.1\x8E", false,
     "\r\nrun-time error F6103: READ(CON)\r\n- the entry holds 'О' (byte 0x8E), which is not "
     "part of a real number\r\n"},
    {"9999999999", true,
     "\r\nrun-time error F6100: READ(CON)\r\n- the entry holds a number beyond 2147483647 in "
     "magnitude\r\n"},
    {"1.5x", false,
     "\r\nrun-time error F6103: READ(CON)\r\n- the entry holds 'x', which is not part of a real "
     "number\r\n"},
    {"'yes'", true,
     "\r\nrun-time error F6504: READ(CON)\r\n- the entry is text in quotes or parentheses, not a "
     "number\r\n"},
    {"0*5", false,
     "\r\nrun-time error F6502: READ(CON)\r\n- the entry repeats its value 0 times; a repeat count "
     "must be 1 or "
     "more\r\n"},
};

TEST_F(ConsoleFixture, FailureMessagesAreExact) {
  for (const MessageCase& c : messageCases) {
    SCOPED_TRACE(c.line);
    // A new source and console for each case keep one failed read from affecting the next.
    TypedLines in({c.line});
    Console typed(sink, in);
    std::int32_t n = 0;
    float v = 0;
    const auto e = runTimeErrorOf([&] {
      if (c.integer) {
        readConsoleNumber(typed, n);
      } else {
        readConsoleNumber(typed, v);
      }
    });
    EXPECT_EQ(e.message, c.what);
  }
  std::int32_t n = 0;
  // The fixture's own source was given no lines, so this read meets the end of input at once.
  EXPECT_EQ(runTimeErrorOf([&] { readConsoleNumber(console, n); }).message,
            "\r\nrun-time error F6501: READ(CON)\r\n- end of input: the console input ended "
            "while a number was "
            "awaited\r\n");
}

}  // namespace
}  // namespace orma
