#pragma once

// The stand-in camera's reports as one JSON object a line, for scripts: the same facts as the
// padded text, with numbers as numbers and absent values as null.

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/camsim.h"

namespace tessaro::tools {

// {"event":"listening","address":"127.0.0.1","port":8399}
void PrintListeningJson(std::ostream& out, const std::string& address, std::uint16_t port);

// {"event":"connection","peer":…,"complete":true,"end":"tool-closed",…}
void PrintReportJson(std::ostream& out, const ConnectionReport& report);

}  // namespace tessaro::tools
