#include "ui/win32/fleet_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "fleet/report.h"
#include "fleet/send_rate.h"
#include "platform/utf16.h"
#include "res/dialog_templates.h"
#include "res/fleet_texts.h"
#include "ui/fleet_messages.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_events_win32.h"
#include "ui/win32/fleet_texts_win32.h"
#include "ui/win32/registry_store_win32.h"

namespace tessaro::ui::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TessaroFleetWindow";
constexpr int kListId = 100;
constexpr int kStatusId = 101;
constexpr int kToolBarId = 102;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressIntervalMs = 500;

// A command is its action's place in the one table of actions.
static_assert(ID_RETRY - ID_OPEN_CSV == static_cast<int>(FleetAction::RetryFailed));
WORD CommandOf(FleetAction action) {
  return static_cast<WORD>(ID_OPEN_CSV + static_cast<int>(action));
}

// "Ctrl+Shift+S", "F5", "Ins": the action's key as an accelerator.
ACCEL AcceleratorOf(const FleetActionInfo& info) {
  ACCEL accel{FVIRTKEY, 0, CommandOf(info.action)};
  std::string key = info.key;
  for (std::size_t plus; (plus = key.find('+')) != std::string::npos; key.erase(0, plus + 1)) {
    const std::string modifier = key.substr(0, plus);
    if (modifier == "Ctrl") accel.fVirt = static_cast<BYTE>(accel.fVirt | FCONTROL);
    if (modifier == "Shift") accel.fVirt = static_cast<BYTE>(accel.fVirt | FSHIFT);
  }
  if (key == "Ins")
    accel.key = VK_INSERT;
  else if (key == "Del")
    accel.key = VK_DELETE;
  else if (key.size() > 1 && key[0] == 'F')
    accel.key = static_cast<WORD>(VK_F1 + std::stoi(key.substr(1)) - 1);
  else
    accel.key = static_cast<WORD>(key[0]);
  return accel;
}

int MenuText(FleetMenu menu) {
  switch (menu) {
    case FleetMenu::File:
      return res::IDS_MENU_FILE;
    case FleetMenu::Cameras:
      return res::IDS_MENU_CAMERAS;
    case FleetMenu::Run:
      return res::IDS_MENU_RUN;
  }
  return res::IDS_MENU_FILE;
}

}  // namespace

FleetWindow::FleetWindow(HINSTANCE instance, std::unique_ptr<SettingsStore> memory)
    : m_instance(instance),
      m_memory(memory ? std::move(memory) : std::make_unique<RegistryStore>(FleetSettingsKey())) {
  m_session.StartIn(m_memory.LastFolder());
  StartWith({});
}

void FleetWindow::StartWith(const FleetArguments& arguments) {
  const FleetStartNumbers numbers = m_memory.Start(arguments);
  m_jobs = numbers.jobs;
  m_port = numbers.port;
}

FleetWindow::~FleetWindow() {
  m_runner.reset();  // a run still going is aborted and awaited
  m_scanner.reset();
  if (m_accelerators) ::DestroyAcceleratorTable(m_accelerators);
  // A window still there (its creation failed half-way) no longer reaches this object.
  if (m_window && ::IsWindow(m_window)) ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
  // Loaded without LR_SHARED: they are this window's to free, once its class, which names them,
  // is gone (a later window registers it again with its own).
  ::UnregisterClassW(kWindowClass, m_instance);
  for (HICON icon : {m_icon, m_smallIcon})
    if (icon) ::DestroyIcon(icon);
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
  std::vector<ACCEL> keys;
  for (const FleetActionInfo& info : FleetActions())
    if (info.key[0] != '\0') keys.push_back(AcceleratorOf(info));
  m_accelerators = ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  // Without a folder for its records the window still runs, and keeps none.
  if (auto records = RunRecords::ForThisUser()) m_records = std::move(*records);
  // Tab moves between the list and the tool bar's number boxes, as in a dialog.
  m_window =
      ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, FleetText(res::IDS_FLEET_TITLE).c_str(),
                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, m_instance, this);
  if (m_window == nullptr || m_missingControl) {
    // A missing control has been named already; the window is gone either way.
    if (!m_missingControl) ShowError(FleetText(res::IDS_NO_CONTROL, kWindowClass));
    m_window = nullptr;
    return false;
  }
  ::ShowWindow(m_window, Place(show));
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
      if (!CreateChildren()) {
        m_missingControl = true;
        return -1;  // CreateWindowEx fails, and Create ends the program
      }
      CreateMenus();
      ::DragAcceptFiles(m_window, TRUE);
      m_runner = std::make_unique<FleetRunner>(m_window);
      m_scanner = std::make_unique<FleetScanner>(m_window);
      UpdateActions();
      return 0;
    case WM_SIZE:
      if (m_list.Handle() != nullptr) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Small enough for any screen, never so small that the tool bar's controls leave it.
      if (m_list.Handle() == nullptr) break;
      const SIZE least = MinimumSize();
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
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
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) != m_list.Handle()) break;
      ShowRowMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) ShowProgress();
      return 0;
    case WM_APP_FLEET_EVENT:
      OnFleetEvent(std::unique_ptr<FleetEvent>(reinterpret_cast<FleetEvent*>(lParam)));
      return 0;
    case WM_CLOSE:
      if (OnClose()) ::DestroyWindow(m_window);
      return 0;
    case WM_DESTROY:
      // However it goes (Quit, the close box, the end of a run it was to close after), once it
      // was whole.
      if (!m_missingControl && m_list.Handle() != nullptr) RememberOnClose();
      ::PostQuitMessage(0);
      return 0;
    default:
      if (message == TaskbarProgress::ButtonCreatedMessage()) m_taskbar.Attach(m_window);
      break;
  }
  return ::DefWindowProcW(m_window, message, wParam, lParam);
}

