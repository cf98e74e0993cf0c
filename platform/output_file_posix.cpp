// Records written whole on POSIX systems: a temporary file, fsync, rename.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/errno_text.h"
#include "platform/output_file.h"
#include "platform/unique_fd.h"

namespace tessaro::platform {

namespace {
std::string Reason(const std::string& what, const std::string& path) {
  const int error = errno;  // before building the text, whose allocations may change errno
  return what + " " + path + ": " + ErrnoText(error);
}
}  // namespace

Result<OutputFile> OutputFile::Create(const std::string& target) {
  // The rename would replace whatever is there: a device such as /dev/full, or a folder, is no
  // record to replace.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return Unwritable("cannot write " + target + ": not a regular file");
  }
  // Named after the process, so that two runs writing beside each other never share one.
  const std::string temporary = target + ".tmp-" + std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    return Unwritable(Reason("cannot create a file beside", target));
  }
  return OutputFile(fd, target, temporary);
}

Done OutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t written =
        RetryOnEintr([&] { return ::write(static_cast<int>(m_handle), data, count); });
    if (written <= 0) {
      return Unwritable(Reason("cannot write", m_target));
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return {};
}

Done OutputFile::Commit() {
  const int fd = static_cast<int>(m_handle);
  if (::fsync(fd) != 0) {
    return Unwritable(Reason("cannot write", m_target));
  }
  m_handle = kNoHandle;
  if (::close(fd) != 0 || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    Problem failed = Unwritable(Reason("cannot write", m_target));
    ::unlink(m_temporary.c_str());
    return failed;
  }
  m_temporary.clear();
  return {};
}

void OutputFile::Abandon() {
  if (m_handle != kNoHandle) ::close(static_cast<int>(m_handle));
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_handle = kNoHandle;
  m_temporary.clear();
}

JournalState JournalStateOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? JournalState::Absent : JournalState::Abandoned;
  // The owner holds an exclusive lock: a shared one is refused while it lives.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held ? JournalState::InUse : JournalState::Abandoned;
}

Result<JournalFile> JournalFile::Create(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    return Unwritable(Reason("cannot create", path));
  }
  // Waits, if at all, for someone who asks whether a run holds it (a brief shared lock): nobody
  // else can own a file this call has just created.
  if (::flock(fd, LOCK_EX) != 0) {
    Problem failed = Unwritable(Reason("cannot lock", path));
    ::close(fd);
    ::unlink(path.c_str());
    return failed;
  }
  // The file's name on disk too, so that a power cut cannot take the journal with the lines in it.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int folderFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return JournalFile(fd, path);
}

Done JournalFile::Append(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const char* data = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    const ssize_t written =
        RetryOnEintr([&] { return ::write(static_cast<int>(m_handle), data, count); });
    if (written <= 0) {
      return Unwritable(Reason("cannot write", m_path));
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  if (::fdatasync(static_cast<int>(m_handle)) != 0) {
    return Unwritable(Reason("cannot write", m_path));
  }
  return {};
}

void JournalFile::Close() {
  if (m_handle != kNoHandle) ::close(static_cast<int>(m_handle));  // the lock goes with it
  m_handle = kNoHandle;
}

void JournalFile::Remove() {
  if (!m_path.empty()) ::unlink(m_path.c_str());
  m_path.clear();
  Close();
}

std::optional<JournalHold> JournalHold::Take(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return JournalHold(kNoHandle);  // nothing there to hold
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return JournalHold(fd);
}

void JournalHold::Release() {
  if (m_handle != kNoHandle) ::close(static_cast<int>(m_handle));
  m_handle = kNoHandle;
}

bool JournalFile::MoveTo(const std::string& newPath) {
  const bool moved = !m_path.empty() && ::rename(m_path.c_str(), newPath.c_str()) == 0;
  if (moved) m_path = newPath;
  Close();
  return moved;
}

bool ProcessRuns(unsigned long processId) {
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

bool SameFile(const std::string& first, const std::string& second) {
  std::error_code ignored;
  return std::filesystem::equivalent(first, second, ignored);
}

Result<std::string> UserStateFolder() {
  // Relative values are to be ignored, as if unset. Nothing in this program changes its
  // environment, so reading it from any thread is safe.
  const char* state = std::getenv("XDG_STATE_HOME");  // NOLINT(concurrency-mt-unsafe)
  const char* home = std::getenv("HOME");             // NOLINT(concurrency-mt-unsafe)
  std::filesystem::path folder;
  if (state && state[0] == '/')
    folder = state;
  else if (home && home[0] == '/')
    folder = std::filesystem::path(home) / ".local" / "state";
  else {
    return Unwritable("neither XDG_STATE_HOME nor HOME names a folder");
  }
  folder /= "tessaro";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    return Unwritable("cannot create " + folder.string() + ": " + failed.message());
  }
  return folder.string();
}

}  // namespace tessaro::platform
