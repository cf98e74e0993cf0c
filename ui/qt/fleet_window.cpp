#include "ui/qt/fleet_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSaveFile>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>

#include "fleet/camera_list.h"
#include "fleet/report.h"
#include "fleet/scan.h"
#include "ui/qt/fleet_bar_delegate.h"
#include "ui/qt/fleet_dialogs.h"
#include "ui/qt/fleet_model.h"
#include "ui/qt/fleet_prompts.h"
#include "ui/qt/fleet_runner.h"
#include "ui/qt/fleet_scan_runner.h"

namespace tessaro::ui {

namespace {

constexpr auto CSV_FILTER = QT_TRANSLATE_NOOP("tessaro::ui::FleetWindow", "Camera lists (*.csv)");
constexpr auto REPORT_FILTER = QT_TRANSLATE_NOOP("tessaro::ui::FleetWindow", "Reports (*.json)");

}  // namespace

FleetWindow::FleetWindow(QWidget* parent)
    : QMainWindow(parent),
      m_model(new FleetTableModel(this)),
      m_view(new QTableView(this)),
      m_runner(new FleetRunner(this)),
      m_scanner(new FleetScanRunner(this)),
      m_status(new QLabel(this)) {
  setObjectName(QStringLiteral("IDD_FLEET_WINDOW"));
  setWindowTitle(tr("Tessaro fleet"));
  m_view->setObjectName(QStringLiteral("IDC_CAMERA_TABLE"));
  m_view->setModel(m_model);
  m_view->setItemDelegateForColumn(FleetTableModel::Progress, new FleetBarDelegate(m_view));
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setAlternatingRowColors(true);
  m_view->setWordWrap(false);  // one line a camera; the whole text is in the tool tip
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_view->horizontalHeader()->setSectionResizeMode(FleetTableModel::Progress, QHeaderView::Fixed);
  m_view->setColumnWidth(FleetTableModel::Progress, 140);
  m_view->verticalHeader()->setVisible(false);
  setCentralWidget(m_view);
  m_status->setObjectName(QStringLiteral("IDC_FLEET_STATUS"));
  statusBar()->addWidget(m_status, 1);

  CreateActions();
  CreateMenus();
  CreateToolBar();
  ConnectRunner();
  connect(m_scanner, &FleetScanRunner::progress, this, [this](int done, int total) {
    m_status->setText(tr("Scanning: %1 of %2 addresses").arg(done).arg(total));
  });
  connect(m_scanner, &FleetScanRunner::found, this, &FleetWindow::ScanFound);
  connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FleetWindow::UpdateActions);
  connect(m_model, &QAbstractItemModel::modelReset, this, &FleetWindow::UpdateActions);
  connect(m_model, &QAbstractItemModel::rowsInserted, this, &FleetWindow::UpdateActions);
  connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FleetWindow::UpdateActions);
  UpdateActions();
  resize(1000, 420);
}

FleetWindow::~FleetWindow() = default;

bool FleetWindow::IsBusy() const { return m_runner->IsRunning() || m_scanner->IsRunning(); }

int FleetWindow::Port() const { return m_port->value(); }
void FleetWindow::SetPort(int port) { m_port->setValue(port); }
int FleetWindow::Jobs() const { return m_jobs->value(); }
void FleetWindow::SetJobs(int jobs) { m_jobs->setValue(jobs); }

fleet::UploadSettings FleetWindow::Settings() const {
  fleet::UploadSettings settings;
  settings.port = static_cast<unsigned>(m_port->value());
  return settings;
}

void FleetWindow::UpdateActions() {
  const bool busy = IsBusy();
  const bool any = m_model->rowCount() > 0;
  for (QAction* action : {m_addCamera, m_openCsv, m_scan}) action->setEnabled(!busy);
  m_remove->setEnabled(!busy && m_view->selectionModel()->hasSelection());
  for (QAction* action : {m_check, m_dryRun, m_start}) action->setEnabled(!busy && any);
  m_retry->setEnabled(!busy && !RowsToRetry(m_model->Rows()).empty());
  m_stop->setEnabled(busy);
  m_saveCsv->setEnabled(any);
  m_jobs->setEnabled(!busy);
  m_port->setEnabled(!busy);
}

// ---- The list ----

bool FleetWindow::OpenCsv(const QString& path) {
  if (IsBusy()) return false;
  const fleet::CameraList list = fleet::ReadBatchFile(path.toStdString());
  if (const auto* error = std::get_if<fleet::ListError>(&list)) {
    FleetMessageBox::Show(
        this, platform::MessageKind::Error,
        tr("%1 cannot be read: %2").arg(path, QString::fromStdString(error->text)));
    return false;
  }
  m_model->SetJobs(std::get<std::vector<fleet::CameraJob>>(list));
  m_firstRunStarted.reset();
  m_lastRunFinished.reset();
  m_status->setText(tr("Cameras from %1: %2").arg(path).arg(m_model->rowCount()));
  return true;
}

