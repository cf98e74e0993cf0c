#pragma once

#include <string>

namespace tessaro::cli {

// What --help says above and below the options, built from the code's own tables (markers,
// protocol constants, outcomes, exit statuses), so that it never disagrees with them.
std::string Description();
std::string Footer();

}  // namespace tessaro::cli
