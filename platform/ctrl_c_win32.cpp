#include <windows.h>

#include "platform/ctrl_c.h"

namespace tessaro::platform {

namespace {

std::atomic<int> g_presses{0};

// Runs on a thread of its own; returning FALSE lets the system end the process.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  return g_presses.fetch_add(1) + 1 >= 3 ? FALSE : TRUE;
}

}  // namespace

int EndingSignal() { return 0; }

const std::atomic<int>& CountCtrlC() {
  static const bool installed = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  (void)installed;
  return g_presses;
}

}  // namespace tessaro::platform
