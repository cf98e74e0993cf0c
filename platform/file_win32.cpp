// Reading a firmware file on Windows.

#include <windows.h>

#include <algorithm>

#include "platform/input_file.h"
#include "platform/unique_handle_win32.h"
#include "platform/utf16.h"

namespace tessaro::platform {

namespace {
// Large reads are split so one call never asks for more than a DWORD can count.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Each open is exclusive, so this program's own uploads running at once (a batch sending one
// firmware file to many cameras) would refuse each other: they take turns, from open to close.
// A semaphore, not a mutex, because a turn need not end on the thread that took it; the system's
// own, because std::binary_semaphore of this toolchain's library can miss a release (it notifies
// without the waiters' lock) and leave an upload waiting for good.
HANDLE Turn() {
  static const HANDLE turn = ::CreateSemaphoreW(nullptr, 1, 1, nullptr);
  return turn;
}
void TakeTurn() { ::WaitForSingleObject(Turn(), INFINITE); }
void EndTurn() { ::ReleaseSemaphore(Turn(), 1, nullptr); }

std::uint64_t Joined(DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; }

// The system keeps no change time here; the volume, the file's index and the last write time
// (in 100-nanosecond ticks) tell a rewrite.
InputFile::Version VersionFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {.volume = info.dwVolumeSerialNumber,
          .index = Joined(info.nFileIndexHigh, info.nFileIndexLow),
          .length = Joined(info.nFileSizeHigh, info.nFileSizeLow),
          .written = static_cast<std::int64_t>(
              Joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
          .changed = 0};
}
}  // namespace

Result<InputFile> InputFile::Open(const std::string& path) {
  // Paths travel as UTF-8 and become UTF-16 here, so a folder named in any script opens whatever
  // the system's ANSI code page is. No sharing: a firmware file held open by another program is
  // refused, not read half-written.
  const std::wstring widePath = WidenUtf8(path);
  if (widePath.empty() && !path.empty()) return Unreadable("the path is not valid UTF-8");
  TakeTurn();
  UniqueHandle file(::CreateFileW(widePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    Problem failed = Unreadable(SystemErrorText(::GetLastError()));
    EndTurn();
    return failed;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.Get(), &info)) {
    file.Reset();
    EndTurn();
    return Unreadable("not a regular file");
  }
  InputFile opened(reinterpret_cast<Handle>(file.Release()), VersionFrom(info));
  RunOpenedHook(path);
  return opened;
}

Result<InputFile::Version> InputFile::VersionOf(Handle handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(AsHandle(handle), &info)) return VersionFrom(info);
  return Unreadable(SystemErrorText(::GetLastError()));
}

Done InputFile::ReadExactly(std::uint8_t* destination, std::size_t count) {
  while (count > 0) {
    const auto wanted = static_cast<DWORD>(std::min(count, kLargestRead));
    DWORD got = 0;
    if (!::ReadFile(AsHandle(m_handle), destination, wanted, &got, nullptr))
      return Unreadable(SystemErrorText(::GetLastError()));
    if (got == 0) return Unreadable("the file ended early");
    destination += got;
    count -= got;
  }
  return {};
}

bool InputFile::AtEnd() {
  std::uint8_t probe = 0;
  DWORD got = 0;
  return ::ReadFile(AsHandle(m_handle), &probe, 1, &got, nullptr) && got == 0;
}

void InputFile::Release() {
  if (m_handle == kNoHandle) return;
  ::CloseHandle(AsHandle(m_handle));
  m_handle = kNoHandle;
  EndTurn();
}

}  // namespace tessaro::platform
