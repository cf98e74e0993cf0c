#include "ui/win32/fleet_window_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "fleet/report.h"
#include "platform/utf16.h"
#include "res/dialog_templates.h"
#include "res/fleet_texts.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TessaroFleetWindow";
constexpr int kListId = 100;
constexpr int kStatusId = 101;
constexpr int kToolBarId = 102;

struct MenuEntry {
  WORD command;  // 0: a separator
  int text;
};

// The keys of the Linux fleet window.
constexpr ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'O', ID_OPEN_CSV},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_SAVE_CSV},
    {FVIRTKEY | FCONTROL, 'S', ID_SAVE_REPORT},
    {FVIRTKEY | FCONTROL, 'Q', ID_QUIT},
    {FVIRTKEY, VK_INSERT, ID_ADD_CAMERA},
    {FVIRTKEY, VK_DELETE, ID_REMOVE},
    {FVIRTKEY, VK_F5, ID_START},
    {FVIRTKEY | FSHIFT, VK_F5, ID_STOP},
};

HMENU NewPopup(std::initializer_list<MenuEntry> entries) {
  HMENU popup = ::CreatePopupMenu();
  for (const MenuEntry& entry : entries) {
    if (entry.command == 0) {
      ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    ::AppendMenuW(popup, MF_STRING, entry.command, FleetText(entry.text).c_str());
  }
  return popup;
}

}  // namespace

FleetWindow::FleetWindow(HINSTANCE instance) : m_instance(instance) {}

FleetWindow::~FleetWindow() {
  m_runner.reset();  // a run still going is aborted and awaited
  m_scanner.reset();
  if (m_accelerators) ::DestroyAcceleratorTable(m_accelerators);
}

bool FleetWindow::Create(int show) {
  m_icon = LoadAppIcon(m_instance, SM_CXICON, SM_CYICON);
  m_smallIcon = LoadAppIcon(m_instance, SM_CXSMICON, SM_CYSMICON);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = m_instance;
  windowClass.hIcon = m_icon;
  windowClass.hIconSm = m_smallIcon;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  ::RegisterClassExW(&windowClass);
  m_accelerators =
      ::CreateAcceleratorTableW(const_cast<ACCEL*>(kKeys), static_cast<int>(std::size(kKeys)));
  // Tab moves between the list and the tool bar's number boxes, as in a dialog.
  m_window =
      ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, FleetText(res::IDS_FLEET_TITLE).c_str(),
                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900, 420, nullptr,
                        nullptr, m_instance, this);
  if (m_window == nullptr) return false;
  ::ShowWindow(m_window, show);
  ::UpdateWindow(m_window);
  return true;
}

LRESULT CALLBACK FleetWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<FleetWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_window = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FleetWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->HandleMessage(message, wParam, lParam)
              : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FleetWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateChildren();
      CreateMenus();
      m_runner = std::make_unique<FleetRunner>(m_window);
      m_scanner = std::make_unique<FleetScanner>(m_window);
      UpdateActions();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a screen of another scale: the size Windows suggests for it.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      ::SetFocus(m_list.Handle());
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom != kListId) return 0;
      if (header->code == LVN_ITEMCHANGED) UpdateActions();
      return m_list.OnNotify(header);
    }
    case WM_APP_FLEET_EVENT:
      OnFleetEvent(std::unique_ptr<FleetEvent>(reinterpret_cast<FleetEvent*>(lParam)));
      return 0;
    case WM_CLOSE:
      if (OnClose()) ::DestroyWindow(m_window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(m_window, message, wParam, lParam);
  }
}

void FleetWindow::CreateChildren() {
  m_toolBar.Create(m_window, kToolBarId);
  m_toolBar.SetJobs(m_jobs);
  m_toolBar.SetPort(m_port);
  m_list.Create(m_window, kListId);
  m_status = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, m_window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), m_instance, nullptr);
}