bool FleetWindow::CreateChildren() {
  // Each control asked for: a window missing one would show nothing, or worse, ask a null
  // control its state; the operator learns which, and the program ends.
  const auto made = [this](HWND control, const wchar_t* kind) {
    if (control == nullptr) ShowError(FleetText(res::IDS_NO_CONTROL, kind));
    return control != nullptr;
  };
  if (!made(m_toolBar.Create(m_window, kToolBarId), TOOLBARCLASSNAMEW)) return false;
  m_toolBar.SetJobs(m_jobs);
  m_toolBar.SetPort(m_port);
  FleetSettings settings;
  settings.port = m_port;
  settings.jobs = m_jobs;
  // Read in range from the command line, for a list still empty: nothing to refuse.
  static_cast<void>(m_session.SetSettings(settings));
  if (!made(m_list.Create(m_window, kListId), WC_LISTVIEWW)) return false;
  m_status = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, m_window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), m_instance, nullptr);
  return made(m_status, STATUSCLASSNAMEW);
}

SIZE FleetWindow::MinimumSize() const {
  // The tool bar whole, and a few rows of the list under it.
  RECT frame{0, 0, m_toolBar.Width(), m_toolBar.Height() + Scaled(m_window, 120)};
  ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CONTROLPARENT);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {std::min(frame.right - frame.left, work.right - work.left),
          std::min(frame.bottom - frame.top, work.bottom - work.top)};
}

