#pragma once

#include <ostream>

namespace tessaro::cli {

// Exit statuses, naming the first step that failed.
enum class ExitStatus : int {
  Uploaded = 0,
  Usage = 2,
  CannotConnect = 3,
  FileRefused = 4,
  ConnectionLost = 5,
  ReportUnwritten = 6,
  ScanIncomplete = 7,
  Halted = 8,
  Interrupted = 130,  // a batch stopped by Ctrl-C before every camera had started
  Hangup = 129,       // 128 + SIGHUP: ended from outside, the report written
  Terminated = 143,   // 128 + SIGTERM
};

// Every exit status with what it means; help and docs list them from here.
struct ExitStatusInfo {
  ExitStatus status;
  const char* meaning;
};
inline constexpr ExitStatusInfo EXIT_STATUSES[] = {
    {ExitStatus::Uploaded,
     "every byte of every frame was acknowledged by the camera's TCP (or written, where the "
     "system cannot tell, and a note says so); --probe: every camera answered"},
    {ExitStatus::Usage,
     "usage error, a malformed batch or report file, or an output that is one of the inputs"},
    {ExitStatus::CannotConnect,
     "could not connect to the camera (--probe: a camera did not answer; --scan: none did)"},
    {ExitStatus::FileRefused,
     "channel or firmware file refused or unreadable, or not the --expect-sha256 file"},
    {ExitStatus::ConnectionLost,
     "connection lost, the camera stopped taking bytes, or bytes never acknowledged"},
    {ExitStatus::ReportUnwritten,
     "the --report (or --out) file or the run's journal could not be written; a journal that "
     "cannot be written starts no further camera"},
    {ExitStatus::ScanIncomplete,
     "--scan could not try every address (out of descriptors or memory); the list printed holds "
     "those that answered"},
    {ExitStatus::Halted,
     "the batch halted itself: a --canary camera was not delivered, --max-failed cameras "
     "failed, or no thread could be started; the cameras after that were not started"},
    {ExitStatus::Hangup, "ended by SIGHUP (a closed ssh session); the report was written"},
    {ExitStatus::Interrupted, "stopped by Ctrl-C before every camera had its turn"},
    {ExitStatus::Terminated, "ended by SIGTERM (kill, timeout, systemd); the report was written"},
};

// Runs one Load, or a batch of them, headless. Messages and progress go to `err`; help goes to
// `out`.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal);

}  // namespace tessaro::cli
