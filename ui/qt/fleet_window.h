#pragma once

#include <QMainWindow>
#include <chrono>
#include <optional>
#include <vector>

#include "fleet/fleet_run.h"

class QAction;
class QLabel;
class QSpinBox;
class QTableView;

namespace tessaro::ui {

class FleetRunner;
class FleetScanRunner;
class FleetTableModel;

// The fleet window: a table of cameras, one bar a row, and the actions that fill the list and
// run it. Every run and scan works on a thread of its own; the window only shows their events.
class FleetWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit FleetWindow(QWidget* parent = nullptr);
  ~FleetWindow() override;

  // Replaces the list with a batch file's cameras; false, with a message box, when it is refused.
  bool OpenCsv(const QString& path);

  bool IsBusy() const;
  // The tool bar's settings: the cameras' port and how many are sent to at once.
  int Port() const;
  void SetPort(int port);
  int Jobs() const;
  void SetJobs(int jobs);
  FleetTableModel* Model() const { return m_model; }

  void AddCamera();
  void RemoveSelected();
  void ChooseCsv();
  void SaveCsv();
  void Scan();
  void Check();
  void DryRun();
  void Start();
  void Stop();
  void RetryFailed();
  void SaveReport();

 signals:
  // Each finished camera's record, once, as it arrives: where a journal listens.
  void recordFinished(int row, const tessaro::fleet::CameraRecord& record);
  void runEnded();
  void scanEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  QAction* NewAction(const QString& text, const char* name, const QKeySequence& key,
                     void (FleetWindow::*slot)());

  // Adds cameras after the whole list, old and new, has passed the one check.
  bool TakeCameras(const std::vector<fleet::CameraJob>& incoming);
  void ScanFound(const std::vector<platform::Ipv4Address>& addresses);
  void Run(fleet::FleetTask task, const std::vector<std::size_t>& rows);
  void ConnectRunner();
  void ReceiveRecord(std::size_t row, const fleet::CameraRecord& record);
  void RunEnded();
  void UpdateActions();
  fleet::UploadSettings Settings() const;

  FleetTableModel* m_model;
  QTableView* m_view;
  FleetRunner* m_runner;
  FleetScanRunner* m_scanner;
  QLabel* m_status;
  QSpinBox* m_jobs = nullptr;
  QSpinBox* m_port = nullptr;

  QAction* m_addCamera = nullptr;
  QAction* m_remove = nullptr;
  QAction* m_openCsv = nullptr;
  QAction* m_saveCsv = nullptr;
  QAction* m_scan = nullptr;
  QAction* m_check = nullptr;
  QAction* m_dryRun = nullptr;
  QAction* m_start = nullptr;
  QAction* m_stop = nullptr;
  QAction* m_retry = nullptr;
  QAction* m_saveReport = nullptr;
  QAction* m_quit = nullptr;

  // The run going on: which row each of its cameras is, and the records that came.
  std::vector<std::size_t> m_runRows;
  std::vector<fleet::CameraRecord> m_runRecords;
  // Scan results take this channel and file.
  std::string m_scanChannel, m_scanFile;
  std::optional<std::chrono::system_clock::time_point> m_firstRunStarted, m_lastRunFinished;
  bool m_closeWhenIdle = false;
};

}  // namespace tessaro::ui
