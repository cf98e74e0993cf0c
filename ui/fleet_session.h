#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fleet/camera_list.h"
#include "fleet/camera_upload.h"
#include "fleet/fleet_run.h"
#include "fleet/report.h"
#include "fleet/run_progress.h"
#include "ui/fleet_rows.h"

// What a fleet window does with its list and its runs, free of any toolkit: both windows show a
// FleetSession and pass the operator's keys and clicks to it; neither decides anything the other
// would have to copy.
namespace tessaro::ui {

enum class FleetAction {
  OpenCsv,
  SaveCsv,
  SaveReport,
  Quit,
  AddCamera,
  Remove,
  Scan,
  Check,
  DryRun,
  Start,
  Stop,
  RetryFailed,
};

enum class FleetMenu { File, Cameras, Run };

// One action as both windows show it: in a menu, on the tool bar, under a key.
struct FleetActionInfo {
  FleetAction action;
  const char* name;  // the action's object name ("actionStart"), how tests and scripts find it
  int text;          // its text's id (res::FleetTextId)
  const char* key;   // its key as text ("Ctrl+O", "Shift+F5", "Ins"); empty: none
  FleetMenu menu;
  bool separatorBefore;  // in its menu
  int toolBarGroup;      // 0: not on the tool bar; a separator stands between groups
};
std::span<const FleetActionInfo> FleetActions();
const FleetActionInfo& InfoOf(FleetAction action);

// The run's settings, as the tool bar and the settings give them.
struct FleetSettings {
  unsigned port = engine::UPLOAD_PORT;  // for the cameras without a port of their own
  int jobs = fleet::DEFAULT_JOBS;
  int retries = 0;
  std::chrono::milliseconds retryDelay = fleet::RETRY_DELAY_FIRST;
  std::optional<std::uint64_t> maxRate;  // bytes per second for the whole run; empty: no cap
  std::size_t canary = 0;                // the first cameras that go alone
  std::string maxFailed;                 // "N" or "N%"; empty: no limit
};

// A run the window is to start: what the runner needs, in one piece.
struct FleetRunRequest {
  fleet::FleetTask task = fleet::FleetTask::Upload;
  std::vector<fleet::CameraJob> jobs;
  fleet::UploadSettings settings;
  int parallel = fleet::DEFAULT_JOBS;
  fleet::RunRules rules;
};

class FleetSession {
 public:
  // ---- The list ----
  const std::vector<FleetRow>& Rows() const { return m_rows; }
  std::vector<fleet::CameraJob> Jobs() const;
  // A new list (a CSV opened): the old rows, their records and the run times go.
  void ReplaceList(std::vector<fleet::CameraJob> jobs);
  // A new list from an earlier run's records (a run a window left): each row shows what became of
  // its camera, so that a Start sends only to those not delivered, and asks for the lost ones.
  void ReplaceListWithRecords(const std::vector<fleet::CameraRecord>& records);
  // Appends cameras once the whole list, old and new, has passed the one check of every list;
  // otherwise refused, naming the camera by its row.
  platform::Done TakeCameras(const std::vector<fleet::CameraJob>& incoming);
  void RemoveRows(std::vector<std::size_t> rows);
  // These rows as lines of a camera list, without its header, CRLF-ended as the clipboard and
  // Windows editors want them.
  std::string CsvLines(const std::vector<std::size_t>& rows) const;
  // The cameras a scan found that the list does not hold yet, on the run's port.
  std::vector<fleet::CameraJob> Scanned(const std::vector<platform::Ipv4Address>& found,
                                        const std::string& channelText,
                                        const std::string& path) const;

  // ---- Settings ----
  const FleetSettings& Settings() const { return m_settings; }
  // Taken only when they can run; otherwise refused, and why.
  platform::Done SetSettings(const FleetSettings& settings);
  // The same from a window's boxes, the rate cap as its text ("2M"; empty: none). A refusal is a
  // rate that is no rate (its text), or another reason.
  struct SettingsRefusal {
    enum class Kind { BadRate, Refused } kind;
    std::string text;
  };
  std::optional<SettingsRefusal> SetSettings(FleetSettings settings, const std::string& maxRate);
  // What a scan connects with: the run's port and the scan's short time-out.
  fleet::UploadSettings ScanSettings() const;

  // ---- Actions ----
  // Whether the action can be taken now; `hasSelection`: rows are selected in the list.
  bool Enabled(FleetAction action, bool hasSelection) const;
  bool Busy() const { return m_running || m_scanning; }
  bool Running() const { return m_running; }
  void SetScanning(bool scanning) { m_scanning = scanning; }