void FleetWindow::PlaceFirstTime() {
  // Room for the columns at their widths in this font (about 1050 pixels at 96 DPI) and a dozen
  // rows, but never more than the work area; centred on it.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const SIZE least = MinimumSize();
  const int width =
      std::min<int>(std::max<int>(Scaled(m_window, 1050), least.cx), work.right - work.left);
  const int height =
      std::min<int>(std::max<int>(Scaled(m_window, 420), least.cy), work.bottom - work.top);
  ::SetWindowPos(m_window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

int FleetWindow::Place(int show) {
  const std::optional<WindowPlacement>& remembered = m_memory.Placement();
  if (!remembered) {
    PlaceFirstTime();
    return show;
  }
  // Never smaller than the tool bar needs at this DPI; a place off every screen Windows itself
  // moves onto one.
  const SIZE least = MinimumSize();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_HIDE;
  placement.rcNormalPosition = {remembered->left, remembered->top,
                                remembered->left + std::max<int>(remembered->width, least.cx),
                                remembered->top + std::max<int>(remembered->height, least.cy)};
  ::SetWindowPlacement(m_window, &placement);
  // A shortcut that asks for a minimized or maximized window has its way; else as it was left.
  const bool plain = show == SW_SHOWNORMAL || show == SW_SHOWDEFAULT;
  return remembered->maximized && plain ? SW_SHOWMAXIMIZED : show;
}

void FleetWindow::RememberOnClose() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(m_window, &placement)) return;
  const RECT& normal = placement.rcNormalPosition;
  const bool maximized =
      placement.showCmd == SW_SHOWMAXIMIZED ||
      (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  // A box left with no number in its range keeps what was remembered (0 is out of every range).
  m_memory.WindowClosing(
      {normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top, maximized},
      m_toolBar.Jobs().value_or(0), static_cast<unsigned>(m_toolBar.Port().value_or(0)));
}

void FleetWindow::ShowRecentLists() {
  while (::GetMenuItemCount(m_recentMenu) > 0) ::DeleteMenu(m_recentMenu, 0, MF_BYPOSITION);
  const std::vector<std::string>& lists = m_memory.RecentLists();
  for (std::size_t index = 0; index < lists.size(); ++index)
    ::AppendMenuW(m_recentMenu, MF_STRING, ID_RECENT_LIST_FIRST + index,
                  platform::WidenUtf8(RecentMenuText(index, lists[index])).c_str());
  UpdateActions();
}

bool FleetWindow::FocusMnemonic(const MSG& message) {
  if (message.message != WM_SYSCHAR || message.hwnd == nullptr ||
      (message.hwnd != m_window && !::IsChild(m_window, message.hwnd)))
    return false;
  HWND box = m_toolBar.BoxForMnemonic(static_cast<wchar_t>(message.wParam));
  if (box == nullptr) return false;
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  return true;
}

void FleetWindow::CreateMenus() {
  m_menu = ::CreateMenu();
  std::map<FleetMenu, HMENU> popups;
  std::vector<FleetMenu> order;
  for (const FleetActionInfo& info : FleetActions()) {
    HMENU& popup = popups[info.menu];
    if (popup == nullptr) {
      popup = ::CreatePopupMenu();
      order.push_back(info.menu);
    }
    if (info.action == FleetAction::Quit) {
      // The lists opened or saved lately, above Quit, as the Qt window has them.
      ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      m_recentMenu = ::CreatePopupMenu();
      m_fileMenu = popup;
      m_recentPosition = ::GetMenuItemCount(popup);
      ::AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recentMenu),
                    FleetText(res::IDS_MENU_RECENT_LISTS).c_str());
    }
    if (info.separatorBefore) ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(popup, MF_STRING, CommandOf(info.action), FleetText(info.text).c_str());
  }
  for (const FleetMenu menu : order)
    ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popups[menu]),
                  FleetText(MenuText(menu)).c_str());
  ::SetMenu(m_window, m_menu);
  ShowRecentLists();
}

void FleetWindow::Layout() {
  ::SendMessageW(m_status, WM_SIZE, 0, 0);
  RECT client{}, status{};
  ::GetClientRect(m_window, &client);
  m_toolBar.Place(client.right);
  ::GetWindowRect(m_status, &status);
  const int top = m_toolBar.Height();
  ::MoveWindow(m_list.Handle(), 0, top, client.right,
               client.bottom - top - (status.bottom - status.top), TRUE);
  m_list.FitMessageColumn();
  // The status bar's text is laid out for its old width until it is painted again.
  ::InvalidateRect(m_status, nullptr, TRUE);
}

