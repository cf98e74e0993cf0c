#include <cstring>
#include <string>

#include "platform/errno_text.h"

namespace tessaro::platform {

namespace {
// glibc's strerror_r returns the text, which may be its own and not the buffer; the POSIX one
// returns 0 and fills the buffer. Overloads take whichever this system has.
[[maybe_unused]] std::string TextOf(const char* text, const char*, int) { return text; }
[[maybe_unused]] std::string TextOf(int result, const char* buffer, int error) {
  if (result == 0 || buffer[0] != '\0') return buffer;
  return "error " + std::to_string(error);
}
}  // namespace

std::string ErrnoText(int error) {
  char buffer[256] = "";
  return TextOf(strerror_r(error, buffer, sizeof buffer), buffer, error);
}

}  // namespace tessaro::platform
