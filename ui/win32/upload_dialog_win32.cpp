#include "ui/win32/upload_dialog_win32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <uxtheme.h>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/load_sequence.h"
#include "platform/unique_handle_win32.h"
#include "platform/utf16.h"
#include "res/dialog_templates.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/dialog_init_win32.h"
#include "ui/win32/message_box_win32.h"

namespace tessaro::ui::win32 {

namespace {

// The worker asks the dialog's thread to show a message and waits until it is dismissed.
constexpr UINT WM_APP_SHOW_MESSAGE = WM_APP + 1;

struct MessageRequest {
  platform::MessageKind kind;
  const std::string* text;
};

int ChannelComboTemplateHeight() {
  for (const res::ControlTemplate& control : res::UploadDialogTemplate().controls)
    if (control.id == res::IDC_CHANNEL_COMBO) return control.rect.height;
  return 0;
}

void CentreOver(HWND window, HWND owner) {
  RECT box{}, over{};
  ::GetWindowRect(window, &box);
  ::GetWindowRect(owner, &over);
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  LONG x = (over.left + over.right - width) / 2, y = (over.top + over.bottom - height) / 2;
  x = std::max(work.left, std::min(x, work.right - width));
  y = std::max(work.top, std::min(y, work.bottom - height));
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOver(window, ::GetWindow(window, GW_OWNER));
      return TRUE;  // the focus goes to "확인"
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    case WM_HELP:
      ShowHelpTopic(window, res::IDD_ABOUT_DIALOG);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR ShowAboutBox(HINSTANCE instance, HWND owner) {
  return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(res::IDD_ABOUT_DIALOG), owner, AboutProc, 0);
}

CUploadDialog::CUploadDialog() = default;

INT_PTR CUploadDialog::DoModal(HINSTANCE instance) {
  m_instance = instance;
  m_hAppIcon = LoadAppIcon(instance, SM_CXICON, SM_CYICON);
  m_hSmallIcon = LoadAppIcon(instance, SM_CXSMICON, SM_CYSMICON);
  return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(res::IDD_UPLOAD_DIALOG), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CUploadDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<CUploadDialog*>(lParam)->m_window = window;
  }
  auto* dialog = reinterpret_cast<CUploadDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  return dialog ? dialog->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CUploadDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;  // the focus goes to the first tab stop, the path box
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case res::IDC_LOAD_FIRMWARE:
          if (HIWORD(wParam) == BN_CLICKED) OnLoadButton();
          return TRUE;
        case res::IDC_BROWSE_FIRMWARE:
          if (HIWORD(wParam) == BN_CLICKED) OnBrowseButton();
          return TRUE;
        case IDOK:  // Enter outside the buttons: the data exchange, then the end
          m_strChannel = ControlText(m_window, res::IDC_CHANNEL_COMBO);
          ::EndDialog(m_window, IDOK);
          return TRUE;
        case IDCANCEL:  // Esc, the close box, the system menu's Close
          if (m_load.RequestClose()) ::EndDialog(m_window, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == res::ID_SYSMENU_ABOUT) {
        OnSysCommand(wParam);
        return TRUE;
      }
      return FALSE;  // move, close and the rest
    case WM_HELP:
      ShowHelpTopic(m_window, res::IDD_UPLOAD_DIALOG);
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_hAppIcon);
    case WM_APP_SHOW_MESSAGE: {
      const auto* request = reinterpret_cast<const MessageRequest*>(lParam);
      ShowMessageBox(m_window, request->kind, *request->text);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void CUploadDialog::OnInitDialog() {
  ApplyDialogInit(m_instance, m_window, res::IDD_UPLOAD_DIALOG);  // the channels "1" to "32"
  HWND combo = ::GetDlgItem(m_window, res::IDC_CHANNEL_COMBO);
  ::SetWindowTextW(combo, platform::WidenUtf8(m_strChannel).c_str());  // "1", no entry selected
  FitComboListToTemplate(m_window, res::IDC_CHANNEL_COMBO, ChannelComboTemplateHeight());
  // The template asks for the segmented bar, which the themed bar never draws; every other
  // control keeps the visual style. A class list that names no class leaves the bar unthemed;
  // a blank rather than an empty one, which some systems take for "none given".
  ::SetWindowTheme(::GetDlgItem(m_window, res::IDC_UPLOAD_PROGRESS), L" ", L" ");

  HMENU systemMenu = ::GetSystemMenu(m_window, FALSE);
  const std::wstring aboutText = LoadResourceString(m_instance, res::IDS_ABOUT_MENU_TEXT);
  if (systemMenu != nullptr && !aboutText.empty()) {
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, res::ID_SYSMENU_ABOUT, aboutText.c_str());
  }
  ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
  ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
}

void CUploadDialog::OnSysCommand(WPARAM) { ShowAboutBox(m_instance, m_window); }

void CUploadDialog::OnLoadButton() {
  platform::SystemSleeper sleeper;
  m_load.OnLoad(sleeper);
}

engine::LoadRequest CUploadDialog::ReadRequest() {
  m_strChannel = ControlText(m_window, res::IDC_CHANNEL_COMBO);
  DWORD packed = 0;
  ::SendDlgItemMessageW(m_window, res::IDC_CAMERA_ADDRESS, IPM_GETADDRESS, 0,
                        reinterpret_cast<LPARAM>(&packed));
  engine::LoadRequest request;
  request.address = {static_cast<std::uint8_t>(FIRST_IPADDRESS(packed)),
                     static_cast<std::uint8_t>(SECOND_IPADDRESS(packed)),
                     static_cast<std::uint8_t>(THIRD_IPADDRESS(packed)),
                     static_cast<std::uint8_t>(FOURTH_IPADDRESS(packed))};
  request.channelText = m_strChannel;
  request.firmwarePath = ControlText(m_window, res::IDC_FIRMWARE_PATH);
  return request;
}

// Posted, not waited for: the transfer never waits on a repaint, and posted messages keep their
// order, also against the message boxes, which are sent.
void CUploadDialog::PostPosition(int position) {
  ::PostMessageW(::GetDlgItem(m_window, res::IDC_UPLOAD_PROGRESS), PBM_SETPOS,
                 static_cast<WPARAM>(position), 0);
}

// The worker asks the dialog's thread to show the message and waits until it is dismissed.
void CUploadDialog::ShowBlockingMessage(platform::MessageKind kind, const std::string& text) {
  MessageRequest request{kind, &text};
  ::SendMessageW(m_window, WM_APP_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(&request));
}

void CUploadDialog::RunWhilePumping(const std::function<void()>& work) {
  const platform::UniqueHandle finished(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    if (finished) ::SetEvent(finished.Get());
  });
  constexpr UINT kPumped = PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  auto pump = [] {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kPumped)) {
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  };
  // Without an event (the system gave none) the wait wakes every 50 ms to look at the work.
  HANDLE waitFor = finished.Get();
  const DWORD handles = finished ? 1 : 0;
  while (!done) {
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(handles, handles ? &waitFor : nullptr,
                                                     finished ? INFINITE : 50,
                                                     QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE, 0);
    if (handles == 1 && woke == WAIT_OBJECT_0) break;
    pump();
  }
  worker.join();
  pump();  // the last progress positions, before the held input
}

void CUploadDialog::OnBrowseButton() {
  wchar_t fileName[260] = L"";
  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = m_window;
  chooser.lpstrFilter = L"All Files (*.*)\0*.*\0";
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = fileName;
  chooser.nMaxFile = 260;
  chooser.Flags =
      OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
  if (::GetOpenFileNameW(&chooser)) ::SetDlgItemTextW(m_window, res::IDC_FIRMWARE_PATH, fileName);
}

}  // namespace tessaro::ui::win32