  // ---- Runs ----
  // The rows a Check, Dry run, Start or Retry failed would run, in list order. Retry failed runs
  // the rows whose latest run, of the kind that run was, ended without success: after a Check it
  // checks them again, and never uploads to a camera nobody asked to upload to.
  std::vector<std::size_t> RowsFor(FleetAction action) const;
  // The same among the selected rows only (a row's right-click menu): those of the selection the
  // whole list's action would take, so a delivered camera is never sent to again from there either.
  std::vector<std::size_t> RowsFor(FleetAction action,
                                   const std::vector<std::size_t>& selected) const;
  fleet::FleetTask TaskFor(FleetAction action) const;
  // The rows among them whose frame was cut short (lost): only these may hold part of a frame,
  // so the operator is asked before they are sent to again.
  std::vector<std::size_t> LostAmong(const std::vector<std::size_t>& rows) const;
  // Whom the operator is asked about before this action runs these rows: the lost cameras an
  // upload would send to again, named as the list names them ("127.0.0.4, 127.0.0.7:8401");
  // empty when there is nothing to ask.
  std::string AskBeforeRunning(FleetAction action, const std::vector<std::size_t>& rows) const;
  // Begins the run of these rows; refused, and why, when none can run now.
  platform::Result<FleetRunRequest> BeginRun(FleetAction action,
                                             const std::vector<std::size_t>& rows);
  // The row of a camera of the running run.
  std::size_t RowOf(std::size_t camera) const { return m_runRows.at(camera); }
  std::size_t RunSize() const { return m_runRows.size(); }
  // The running run's events, by camera; each gives the row it changed.
  std::size_t Starting(std::size_t camera);
  std::size_t Connecting(std::size_t camera, int attempt);
  std::size_t Sending(std::size_t camera, std::uint64_t frameBytes,
                      std::chrono::steady_clock::time_point now);
  std::size_t Position(std::size_t camera, int percent, std::chrono::steady_clock::time_point now);
  std::size_t Pausing(std::size_t camera);
  std::size_t Message(std::size_t camera, const std::string& text);
  std::size_t Finished(std::size_t camera, const fleet::CameraRecord& record);
  // The run has ended, however it ended: every row of it is finished with its record, a camera
  // that never had its turn `not-started`, which a Retry failed then includes. Gives the rows it
  // finished, those whose camera never finished during the run.
  std::vector<std::size_t> Ended(const std::vector<fleet::CameraRecord>& records);
  // The records of the latest run, in its order.
  const std::vector<fleet::CameraRecord>& LastRunRecords() const { return m_runRecords; }
  // Where the running run stands: cameras done, bytes out of all, the time left.
  fleet::RunProgress::Snapshot Progress(std::chrono::steady_clock::time_point now) const;

  // ---- Saving ----
  // Refused when the list or the report may not be written to `path`: it is the opened CSV or a
  // camera's firmware file. An output never replaces an input.
  platform::Done CheckOutput(const std::string& path) const;
  void ListOpenedFrom(const std::string& path) { m_listPath = path; }
  // Save CSV: the list, as ListFileText gives it, written whole to `path` unless that is refused;
  // the list then has that name.
  platform::Done SaveList(const std::string& path);
  // The folder the file dialogs open in until this window opens or saves a list: the one a
  // window remembered from the last list it opened or saved.
  void StartIn(std::string folder) { m_startFolder = std::move(folder); }
  // Where a file dialog opens and the name it offers: the folder of the list opened or saved last
  // (before any, the one to start in; empty: the dialog's own choice), no name for Open CSV, the
  // list's own name for Save CSV, and the list's name with "-report.json" for Save report
  // ("report.json", "cameras.csv" without a list).
  struct SaveSuggestion {
    std::string folder, name;
  };
  SaveSuggestion SuggestSave(FleetAction action) const;
  // The list as Save CSV writes it: a UTF-8 BOM and CRLF line ends, so that a spreadsheet on
  // Windows reads Korean folder names as UTF-8; the list reader takes both.
  std::string ListFileText() const;
  // The report of every row's latest record.
  std::string ReportText() const;
  bool ReportUnsaved() const { return m_reportUnsaved; }
  // Save report: refused when `path` is an input; during a run the path waits for the run's end,
  // so that no running camera is written as one that never started; otherwise written now.
  enum class ReportSaving { Written, WhenRunEnds };
  platform::Result<ReportSaving> SaveReport(const std::string& path);
  // Once a run has ended: writes the report asked for during it. Empty when none was asked for,
  // or when it was written; the path and the problem when it could not be.
  struct ReportFailure {
    std::string path;
    platform::Problem problem;
  };
  std::optional<ReportFailure> WritePendingReport();

  // ---- Closing ----
  enum class Closing {
    Close,          // nothing is lost
    AskStopRun,     // a run is going: stop it (both stops) and close once it ended?
    AskUnsaved,     // the latest runs' report was never saved: close anyway?
    WaitForTheRun,  // already stopping; the window closes once the run has ended
  };
  Closing WhenClosing() const;
  // The operator said to stop and close.
  void CloseWhenIdle() { m_closeWhenIdle = true; }
  bool ClosesWhenIdle() const { return m_closeWhenIdle; }

 private:
  // The report written to `path` now; saved once it is.
  platform::Done WriteReportNow(const std::string& path);

  std::vector<FleetRow> m_rows;
  FleetSettings m_settings;
  std::string m_listPath;
  std::string m_startFolder;
  bool m_running = false, m_scanning = false, m_closeWhenIdle = false;
  bool m_reportUnsaved = false;
  std::optional<std::string> m_pendingReport;
  fleet::FleetTask m_runTask = fleet::FleetTask::Upload;
  std::optional<fleet::FleetTask> m_lastTask;  // the kind of the latest run
  std::vector<std::size_t> m_runRows;
  std::vector<fleet::CameraRecord> m_runRecords;
  std::vector<bool> m_runFinished;
  std::optional<fleet::RunProgress> m_progress;
  std::optional<std::chrono::system_clock::time_point> m_firstRunStarted, m_lastRunFinished;
};

}  // namespace tessaro::ui
