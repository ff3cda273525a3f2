// Each command is a table of the options it takes, each option a reader of its value; the
// parser walks the arguments once, and every fault is a UsageError naming what is wrong.
#include "main/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "acoustics/acoustics.hpp"

namespace orma {

namespace {

using namespace std::string_literals;

constexpr std::string_view programName = "orma";

/// A value as it is shown in a message: as typed, or in quotes when it is empty or has blanks.
std::string shown(std::string_view value) {
  if (!value.empty() && value.find_first_of(" \t") == std::string_view::npos)
    return std::string(value);
  std::string quoted(1, '\'');
  quoted += value;
  quoted += '\'';
  return quoted;
}

/// Where a value is read: the command and the option, for the message of a fault.
struct Place {
  // Both are views, of the command's name and of the argument being read; parseOptions makes one
  // for each call of a reader.
  std::string_view command;
  std::string_view option;
};

// Being noreturn, it lets callers go on after a failed check as if the check had passed, for
// example by dereferencing an optional.
[[noreturn]] void refuse(std::string_view command, const std::string& what) {
  throw UsageError(std::string(programName) + " " + std::string(command) + ": " + what);
}

// Shows the whole value as typed, even when only a part is at fault: "orma calc: --material 15:
// not a material number from 1 to 14".
[[noreturn]] void refuseValue(const Place& place, std::string_view value, const std::string& what) {
  refuse(place.command, std::string(place.option) + " " + shown(value) + ": " + what);
}

/// The whole of `text` as a number of type T, or nothing.
template <class T>
std::optional<T> wholeNumber(std::string_view text, std::errc& error) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  error = ec;
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 without an error;
  // the test of the end refuses it. In that case `error` stays clear, which lets callers tell bad
  // text from a number too large for T. Leading blanks and a plus sign are not taken.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// "not …" of the whole value, or "TEXT is not …" of a part of it.
std::string isNot(std::string_view value, std::string_view text, std::string_view what) {
  const std::string fault = "not " + std::string(what);
  // In the list "1,99" the part "99" gives "99 is not …"; for the value "99" alone, which the
  // message already shows, the text is not repeated.
  return text == value ? fault : shown(text) + " is " + fault;
}

std::int32_t materialNumber(const Place& place, std::string_view value, std::string_view text) {
  std::errc error{};
  const std::optional<std::int32_t> n = wholeNumber<std::int32_t>(text, error);
  // A number too large for 32 bits is still a number, so it falls through to the next check and
  // gets the message that names the range.
  if (!n && error != std::errc::result_out_of_range)
    refuseValue(place, value, isNot(value, text, "a material number"));
  if (!n || !namesEntry(*n))
    refuseValue(place, value, isNot(value, text, "a material number from 1 to 14"));
  return *n;
}

/// A thickness as the calculation stores it: a float above 0 and finite.
float thickness(const Place& place, std::string_view value, std::string_view text, double number,
                std::string_view what) {
  // from_chars reads "inf" and "nan" as numbers, so they get past realNumber and have to be
  // refused here.
  if (std::isnan(number) || std::isinf(number))
    refuseValue(place, value, std::string(what) + " " + shown(text) + " is not a finite number");
  // The checks go on with the float, since a finite double may still become infinite (1e39) or
  // zero (1e-50) in single precision.
  const auto h = static_cast<float>(number);
  if (std::isinf(h))
    refuseValue(place, value,
                std::string(what) + " " + std::string(text) +
                    " is beyond the range of a single-precision real");
  // For 1e-50 the message adds "as a single-precision real", because the typed number itself is
  // above 0; for -1 or 0 it does not.
  if (!(h > 0))
    refuseValue(place, value,
                std::string(what) + " " + std::string(text) + " is not above 0 m" +
                    (number > 0 ? " as a single-precision real" : ""));
  return h;
}

double realNumber(const Place& place, std::string_view value, std::string_view text,
                  std::string_view what) {
  std::errc error{};
  const std::optional<double> x = wholeNumber<double>(text, error);
  // Text such as 1e400 is a well-formed number that a double cannot hold, and is told apart from
  // text that is no number.
  if (!x && error == std::errc::result_out_of_range)
    refuseValue(place, value, std::string(what) + " " + std::string(text) + " is out of range");
  if (!x) refuseValue(place, value, std::string(what) + " " + shown(text) + " is not a number");
  return *x;
}

// ---------------------------------------------------------------- the values of the options

void readMaterial(std::int32_t& target, const Place& place, std::string_view value) {
  // The value is passed as its own part, so that isNot leaves it out of the fault.
  target = materialNumber(place, value, value);
}

void readThickness(float& target, const Place& place, std::string_view value) {
  // realNumber runs first, as an argument, so text that is no number is refused before the range
  // is looked at.
  target = thickness(place, value, value, realNumber(place, value, value, "the thickness"),
                     "the thickness");
}

void readPath(std::optional<std::string>& target, const Place& place, std::string_view value) {
  // An empty value can come from "--catalogue=" or from an empty argument. Whether the file exists
  // is not asked here.
  if (value.empty()) refuseValue(place, value, "a file name is needed");
  target = std::string(value);
}

void readOutput(std::string& target, const Place& place, std::string_view value) {
  std::optional<std::string> path;
  readPath(path, place, value);
  // The path is set whenever readPath returns, as it throws otherwise.
  target = *path;
}

struct FormatName {
  std::string_view name;
  OutputFormat format;
};
constexpr std::array<FormatName, 3> formatNames{
    {{"text", OutputFormat::text}, {"json", OutputFormat::json}, {"csv", OutputFormat::csv}}};

void readFormat(OutputFormat& target, std::span<const OutputFormat> allowed,
                std::string_view allowedText, const Place& place, std::string_view value) {
  for (const FormatName& f : formatNames) {
    // A known format that the command does not take, such as text for table, is refused with the
    // same message as an unknown name. The target is written only on a match.
    if (f.name == value && std::find(allowed.begin(), allowed.end(), f.format) != allowed.end()) {
      target = f.format;
      return;
    }
  }
  refuseValue(place, value, "the format is " + std::string(allowedText));
}

/// LIST: material numbers and ranges A-B, separated by commas; ascending, each once.
void readMaterialList(std::vector<std::int32_t>& target, const Place& place,
                      std::string_view value) {
  // Indexed by material number, so entry 0 stays unused. Marking the numbers sorts them and drops
  // repeats: "5-7,6,2" gives 2, 5, 6, 7. The indexes stay in bounds because materialNumber refuses
  // what namesEntry does not accept.
  std::array<bool, materialCount + 1> listed{};
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string_view item = value.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Catches an empty value, two commas in a row and a comma at the end: after "1,3," start
    // equals the length and substr gives an empty item.
    if (item.empty()) refuseValue(place, value, "an empty item in the list");
    // The search skips the first character, so a leading "-" is read as a sign: "-3" is the number
    // -3, refused for its range, and not a range without a start.
    const std::size_t dash = item.find('-', 1);
    const std::int32_t first = materialNumber(place, value, item.substr(0, dash));
    const std::int32_t last = dash == std::string_view::npos
                                  ? first
                                  : materialNumber(place, value, item.substr(dash + 1));
    // A range of one number, such as 5-5, is accepted.
    if (last < first) refuseValue(place, value, "the range " + std::string(item) + " runs down");
    for (std::int32_t k = first; k <= last; ++k) listed[static_cast<std::size_t>(k)] = true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Reached only when the whole list was good, and each item has marked at least one number. The
  // result is therefore not empty, which finishTable depends on: to it an empty list means that
  // the option was not given.
  target.clear();
  for (std::int32_t k = 1; k <= materialCount; ++k)
    if (listed[static_cast<std::size_t>(k)]) target.push_back(k);
}

/// A last thickness that misses TO only by the rounding of the division (by less than a
/// millionth of a step) still belongs to the table: 0.1:0.3:0.1 gives three thicknesses.
constexpr double stepTolerance = 1e-6;

/// FROM:TO:STEP.
void readThicknessSteps(ThicknessSteps& target, const Place& place, std::string_view value) {
  const std::size_t first = value.find(':');
  const std::size_t second = first == std::string_view::npos ? first : value.find(':', first + 1);
  // Exactly two colons are needed. When the first is missing, second is npos as well, and the
  // search for a third is not made.
  if (second == std::string_view::npos || value.find(':', second + 1) != std::string_view::npos)
    refuseValue(place, value, "the thicknesses are given as FROM:TO:STEP");
  const std::string_view fromText = value.substr(0, first);
  const std::string_view toText = value.substr(first + 1, second - first - 1);
  const std::string_view stepText = value.substr(second + 1);

  // Filled and checked as a local, so that the target changes only when every check has passed.
  ThicknessSteps steps;
  steps.from = realNumber(place, value, fromText, "FROM");
  steps.to = realNumber(place, value, toText, "TO");
  steps.step = realNumber(place, value, stepText, "STEP");
  // Called for its checks alone: both ends must be usable as single-precision thicknesses, but the
  // steps keep the doubles, so the count below is worked out in double precision.
  thickness(place, value, fromText, steps.from, "FROM");
  thickness(place, value, toText, steps.to, "TO");
  // STEP is a difference and not a thickness, so it need not fit a float. NaN fails isfinite.
  if (!std::isfinite(steps.step) || !(steps.step > 0))
    refuseValue(place, value, "STEP " + shown(stepText) + " is not a finite number above 0");
  if (steps.from > steps.to)
    refuseValue(place, value,
                "FROM " + std::string(fromText) + " is above TO " + std::string(toText));

  const double intervals = (steps.to - steps.from) / steps.step;
  // Written as a negated "less than" so that an infinite quotient, from a tiny STEP, is refused
  // too. It also keeps the conversion to an integer below within range. The limit on walls, which
  // counts the materials too, is applied in finishTable.
  if (!(intervals < static_cast<double>(tableWallLimit)))
    refuseValue(place, value,
                "more than " + std::to_string(tableWallLimit) + " thicknesses in the table");
  // For 0.1:0.3:0.1 the quotient comes out just under 2; the tolerance lifts it over 2, floor
  // gives 2 intervals, and the ends make 3 thicknesses. With FROM equal to TO, or STEP wider than
  // the span, the count is 1.
  steps.count = static_cast<std::int64_t>(std::floor(intervals + stepTolerance)) + 1;
  target = steps;
}

// ---------------------------------------------------------------- the commands and their options

/// One option of command C: its name, whether the command needs it, and the reader of its value.
template <class C>
struct Option {
  std::string_view name;
  bool required;
  // A plain function pointer: the readers in the tables are lambdas without captures, which
  // convert to it, so the tables can be constexpr.
  void (*read)(C& command, const Place& place, std::string_view value);
};

// These lists decide what readFormat accepts. The wording shown on a refusal is a separate string
// in each option table, so a change here needs one there.
constexpr std::array<OutputFormat, 3> calcFormats{OutputFormat::text, OutputFormat::json,
                                                  OutputFormat::csv};
constexpr std::array<OutputFormat, 2> tableFormats{OutputFormat::csv, OutputFormat::json};

// The options calc and chart share, and the catalogue every command takes.
template <class C>
constexpr Option<C> materialOption{
    "--material", true,
    [](C& c, const Place& p, std::string_view v) { readMaterial(c.material, p, v); }};
template <class C>
constexpr Option<C> thicknessOption{
    "--thickness", true,
    [](C& c, const Place& p, std::string_view v) { readThickness(c.h, p, v); }};
template <class C>
constexpr Option<C> catalogueOption{
    "--catalogue", false,
    [](C& c, const Place& p, std::string_view v) { readPath(c.catalogue, p, v); }};

constexpr std::array<Option<CalcCommand>, 4> calcOptions{{
    materialOption<CalcCommand>,
    thicknessOption<CalcCommand>,
    catalogueOption<CalcCommand>,
    {"--format", false,
     [](CalcCommand& c, const Place& p, std::string_view v) {
       readFormat(c.format, calcFormats, "text, json or csv", p, v);
     }},
}};

// The --thickness of this command reads FROM:TO:STEP into other fields, so it has an entry of its
// own and does not use thicknessOption.
constexpr std::array<Option<TableCommand>, 4> tableOptions{{
    {"--materials", false,
     [](TableCommand& c, const Place& p, std::string_view v) {
       readMaterialList(c.materials, p, v);
     }},
    {"--thickness", true,
     [](TableCommand& c, const Place& p, std::string_view v) {
       readThicknessSteps(c.thicknesses, p, v);
     }},
    catalogueOption<TableCommand>,
    {"--format", false,
     [](TableCommand& c, const Place& p, std::string_view v) {
       readFormat(c.format, tableFormats, "csv or json", p, v);
     }},
}};

constexpr std::array<Option<ChartCommand>, 4> chartOptions{{
    materialOption<ChartCommand>,
    thicknessOption<ChartCommand>,
    {"--output", true,
     [](ChartCommand& c, const Place& p, std::string_view v) { readOutput(c.output, p, v); }},
    catalogueOption<ChartCommand>,
}};

/// The options of one command, read from its arguments.
template <class C, std::size_t N>
C parseOptions(std::string_view commandName, const std::array<Option<C>, N>& options,
               std::span<const std::string_view> arguments) {
  // An option that is not given leaves its field as the default construction of C sets it.
  C command;
  std::array<bool, N> given{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.starts_with("--")) refuse(commandName, "unexpected argument " + shown(argument));
    // Only the first "=" divides name from value, so "--output=a=b.png" names the file "a=b.png".
    // Without one, substr takes the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const auto option = std::find_if(options.begin(), options.end(),
                                     [&](const Option<C>& o) { return o.name == name; });
    if (option == options.end())
      refuse(commandName, "unknown option " + shown(name) + " (see --help for the options of " +
                              std::string(commandName) + ")");
    const auto index = static_cast<std::size_t>(option - options.begin());
    // Checked before the value is read, so a repeated option cannot overwrite the first one.
    if (given[index]) refuse(commandName, std::string(name) + " is given twice");
    given[index] = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value whatever it looks like, even with a leading "--";
      // moving i on keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else {
      refuse(commandName, std::string(name) + " needs a value");
    }
    option->read(command, Place{commandName, name}, value);
  }
  // Done after the loop, so a bad value is reported ahead of a missing option. Of several missing
  // options, the first in the table is named.
  for (std::size_t k = 0; k < N; ++k)
    if (options[k].required && !given[k])
      refuse(commandName, std::string(options[k].name) + " is missing");
  return command;
}

