#pragma once

#include <atomic>

namespace tessaro::platform {

// From the first call on, Ctrl-C no longer ends the process: each press counts one, so a batch can
// stop calmly. The third press ends the process at once, for a batch that does not react.
const std::atomic<int>& CountCtrlC();

}  // namespace tessaro::platform
