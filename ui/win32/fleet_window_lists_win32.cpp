// The fleet window's list of cameras: CSV files, the report, adding, removing and scanning.

#include "ui/win32/fleet_window_win32.h"
// After windows.h, which declares what it uses.

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "fleet/camera_list.h"
#include "fleet/report.h"
#include "platform/utf16.h"
#include "res/fleet_texts.h"
#include "ui/win32/fleet_add_camera_win32.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_events_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

// "Name|*.csv", then all files (a list saved as .txt opens too), as the common dialogs want it:
// NUL-separated, ending in two NULs.
std::wstring FileFilter(int text) {
  // For a text "Lists|*.csv" and an all-files text "All|*.*", every bar becomes a NUL. The pushed
  // NUL ends the last pair, and the string's own terminator gives the second NUL the dialog needs.
  std::wstring filter = FleetText(text);
  filter += L'|';
  filter += FleetText(res::IDS_FILTER_ALL);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  return filter;
}

// The common file dialog; empty when cancelled. A Save dialog opens where the session suggests,
// with its name in the box.
std::wstring ChooseFile(HWND owner, bool save, int title, int filter, const wchar_t* extension,
                        const FleetSession::SaveSuggestion& suggestion = {}) {
  // The dialog writes the chosen path here. The suggested name is copied in only when at least one
  // unit is left for its NUL; the rest of the buffer is zero.
  wchar_t path[MAX_PATH * 4] = L"";
  const std::wstring name = platform::WidenUtf8(suggestion.name);
  const std::wstring folder = platform::WidenUtf8(suggestion.folder);
  if (name.size() < std::size(path)) std::copy(name.begin(), name.end(), path);
  const std::wstring titleText = FleetText(title);
  const std::wstring filterText = FileFilter(filter);
  OPENFILENAMEW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = owner;
  chooser.lpstrFilter = filterText.c_str();
  // Index 1 selects the first pair, the CSV or report filter, rather than all files.
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = path;
  chooser.nMaxFile = static_cast<DWORD>(std::size(path));
  chooser.lpstrTitle = titleText.c_str();
  if (!folder.empty()) chooser.lpstrInitialDir = folder.c_str();
  // The dialog appends this extension when the typed name has none.
  chooser.lpstrDefExt = extension;
  // Saving asks before replacing a file; opening accepts only a file that exists.
  chooser.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY |
                  (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameW(&chooser) : ::GetOpenFileNameW(&chooser);
  // A cancel and a dialog error both give an empty path, which every caller takes as nothing
  // chosen.
  return chosen ? std::wstring(path) : std::wstring();
}

// An action's text as its menu shows it, without the key: in the rows' menu it acts on the
// selection only, which the key does not.
std::wstring TextWithoutKey(int text) {
  std::wstring shown = FleetText(text);
  const auto tab = shown.find(L'\t');
  return tab == std::wstring::npos ? shown : shown.substr(0, tab);
}

}  // namespace

bool FleetWindow::OpenCsv(const std::wstring& path) {
  // Refused while IsBusy holds; the drop handler checks the same.
  if (IsBusy()) return false;
  const std::string utf8 = platform::NarrowToUtf8(path);
  fleet::CameraList list = fleet::ReadBatchFile(utf8, m_session.Settings().port);
  if (!list) {
    ShowError(FleetText(res::IDS_CANNOT_READ, path, platform::WidenUtf8(list.Why().text)));
    // An unreadable list is reported, and the recent lists are redrawn only when m_memory says it
    // changed them.
    if (m_memory.ListNotOpened(utf8)) ShowRecentLists();
    return false;
  }
  // The rows are replaced before the view is reset, so the view rebuilds from the new list, and
  // the status counts the rows now held.
  m_session.ReplaceList(std::move(*list));
  m_session.ListOpenedFrom(utf8);
  m_memory.ListUsed(utf8);
  m_list.Reset();
  SetStatus(FleetText(res::IDS_CAMERAS_FROM, path, std::to_wstring(m_session.Rows().size())));
  ShowRecentLists();
  NoteEvent("list-opened");
  return true;
}

void FleetWindow::ChooseCsv() {
  // Opening also starts from the folder and name the session suggests.
  const std::wstring path = ChooseFile(m_window, false, res::IDS_OPEN_CSV, res::IDS_FILTER_CSV,
                                       L"csv", m_session.SuggestSave(FleetAction::OpenCsv));
  if (!path.empty()) OpenCsv(path);
}