TableCommand finishTable(TableCommand table) {
  // An empty list stands for --materials not given, and becomes all the materials. This must come
  // before the division below, which needs at least one.
  if (table.materials.empty())
    for (std::int32_t k = 1; k <= materialCount; ++k) table.materials.push_back(k);
  const auto materials = static_cast<std::int64_t>(table.materials.size());
  // Dividing the limit avoids a product that might overflow, and gives the same answer for whole
  // numbers. With 14 materials 10000000 / 14 is 714285: that many thicknesses make 9999990 walls
  // and pass, while one more would make 10000004.
  if (table.thicknesses.count > tableWallLimit / materials)
    refuse("table", std::to_string(materials) +
                        (materials == 1 ? " material at " : " materials at ") +
                        std::to_string(table.thicknesses.count) + " thicknesses are more than " +
                        std::to_string(tableWallLimit) + " walls");
  return table;
}

}  // namespace

Command parseCommandLine(std::span<const std::string_view> arguments) {
  // Help wins wherever it stands, before any other argument is judged, so "calc --material x
  // --help" is no fault. It is found even in the place of an option's value. The version comes
  // next, in the same way.
  for (const std::string_view a : arguments)
    if (a == "--help" || a == "-h") return HelpRequest{};
  for (const std::string_view a : arguments)
    if (a == "--version") return VersionRequest{};
  // Has to precede front(), which needs at least one argument.
  if (arguments.empty()) throw UsageError(std::string(programName) + ": a command is missing");

  const std::string_view name = arguments.front();
  const std::span<const std::string_view> rest = arguments.subspan(1);
  if (name == "calc") return parseOptions("calc", calcOptions, rest);
  if (name == "table") return finishTable(parseOptions("table", tableOptions, rest));
  if (name == "chart") return parseOptions("chart", chartOptions, rest);
  // Options are known only after a command, so one in first place, such as --material, is called
  // an unknown option and not an unknown command.
  if (name.starts_with("-"))
    throw UsageError(std::string(programName) + ": unknown option " + shown(name));
  throw UsageError(std::string(programName) + ": unknown command " + shown(name) +
                   " (the commands are calc, table and chart)");
}

