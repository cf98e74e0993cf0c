#include <signal.h>
#include <unistd.h>

#include "platform/ctrl_c.h"

namespace tessaro::platform {

namespace {

std::atomic<int> g_presses{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free count");

void OnInterrupt(int) {
  if (g_presses.fetch_add(1) + 1 >= 3) ::_exit(130);
}

}  // namespace

const std::atomic<int>& CountCtrlC() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0;
  }();
  (void)installed;
  return g_presses;
}

}  // namespace tessaro::platform
