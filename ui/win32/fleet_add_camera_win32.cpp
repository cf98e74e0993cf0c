#include "ui/win32/fleet_add_camera_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <string>

#include "platform/utf16.h"
#include "res/fleet_texts.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

void Browse(HWND dialog) {
  wchar_t path[MAX_PATH * 4] = L"";
  std::wstring filter = FleetText(res::IDS_FILTER_ALL);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  const std::wstring title = FleetText(res::IDS_FIRMWARE_FILE);
  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = dialog;
  chooser.lpstrFilter = filter.c_str();
  chooser.lpstrFile = path;
  chooser.nMaxFile = static_cast<DWORD>(std::size(path));
  chooser.lpstrTitle = title.c_str();
  chooser.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (::GetOpenFileNameW(&chooser)) ::SetDlgItemTextW(dialog, IDC_ADD_FILE, path);
}

struct Asked {
  fleet::CameraJob job;
  bool scan = false;
};

INT_PTR CALLBACK AddCameraProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const bool scan = reinterpret_cast<const Asked*>(lParam)->scan;
      // The template holds the English texts; the string table has them in the user's language.
      ::SetWindowTextW(dialog, FleetText(scan ? res::IDS_SCAN : res::IDS_ADD_CAMERA).c_str());
      const struct {
        int control, text;
      } texts[] = {{IDC_ADD_ADDRESS_LABEL, scan ? res::IDS_LABEL_RANGE : res::IDS_LABEL_ADDRESS},
                   {IDC_ADD_CHANNEL_LABEL, res::IDS_LABEL_CHANNEL},
                   {IDC_ADD_FILE_LABEL, res::IDS_LABEL_FILE},
                   {IDC_ADD_BROWSE, res::IDS_BROWSE},
                   {IDC_ADD_PORT_LABEL, res::IDS_LABEL_OWN_PORT},
                   {IDOK, res::IDS_OK},
                   {IDCANCEL, res::IDS_CANCEL}};
      for (const auto& text : texts)
        ::SetDlgItemTextW(dialog, text.control, FleetText(text.text).c_str());
      ::SetDlgItemTextW(dialog, IDC_ADD_CHANNEL, L"1");
      // The cameras a scan finds answered on the run's port.
      if (scan)
        for (int control : {IDC_ADD_PORT_LABEL, IDC_ADD_PORT})
          ::ShowWindow(::GetDlgItem(dialog, control), SW_HIDE);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ADD_BROWSE:
          Browse(dialog);
          return TRUE;
        case IDOK: {
          auto* job = &reinterpret_cast<Asked*>(::GetWindowLongPtrW(dialog, DWLP_USER))->job;
          job->ip = ControlText(dialog, IDC_ADD_ADDRESS);
          job->channelText = ControlText(dialog, IDC_ADD_CHANNEL);
          job->path = ControlText(dialog, IDC_ADD_FILE);
          // A port that is none is kept as 0, which the list's check refuses with its words.
          if (const std::string port = ControlText(dialog, IDC_ADD_PORT); !port.empty())
            job->port = fleet::ParsePort(port).value_or(0);
          ::EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          ::EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

std::optional<fleet::CameraJob> Ask(HINSTANCE instance, HWND owner, bool scan) {
  Asked asked;
  asked.scan = scan;
  if (::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ADD_CAMERA), owner, AddCameraProc,
                        reinterpret_cast<LPARAM>(&asked)) != IDOK)
    return std::nullopt;
  return asked.job;
}

}  // namespace

std::optional<fleet::CameraJob> AskForCamera(HINSTANCE instance, HWND owner) {
  return Ask(instance, owner, false);
}

std::optional<fleet::CameraJob> AskForScan(HINSTANCE instance, HWND owner) {
  return Ask(instance, owner, true);
}

}  // namespace tessaro::ui::win32
