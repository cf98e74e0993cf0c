/*
 * Reads the fleet window's argument list in one pass from left to right: --help and --version stop
 * the pass at once, --port and --jobs each take the next argument as a bounded whole number, any
 * other word starting with '-' is refused, and a single remaining word is the camera list path. A
 * repeated --port or --jobs overwrites the earlier value. FleetUsage builds the help text from the
 * same limits and defaults the parser checks against.
 */
#include "ui/fleet_arguments.h"

#include <charconv>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"

namespace tessaro::ui {

namespace {

// A whole number from `lowest` to `highest`, all of the text.
std::optional<int> NumberIn(const std::string& text, int lowest, int highest) {
  int value = 0;
  // from_chars accepts no leading spaces or plus sign, so " 5", "+5" and "5x" are refused, and an
  // out-of-range value such as "99999999999" fails with an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

}  // namespace

platform::Result<FleetArguments> ParseFleetArguments(const std::vector<std::string>& arguments) {
  using platform::Refused;
  FleetArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The pass stops here, so "--help --bogus" gives Help while "--bogus --help" is refused first.
    if (argument == "--help" || argument == "-h") {
      parsed.ask = FleetArguments::Ask::Help;
      return parsed;
    }
    if (argument == "--version" || argument == "-v") {
      parsed.ask = FleetArguments::Ask::Version;
      return parsed;
    }
    if (argument == "--port" || argument == "--jobs") {
      const bool port = argument == "--port";
      // A trailing --port or --jobs with nothing after it is refused rather than read past the
      // end.
      if (i + 1 == arguments.size()) return Refused(argument + " needs a value");
      const std::string& value = arguments[++i];
      // Both lower bounds are 1, so "--port 0" is refused with "from 1 to 65535".
      const int highest = port ? 65535 : fleet::MAX_JOBS;
      const auto number = NumberIn(value, 1, highest);
      if (!number)
        return Refused(argument + ": \"" + value + "\" is not a whole number from 1 to " +
                       std::to_string(highest));
      if (port)
        parsed.port = static_cast<unsigned>(*number);
      else
        parsed.jobs = *number;
      continue;
    }
    // A lone "-" is not an option and is taken as the list path.
    if (argument.starts_with("-") && argument != "-") return Refused("unknown option " + argument);
    if (!parsed.csv.empty())
      return Refused("one camera list at a time: " + parsed.csv + " and " + argument);
    parsed.csv = argument;
  }
  return parsed;
}

std::string FleetUsage() {
  return "[--port PORT] [--jobs N] [FLEET.csv]\n"
         "Opens the fleet window: firmware for many network cameras from a CSV list, a bar for\n"
         "each, sent several at once.\n"
         "\n"
         "Options:\n"
         "  --port PORT    the TCP port of the cameras without one of their own (1-65535;\n"
         "                 default: as the window last closed, else " +
         std::to_string(engine::UPLOAD_PORT) +
         ")\n"
         "  --jobs N       how many cameras are sent to at once (1-" +
         std::to_string(fleet::MAX_JOBS) + ";\n" +
         "                 default: as the window last closed, else " +
         std::to_string(fleet::DEFAULT_JOBS) +
         ")\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the version and exit\n"
         "\n"
         "FLEET.csv, a camera list to open, holds one camera a row: ip,channel,file or\n"
         "ip,channel,file,port.\n";
}

}  // namespace tessaro::ui