void FleetWindow::ChooseCsv() {
  const QString path = fleetFileDialog()->OpenFileName(this, tr("Open CSV"), tr(CSV_FILTER));
  if (!path.isEmpty()) OpenCsv(path);
}

void FleetWindow::SaveCsv() {
  const QString path =
      fleetFileDialog()->SaveFileName(this, tr("Save CSV"), tr(CSV_FILTER), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  // Written beside the target and renamed over it: a list is never left half written.
  QSaveFile file(path);
  const std::string text = fleet::FormatBatch(m_model->Jobs());
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    FleetMessageBox::Show(this, platform::MessageKind::Error,
                          tr("%1 cannot be written: %2").arg(path, file.errorString()));
  }
}

bool FleetWindow::TakeCameras(const std::vector<fleet::CameraJob>& incoming) {
  std::vector<fleet::CameraJob> whole = m_model->Jobs();
  whole.insert(whole.end(), incoming.begin(), incoming.end());
  // The check names a refused camera by its row.
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i].line = static_cast<int>(i + 1);
  fleet::CameraList checked = fleet::CheckCameraList(std::move(whole), "row");
  if (const auto* error = std::get_if<fleet::ListError>(&checked)) {
    FleetMessageBox::Show(
        this, platform::MessageKind::Error,
        tr("The cameras cannot be added: %1").arg(QString::fromStdString(error->text)));
    return false;
  }
  const auto& jobs = std::get<std::vector<fleet::CameraJob>>(checked);
  m_model->AppendJobs(std::vector<fleet::CameraJob>(
      jobs.end() - static_cast<std::ptrdiff_t>(incoming.size()), jobs.end()));
  return true;
}

void FleetWindow::AddCamera() {
  if (IsBusy()) return;
  AddCameraDialog dialog(this);
  if (dialog.exec() == QDialog::Accepted) TakeCameras({dialog.Job()});
}

void FleetWindow::RemoveSelected() {
  if (IsBusy()) return;
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(index.row()));
  m_model->RemoveRowsAt(rows);
}

void FleetWindow::Scan() {
  if (IsBusy()) return;
  ScanDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const auto range = fleet::ParseAddressRange(dialog.RangeText());
  if (const auto* error = std::get_if<std::string>(&range)) {
    FleetMessageBox::Show(this, platform::MessageKind::Error,
                          tr("No scan: %1").arg(QString::fromStdString(*error)));
    return;
  }
  m_scanChannel = dialog.ChannelText();
  m_scanFile = dialog.FilePath();
  fleet::UploadSettings settings = Settings();
  settings.connectTimeout = fleet::SCAN_CONNECT_TIMEOUT;
  m_scanner->Start(std::get<fleet::AddressRange>(range), settings);
  UpdateActions();
}

void FleetWindow::ScanFound(const std::vector<platform::Ipv4Address>& addresses) {
  const auto incoming = ScannedJobs(m_model->Rows(), addresses, m_scanChannel, m_scanFile);
  m_status->setText(tr("Scan ended; cameras answering: %1").arg(addresses.size()));
  if (!incoming.empty()) TakeCameras(incoming);
  UpdateActions();
  emit scanEnded();
  if (m_closeWhenIdle && !IsBusy()) close();
}

// ---- Runs ----

void FleetWindow::Check() { Run(fleet::FleetTask::Probe, RowsToStart(m_model->Rows())); }

void FleetWindow::DryRun() { Run(fleet::FleetTask::DryRun, RowsToStart(m_model->Rows())); }

void FleetWindow::Start() { Run(fleet::FleetTask::Upload, RowsToStart(m_model->Rows())); }

void FleetWindow::RetryFailed() { Run(fleet::FleetTask::Upload, RowsToRetry(m_model->Rows())); }

void FleetWindow::Run(fleet::FleetTask task, const std::vector<std::size_t>& rows) {
  if (IsBusy()) return;
  if (rows.empty()) {
    m_status->setText(tr("No camera to run."));
    return;
  }
  m_runRows = rows;
  m_runRecords.assign(rows.size(), {});
  if (!m_firstRunStarted) m_firstRunStarted = std::chrono::system_clock::now();
  for (std::size_t row : rows)
    m_model->UpdateRow(row, [](FleetRow& r) { r.state = RowState::Queued; });
  m_runner->Start(JobsOf(m_model->Rows(), rows), Settings(), task, m_jobs->value());
  // The title tells a run is going, also in a task bar.
  setWindowTitle(tr("Tessaro fleet (running)"));
  m_status->setText(tr("Running; cameras in this run: %1").arg(rows.size()));
  UpdateActions();
}

