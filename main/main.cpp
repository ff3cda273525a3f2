// orma: without arguments the interactive run; with them, one command of the command line.
#include <string_view>
#include <vector>

#include "main/commands.hpp"
#include "main/interactive_run.hpp"

int main(int argc, char** argv) {
  if (argc <= 1) return orma::runInteractive();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return orma::runCommandLine(arguments);
}
