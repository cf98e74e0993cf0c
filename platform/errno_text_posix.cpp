#include <cstring>

#include "platform/errno_text.h"

namespace tessaro::platform {

namespace {
// glibc's strerror_r returns the text, which may be its own and not the buffer; the POSIX one
// returns 0 and fills the buffer. Overloads take whichever this system has.
[[maybe_unused]] const char* TextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* TextOf(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
}  // namespace

std::string ErrnoText(int error) {
  char buffer[256] = "";
  return TextOf(strerror_r(error, buffer, sizeof buffer), buffer);
}

}  // namespace tessaro::platform
