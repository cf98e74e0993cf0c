#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace tessaro::platform {

// A record written whole or not at all: the bytes go to a temporary file beside the target, which
// replaces the target only once they are all on disk. Until then an older file at the target
// stays as it was; an output given up (or never committed) leaves nothing behind. Paths are UTF-8.
class OutputFile {
 public:
  // Creates the temporary file at once, so that a destination that cannot be written (a missing
  // folder, a folder as the target, a read-only mount) is known before any work; the system's
  // reason when it cannot.
  static Result<OutputFile> Create(const std::string& target);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless committed

  Done Write(const std::uint8_t* data, std::size_t count);
  Done Write(const std::string& text) {
    return Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  // Flushes the bytes to disk and renames the temporary file over the target.
  Done Commit();

  const std::string& Target() const { return m_target; }

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;
  OutputFile(Handle handle, std::string target, std::string temporary)
      : m_handle(handle), m_target(std::move(target)), m_temporary(std::move(temporary)) {}
  void Abandon();

  Handle m_handle = kNoHandle;
  std::string m_target, m_temporary;
};

// Whether a journal is there, and whether a live run holds it.
enum class JournalState {
  Absent,     // no file at the path
  Abandoned,  // a file nobody holds: its run ended without removing it (a crash, SIGKILL)
  InUse,      // a running program holds its lock
};
JournalState JournalStateOf(const std::string& path);

// A log of lines, each on disk before Append returns, so that what it says survives a crash or a
// power cut. It belongs to one run: created only where no file is, and locked for as long as the
// object lives, so that no other run writes, removes or resumes it meanwhile. Paths are UTF-8.
class JournalFile {
 public:
  // The system's reason when the file exists already or cannot be created and locked.
  static Result<JournalFile> Create(const std::string& path);

  JournalFile(JournalFile&& other) noexcept;
  JournalFile& operator=(JournalFile&& other) noexcept;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  ~JournalFile();  // closes and unlocks; the file stays

  // Writes the lines, each with a newline, in one piece, and flushes them to disk.
  Done Append(const std::vector<std::string>& lines);
  // Deletes the file while still holding it, then closes: the record it kept is safe elsewhere.
  void Remove();
  // Renames the file while still holding it, then closes: a journal that cannot be trusted is put
  // where no resume takes it. False when the system refuses.
  bool MoveTo(const std::string& newPath);

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;
  JournalFile(Handle handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
  void Close();

  Handle m_handle = kNoHandle;
  std::string m_path;
};

// A run's hold on a journal it resumes (--retry-failed), so that no other run resumes or writes
// it meanwhile: the same lock its writer takes. Released when the object goes.
class JournalHold {
 public:
  // Empty when another program holds the journal; a hold on nothing when there is no file.
  static std::optional<JournalHold> Take(const std::string& path);
  JournalHold(JournalHold&& other) noexcept : m_handle(std::exchange(other.m_handle, kNoHandle)) {}
  JournalHold& operator=(JournalHold&& other) noexcept {
    if (this != &other) {
      Release();
      m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
  }
  JournalHold(const JournalHold&) = delete;
  JournalHold& operator=(const JournalHold&) = delete;
  ~JournalHold() { Release(); }

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;
  explicit JournalHold(Handle handle) : m_handle(handle) {}
  void Release();
  Handle m_handle = kNoHandle;
};

// Removes the temporary files beside `target` (`target`.tmp-PID) that a process no longer running
// left behind; those of running processes stay.
void RemoveAbandonedTemporaries(const std::string& target);
// Whether the process with this id still runs (the temporaries' owners).
bool ProcessRuns(unsigned long processId);

// The folder where this user's copy of the program keeps what it records between runs, created
// when missing: $XDG_STATE_HOME/tessaro (~/.local/state/tessaro) on Linux, %LOCALAPPDATA%\Tessaro
// on Windows. The reason when there is none.
Result<std::string> UserStateFolder();

// True when both paths name one existing file (the same file by another name, a link included).
bool SameFile(const std::string& first, const std::string& second);

}  // namespace tessaro::platform