void FleetWindow::CreateMenus() {
  m_menu = ::CreateMenu();
  const struct {
    int text;
    HMENU popup;
  } menus[] = {
      {res::IDS_MENU_FILE, NewPopup({{ID_OPEN_CSV, res::IDS_ACTION_OPEN_CSV},
                                     {ID_SAVE_CSV, res::IDS_ACTION_SAVE_CSV},
                                     {ID_SAVE_REPORT, res::IDS_ACTION_SAVE_REPORT},
                                     {0, 0},
                                     {ID_QUIT, res::IDS_ACTION_QUIT}})},
      {res::IDS_MENU_CAMERAS, NewPopup({{ID_ADD_CAMERA, res::IDS_ACTION_ADD_CAMERA},
                                        {ID_REMOVE, res::IDS_ACTION_REMOVE},
                                        {ID_SCAN, res::IDS_ACTION_SCAN}})},
      {res::IDS_MENU_RUN, NewPopup({{ID_CHECK, res::IDS_ACTION_CHECK},
                                    {ID_DRY_RUN, res::IDS_ACTION_DRY_RUN},
                                    {0, 0},
                                    {ID_START, res::IDS_ACTION_START},
                                    {ID_STOP, res::IDS_ACTION_STOP},
                                    {ID_RETRY, res::IDS_ACTION_RETRY}})},
  };
  for (const auto& menu : menus)
    ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.popup),
                  FleetText(menu.text).c_str());
  ::SetMenu(m_window, m_menu);
}

void FleetWindow::Layout() {
  ::SendMessageW(m_status, WM_SIZE, 0, 0);
  ::SendMessageW(m_toolBar.Handle(), TB_AUTOSIZE, 0, 0);
  RECT client{}, status{};
  ::GetClientRect(m_window, &client);
  ::GetWindowRect(m_status, &status);
  const int top = m_toolBar.Height();
  ::MoveWindow(m_list.Handle(), 0, top, client.right,
               client.bottom - top - (status.bottom - status.top), TRUE);
}