void FleetWindow::SaveCsv() {
  const std::wstring path = ChooseFile(m_window, true, res::IDS_SAVE_CSV, res::IDS_FILTER_CSV,
                                       L"csv", m_session.SuggestSave(FleetAction::SaveCsv));
  if (path.empty()) return;
  const std::string utf8 = platform::NarrowToUtf8(path);
  // Only a list that was saved becomes a recent one.
  if (const platform::Done saved = m_session.SaveList(utf8); !saved) {
    ShowCannotWrite(path, saved.Why());
    return;
  }
  m_memory.ListUsed(utf8);
  ShowRecentLists();
}

void FleetWindow::ShowCannotWrite(const std::wstring& path, const platform::Problem& problem) {
  ShowError(FleetText(res::IDS_CANNOT_WRITE, path, platform::WidenUtf8(problem.text)));
}

void FleetWindow::SaveReport() {
  const std::wstring path = ChooseFile(m_window, true, res::IDS_SAVE_REPORT, res::IDS_FILTER_REPORT,
                                       L"json", m_session.SuggestSave(FleetAction::SaveReport));
  if (path.empty()) return;
  // A report saved now needs no message; one the session will write when the run ends gets a
  // status line, and the actions are updated.
  const auto saving = m_session.SaveReport(platform::NarrowToUtf8(path));
  if (!saving) {
    ShowCannotWrite(path, saving.Why());
  } else if (*saving == FleetSession::ReportSaving::WhenRunEnds) {
    SetStatus(FleetText(res::IDS_REPORT_WHEN_ENDED, path));
    UpdateActions();
  }
}

bool FleetWindow::TakeCameras(const std::vector<fleet::CameraJob>& incoming) {
  // The same check as a CSV file, naming a refused camera by its row.
  if (const platform::Done taken = m_session.TakeCameras(incoming); !taken) {
    ShowError(FleetText(res::IDS_CANNOT_ADD, platform::WidenUtf8(taken.Why().text)));
    return false;
  }
  // The view is reset and the actions updated only after the session takes the cameras.
  m_list.Reset();
  UpdateActions();
  return true;
}

void FleetWindow::AddCamera() {
  if (IsBusy()) return;
  // A cancelled dialog gives no job and adds nothing.
  if (const std::optional<fleet::CameraJob> job = AskForCamera(m_instance, m_window))
    TakeCameras({*job});
}

void FleetWindow::Scan() {
  // ApplySettings must succeed before the dialog opens; m_session.ScanSettings is read only after
  // that.
  if (IsBusy() || !ApplySettings()) return;
  const std::optional<fleet::CameraJob> asked = AskForScan(m_instance, m_window);
  if (!asked) return;
  // The dialog's address field holds the range to probe; a bad range is reported and nothing
  // starts.
  const auto range = fleet::ParseAddressRange(asked->ip);
  if (!range) {
    ShowError(FleetText(res::IDS_NO_SCAN, platform::WidenUtf8(range.Why().text)));
    return;
  }
  // Kept until ScanEnded, where Scanned gives every address found this channel and file.
  m_scanChannel = asked->channelText;
  m_scanFile = asked->path;
  m_scanner->Start(*range, m_session.ScanSettings());
  // Marked as scanning after the thread starts and before UpdateActions, so the actions reflect
  // the scan.
  m_session.SetScanning(true);
  UpdateActions();
}

void FleetWindow::ScanEnded(const std::vector<platform::Ipv4Address>& addresses) {
  // Scanning is cleared first, so the IsBusy check below sees the scan as over.
  m_session.SetScanning(false);
  const auto incoming = m_session.Scanned(addresses, m_scanChannel, m_scanFile);
  // The status counts every address that answered, including any that Scanned turns into no
  // camera.
  SetStatus(FleetText(res::IDS_SCAN_ENDED, std::to_wstring(addresses.size())));
  if (!incoming.empty()) TakeCameras(incoming);
  UpdateActions();
  NoteEvent("scan-ended");
  // When the session asked to close once idle, the window is destroyed only if nothing else is
  // still going.
  if (m_session.ClosesWhenIdle() && !IsBusy()) ::DestroyWindow(m_window);
}

void FleetWindow::RemoveSelected() {
  if (IsBusy()) return;
  m_session.RemoveRows(m_list.SelectedRows());
  // Index -1 clears the selection of every item before the rows are re-read, so no stale indices
  // stay selected.
  ListView_SetItemState(m_list.Handle(), -1, 0, LVIS_SELECTED);
  m_list.Reset();
  UpdateActions();
}

