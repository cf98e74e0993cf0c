#pragma once

// tessaro-cli run as a script runs it; the tests that link this know where the build put it.

#include <functional>
#include <string>
#include <vector>

#include "run_process.h"

namespace tessaro::testing {

inline ProcessResult RunCli(const std::vector<std::string>& args,
                            const std::function<void(pid_t)>& meanwhile = {}) {
  return RunProcess(TESSARO_CLI_PATH, args, meanwhile);
}

}  // namespace tessaro::testing
