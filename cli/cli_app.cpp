/*
 * Turns a command line into one exit status. ParseCommandLine decides between an answer, a refusal
 * and a run, and RunCli carries each through a Console that holds stderr, the JSON choice and
 * whatever record or failure the run leaves behind. With --json, stdout ends with exactly one
 * document: the run's record, or an error document built from the failure.
 */
#include "cli/cli_app.h"

#include "cli/cli_options.h"
#include "cli/cli_runs.h"
#include "cli/whole_lines.h"
#include "fleet/json_text.h"
#include "platform/process_limits.h"

namespace tessaro::cli {

namespace {

// {"error": {"option": …, "value": …, "text": …}}: what kept the command from running, with the
// option as the command line names it; null where there is none.
std::string ErrorDocument(const CommandError& error) {
  // An empty option or value becomes JSON null rather than an empty string, so "none" reads
  // differently from given text.
  auto textOrNull = [](const std::string& text) {
    return text.empty() ? fleet::Json(nullptr) : fleet::Json(text);
  };
  const fleet::Json document = {{"error",
                                 {{"option", textOrNull(error.option)},
                                  {"value", textOrNull(error.value)},
                                  {"text", error.text}}}};
  return fleet::DumpJson(document, 2) + "\n";
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  Command command = ParseCommandLine(argc, argv);
  // Every message of the run is written through this WholeLines wrapper around err, never to err
  // directly.
  WholeLines errLines(err);
  std::ostream lines(&errLines);
  Console console{.out = out,
                  .err = lines,
                  .errIsTerminal = errIsTerminal,
                  .json = command.options.json,
                  .report = {},
                  .frame = {},
                  .source = {},
                  .record = {},
                  .failure = {},
                  .halt = {}};
  int status = 0;
  switch (command.kind) {
    case Command::Kind::Answer:
      out << command.answer;
      // Help and version return status 0 at once, before the JSON block below, so even with --json
      // stdout holds only the answer text.
      return static_cast<int>(ExitStatus::Uploaded);
    case Command::Kind::Refused:
      status = Fail(console, ExitStatus::Usage, std::move(command.error));
      break;
    case Command::Kind::Run:
      // Only a real run raises the open-file limit; help and refusals need no descriptors.
      platform::RaiseOpenFileLimit();
      status = RunCommand(command.options, console);
      break;
  }
  // Exactly one document on stdout, whatever happened.
  if (console.json) {
    if (console.record)
      out << *console.record << std::flush;
    else
      out << ErrorDocument(
                 console.failure.value_or(CommandError{"", "", "the run ended without a record"}))
          << std::flush;
  }
  return status;
}

}  // namespace tessaro::cli
