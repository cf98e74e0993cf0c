/*
 * Installs the POSIX handlers on the first call to CountCtrlC. SIGINT adds one to a lock-free
 * count and ends the process with status 130 at the third press. SIGTERM and SIGHUP record their
 * signal and raise the count to at least two, and SIGPIPE is ignored.
 */
#include <signal.h>
#include <unistd.h>

#include "platform/ctrl_c.h"

namespace tessaro::platform {

namespace {

std::atomic<int> g_presses{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

std::atomic<int> g_endingSignal{0};

void OnInterrupt(int) {
  if (g_presses.fetch_add(1) + 1 >= 3) ::_exit(130);
}

void OnEnding(int signal) {
  g_endingSignal.store(signal);
  int seen = g_presses.load();
  // Raises the count to 2 but never lowers a higher one; the loop retries when a press lands in
  // between or the weak exchange fails spuriously.
  while (seen < 2 && !g_presses.compare_exchange_weak(seen, 2)) {
  }
}

bool Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

const std::atomic<int>& CountCtrlC() {
  static const bool installed = Handle(SIGINT, OnInterrupt) && Handle(SIGTERM, OnEnding) &&
                                Handle(SIGHUP, OnEnding) && Handle(SIGPIPE, SIG_IGN);
  (void)installed;
  return g_presses;
}

int EndingSignal() { return g_endingSignal.load(); }

}  // namespace tessaro::platform
