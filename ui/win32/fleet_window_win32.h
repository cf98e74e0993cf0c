#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"
#include "ui/fleet_rows.h"
#include "ui/win32/fleet_list_win32.h"
#include "ui/win32/fleet_runner_win32.h"
#include "ui/win32/fleet_toolbar_win32.h"

namespace tessaro::ui::win32 {

struct FleetEvent;

// The fleet window on Windows: a list of cameras with a bar each, the same actions and keys as
// on Linux, runs on a thread of their own that post their events here.
class FleetWindow {
 public:
  explicit FleetWindow(HINSTANCE instance);
  ~FleetWindow();

  bool Create(int show);
  HWND Handle() const { return m_window; }
  HACCEL Accelerators() const { return m_accelerators; }
  // Tab and Shift+Tab, which move between the window's controls as in a dialog; every other key
  // goes to its control or the menu as usual.
  static bool IsNavigationKey(const MSG& message) {
    return message.message == WM_KEYDOWN && message.wParam == VK_TAB;
  }

  // The tool bar's numbers as the window opens.
  void SetPort(unsigned port) { m_port = port; }
  void SetJobs(int jobs) { m_jobs = jobs; }
  // Replaces the list with the cameras of a CSV file; tells the operator when it cannot.
  void OpenCsv(const std::wstring& path);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateChildren();
  void CreateMenus();
  void Layout();
  void OnCommand(int id);
  void UpdateActions();
  fleet::UploadSettings Settings() const;
  void SetStatus(const std::wstring& text);
  void ShowError(const std::wstring& text);
  bool IsBusy() const {
    return (m_runner && m_runner->IsRunning()) || (m_scanner && m_scanner->IsRunning());
  }

  void ChooseCsv();
  void SaveCsv();
  void SaveReport();
  // Appends cameras that pass the list's check with the ones already there; else says why.
  bool TakeCameras(const std::vector<fleet::CameraJob>& incoming);
  void AddCamera();
  void RemoveSelected();
  void Scan();
  void ScanEnded(const std::vector<platform::Ipv4Address>& addresses);
  void Run(fleet::FleetTask task, const std::vector<std::size_t>& rows);
  void Stop();
  void OnFleetEvent(std::unique_ptr<FleetEvent> event);
  void RunEnded();
  bool OnClose();

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  HWND m_status = nullptr;
  HMENU m_menu = nullptr;
  HACCEL m_accelerators = nullptr;
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
  std::vector<FleetRow> m_rows;
  FleetList m_list{m_rows};
  FleetToolBar m_toolBar;
  std::unique_ptr<FleetRunner> m_runner;
  std::unique_ptr<FleetScanner> m_scanner;
  std::string m_scanChannel, m_scanFile;  // for the cameras a scan finds
  std::vector<std::size_t> m_runRows;
  std::vector<fleet::CameraRecord> m_runRecords;
  std::optional<std::chrono::system_clock::time_point> m_firstRunStarted, m_lastRunFinished;
  unsigned m_port = engine::UPLOAD_PORT;  // until the tool bar holds them
  int m_jobs = 4;
  bool m_closeWhenIdle = false;
};

}  // namespace tessaro::ui::win32