void FleetWindow::OnCommand(int id) {
  switch (id) {
    case ID_ROWS_START:
      return Run(FleetAction::Start, m_session.RowsFor(FleetAction::Start, m_list.SelectedRows()));
    case ID_ROWS_RETRY:
      return Run(FleetAction::RetryFailed,
                 m_session.RowsFor(FleetAction::RetryFailed, m_list.SelectedRows()));
    case ID_ROWS_COPY:
      return CopySelected();
    default:
      break;
  }
  if (id >= ID_RECENT_LIST_FIRST &&
      static_cast<std::size_t>(id - ID_RECENT_LIST_FIRST) < m_memory.RecentLists().size()) {
    // As Open CSV opens a list; a copy, since opening it changes the recent lists.
    const std::string path =
        m_memory.RecentLists()[static_cast<std::size_t>(id - ID_RECENT_LIST_FIRST)];
    OpenCsv(platform::WidenUtf8(path));
    return;
  }
  // The keys arrive also while a command is disabled; the menu's state decides.
  if ((::GetMenuState(m_menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0) return;
  if (id < ID_OPEN_CSV || id > ID_RETRY) return;
  const auto action = static_cast<FleetAction>(id - ID_OPEN_CSV);
  switch (action) {
    case FleetAction::OpenCsv:
      return ChooseCsv();
    case FleetAction::SaveCsv:
      return SaveCsv();
    case FleetAction::SaveReport:
      return SaveReport();
    case FleetAction::Quit:
      ::PostMessageW(m_window, WM_CLOSE, 0, 0);
      return;
    case FleetAction::AddCamera:
      return AddCamera();
    case FleetAction::Remove:
      return RemoveSelected();
    case FleetAction::Scan:
      return Scan();
    case FleetAction::Stop:
      return Stop();
    case FleetAction::Check:
    case FleetAction::DryRun:
    case FleetAction::Start:
    case FleetAction::RetryFailed:
      return Run(action);
  }
}

void FleetWindow::UpdateActions() {
  const bool selected = !m_list.SelectedRows().empty();
  for (const FleetActionInfo& info : FleetActions()) {
    const bool enabled = m_session.Enabled(info.action, selected);
    ::EnableMenuItem(m_menu, CommandOf(info.action),
                     MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    m_toolBar.Enable(CommandOf(info.action), enabled);
  }
  m_toolBar.EnableSettings(!m_session.Busy());
  const bool recent = m_memory.OffersRecentLists(m_session.Enabled(FleetAction::OpenCsv, selected));
  ::EnableMenuItem(m_fileMenu, static_cast<UINT>(m_recentPosition),
                   MF_BYPOSITION | (recent ? MF_ENABLED : MF_GRAYED));
}

bool FleetWindow::ApplySettings() {
  FleetSettings settings = m_session.Settings();
  // A number out of its box's range is refused as typed, never cut or replaced to fit.
  if (const auto refusal = m_toolBar.RefuseBadNumber()) {
    ShowError(*refusal);
    return false;
  }
  settings.port = static_cast<unsigned>(m_toolBar.Port().value_or(0));
  settings.jobs = m_toolBar.Jobs().value_or(0);
  settings.retries = m_toolBar.Retries().value_or(0);
  settings.canary = static_cast<std::size_t>(m_toolBar.Canary().value_or(0));
  settings.maxFailed = platform::NarrowToUtf8(m_toolBar.MaxFailed());
  if (const auto refusal =
          m_session.SetSettings(settings, platform::NarrowToUtf8(m_toolBar.MaxRate()))) {
    const bool badRate = refusal->kind == FleetSession::SettingsRefusal::Kind::BadRate;
    ShowError(FleetText(badRate ? res::IDS_BAD_RATE : res::IDS_SETTINGS_REFUSED,
                        platform::WidenUtf8(refusal->text)));
    return false;
  }
  return true;
}

bool FleetWindow::Ask(const std::wstring& text) const {
  return ::MessageBoxW(m_window, text.c_str(), FleetText(res::IDS_FLEET_TITLE).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void FleetWindow::SetStatus(const std::wstring& text) {
  ::SendMessageW(m_status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FleetWindow::ShowError(const std::wstring& text) {
  ::MessageBoxW(m_window, text.c_str(), FleetText(res::IDS_FLEET_TITLE).c_str(),
                MB_OK | MB_ICONERROR);
}

// ---- Runs ----

void FleetWindow::Run(FleetAction action) { Run(action, m_session.RowsFor(action)); }

void FleetWindow::Run(FleetAction action, const std::vector<std::size_t>& rows) {
  if (IsBusy() || !ApplySettings()) return;
  // Only a lost camera may hold part of a frame: sending to it again is the operator's call.
  const std::string lost = m_session.AskBeforeRunning(action, rows);
  if (!lost.empty() && !Ask(FleetText(res::IDS_ASK_LOST, platform::WidenUtf8(lost)))) return;
  platform::Result<FleetRunRequest> request = m_session.BeginRun(action, rows);
  if (!request) {
    SetStatus(FleetText(res::IDS_NO_CAMERA));
    return;
  }
  for (const std::size_t row : rows) m_list.RefreshRow(row);
  m_runner->Start(std::move(*request), m_records ? m_records->NewReportPath() : std::string());
  // The title tells a run is going, also in the task bar.
  ::SetWindowTextW(m_window, FleetText(res::IDS_FLEET_TITLE_RUNNING).c_str());
  SetStatus(FleetText(res::IDS_RUNNING, std::to_wstring(rows.size())));
  NoteEvent("run-started");
  ::SetTimer(m_window, kProgressTimer, kProgressIntervalMs, nullptr);
  UpdateActions();
}

void FleetWindow::ShowProgress() {
  if (!m_session.Running()) return;
  const auto snapshot = m_session.Progress(std::chrono::steady_clock::now());
  m_taskbar.Show(snapshot.bytesSent, snapshot.bytesTotal);
  const auto megabytes = [](std::uint64_t bytes) {
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%.1f", static_cast<double>(bytes) / 1e6);
    return std::wstring(text);
  };
  std::wstring line = FleetText(res::IDS_PROGRESS_CAMERAS, std::to_wstring(snapshot.done),
                                std::to_wstring(snapshot.total)) +
                      L", " +
                      FleetText(res::IDS_PROGRESS_BYTES, megabytes(snapshot.bytesSent),
                                megabytes(snapshot.bytesTotal));
  if (snapshot.bytesPerSecond)
    line += L", " + FleetText(res::IDS_PROGRESS_RATE,
                              megabytes(static_cast<std::uint64_t>(*snapshot.bytesPerSecond)));
  if (snapshot.left && snapshot.done < snapshot.total) {
    wchar_t left[32];
    std::swprintf(left, std::size(left), L"%lld:%02lld",
                  static_cast<long long>(snapshot.left->count() / 60),
                  static_cast<long long>(snapshot.left->count() % 60));
    line += L", " + FleetText(res::IDS_PROGRESS_LEFT, left);
  }
  SetStatus(line);
}

void FleetWindow::Stop() {
  if (m_scanner->IsRunning()) m_scanner->Stop();
  if (m_runner->IsRunning()) m_runner->Stop();
}

void FleetWindow::OnFleetEvent(std::unique_ptr<FleetEvent> event) {
  using Kind = FleetEvent::Kind;
  if (event->kind == Kind::Ended) {
    m_runner->Join();
    return RunEnded(event->records, event->text);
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
  if (!m_session.Running() || event->camera >= m_session.RunSize()) return;
  const auto now = std::chrono::steady_clock::now();
  std::size_t row = 0;
  switch (event->kind) {
    case Kind::Starting:
      row = m_session.Starting(event->camera);
      break;
    case Kind::Connecting:
      row = m_session.Connecting(event->camera, event->value);
      break;
    case Kind::Sending:
      row = m_session.Sending(event->camera, event->frameBytes, now);
      break;
    case Kind::Position:
      row = m_session.Position(event->camera, event->value, now);
      break;
    case Kind::Pausing:
      row = m_session.Pausing(event->camera);
      break;
    case Kind::Message:
      row = m_session.Message(event->camera, event->text);
      break;
    case Kind::Finished:
      row = m_session.Finished(event->camera, event->record);
      break;
    default:
      return;
  }
  m_list.RefreshRow(row);
}

void FleetWindow::RunEnded(const std::vector<fleet::CameraRecord>& records,
                           const std::string& recordError) {
  // Every row of the run is finished, a camera that never had its turn not-started.
  ::KillTimer(m_window, kProgressTimer);
  m_taskbar.Clear();
  m_session.Ended(records);
  m_list.Reset();
  if (m_records) m_records->Prune();
  ::SetWindowTextW(m_window, FleetText(res::IDS_FLEET_TITLE).c_str());
  SetStatus(platform::WidenUtf8(SayRunSummary(m_session.LastRunRecords(), recordError, [](int id) {
    return platform::NarrowToUtf8(FleetTextIn(FleetLanguage(), id));
  })));
  if (const auto failed = m_session.WritePendingReport())
    ShowCannotWrite(platform::WidenUtf8(failed->path), failed->problem);
  UpdateActions();
  NoteEvent("run-ended");
  if (m_session.ClosesWhenIdle() && !IsBusy()) ::DestroyWindow(m_window);
}

bool FleetWindow::OnClose() {
  switch (m_session.WhenClosing()) {
    case FleetSession::Closing::Close:
      return true;
    case FleetSession::Closing::WaitForTheRun:
      return false;
    case FleetSession::Closing::AskUnsaved:
      return Ask(FleetText(res::IDS_ASK_UNSAVED,
                           m_records ? platform::WidenUtf8(m_records->Folder()) : L"-"));
    case FleetSession::Closing::AskStopRun:
      if (!Ask(FleetText(res::IDS_CLOSE_WHILE_RUNNING))) return false;
      m_session.CloseWhenIdle();
      // Both stops at once: the running cameras are aborted, and no further one starts.
      m_runner->Stop();
      m_runner->Stop();
      m_scanner->Stop();
      return false;
  }
  return false;
}

}  // namespace tessaro::ui::win32
