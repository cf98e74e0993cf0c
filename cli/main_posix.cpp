/*
 * Passes arguments and streams to RunCli; isatty decides whether stderr counts as a terminal.
 */
#include <unistd.h>

#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  return tessaro::cli::RunCli(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
