#pragma once

#include <string>

namespace tessaro::platform {

// The system's words for an errno value. Safe from any thread: uploads to several cameras run at
// once, and strerror may share one buffer between them.
std::string ErrnoText(int error);

}  // namespace tessaro::platform
