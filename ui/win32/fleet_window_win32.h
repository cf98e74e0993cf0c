#pragma once

#include <windows.h>
// After windows.h, which declares what it uses.
#include <shellapi.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"
#include "ui/fleet_arguments.h"
#include "ui/fleet_memory.h"
#include "ui/fleet_session.h"
#include "ui/win32/fleet_list_win32.h"
#include "ui/win32/fleet_runner_win32.h"
#include "ui/win32/fleet_toolbar_win32.h"
#include "ui/win32/taskbar_progress_win32.h"
#include "ui/window_records.h"

namespace tessaro::ui::win32 {

struct FleetEvent;

// The fleet window on Windows: shows a FleetSession (a list of cameras with a bar each, the same
// actions and keys as on Linux) and passes the operator's keys and clicks to it. Runs work on a
// thread of their own that post their events here; each is journaled under the user's state
// folder, where its report is kept too. It opens where the last one closed, with its jobs, port
// and recent lists (HKCU\Software\Tessaro\tessaro-fleet, see ui/fleet_memory.h).
class FleetWindow {
 public:
  // `memory`: where the window remembers; empty, this user's key in the registry.
  explicit FleetWindow(HINSTANCE instance, std::unique_ptr<SettingsStore> memory = nullptr);
  ~FleetWindow();

  bool Create(int show);
  HWND Handle() const { return m_window; }
  HACCEL Accelerators() const { return m_accelerators; }
  // Tab and Shift+Tab, which move between the window's controls as in a dialog; every other key
  // goes to its control or the menu as usual.
  static bool IsNavigationKey(const MSG& message) {
    return message.message == WM_KEYDOWN && message.wParam == VK_TAB;
  }
  // Alt and a box's underlined letter (Alt+J: Jobs, Alt+P: Port) puts the focus in that box;
  // false for any other message, which goes on as usual (Alt+F to the menu).
  bool FocusMnemonic(const MSG& message);

  // The tool bar's numbers as the window opens: the command line's, over those remembered.
  void StartWith(const FleetArguments& arguments);
  // Replaces the list with the cameras of a CSV file; false, having told the operator, when it
  // cannot.
  bool OpenCsv(const std::wstring& path);
  // Offers what a window that did not end left: its cameras not delivered to retry, its report
  // to save, or to put it away.
  void OfferLeftRuns();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // False, having told the operator, when Windows could not make one of the controls.
  bool CreateChildren();
  // The least size the window may take, and the one it first opens at.
  SIZE MinimumSize() const;
  void PlaceFirstTime();
  // Where the last window closed, when it is remembered; gives how to show the window.
  int Place(int show);
  void CreateMenus();
  // File > Recent lists, from what the window remembers.
  void ShowRecentLists();
  // What the window keeps for the next as it goes.
  void RememberOnClose();
  void Layout();
  void OnCommand(int id);
  void UpdateActions();
  // The tool bar's numbers into the session; false, with a message, when they cannot run.
  bool ApplySettings();
  void SetStatus(const std::wstring& text);
  void ShowError(const std::wstring& text);
  bool IsBusy() const { return m_session.Busy(); }
  bool Ask(const std::wstring& text) const;

  void ChooseCsv();
  void SaveCsv();
  void SaveReport();
  // Appends cameras that pass the list's check with the ones already there; else says why.
  bool TakeCameras(const std::vector<fleet::CameraJob>& incoming);
  void AddCamera();
  void RemoveSelected();
  // The selected rows' menu at `where` (screen; -1, -1: from the keyboard, at the selection).
  void ShowRowMenu(POINT where);
  void CopySelected();
  // A file dropped on the window opens as the list, as Open CSV would.
  void OnDropFiles(HDROP drop);
  void Scan();
  void ScanEnded(const std::vector<platform::Ipv4Address>& addresses);
  void Run(FleetAction action);
  // The action for these rows only.
  void Run(FleetAction action, const std::vector<std::size_t>& rows);
  // Where the run stands, in the status bar, twice a second.
  void ShowProgress();
  void Stop();
  void OnFleetEvent(std::unique_ptr<FleetEvent> event);
  void RunEnded(const std::vector<fleet::CameraRecord>& records, const std::string& recordError);
  void ShowCannotWrite(const std::wstring& path, const platform::Problem& problem);
  bool OnClose();

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  HWND m_status = nullptr;
  HMENU m_menu = nullptr;
  HMENU m_fileMenu = nullptr;
  HMENU m_recentMenu = nullptr;  // in the File menu
  int m_recentPosition = 0;      // its place there
  HACCEL m_accelerators = nullptr;
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
  bool m_missingControl = false;  // a control Windows could not make
  FleetSession m_session;
  FleetMemory m_memory;
  std::optional<RunRecords> m_records;
  FleetList m_list{m_session};
  FleetToolBar m_toolBar;
  TaskbarProgress m_taskbar;  // the run's progress on the task bar button
  std::unique_ptr<FleetRunner> m_runner;
  std::unique_ptr<FleetScanner> m_scanner;
  std::string m_scanChannel, m_scanFile;  // for the cameras a scan finds
  unsigned m_port = engine::UPLOAD_PORT;  // until the tool bar holds them
  int m_jobs = fleet::DEFAULT_JOBS;
};

}  // namespace tessaro::ui::win32
