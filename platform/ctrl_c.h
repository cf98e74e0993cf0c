#pragma once

#include <atomic>

namespace tessaro::platform {

// From the first call on, Ctrl-C no longer ends the process: each press counts one, so a batch can
// stop calmly. The third press ends the process at once, for a batch that does not react.
// The same count takes the signals that end a run from outside (SIGTERM from `kill`, `timeout` or
// systemd, SIGHUP from a closed ssh session): each acts as a second Ctrl-C, so the running uploads
// are aborted and the record is still written. A closed pipe on stdout or stderr (SIGPIPE) only
// silences the output.
const std::atomic<int>& CountCtrlC();

// The signal that asked the run to end (SIGTERM, SIGHUP), or 0; the exit status is 128 + it.
int EndingSignal();

}  // namespace tessaro::platform
