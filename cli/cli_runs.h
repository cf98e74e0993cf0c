#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_app.h"
#include "cli/cli_options.h"
#include "fleet/fleet_run.h"
#include "platform/output_file.h"

namespace tessaro::cli {

// The run's terminal, its streams and its outputs, which are created before anything is read or
// sent, and what it leaves for --json: its record, or the error that kept it from having one.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
  bool json = false;
  std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
  std::optional<platform::OutputFile> report, frame;
  std::string source;                   // the report or journal a --retry-failed run takes again
  std::optional<std::string> record;    // the run's record as JSON, kept for --json
  std::optional<CommandError> failure;  // why the run could not begin or keep its record
  std::optional<fleet::RunHalt> halt;   // why the batch halted itself, and when
};

// Tells the operator why the command cannot go on (with "Run with --help" for a usage error),
// keeps it for --json, and gives the exit status.
int Fail(Console& console, ExitStatus status, CommandError error);

// Runs what the options ask for: a scan, a batch or retry, a dry run, a probe or one upload.
int RunCommand(const CliOptions& options, Console& console);

}  // namespace tessaro::cli
