#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "fleet/fleet_run.h"
#include "ui/fleet_arguments.h"
#include "ui/fleet_memory.h"
#include "ui/fleet_session.h"
#include "ui/window_records.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;

namespace tessaro::ui {

class FleetRunner;
class FleetScanRunner;
class FleetTableModel;

// The fleet window: shows a FleetSession (a table of cameras, one bar a row, the actions that
// fill the list and run it) and passes the operator's keys and clicks to it. Every run and scan
// works on a thread of its own; the window only shows their events. Each run is journaled under
// the user's state folder, where its report is kept too. It opens where the last one closed, with
// its jobs, port and recent lists (QSettings, see ui/fleet_memory.h).
class FleetWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `records`: where runs are journaled; empty keeps no records (a window that cannot make its
  // state folder says so in its status line).
  explicit FleetWindow(QWidget* parent = nullptr);
  ~FleetWindow() override;

  // The command line's port and jobs for this start, over those remembered.
  void StartWith(const FleetArguments& arguments);
  // Replaces the list with a batch file's cameras; false, with a message box, when it is refused.
  bool OpenCsv(const QString& path);
  // Offers what a window that did not end left: its cameras not delivered to retry, its report
  // to save, or to put it away.
  void OfferLeftRuns();

  bool IsBusy() const { return m_session.Busy(); }
  // The tool bar's settings: the cameras' port and how many are sent to at once.
  int Port() const;
  void SetPort(int port);
  int Jobs() const;
  void SetJobs(int jobs);
  FleetTableModel* Model() const { return m_model; }
  const FleetSession& Session() const { return m_session; }
  // Where this window's runs keep their records; empty when they keep none.
  const std::optional<RunRecords>& Records() const { return m_records; }

 signals:
  // Each finished camera's record, once, as it arrives.
  void recordFinished(int row, const tessaro::fleet::CameraRecord& record);
  void runEnded();
  void scanEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateToolBar();
  // File > Recent lists, from what the window remembers.
  void ShowRecentLists();
  void RestorePlacement();
  // What the window keeps for the next as it closes.
  void RememberOnClose();
  void Trigger(FleetAction action);
  void UpdateActions();
  void RefreshAllRows();
  // The tool bar's settings into the session; false, with a message, when they cannot run.
  bool ApplySettings();

  void ChooseCsv();
  void SaveCsv();
  // The file a Save dialog opens on, as the session suggests it.
  QString Suggested(FleetAction action) const;
  void SaveReport();
  void ShowCannotWrite(const QString& path, const platform::Problem& problem);
  void AddCamera();
  void RemoveSelected();
  void TakeCameras(const std::vector<fleet::CameraJob>& incoming);
  void Scan();
  void ScanFound(const std::vector<platform::Ipv4Address>& addresses);
  void Run(FleetAction action);
  void RunRows(FleetAction action, const std::vector<std::size_t>& rows);
  void ConnectRunner();
  void RunEnded(const std::vector<fleet::CameraRecord>& records, const QString& recordError);
  void ShowProgress();

  FleetSession m_session;
  FleetMemory m_memory;
  std::optional<RunRecords> m_records;
  QString m_recordsError;
  FleetTableModel* m_model;
  QTableView* m_view;
  FleetRunner* m_runner;
  FleetScanRunner* m_scanner;
  QLabel* m_status;
  QSpinBox* m_jobs = nullptr;
  QSpinBox* m_port = nullptr;
  QSpinBox* m_retries = nullptr;
  QSpinBox* m_canary = nullptr;
  QLineEdit* m_maxFailed = nullptr;
  QLineEdit* m_maxRate = nullptr;
  std::map<FleetAction, QAction*> m_actions;
  QMenu* m_recentLists = nullptr;
  // Scan results take this channel and file.
  std::string m_scanChannel, m_scanFile;
};

}  // namespace tessaro::ui
