/*
 * Shows progress on the task bar button through the shell's ITaskbarList3. Attach, called on the
 * registered button-created message, remembers the window and creates and initialises the object
 * once. Show and Clear then act on that object, and the destructor releases it.
 */
#include "ui/win32/taskbar_progress_win32.h"

namespace tessaro::ui::win32 {

TaskbarProgress::~TaskbarProgress() {
  if (m_taskbar != nullptr) m_taskbar->Release();
}

UINT TaskbarProgress::ButtonCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarProgress::Attach(HWND window) {
  m_window = window;
  if (m_taskbar != nullptr) return;  // the shell restarted: the same object serves on
  void* taskbar = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                &taskbar)))
    return;
  m_taskbar = static_cast<ITaskbarList3*>(taskbar);
  if (FAILED(m_taskbar->HrInit())) {
    m_taskbar->Release();
    m_taskbar = nullptr;
  }
}

void TaskbarProgress::Show(std::uint64_t done, std::uint64_t total) {
  // A zero total gives no ratio, so the call is dropped instead of shown.
  if (m_taskbar == nullptr || total == 0) return;
  m_taskbar->SetProgressState(m_window, TBPF_NORMAL);
  m_taskbar->SetProgressValue(m_window, done, total);
}

void TaskbarProgress::Clear() {
  if (m_taskbar != nullptr) m_taskbar->SetProgressState(m_window, TBPF_NOPROGRESS);
}

}  // namespace tessaro::ui::win32
