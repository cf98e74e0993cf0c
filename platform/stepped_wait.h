#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

// The waits of both socket implementations, in steps short enough to notice an interrupt.

namespace tessaro::platform {

enum class Wait { Ready, TimedOut, Interrupted, Failed };

// Calls `poll(step)` (true: ready, false: not yet, empty: failed) until the socket is ready,
// `deadline` passes (none: for ever) or `interrupted` is set, which it looks at every 100 ms.
template <typename Poll>
Wait WaitInSteps(const std::atomic<bool>& interrupted,
                 std::optional<std::chrono::steady_clock::time_point> deadline, Poll poll) {
  using std::chrono::milliseconds;
  constexpr milliseconds kInterruptCheck{100};
  for (;;) {
    if (interrupted) return Wait::Interrupted;
    milliseconds step = kInterruptCheck;
    if (deadline)
      step =
          std::clamp(std::chrono::ceil<milliseconds>(*deadline - std::chrono::steady_clock::now()),
                     milliseconds(0), kInterruptCheck);
    const std::optional<bool> ready = poll(step);
    if (!ready) return Wait::Failed;
    if (*ready) return Wait::Ready;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return Wait::TimedOut;
  }
}

}  // namespace tessaro::platform
