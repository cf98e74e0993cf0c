// tessaro-fleet.exe [--port PORT] [--jobs N] [FLEET.csv]: the fleet window on Windows.

#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/utf16.h"
#include "ui/fleet_arguments.h"
#include "ui/win32/fleet_events_win32.h"
#include "ui/win32/fleet_layout_win32.h"
#include "ui/win32/fleet_window_win32.h"
#include "ui/win32/program_answer_win32.h"

namespace {

// The usage as the window's answer to --help prints it: Windows' line ends.
const std::wstring& Usage() {
  static const std::wstring usage = [] {
    std::wstring text;
    for (const wchar_t c : tessaro::platform::WidenUtf8(tessaro::ui::FleetUsage())) {
      if (c == L'\n') text += L'\r';
      text += c;
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
  }();
  return usage;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  if (tessaro::ui::win32::AnswerInfoOption({L"tessaro-fleet", Usage().c_str()})) return 0;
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
  LPWSTR* given = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; given != nullptr && i < count; ++i)
    words.push_back(tessaro::platform::NarrowToUtf8(given[i]));
  ::LocalFree(given);
  const auto parsed = tessaro::ui::ParseFleetArguments(words);
  if (!parsed) {
    ::MessageBoxW(nullptr, tessaro::platform::WidenUtf8(parsed.Why().text).c_str(),
                  L"tessaro-fleet", MB_OK | MB_ICONERROR);
    return 2;
  }
  const tessaro::ui::FleetArguments& arguments = *parsed;
  window.StartWith(arguments);
  const std::wstring csv = tessaro::platform::WidenUtf8(arguments.csv);

  tessaro::ui::win32::NoteDialogsIfAsked();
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
