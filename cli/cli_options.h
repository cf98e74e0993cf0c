#pragma once

#include <string>

#include "fleet/camera_upload.h"
#include "fleet/fleet_run.h"

namespace tessaro::cli {

// Everything the command line was given.
struct CliOptions {
  std::string ip;
  std::string channelText = "1";
  std::string firmwarePath;
  fleet::UploadSettings settings;
  double stallSeconds = std::chrono::duration<double>(engine::UPLOAD_SOCKET_TIMEOUT).count();
  double connectSeconds = 0;
  std::string sendBuffer = "auto";
  bool dryRun = false;
  bool probe = false;
  bool json = false;
  std::string framePath, batchPath, retryPath, reportPath, scanRange;
  double retryDelaySeconds =
      std::chrono::duration<double>(fleet::RETRY_DELAY_FIRST).count();
  std::size_t canary = 0;
  std::string maxFailed;  // N or N%, read once the list's length is known
  std::string maxRate;
  int parallel = fleet::DEFAULT_JOBS;
  bool parallelGiven = false, connectTimeoutGiven = false;
  bool Fleet() const { return !batchPath.empty() || !retryPath.empty(); }
};

// Why a command cannot run: the option concerned as the command line names it (empty when none
// is), the value it was given (empty when none), and why, in words.
struct CommandError {
  std::string option, value, text;
};

// What the command line asks for: a run, an answer (--help, --version), or nothing it can do.
struct Command {
  enum class Kind { Run, Answer, Refused } kind = Kind::Run;
  CliOptions options;
  std::string answer;
  CommandError error;
};
Command ParseCommandLine(int argc, const char* const* argv);

}  // namespace tessaro::cli