void FleetWindow::OnCommand(int id) {
  // The keys arrive also while a command is disabled; the menu's state decides.
  if ((::GetMenuState(m_menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0) return;
  switch (id) {
    case ID_OPEN_CSV:
      return ChooseCsv();
    case ID_SAVE_CSV:
      return SaveCsv();
    case ID_SAVE_REPORT:
      return SaveReport();
    case ID_QUIT:
      ::PostMessageW(m_window, WM_CLOSE, 0, 0);
      return;
    case ID_ADD_CAMERA:
      return AddCamera();
    case ID_REMOVE:
      return RemoveSelected();
    case ID_SCAN:
      return Scan();
    case ID_CHECK:
      return Run(fleet::FleetTask::Probe, RowsToStart(m_rows));
    case ID_DRY_RUN:
      return Run(fleet::FleetTask::DryRun, RowsToStart(m_rows));
    case ID_START:
      return Run(fleet::FleetTask::Upload, RowsToStart(m_rows));
    case ID_STOP:
      return Stop();
    case ID_RETRY:
      return Run(fleet::FleetTask::Upload, RowsToRetry(m_rows));
    default:
      return;
  }
}

void FleetWindow::UpdateActions() {
  const bool busy = IsBusy();
  const bool any = !m_rows.empty();
  const auto enable = [this](WORD command, bool enabled) {
    ::EnableMenuItem(m_menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    m_toolBar.Enable(command, enabled);
  };
  for (WORD command : {ID_OPEN_CSV, ID_ADD_CAMERA, ID_SCAN}) enable(command, !busy);
  enable(ID_REMOVE, !busy && !m_list.SelectedRows().empty());
  for (WORD command : {ID_CHECK, ID_DRY_RUN, ID_START}) enable(command, !busy && any);
  enable(ID_RETRY, !busy && !RowsToRetry(m_rows).empty());
  enable(ID_STOP, busy);
  enable(ID_SAVE_CSV, any);
  enable(ID_SAVE_REPORT, any);
}

fleet::UploadSettings FleetWindow::Settings() const {
  fleet::UploadSettings settings;
  settings.port = m_toolBar.Port();
  return settings;
}

void FleetWindow::SetStatus(const std::wstring& text) {
  ::SendMessageW(m_status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FleetWindow::ShowError(const std::wstring& text) {
  ::MessageBoxW(m_window, text.c_str(), FleetText(res::IDS_FLEET_TITLE).c_str(),
                MB_OK | MB_ICONERROR);
}

// ---- Runs ----

void FleetWindow::Run(fleet::FleetTask task, const std::vector<std::size_t>& rows) {
  if (IsBusy()) return;
  if (rows.empty()) {
    SetStatus(FleetText(res::IDS_NO_CAMERA));
    return;
  }
  m_runRows = rows;
  m_runRecords.assign(rows.size(), {});
  if (!m_firstRunStarted) m_firstRunStarted = std::chrono::system_clock::now();
  for (std::size_t row : rows) {
    m_rows[row].state = RowState::Queued;
    m_list.RefreshRow(row);
  }
  m_runner->Start(JobsOf(m_rows, rows), Settings(), task, m_toolBar.Jobs());
  // The title tells a run is going, also in the task bar.
  ::SetWindowTextW(m_window, FleetText(res::IDS_FLEET_TITLE_RUNNING).c_str());
  SetStatus(FleetText(res::IDS_RUNNING, std::to_wstring(rows.size())));
  UpdateActions();
}

void FleetWindow::Stop() {
  if (m_scanner->IsRunning()) m_scanner->Stop();
  if (m_runner->IsRunning()) m_runner->Stop();
}

void FleetWindow::OnFleetEvent(std::unique_ptr<FleetEvent> event) {
  using Kind = FleetEvent::Kind;
  if (event->kind == Kind::Ended) {
    m_runner->Join();
    m_runRecords = std::move(event->records);
    return RunEnded();
  }
  if (event->kind == Kind::Scanned) {
    SetStatus(FleetText(res::IDS_SCANNING, std::to_wstring(event->scanned),
                        std::to_wstring(event->scanTotal)));
    return;
  }
  if (event->kind == Kind::ScanEnded) {
    m_scanner->Join();
    return ScanEnded(event->addresses);
  }
  if (event->kind == Kind::Stopping) {
    SetStatus(FleetText(event->value >= 2 ? res::IDS_STOPPING_AGAIN : res::IDS_STOPPING));
    return;
  }
  if (event->camera >= m_runRows.size()) return;
  const std::size_t index = m_runRows[event->camera];
  FleetRow& row = m_rows[index];
  const auto now = std::chrono::steady_clock::now();
  switch (event->kind) {
    case Kind::Starting:
      RowStarting(row);
      break;
    case Kind::Connecting:
      RowConnecting(row, event->value);
      break;
    case Kind::Sending:
      RowSending(row, event->frameBytes, now);
      break;
    case Kind::Position:
      RowPosition(row, event->value, now);
      break;
    case Kind::Pausing:
      RowPausing(row);
      break;
    case Kind::Message:
      RowMessage(row, event->text);
      break;
    case Kind::Finished:
      m_runRecords[event->camera] = event->record;
      RowFinished(row, event->record);
      break;
    default:
      break;
  }
  m_list.RefreshRow(index);
}

void FleetWindow::RunEnded() {
  m_lastRunFinished = std::chrono::system_clock::now();
  ::SetWindowTextW(m_window, FleetText(res::IDS_FLEET_TITLE).c_str());
  SetStatus(platform::WidenUtf8(fleet::FleetSummary(m_runRecords)));
  m_runRows.clear();
  UpdateActions();
  if (m_closeWhenIdle && !IsBusy()) ::DestroyWindow(m_window);
}

bool FleetWindow::OnClose() {
  if (!IsBusy()) return true;
  if (m_closeWhenIdle) return false;  // already stopping; the window closes once the run ended
  if (::MessageBoxW(m_window, FleetText(res::IDS_CLOSE_WHILE_RUNNING).c_str(),
                    FleetText(res::IDS_FLEET_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  m_closeWhenIdle = true;
  // Both stops at once: the running cameras are aborted, and no further one starts.
  m_runner->Stop();
  m_runner->Stop();
  m_scanner->Stop();
  return false;
}

}  // namespace tessaro::ui::win32
