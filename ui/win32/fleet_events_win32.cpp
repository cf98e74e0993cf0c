#include "ui/win32/fleet_events_win32.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "platform/unique_handle_win32.h"
#include "platform/utf16.h"

namespace tessaro::ui::win32 {

namespace {

const wchar_t* EventsPath() {
  static const wchar_t* const path = [] {
    const wchar_t* given = ::_wgetenv(L"TESSARO_FLEET_EVENTS");
    return given != nullptr && *given != L'\0' ? given : nullptr;
  }();
  return path;
}

// Sees every message a window of this thread has handled: a dialog box (of class #32770) that
// has just been activated has the keyboard.
LRESULT CALLBACK AfterWindowProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_ACTIVATE &&
      LOWORD(message->wParam) != WA_INACTIVE) {
    wchar_t className[16] = {};
    ::GetClassNameW(message->hwnd, className, static_cast<int>(std::size(className)));
    if (std::wcscmp(className, L"#32770") == 0) {
      wchar_t title[256] = {};
      ::GetWindowTextW(message->hwnd, title, static_cast<int>(std::size(title)));
      NoteEvent("dialog " + platform::NarrowToUtf8(title));
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void NoteEvent(const std::string& line) {
  const wchar_t* path = EventsPath();
  if (path == nullptr) return;
  const platform::UniqueHandle file(::CreateFileW(path, FILE_APPEND_DATA,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  // One write per line: a script reading meanwhile sees whole lines.
  const std::string whole = line + "\n";
  DWORD written = 0;
  ::WriteFile(file.Get(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

void NoteDialogsIfAsked() {
  if (EventsPath() == nullptr) return;
  // For the program's life: its dialogs are noted until it ends.
  ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterWindowProc, nullptr, ::GetCurrentThreadId());
}

}  // namespace tessaro::ui::win32
