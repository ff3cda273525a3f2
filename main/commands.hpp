// The commands of the command line: --help, --version, calc, table and chart.
#pragma once

#include <span>
#include <string_view>

namespace orma {

/// The version the build was made for, "1.1.0".
std::string_view programVersion();

/// Follows the command the arguments (without the program's name) ask for, writing to standard
/// output and error, and gives the exit status: 0 done, 1 a run-time error (its message as the
/// interactive run writes it), 2 a usage error (one line saying what is wrong, one pointing to
/// --help; nothing read or written).
int runCommandLine(std::span<const std::string_view> arguments);

}  // namespace orma
