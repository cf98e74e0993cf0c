// Records written whole on Windows: a temporary file, FlushFileBuffers, MoveFileExW.

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/output_file.h"
#include "platform/unique_handle_win32.h"
#include "platform/utf16.h"

namespace tessaro::platform {

namespace {
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + SystemErrorText(::GetLastError());
}
}  // namespace

Result<OutputFile> OutputFile::Create(const std::string& target) {
  // The rename would replace whatever is there: a folder or a device is no record to replace.
  const DWORD attributes = ::GetFileAttributesW(WidenUtf8(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    return Unwritable("cannot write " + target + ": not a regular file");
  }
  const std::string temporary = target + ".tmp-" + std::to_string(::GetCurrentProcessId());
  const HANDLE file = ::CreateFileW(WidenUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Unwritable(Reason("cannot create a file beside", target));
  }
  return OutputFile(reinterpret_cast<std::intptr_t>(file), target, temporary);
}

Done OutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(AsHandle(m_handle), data, chunk, &written, nullptr) || written == 0) {
      return Unwritable(Reason("cannot write", m_target));
    }
    data += written;
    count -= written;
  }
  return {};
}

Done OutputFile::Commit() {
  const HANDLE file = AsHandle(m_handle);
  if (!::FlushFileBuffers(file)) {
    return Unwritable(Reason("cannot write", m_target));
  }
  ::CloseHandle(file);
  m_handle = kNoHandle;
  if (!::MoveFileExW(WidenUtf8(m_temporary).c_str(), WidenUtf8(m_target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Problem failed = Unwritable(Reason("cannot write", m_target));
    ::DeleteFileW(WidenUtf8(m_temporary).c_str());
    return failed;
  }
  m_temporary.clear();
  return {};
}

void OutputFile::Abandon() {
  if (m_handle != kNoHandle) ::CloseHandle(AsHandle(m_handle));
  if (!m_temporary.empty()) ::DeleteFileW(WidenUtf8(m_temporary).c_str());
  m_handle = kNoHandle;
  m_temporary.clear();
}

namespace {
// The lock is on one byte far past any journal's end: Windows' locks keep others from reading
// what they cover, and a journal is read by whoever asks whether its run ended.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

bool LockJournal(HANDLE file, DWORD flags) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}
}  // namespace

JournalState JournalStateOf(const std::string& path) {
  // Closed on return, which releases the shared lock just taken, if it was.
  const UniqueHandle file(::CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return JournalState::Absent;
    return error == ERROR_SHARING_VIOLATION ? JournalState::InUse : JournalState::Abandoned;
  }
  const bool held = !LockJournal(file.Get(), LOCKFILE_FAIL_IMMEDIATELY);
  return held ? JournalState::InUse : JournalState::Abandoned;
}

Result<JournalFile> JournalFile::Create(const std::string& path) {
  UniqueHandle file(::CreateFileW(WidenUtf8(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Unwritable(Reason("cannot create", path));
  // Waits, if at all, for someone who asks whether a run holds it (a brief shared lock): nobody
  // else can own a file this call has just created.
  if (!LockJournal(file.Get(), LOCKFILE_EXCLUSIVE_LOCK)) {
    Problem failed = Unwritable(Reason("cannot lock", path));
    file.Reset();
    ::DeleteFileW(WidenUtf8(path).c_str());
    return failed;
  }
  return JournalFile(reinterpret_cast<std::intptr_t>(file.Release()), path);
}

Done JournalFile::Append(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  DWORD written = 0;
  if (!::WriteFile(AsHandle(m_handle), text.data(), static_cast<DWORD>(text.size()), &written,
                   nullptr) ||
      written != text.size() || !::FlushFileBuffers(AsHandle(m_handle))) {
    return Unwritable(Reason("cannot write", m_path));
  }
  return {};
}

void JournalFile::Close() {
  if (m_handle != kNoHandle) ::CloseHandle(AsHandle(m_handle));  // the lock goes with it
  m_handle = kNoHandle;
}

void JournalFile::Remove() {
  // Opened with FILE_SHARE_DELETE: deleted while still held, gone once closed.
  if (!m_path.empty()) ::DeleteFileW(WidenUtf8(m_path).c_str());
  m_path.clear();
  Close();
}

std::optional<JournalHold> JournalHold::Take(const std::string& path) {
  UniqueHandle file(::CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) return std::nullopt;
    return JournalHold(kNoHandle);  // nothing there to hold
  }
  if (!LockJournal(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
    return std::nullopt;
  return JournalHold(reinterpret_cast<std::intptr_t>(file.Release()));
}

void JournalHold::Release() {
  if (m_handle != kNoHandle) ::CloseHandle(AsHandle(m_handle));
  m_handle = kNoHandle;
}

bool JournalFile::MoveTo(const std::string& newPath) {
  // Opened with FILE_SHARE_DELETE: it can be renamed while still held.
  const bool moved = !m_path.empty() &&
                     ::MoveFileExW(WidenUtf8(m_path).c_str(), WidenUtf8(newPath).c_str(), 0) != 0;
  if (moved) m_path = newPath;
  Close();
  return moved;
}

bool ProcessRuns(unsigned long processId) {
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
  return ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

bool SameFile(const std::string& first, const std::string& second) {
  std::error_code ignored;
  return std::filesystem::equivalent(std::filesystem::path(WidenUtf8(first)),
                                     std::filesystem::path(WidenUtf8(second)), ignored);
}

Result<std::string> UserStateFolder() {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || local[0] == L'\0') {
    return Unwritable("LOCALAPPDATA names no folder");
  }
  const std::filesystem::path folder = std::filesystem::path(local) / L"Tessaro";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    return Unwritable("cannot create " + NarrowToUtf8(folder.wstring()) + ": " + failed.message());
  }
  return NarrowToUtf8(folder.wstring());
}

}  // namespace tessaro::platform
