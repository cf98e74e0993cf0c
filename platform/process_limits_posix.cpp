#include <sys/resource.h>

#include "platform/process_limits.h"

namespace tessaro::platform {

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);  // at worst the limit stays as it was
}

}  // namespace tessaro::platform
