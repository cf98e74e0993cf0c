// The fleet window's list of cameras: CSV files, the report, adding, removing and scanning.

#include "ui/win32/fleet_window_win32.h"
// After windows.h, which declares what it uses.

#include <commdlg.h>

#include "fleet/camera_list.h"
#include "fleet/report.h"
#include "platform/utf16.h"
#include "res/fleet_texts.h"
#include "ui/win32/fleet_add_camera_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

// "Name|*.csv" as the common dialogs want it: NUL-separated, ending in two NULs.
std::wstring FileFilter(int text) {
  std::wstring filter = FleetText(text);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  return filter;
}

// The common file dialog; empty when cancelled.
std::wstring ChooseFile(HWND owner, bool save, int title, int filter, const wchar_t* extension) {
  wchar_t path[MAX_PATH * 4] = L"";
  const std::wstring titleText = FleetText(title);
  const std::wstring filterText = FileFilter(filter);
  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = owner;
  chooser.lpstrFilter = filterText.c_str();
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = path;
  chooser.nMaxFile = static_cast<DWORD>(std::size(path));
  chooser.lpstrTitle = titleText.c_str();
  chooser.lpstrDefExt = extension;
  chooser.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY |
                  (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameW(&chooser) : ::GetOpenFileNameW(&chooser);
  return chosen ? std::wstring(path) : std::wstring();
}

}  // namespace

void FleetWindow::OpenCsv(const std::wstring& path) {
  const std::string utf8 = platform::NarrowToUtf8(path);
  fleet::CameraList list = fleet::ReadBatchFile(utf8);
  if (const auto* error = std::get_if<fleet::ListError>(&list)) {
    ShowError(FleetText(res::IDS_CANNOT_READ, path, platform::WidenUtf8(error->text)));
    return;
  }
  m_rows.clear();
  for (fleet::CameraJob& job : std::get<std::vector<fleet::CameraJob>>(list)) {
    FleetRow row;
    row.job = std::move(job);
    m_rows.push_back(std::move(row));
  }
  m_list.Reset();
  SetStatus(FleetText(res::IDS_CAMERAS_FROM, path, std::to_wstring(m_rows.size())));
  UpdateActions();
}

void FleetWindow::ChooseCsv() {
  const std::wstring path =
      ChooseFile(m_window, false, res::IDS_OPEN_CSV, res::IDS_FILTER_CSV, L"csv");
  if (!path.empty()) OpenCsv(path);
}

void FleetWindow::SaveCsv() {
  const std::wstring path =
      ChooseFile(m_window, true, res::IDS_SAVE_CSV, res::IDS_FILTER_CSV, L"csv");
  if (path.empty()) return;
  std::vector<fleet::CameraJob> jobs;
  for (const FleetRow& row : m_rows) jobs.push_back(row.job);
  std::string error;
  if (!fleet::WriteReport(platform::NarrowToUtf8(path), fleet::FormatBatch(jobs), error))
    ShowError(FleetText(res::IDS_CANNOT_WRITE, path, platform::WidenUtf8(error)));
}

void FleetWindow::SaveReport() {
  const std::wstring path =
      ChooseFile(m_window, true, res::IDS_SAVE_REPORT, res::IDS_FILTER_REPORT, L"json");
  if (path.empty()) return;
  const auto now = std::chrono::system_clock::now();
  const std::string json = fleet::ReportJson(ReportRecords(m_rows), m_firstRunStarted.value_or(now),
                                             m_lastRunFinished.value_or(now));
  std::string error;
  if (!fleet::WriteReport(platform::NarrowToUtf8(path), json, error))
    ShowError(FleetText(res::IDS_CANNOT_WRITE, path, platform::WidenUtf8(error)));
}

bool FleetWindow::TakeCameras(const std::vector<fleet::CameraJob>& incoming) {
  std::vector<fleet::CameraJob> jobs;
  for (const FleetRow& row : m_rows) jobs.push_back(row.job);
  jobs.insert(jobs.end(), incoming.begin(), incoming.end());
  // The same check as a CSV file: an address twice or a bad channel is refused.
  fleet::CameraList checked = fleet::CheckCameraList(std::move(jobs), "entry");
  if (const auto* error = std::get_if<fleet::ListError>(&checked)) {
    ShowError(FleetText(res::IDS_CANNOT_ADD, platform::WidenUtf8(error->text)));
    return false;
  }
  const auto& accepted = std::get<std::vector<fleet::CameraJob>>(checked);
  for (auto job = accepted.end() - static_cast<std::ptrdiff_t>(incoming.size());
       job != accepted.end(); ++job) {
    FleetRow row;
    row.job = *job;
    m_rows.push_back(std::move(row));
  }
  m_list.Reset();
  UpdateActions();
  return true;
}

void FleetWindow::AddCamera() {
  if (const std::optional<fleet::CameraJob> job = AskForCamera(m_instance, m_window))
    TakeCameras({*job});
}

void FleetWindow::Scan() {
  const std::optional<fleet::CameraJob> asked = AskForScan(m_instance, m_window);
  if (!asked) return;
  const auto range = fleet::ParseAddressRange(asked->ip);
  if (const auto* error = std::get_if<std::string>(&range)) {
    ShowError(FleetText(res::IDS_NO_SCAN, platform::WidenUtf8(*error)));
    return;
  }
  m_scanChannel = asked->channelText;
  m_scanFile = asked->path;
  fleet::UploadSettings settings = Settings();
  settings.connectTimeout = fleet::SCAN_CONNECT_TIMEOUT;
  m_scanner->Start(std::get<fleet::AddressRange>(range), settings);
  UpdateActions();
}

void FleetWindow::ScanEnded(const std::vector<platform::Ipv4Address>& addresses) {
  const auto incoming = ScannedJobs(m_rows, addresses, m_scanChannel, m_scanFile);
  SetStatus(FleetText(res::IDS_SCAN_ENDED, std::to_wstring(addresses.size())));
  if (!incoming.empty()) TakeCameras(incoming);
  UpdateActions();
  if (m_closeWhenIdle && !IsBusy()) ::DestroyWindow(m_window);
}

void FleetWindow::RemoveSelected() {
  std::vector<std::size_t> selected = m_list.SelectedRows();
  for (auto row = selected.rbegin(); row != selected.rend(); ++row)
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*row));
  ListView_SetItemState(m_list.Handle(), -1, 0, LVIS_SELECTED);
  m_list.Reset();
  UpdateActions();
}

}  // namespace tessaro::ui::win32
