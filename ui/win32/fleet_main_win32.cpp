// tessaro-fleet.exe [--port PORT] [--jobs N] [FLEET.csv]: the fleet window on Windows.

#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "ui/win32/fleet_layout_win32.h"
#include "ui/win32/fleet_window_win32.h"
#include "ui/win32/program_answer_win32.h"

namespace {

// A number from 1 to `largest`, or 0.
int NumberIn(const std::wstring& text, int largest) {
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of(L"0123456789") != std::wstring::npos)
    return 0;
  const int value = std::stoi(text);
  return value >= 1 && value <= largest ? value : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  if (tessaro::ui::win32::AnswerInfoOption(
          {L"tessaro-fleet",
           L"[--port PORT] [--jobs N] [FLEET.csv]\r\n\r\nOpens the fleet window: many cameras from "
           L"a CSV list, sent several at once.\r\n  --port PORT  the port of cameras without "
           L"one of their own (1-65535)\r\n  --jobs N     how many cameras at once (1-256)\r\n"
           L"  --version    the program's version\r\n  --help       this text\r\n"}))
    return 0;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The shell's task bar button is reached through COM; it outlives the window that uses it.
  struct ComApartment {
    HRESULT started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~ComApartment() {
      if (SUCCEEDED(started)) ::CoUninitialize();
    }
  } com;
  tessaro::ui::win32::FleetWindow window(instance);

  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::wstring csv;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    const std::wstring argument = arguments[i];
    const std::wstring value = i + 1 < count ? arguments[i + 1] : L"";
    if (argument == L"--port" && NumberIn(value, 65535) > 0) {
      window.SetPort(static_cast<unsigned>(NumberIn(value, 65535)));
      ++i;
    } else if (argument == L"--jobs" && NumberIn(value, tessaro::fleet::MAX_JOBS) > 0) {
      window.SetJobs(NumberIn(value, tessaro::fleet::MAX_JOBS));
      ++i;
    } else {
      csv = argument;
    }
  }
  ::LocalFree(arguments);

  if (!window.Create(show)) return 1;
  if (!csv.empty()) window.OpenCsv(csv);
  tessaro::ui::win32::WriteLayoutIfAsked(window.Handle());
  // What a window that did not end left is offered once this one is up.
  window.OfferLeftRuns();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (::TranslateAcceleratorW(window.Handle(), window.Accelerators(), &message)) continue;
    if (window.IsNavigationKey(message) && ::IsDialogMessageW(window.Handle(), &message)) continue;
    if (window.FocusMnemonic(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