void FleetWindow::ShowRowMenu(POINT where) {
  const std::vector<std::size_t> selected = m_list.SelectedRows();
  if (selected.empty()) return;
  if (where.x == -1 && where.y == -1) {
    // From the keyboard (Shift+F10, the menu key): below the focused row.
    RECT row{};
    const int focused = ListView_GetNextItem(m_list.Handle(), -1, LVNI_FOCUSED);
    // Without a focused row, the first selected row places the menu.
    ListView_GetItemRect(m_list.Handle(), focused >= 0 ? focused : static_cast<int>(selected[0]),
                         &row, LVIR_LABEL);
    where = {row.left, row.bottom};
    ::ClientToScreen(m_list.Handle(), &where);
  }
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  const auto item = [&](UINT command, int text, bool enabled) {
    ::AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command,
                  TextWithoutKey(text).c_str());
  };
  // Start and Retry are enabled only when idle and when the session finds rows for them in the
  // selection; Copy is always enabled.
  const bool idle = !IsBusy();
  item(ID_ROWS_START, InfoOf(FleetAction::Start).text,
       idle && !m_session.RowsFor(FleetAction::Start, selected).empty());
  item(ID_ROWS_RETRY, InfoOf(FleetAction::RetryFailed).text,
       idle && !m_session.RowsFor(FleetAction::RetryFailed, selected).empty());
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  item(ID_REMOVE, InfoOf(FleetAction::Remove).text, m_session.Enabled(FleetAction::Remove, true));
  item(ID_ROWS_COPY, res::IDS_COPY_CSV_LINES, true);
  // The command comes back as WM_COMMAND, as the window's own menu's do.
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, where.x, where.y, 0,
                   m_window, nullptr);
  ::DestroyMenu(menu);
}

// Nothing is copied when the selection gives no text or the clipboard cannot be opened.
void FleetWindow::CopySelected() {
  const std::wstring text = platform::WidenUtf8(m_session.CsvLines(m_list.SelectedRows()));
  if (text.empty() || !::OpenClipboard(m_window)) return;
  ::EmptyClipboard();
  // The clipboard owns the memory once SetClipboardData takes it.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(target));
      ::GlobalUnlock(memory);
      // If the clipboard refuses the memory, it is still this code's to free.
      if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void FleetWindow::OnDropFiles(HDROP drop) {
  // The first file dropped; a list is one file.
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length, L'\0');
  if (length > 0) ::DragQueryFileW(drop, 0, path.data(), length + 1);
  ::DragFinish(drop);
  if (!path.empty() && !IsBusy()) OpenCsv(path);
}

void FleetWindow::OfferLeftRuns() {
  if (!m_records) return;
  // Each left run is offered in turn; Cancel is the default button and puts the run away.
  for (const RunRecords::LeftRun& run : m_records->LeftRuns()) {
    const std::wstring counts = FleetText(res::IDS_LEFT_RUN_COUNTS, std::to_wstring(run.delivered),
                                          std::to_wstring(run.cameras - run.delivered));
    const int answer = ::MessageBoxW(
        m_window, FleetText(res::IDS_LEFT_RUN, platform::WidenUtf8(run.journal), counts).c_str(),
        FleetText(res::IDS_FLEET_TITLE).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    platform::Done taken;
    // Yes takes back the cameras not delivered and starts a run on them.
    if (answer == IDYES) {
      taken = RunRecords::Take(run, RunRecords::Choice::RetryNotDelivered, m_session);
      m_list.Reset();
      if (taken) {
        Run(FleetAction::Start);
        return;  // one run at a time; the others are offered at the next start
      }
    } else if (answer == IDNO) {
      // No saves the run's report to a file the user chooses.
      const std::wstring path =
          ChooseFile(m_window, true, res::IDS_SAVE_REPORT, res::IDS_FILTER_REPORT, L"json");
      taken = RunRecords::Take(run, RunRecords::Choice::SaveReport, m_session,
                               platform::NarrowToUtf8(path));
    } else {
      taken = RunRecords::Take(run, RunRecords::Choice::PutAway, m_session);
    }
    // A failed choice is shown, and the next left run is still offered.
    if (!taken) ShowError(platform::WidenUtf8(taken.Why().text));
  }
}

}  // namespace tessaro::ui::win32
