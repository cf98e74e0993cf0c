#pragma once

// The fleet window's command line, read the same by both windows:
//   tessaro-fleet [--port PORT] [--jobs N] [FLEET.csv]
// and --help or --version, which are answered without a window.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tessaro::ui {

struct FleetArguments {
  enum class Ask { Window, Help, Version } ask = Ask::Window;
  std::optional<unsigned> port;  // of the cameras without one of their own
  std::optional<int> jobs;
  std::string csv;  // a camera list to open; empty: none
};

// The arguments after the program's name; refused, naming the option, when they cannot be read.
platform::Result<FleetArguments> ParseFleetArguments(const std::vector<std::string>& arguments);

// --help's text after "Usage: PROGRAM ", lines ending in '\n'.
std::string FleetUsage();

}  // namespace tessaro::ui
