/*
 * Holds the parts of InputFile shared by both systems. A move hands over the handle and leaves the
 * source with none, so only one object ever releases it. Unchanged compares the version taken at
 * open with one read now. A test hook, guarded by a mutex, runs after each open.
 */
#include "platform/input_file.h"

#include <mutex>
#include <utility>

// The system calls live in file_posix.cpp and file_win32.cpp; this is what they share.

namespace tessaro::platform {

namespace {

std::mutex g_hookMutex;
std::function<void(const std::string&)> g_openedHook;

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)),
      m_length(other.m_length),
      m_version(other.m_version) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Release();
    m_handle = std::exchange(other.m_handle, kNoHandle);
    m_length = other.m_length;
    m_version = other.m_version;
  }
  return *this;
}

InputFile::~InputFile() { Release(); }

Done InputFile::Unchanged() const {
  const Result<Version> now = VersionOf(m_handle);
  if (!now) return now.Why();
  if (*now == m_version) return {};
  return Unreadable("the file changed while it was read");
}

void InputFile::SetOpenedHookForTesting(std::function<void(const std::string& path)> hook) {
  std::lock_guard lock(g_hookMutex);
  g_openedHook = std::move(hook);
}

void InputFile::RunOpenedHook(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(g_hookMutex);
    // Copied under the lock and called outside it, so a hook that runs long or sets a new hook
    // never holds or re-takes the mutex.
    hook = g_openedHook;
  }
  if (hook) hook(path);
}

}  // namespace tessaro::platform
