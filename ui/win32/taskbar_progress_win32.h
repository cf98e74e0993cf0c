#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>

namespace tessaro::ui::win32 {

// A run's progress on the window's task bar button, where the shell offers one (it may not: an
// older shell, or none). Each call does nothing until the shell has made the button.
class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;
  ~TaskbarProgress();

  // The message the shell sends a window once its task bar button exists.
  static UINT ButtonCreatedMessage();
  // On that message: from now on the button shows what Show says.
  void Attach(HWND window);
  void Show(std::uint64_t done, std::uint64_t total);
  void Clear();

 private:
  HWND m_window = nullptr;
  ITaskbarList3* m_taskbar = nullptr;  // owned: released in the destructor
};

}  // namespace tessaro::ui::win32
