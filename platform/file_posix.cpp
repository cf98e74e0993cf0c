// Reading a firmware file on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errno_text.h"
#include "platform/input_file.h"
#include "platform/unique_fd.h"

namespace tessaro::platform {

namespace {
// Large reads are split so one call never asks for more than the system takes at once.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

std::int64_t Nanoseconds(const timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// Nanoseconds, because a rewrite within the same second would otherwise pass unseen; the change
// time also moves when the write time is set back by hand.
InputFile::Version VersionFrom(const struct stat& status) {
  return {.volume = static_cast<std::uint64_t>(status.st_dev),
          .index = static_cast<std::uint64_t>(status.st_ino),
          .length = static_cast<std::uint64_t>(status.st_size),
          .written = Nanoseconds(status.st_mtim),
          .changed = Nanoseconds(status.st_ctim)};
}
}  // namespace

Result<InputFile> InputFile::Open(const std::string& path) {
  // O_NONBLOCK keeps a path naming a pipe from blocking the open; it is refused just below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Unreadable(ErrnoText(errno));
  struct stat status {};
  // A folder opens on POSIX but cannot be read as a firmware file.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    ::close(fd);
    return Unreadable(S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file");
  }
  InputFile file(fd, VersionFrom(status));
  RunOpenedHook(path);
  return file;
}

Result<InputFile::Version> InputFile::VersionOf(Handle handle) {
  struct stat status {};
  if (::fstat(static_cast<int>(handle), &status) == 0) return VersionFrom(status);
  return Unreadable(ErrnoText(errno));
}

Done InputFile::ReadExactly(std::uint8_t* destination, std::size_t count) {
  while (count > 0) {
    const ssize_t got = RetryOnEintr([&] {
      return ::read(static_cast<int>(m_handle), destination, std::min(count, kLargestRead));
    });
    if (got <= 0) return Unreadable(got == 0 ? "the file ended early" : ErrnoText(errno));
    destination += got;
    count -= static_cast<std::size_t>(got);
  }
  return {};
}

bool InputFile::AtEnd() {
  std::uint8_t probe = 0;
  return RetryOnEintr([&] { return ::read(static_cast<int>(m_handle), &probe, 1); }) == 0;
}

void InputFile::Release() {
  if (m_handle != kNoHandle) ::close(static_cast<int>(m_handle));
  m_handle = kNoHandle;
}

}  // namespace tessaro::platform
