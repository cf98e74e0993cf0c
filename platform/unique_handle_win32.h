#pragma once

// A Windows handle owned by one object, closed on every path. Only the Windows files include
// this; the POSIX files have UniqueFd.

#include <windows.h>

#include <utility>

namespace tessaro::platform {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes either of the system's "no handle" values (NULL from CreateEvent, INVALID_HANDLE_VALUE
  // from CreateFile) as none. Never for GetCurrentProcess()'s pseudo handle, which has the value
  // of INVALID_HANDLE_VALUE and needs no closing.
  explicit UniqueHandle(HANDLE handle)
      : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  // Gives the handle up to a new owner.
  HANDLE Release() { return std::exchange(m_handle, nullptr); }
  void Reset() {
    if (m_handle != nullptr) ::CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle = nullptr;
};

}  // namespace tessaro::platform
