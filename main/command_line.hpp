// The command line: what `orma --help`, `--version`, `calc`, `table` and `chart` ask for, read
// from the arguments without touching anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orma {

/// How walls are written: a table for people, or one of the two machine formats.
enum class OutputFormat { text, json, csv };

/// `orma calc`: one wall.
struct CalcCommand {
  std::int32_t material = 0;
  float h = 0;  ///< thickness, m
  OutputFormat format = OutputFormat::text;
  std::optional<std::string> catalogue;  ///< none: the default catalogue
};

/// The thicknesses FROM, FROM + STEP, … up to TO, m.
struct ThicknessSteps {
  double from = 0, to = 0, step = 0;
  std::int64_t count = 0;  ///< how many thicknesses: 1 + the steps that stay within TO
  /// Thickness k (0 to count − 1): FROM + k·STEP in double, stored as a float.
  float at(std::int64_t k) const {
    return static_cast<float>(from + static_cast<double>(k) * step);
  }
};

/// `orma table`: every listed material at every thickness.
struct TableCommand {
  std::vector<std::int32_t> materials;  ///< ascending, each once
  ThicknessSteps thicknesses;
  OutputFormat format = OutputFormat::csv;
  std::optional<std::string> catalogue;
};

/// `orma chart`: the chart of one wall as a PNG file.
struct ChartCommand {
  std::int32_t material = 0;
  float h = 0;
  std::string output;
  std::optional<std::string> catalogue;
};

struct HelpRequest {};
struct VersionRequest {};

using Command = std::variant<HelpRequest, VersionRequest, CalcCommand, TableCommand, ChartCommand>;

/// A command line that cannot be followed. what() is the line for the error output, naming the
/// command and the value: "orma calc: --material 15: a material number is 1 to 14".
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The most walls one table may hold.
inline constexpr std::int64_t tableWallLimit = 10'000'000;

/// The command the arguments (without the program's name) ask for. --help (-h) and --version
/// win wherever they stand as an option. Options are "--name value" or "--name=value", each at
/// most once. Throws UsageError.
Command parseCommandLine(std::span<const std::string_view> arguments);

/// The text of --help.
std::string usageText();

}  // namespace orma
