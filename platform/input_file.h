#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/result.h"

namespace tessaro::platform {

// A regular file opened for reading, closed when the object goes. The path is UTF-8.
class InputFile {
 public:
  // What tells one version of a file from another, in the system's own units.
  struct Version {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;  // the file on its volume
    std::uint64_t length = 0;
    std::int64_t written = 0;  // last write
    std::int64_t changed = 0;  // last change of contents or status; 0 where the system keeps none
    bool operator==(const Version&) const = default;
  };

  // Unreadable, with the reason in the system's words, when the path does not name a regular file
  // that can be opened for reading (missing, no permission, a folder, a device or pipe).
  static Result<InputFile> Open(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The length the file had when it was opened.
  std::uint64_t Length() const { return m_length; }

  // Reads exactly count bytes from the current position; unreadable on a read error or an early
  // end.
  Done ReadExactly(std::uint8_t* destination, std::size_t count);

  // True when nothing follows the current position (the file has not grown since it was measured).
  bool AtEnd();

  // True when the file is still the version that was opened: the same file, length and times of
  // its last write (and, where the system keeps one, of its last change). A file rewritten in
  // place keeps its length, so only its times tell that the bytes read may mix two versions.
  // Unreadable, with the reason, otherwise.
  Done Unchanged() const;

  // For tests only: runs on each file just opened and measured, before a byte of it is read, so
  // that a test can change the file at exactly that moment. Empty: nothing runs.
  static void SetOpenedHookForTesting(std::function<void(const std::string& path)> hook);

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  InputFile(Handle handle, const Version& version)
      : m_handle(handle), m_length(version.length), m_version(version) {}
  void Release();
  // The file's version now, or the system's reason when it cannot be read.
  static Result<Version> VersionOf(Handle handle);
  static void RunOpenedHook(const std::string& path);

  Handle m_handle;
  std::uint64_t m_length;
  Version m_version;
};

}  // namespace tessaro::platform
