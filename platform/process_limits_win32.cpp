#include "platform/process_limits.h"

namespace tessaro::platform {

// Windows sets no per-process limit on sockets and file handles that a fleet could reach.
void RaiseOpenFileLimit() {}

}  // namespace tessaro::platform
