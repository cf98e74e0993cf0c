/*
 * ParseCommandLine builds a CLI11 parser whose options write straight into the returned Command's
 * CliOptions, each checked by a validator as it is parsed. The camera options are registered first
 * and handed back, so that the fleet options can exclude them under --batch and --retry-failed.
 * After the parse, UsageProblem refuses combinations the parser cannot judge, and only a command
 * that passes it reaches ApplyTimes, which turns seconds and texts into the UploadSettings fields
 * and can therefore rely on already validated text. A parser refusal becomes a CommandError naming
 * the option and value; help and version become an answer.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <sstream>

#include "cli/cli_help.h"
#include "fleet/fleet_run.h"
#include "fleet/send_rate.h"
#include "platform/ipv4_address.h"
#include "res/version.h"

namespace tessaro::cli {

namespace {

// A text that `accepts` takes, or refused as "`refusal`: TEXT".
template <typename Accepts>
CLI::Validator TakenBy(Accepts accepts, const std::string& refusal, std::string name) {
  return CLI::Validator(
      [accepts, refusal](std::string& text) {
        return accepts(text) ? std::string() : refusal + ": " + text;
      },
      std::move(name));
}

CLI::Validator AddressValidator() {
  return TakenBy(
      [](const std::string& text) { return platform::ParseDottedQuad(text).has_value(); },
      "not a dotted-quad IPv4 address", "A.B.C.D");
}

// NaN passes every comparison unnoticed and an infinity overflows the conversion to milliseconds:
// both are refused with the range.
CLI::Validator SecondsFrom(double least) {
  return CLI::Validator(
      [least](std::string& text) {
        try {
          std::size_t used = 0;
          // stod throws on "abc" and on out-of-range text such as "1e400"; both land in the catch
          // and get the range message.
          const double seconds = std::stod(text, &used);
          // used must cover the whole text, so "1.5s" (3 of 4 characters read) is refused; 86400
          // seconds is one day.
          if (used == text.size() && std::isfinite(seconds) && seconds >= least &&
              seconds <= 86400.0)
            return std::string();
        } catch (const std::exception&) {
        }
        std::ostringstream range;
        range << "not a number of seconds from " << least << " to 86400: " << text;
        return range.str();
      },
      "SECONDS");
}

// The smallest accepted value, 0.001, still becomes 1 ms once ApplyTimes rounds up, so a given
// time-out never becomes the zero that stands for the system's own.
CLI::Validator FiniteSeconds() { return SecondsFrom(0.001); }

CLI::Validator SendBufferValidator() {
  return CLI::Validator(
      [](std::string& text) {
        // Only the exact lowercase "auto" is taken; "Auto" goes on to stol and is refused.
        if (text == "auto") return std::string();
        try {
          std::size_t used = 0;
          const long bytes = std::stol(text, &used);
          // At most 1 << 30 = 1073741824 bytes, which keeps the later std::stoi within int; "-5"
          // and "0" fail bytes > 0, and "0x10" stops after "0" and fails the whole-text check.
          if (used == text.size() && bytes > 0 && bytes <= 1 << 30) return std::string();
        } catch (const std::exception&) {
        }
        return "not a byte count or auto: " + text;
      },
      "BYTES|auto");
}

// The options of one camera and of how it is reached; they come back to be excluded by a batch.
std::vector<CLI::Option*> AddCameraOptions(CLI::App& app, CliOptions& options) {
  // --ip is checked here only for form; whether it is required depends on other options and is
  // judged in UsageProblem.
  auto* ip =
      app.add_option("--ip", options.ip, "camera IPv4 address, A.B.C.D (required unless --dry-run)")
          ->check(AddressValidator());
  auto* channel =
      app.add_option("--channel", options.channelText, "channel text, read as hexadecimal")
          ->capture_default_str();
  // The CLI11 Range check bounds the port to 1..65535, so 0 and 65536 are refused while parsing.
  app.add_option("--port", options.settings.port, "camera TCP port (for tests against a stand-in)")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  app.add_option("--stall-timeout", options.stallSeconds,
                 "fail once the camera has taken or acknowledged no byte for this many seconds")
      ->capture_default_str()
      ->check(FiniteSeconds());
  app.add_option("--connect-timeout", options.connectSeconds,
                 "give up on a camera that has not answered the connect within this many seconds "
                 "(default: the system's time-out; with --scan 1 s)")
      ->check(FiniteSeconds());
  app.add_option("--send-buffer", options.sendBuffer,
                 "SO_SNDBUF in bytes, or auto for the system's own autotuned buffer, which keeps a "
                 "link with latency full; 10240 is what the dialog uses")
      ->capture_default_str()
      ->check(SendBufferValidator());
  app.add_flag("--dry-run", options.dryRun,
               "build the frame as an upload would and show it; connect to nothing. With --batch "
               "or --retry-failed: every camera's frame, once the list is checked");
  auto* out =
      app.add_option("--out", options.framePath, "with --dry-run: write the frame to this file")
          ->type_name("FRAME.bin");
  app.add_option("--expect-sha256", options.settings.expectedSha256,
                 "refuse the file, before connecting, unless its SHA-256 is this (hex); in a "
                 "batch, every camera's file")
      ->type_name("HEX");
  auto* file = app.add_option("FILE", options.firmwarePath,
                              "firmware file; its path carries the model marker");
  // Only these four are returned, so a batch refuses --ip, --channel, FILE and --out, while
  // --port, time-outs, --send-buffer and --expect-sha256 still apply to every camera of it.
  return {ip, channel, file, out};
}

void AddFleetOptions(CLI::App& app, CliOptions& options,
                     const std::vector<CLI::Option*>& singleOnly) {
  auto* batch = app.add_option("--batch", options.batchPath,
                               "upload to every camera of this CSV file (see below)")
                    ->type_name("FLEET.csv");
  auto* retryFailed =
      app.add_option("--retry-failed", options.retryPath,
                     "run again exactly the cameras of this --report file that were not delivered")
          ->type_name("REPORT.json");
  app.add_option("--jobs", options.parallel, "with a batch: cameras uploaded at once")
      ->capture_default_str()
      ->check(CLI::Range(1, fleet::MAX_JOBS));
  app.add_option("--report", options.reportPath,
                 "write what became of each camera to this JSON file")
      ->type_name("FILE.json");
  app.add_option("--retry", options.settings.retries,
                 "connect again up to this many times when the connect fails (nothing was sent); "
                 "a connection lost part-way is never sent again")
      ->capture_default_str()
      ->check(CLI::Range(0, 100));
  app.add_option("--retry-delay", options.retryDelaySeconds,
                 "wait this long before the first further connect; each next wait is twice as "
                 "long, at most 30 s")
      ->capture_default_str()
      ->check(SecondsFrom(0));
  app.add_option("--max-rate", options.maxRate,
                 "send at most this many bytes per second in all (k, M, G: powers of 1024), shared "
                 "by the cameras running at once")
      ->type_name("RATE")
      ->check(TakenBy([](const std::string& text) { return fleet::ParseRate(text).has_value(); },
                      "not a rate in bytes per second (k, M, G)", "RATE"));
  app.add_option("--canary", options.canary,
                 "with a batch: the first N cameras go first, alone; the rest start only if all "
                 "N were delivered")
      ->check(CLI::Range(0, 1000000));
  app.add_option("--max-failed", options.maxFailed,
                 "with a batch: start no further camera once N (or N% of the batch) have failed "
                 "(connect-failed, refused-file, lost); the running ones finish")
      ->type_name("N|N%")
      ->check(TakenBy(
          [](const std::string& text) { return fleet::ParseFailureLimit(text, 100).has_value(); },
          "not a count or a percentage", "N|N%"));
  app.add_flag("--json", options.json,
               "print one JSON document on stdout: the run's record (as --report writes it), or "
               "the error that kept it from running; human lines stay on stderr");
  app.add_flag("--probe", options.probe,
               "connect to each camera (--ip or --batch) and close at once; send nothing");
  auto* scan = app.add_option("--scan", options.scanRange,
                              "probe every address of this range and print a batch file of the "
                              "cameras that answered")
                   ->type_name("FIRST-LAST");
  // Each of the two camera-list options excludes every single-camera option handed in.
  for (CLI::Option* fleet : {batch, retryFailed})
    for (CLI::Option* single : singleOnly) fleet->excludes(single);
  batch->excludes(retryFailed);
  // --scan cannot take a camera list; its clash with --ip, --probe and --dry-run is judged in
  // UsageProblem.
  scan->excludes(batch)->excludes(retryFailed);
}

// What the parser cannot say by itself; empty when the combination is good.
std::optional<CommandError> UsageProblem(const CliOptions& options) {
  const bool scan = !options.scanRange.empty();
  auto problem = [](const std::string& option, const std::string& value, const std::string& text) {
    return CommandError{option, value, text};
  };
  // A scan builds its own list of addresses, so a single camera's --ip, or probing or dry-running,
  // has no place in it.
  if (scan && (options.probe || options.dryRun || !options.ip.empty()))
    return problem("--scan", options.scanRange, "--scan takes no --probe, --dry-run or --ip");
  // A scan needs neither FILE nor --ip, so the checks below would wrongly refuse it.
  if (scan) return std::nullopt;
  if (options.probe && (options.dryRun || !options.retryPath.empty()))
    return problem("--probe", "", "--probe takes --ip or --batch, without --dry-run");
  if (options.probe && options.ip.empty() && options.batchPath.empty())
    return problem("--probe", "", "--probe needs --ip or --batch");
  // --probe sends no file, so only an upload or a dry run without a list needs FILE.
  if (!options.Fleet() && !options.probe && options.firmwarePath.empty())
    return problem("FILE", "", "FILE, --batch or --retry-failed is required");
  // A dry run connects to nothing, so it alone may go without --ip.
  if (!options.Fleet() && !options.dryRun && options.ip.empty())
    return problem("--ip", "", "--ip is required");
  if (!options.framePath.empty() && !options.dryRun)
    return problem("--out", options.framePath, "--out needs --dry-run");
  // Either option names itself in the error; with both given, --canary is the one reported.
  if ((options.canary > 0 || !options.maxFailed.empty()) && !options.Fleet())
    return problem(options.canary > 0 ? "--canary" : "--max-failed",
                   options.canary > 0 ? std::to_string(options.canary) : options.maxFailed,
                   "--canary and --max-failed need --batch or --retry-failed");
  // parallel always holds a value, its default included, so parallelGiven is what tells an
  // explicit --jobs apart from the default.
  if (options.parallelGiven && !options.Fleet())
    return problem("--jobs", std::to_string(options.parallel),
                   "--jobs needs --batch or --retry-failed");
  return std::nullopt;
}

void ApplyTimes(CliOptions& options) {
  using std::chrono::ceil;
  using Seconds = std::chrono::duration<double>;
  // ceil rounds up to whole milliseconds: 0.0015 s becomes 2 ms, never 1; the default
  // connectSeconds of 0 stays 0 ms, the system's own time-out.
  options.settings.stallTimeout = ceil<std::chrono::milliseconds>(Seconds(options.stallSeconds));
  options.settings.connectTimeout =
      ceil<std::chrono::milliseconds>(Seconds(options.connectSeconds));
  // The validator already bounded the text to 1..2^30 or "auto", so stoi can neither throw nor
  // overflow here; "auto" leaves sendBufferSize empty.
  if (options.sendBuffer != "auto") options.settings.sendBufferSize = std::stoi(options.sendBuffer);
  if (!options.maxRate.empty()) options.settings.maxRate = fleet::ParseRate(options.maxRate);
  options.settings.retryDelay = ceil<std::chrono::milliseconds>(Seconds(options.retryDelaySeconds));
}

// The parser's refusal as an option, its value and the reason: CLI11 names the option first
// ("--ip: not a dotted-quad IPv4 address: 300.1.1.1") and keeps the value it refused.
CommandError ErrorOf(const CLI::ParseError& error, const CLI::App& app) {
  // CLI11's message text is the only source of the option name here, so it is parsed rather than
  // read from a field.
  const std::string what = error.what();
  const auto colon = what.find(": ");
  if (what.starts_with("-") && colon != std::string::npos) {
    CommandError refused{what.substr(0, colon), "", what.substr(colon + 2)};
    try {
      const CLI::Option* option = app.get_option(refused.option);
      // The value is the option's last given result; an option that refused without one keeps an
      // empty value.
      if (!option->results().empty()) refused.value = option->results().back();
    } catch (const CLI::Error&) {
      // An option CLI11 names but does not know by that name: the text says it all.
    }
    return refused;
  }
  // "The following argument(s) was (were) not expected: --bogus": the first of them is named.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) && colon != std::string::npos) {
    const std::string extra = what.substr(colon + 2);
    return {extra.substr(0, extra.find(' ')), "", what};
  }
  // Any other refusal names no option or value, only the message.
  return {"", "", what};
}

}  // namespace

Command ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app{Description(), "tessaro-cli"};
  app.footer(Footer());
  app.set_version_flag("--version", std::string("tessaro-cli ") + TESSARO_FILE_VERSION,
                       "print the version and exit");
  Command command;
  CliOptions& options = command.options;
  // Camera options must exist before the fleet options, which take their pointers to exclude.
  AddFleetOptions(app, options, AddCameraOptions(app, options));
  // Asked for before the parse, so that a refusal of the parse is told in JSON too.
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i)
    options.json = options.json || std::string(argv[i]) == "--json";
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Help and version are answers with exit status 0, not refusals, even though CLI11 reports
    // them as exceptions.
    return {.kind = Command::Kind::Answer, .options = options, .answer = app.help(), .error = {}};
  } catch (const CLI::CallForVersion&) {
    return {.kind = Command::Kind::Answer,
            .options = options,
            .answer = app.version() + "\n",
            .error = {}};
  } catch (const CLI::ParseError& error) {
    command.kind = Command::Kind::Refused;
    command.error = ErrorOf(error, app);
    return command;
  }
  // Counted after the parse, since only app.count tells a given option from one left at its
  // default.
  options.parallelGiven = app.count("--jobs") > 0;
  options.connectTimeoutGiven = app.count("--connect-timeout") > 0;
  if (auto problem = UsageProblem(options)) {
    command.kind = Command::Kind::Refused;
    command.error = std::move(*problem);
    return command;
  }
  // Reached only without refusal, so ApplyTimes sees values every validator and UsageProblem
  // already passed.
  ApplyTimes(options);
  return command;
}

}  // namespace tessaro::cli