std::string usageText() {
  // The text below spells the limit out in digits; a changed limit stops the build here until the
  // text is changed with it. Its other numbers, such as the 14 materials, are kept in step by
  // hand.
  static_assert(tableWallLimit == 10'000'000, "the usage text names the limit");
  return R"(Usage: orma
       orma calc --material N --thickness H [--catalogue FILE] [--format text|json|csv]
       orma table [--materials LIST] --thickness FROM:TO:STEP [--catalogue FILE]
                  [--format csv|json]
       orma chart --material N --thickness H --output FILE.png [--catalogue FILE]
       orma --help | --version

Airborne sound insulation of single-layer walls and floors. Without arguments orma runs its
interactive dialogue in the working directory, reading DAT1 and writing RES there. The
commands compute the same numbers without a dialogue and write only their output:

  calc   one wall: material N of the catalogue, thickness H in metres
  table  every listed material at the thicknesses FROM, FROM+STEP, ... up to TO (metres),
         ordered by material, then thickness; at most 10000000 walls
  chart  the chart of one wall, as the dialogue draws it, as a 640 x 480 PNG picture

Options:
  --material N          material number, 1 to 14
  --materials LIST      numbers and ranges, such as 1,3,5-9 (default: all 14)
  --thickness H         thickness in metres, above 0 (table: FROM:TO:STEP, metres)
  --catalogue FILE      material catalogue, code page 866 or UTF-8
                        (default: ./DAT1 when it exists, else the one installed with orma)
  --format FORMAT       text (calc's default), json, or csv (table's default)
  --output FILE.png     the picture chart writes
  -h, --help            this text
  --version             the version

json and csv give, in this order: material, name, G, E, Cpr, h, m, fgr, R (csv: R100 to
R4000), DB, Iv, Rw, C, Ctr, STC. Rw, C and Ctr are rated by ISO 717-1, STC by ASTM E413.

Exit status: 0 done; 1 a run-time error (catalogue, calculation or output); 2 a usage error.
See orma(1) for the whole manual.
)";
}

}  // namespace orma
