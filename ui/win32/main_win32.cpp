// The application on Windows: the upload dialog, run modally; the process ends when it closes.

#include <windows.h>
// After windows.h, which declares what it uses.

#include <commctrl.h>

#include "ui/win32/program_answer_win32.h"
#include "ui/win32/upload_dialog_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (tessaro::ui::win32::AnswerInfoOption(
          {L"tessaro",
           L"[--version | --help]\r\n\r\nOpens the upload dialog: a camera's address and channel, "
           L"a firmware "
           L"file, and Load.\r\n  --version  the program's version\r\n  --help     this "
           L"text\r\n"}))
    return 0;
  // A file that cannot be opened is reported by the tool's own message, not a system box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_INTERNET_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  tessaro::ui::win32::CUploadDialog dialog;
  // OK or Cancel: either ends the application; -1: the dialog could not be made at all.
  if (dialog.DoModal(instance) == -1) {
    ::MessageBoxW(nullptr, L"The upload dialog cannot be shown: Windows did not make it.",
                  L"Tessaro", MB_OK | MB_ICONERROR);
    return 1;
  }
  return 0;
}
