// orma: without arguments the interactive run; with them, one command of the command line.
#include "main/interactive_run.hpp"

int main() { return orma::runInteractive(); }