void FleetWindow::Stop() {
  if (m_scanner->IsRunning()) m_scanner->Stop();
  if (m_runner->IsRunning()) m_runner->Stop();
}

void FleetWindow::ConnectRunner() {
  const auto rowOf = [this](int camera) { return m_runRows[static_cast<std::size_t>(camera)]; };
  connect(m_runner, &FleetRunner::starting, this,
          [=, this](int camera) { m_model->UpdateRow(rowOf(camera), RowStarting); });
  connect(m_runner, &FleetRunner::connecting, this, [=, this](int camera, int attempt) {
    m_model->UpdateRow(rowOf(camera), [attempt](FleetRow& row) { RowConnecting(row, attempt); });
  });
  connect(m_runner, &FleetRunner::sending, this, [=, this](int camera, quint64 frameBytes) {
    const auto now = std::chrono::steady_clock::now();
    m_model->UpdateRow(rowOf(camera), [=](FleetRow& row) { RowSending(row, frameBytes, now); });
  });
  connect(m_runner, &FleetRunner::position, this, [=, this](int camera, int percent) {
    const auto now = std::chrono::steady_clock::now();
    m_model->UpdateRow(rowOf(camera), [=](FleetRow& row) { RowPosition(row, percent, now); });
  });
  connect(m_runner, &FleetRunner::pausing, this,
          [=, this](int camera) { m_model->UpdateRow(rowOf(camera), RowPausing); });
  connect(m_runner, &FleetRunner::message, this, [=, this](int camera, const QString& text) {
    const std::string shown = text.toStdString();
    m_model->UpdateRow(rowOf(camera), [&](FleetRow& row) { RowMessage(row, shown); });
  });
  connect(m_runner, &FleetRunner::finished, this,
          [=, this](int camera, const fleet::CameraRecord& record) {
            m_runRecords[static_cast<std::size_t>(camera)] = record;
            ReceiveRecord(rowOf(camera), record);
          });
  connect(m_runner, &FleetRunner::stopping, this, [this](int level) {
    m_status->setText(level >= 2 ? tr("Stop again: the running cameras are aborted.")
                                 : tr("Stop: no further camera starts; the running ones finish. "
                                      "Stop again aborts them."));
  });
  connect(m_runner, &FleetRunner::ended, this, &FleetWindow::RunEnded);
}

// The one place a finished camera's record arrives.
void FleetWindow::ReceiveRecord(std::size_t row, const fleet::CameraRecord& record) {
  m_model->UpdateRow(row, [&](FleetRow& r) { RowFinished(r, record); });
  emit recordFinished(static_cast<int>(row), record);
}

void FleetWindow::RunEnded() {
  m_lastRunFinished = std::chrono::system_clock::now();
  setWindowTitle(tr("Tessaro fleet"));
  m_status->setText(QString::fromStdString(fleet::FleetSummary(m_runRecords)));
  m_runRows.clear();
  UpdateActions();
  emit runEnded();
  if (m_closeWhenIdle && !IsBusy()) close();
}

void FleetWindow::SaveReport() {
  const QString path = fleetFileDialog()->SaveFileName(this, tr("Save report"), tr(REPORT_FILTER),
                                                       QStringLiteral("json"));
  if (path.isEmpty()) return;
  const auto now = std::chrono::system_clock::now();
  const std::string json =
      fleet::ReportJson(ReportRecords(m_model->Rows()), m_firstRunStarted.value_or(now),
                        m_lastRunFinished.value_or(now));
  std::string error;
  if (!fleet::WriteReport(path.toStdString(), json, error))
    FleetMessageBox::Show(this, platform::MessageKind::Error, QString::fromStdString(error));
}

void FleetWindow::closeEvent(QCloseEvent* event) {
  if (!IsBusy()) {
    QMainWindow::closeEvent(event);
    return;
  }
  event->ignore();
  if (m_closeWhenIdle) return;  // already stopping; the window closes once the run has ended
  if (!FleetMessageBox::AskYesNo(
          this, tr("Cameras are still being sent to. Stop them and close the window?")))
    return;
  m_closeWhenIdle = true;
  // Both stops at once: the running cameras are aborted, and no further one starts.
  m_runner->Stop();
  m_runner->Stop();
  m_scanner->Stop();
}

}  // namespace tessaro::ui
