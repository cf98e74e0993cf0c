/*
 * The fleet main window: a table view over FleetTableModel, the settings boxes, the actions and a
 * status label. Most decisions sit in FleetSession. The window turns user actions into session
 * calls, wraps whole-list changes in the model's ChangeList, and calls UpdateActions after each
 * change of state. Uploads and scans go to FleetRunner and FleetScanRunner, whose queued signals
 * update single rows and end in RunEnded or ScanFound. A timer redraws the status line while a run
 * goes, and m_memory keeps the placement, the recent lists and the start numbers.
 */
#include "ui/qt/fleet_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "fleet/camera_list.h"
#include "fleet/report.h"
#include "fleet/run_progress.h"
#include "fleet/scan.h"
#include "fleet/send_rate.h"
#include "ui/fleet_messages.h"
#include "ui/qt/fleet_bar_delegate.h"
#include "ui/qt/fleet_dialogs.h"
#include "ui/qt/fleet_model.h"
#include "ui/qt/fleet_prompts.h"
#include "ui/qt/fleet_runner.h"
#include "ui/qt/fleet_scan_runner.h"
#include "ui/qt/settings_store.h"

namespace tessaro::ui {

namespace {

// Only marked for translation; tr() translates them where they are used, under this class's
// context.
constexpr auto CSV_FILTER = QT_TRANSLATE_NOOP("tessaro::ui::FleetWindow", "Camera lists (*.csv)");
constexpr auto REPORT_FILTER = QT_TRANSLATE_NOOP("tessaro::ui::FleetWindow", "Reports (*.json)");
constexpr int PROGRESS_INTERVAL_MS = 500;
// Reapplied after every resizeColumnsToContents, which would otherwise change it.
constexpr int PROGRESS_COLUMN_WIDTH = 140;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FleetWindow::FleetWindow(QWidget* parent)
    : QMainWindow(parent),
      m_memory(std::make_unique<QtSettingsStore>()),
      m_model(new FleetTableModel(m_session, this)),
      m_view(new QTableView(this)),
      m_runner(new FleetRunner(this)),
      m_scanner(new FleetScanRunner(this)),
      m_status(new QLabel(this)) {
  setObjectName(QStringLiteral("IDD_FLEET_WINDOW"));
  setWindowTitle(tr("Tessaro fleet"));
  // Without a records folder for this user, runs still go but keep no journal or report of their
  // own; the reason is shown in the status bar.
  if (auto records = RunRecords::ForThisUser())
    m_records = std::move(*records);
  else
    m_recordsError = FromUtf8(records.Why().text);
  m_view->setObjectName(QStringLiteral("IDC_CAMERA_TABLE"));
  m_view->setModel(m_model);
  m_view->setItemDelegateForColumn(FleetTableModel::Progress, new FleetBarDelegate(m_view));
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setAlternatingRowColors(true);
  m_view->setWordWrap(false);  // one line a camera; the whole text is in the tool tip
  // Columns are sized when the list changes, not on every event of a run: measuring every row's
  // text at each change of one would cost more than the run.
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  m_view->verticalHeader()->setVisible(false);
  setCentralWidget(m_view);
  m_status->setObjectName(QStringLiteral("IDC_FLEET_STATUS"));
  statusBar()->addWidget(m_status, 1);
  if (!m_records) m_status->setText(tr("Runs keep no record of their own: %1").arg(m_recordsError));

  CreateActions();
  CreateToolBar();
  ConnectRunner();
  connect(m_scanner, &FleetScanRunner::progress, this, [this](int done, int total) {
    m_status->setText(tr("Scanning: %1 of %2 addresses").arg(done).arg(total));
  });
  connect(m_scanner, &FleetScanRunner::found, this, &FleetWindow::ScanFound);
  connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FleetWindow::UpdateActions);
  // After each whole-list change the columns fit the new text, and the progress column gets its
  // fixed width back.
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    m_view->resizeColumnsToContents();
    m_view->setColumnWidth(FleetTableModel::Progress, PROGRESS_COLUMN_WIDTH);
    UpdateActions();
  });
  auto* progress = new QTimer(this);
  connect(progress, &QTimer::timeout, this, &FleetWindow::ShowProgress);
  progress->start(PROGRESS_INTERVAL_MS);
  m_view->setColumnWidth(FleetTableModel::Progress, PROGRESS_COLUMN_WIDTH);
  m_session.StartIn(m_memory.LastFolder());
  // No arguments apply yet, so the numbers come from memory alone; RunFleetApplication calls
  // StartWith again with the real arguments.
  StartWith({});
  ShowRecentLists();
  UpdateActions();
  RestorePlacement();
}

FleetWindow::~FleetWindow() = default;

int FleetWindow::Port() const { return m_port->value(); }
// SetPort applies the settings at once, so the port column shows the new port; SetJobs only sets
// the box, which the next ApplySettings reads.
void FleetWindow::SetPort(int port) {
  m_port->setValue(port);
  ApplySettings();
}
int FleetWindow::Jobs() const { return m_jobs->value(); }
void FleetWindow::SetJobs(int jobs) { m_jobs->setValue(jobs); }

// Jobs are set before the port, so the ApplySettings that SetPort triggers already sees the new
// jobs value.
void FleetWindow::StartWith(const FleetArguments& arguments) {
  const FleetStartNumbers numbers = m_memory.Start(arguments);
  SetJobs(numbers.jobs);
  SetPort(static_cast<int>(numbers.port));
}

// ---- What the window remembers ----

void FleetWindow::RestorePlacement() {
  const std::optional<WindowPlacement>& placement = m_memory.Placement();
  // Without a remembered placement, the window gets a default 1000×420 size and the system places
  // it.
  if (!placement) {
    resize(1000, 420);
    return;
  }
  const QRect rect(placement->left, placement->top, placement->width, placement->height);
  // Where no screen is any more (a laptop off its dock), the size alone: the system places it.
  if (QGuiApplication::screenAt(QPoint(rect.center().x(), rect.top())) != nullptr)
    setGeometry(rect);
  else
    resize(rect.size());
  if (placement->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void FleetWindow::RememberOnClose() {
  // normalGeometry rather than geometry, so a maximized window remembers its unmaximized size.
  const QRect normal = normalGeometry();
  m_memory.WindowClosing({normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()},
                         Jobs(), static_cast<unsigned>(Port()));
}

void FleetWindow::ShowRecentLists() {
  // Later, not now: the action chosen may be the one whose list is being opened.
  for (QAction* old : m_recentLists->actions()) {
    m_recentLists->removeAction(old);
    old->deleteLater();
  }
  const std::vector<std::string>& lists = m_memory.RecentLists();
  for (std::size_t index = 0; index < lists.size(); ++index) {
    const QString path = FromUtf8(lists[index]);
    QAction* action = m_recentLists->addAction(FromUtf8(RecentMenuText(index, lists[index])));
    // Chosen, it opens as Open CSV would open it.
    connect(action, &QAction::triggered, this, [this, path] { OpenCsv(path); });
  }
  UpdateActions();
}

// Copies the session's settings, overwrites the fields the boxes edit, and hands them with the
// max-rate text to SetSettings. A refusal is shown and false is returned, so Scan and Run stop
// before starting.
bool FleetWindow::ApplySettings() {
  FleetSettings settings = m_session.Settings();
  settings.port = static_cast<unsigned>(m_port->value());
  settings.jobs = m_jobs->value();
  settings.retries = m_retries->value();
  settings.canary = static_cast<std::size_t>(m_canary->value());
  settings.maxFailed = m_maxFailed->text().trimmed().toStdString();
  if (const auto refusal =
          m_session.SetSettings(settings, m_maxRate->text().trimmed().toStdString())) {
    const QString text = FromUtf8(refusal->text);
    FleetMessageBox::Show(
        this, platform::MessageKind::Error,
        refusal->kind == FleetSession::SettingsRefusal::Kind::BadRate
            ? tr("Max rate \"%1\" is no rate (bytes per second, k, M or G as powers of 1024)")
                  .arg(text)
            : tr("The settings cannot be used: %1").arg(text));
    return false;
  }
  RefreshAllRows();  // the port column follows the run's port
  return true;
}

// An empty model gets no signal, since index(-1, …) would be invalid.
void FleetWindow::RefreshAllRows() {
  if (m_model->rowCount() > 0)
    emit m_model->dataChanged(m_model->index(0, 0),
                              m_model->index(m_model->rowCount() - 1, FleetTableModel::Count - 1));
}

// Each action's enabled state comes from the session, given whether any row is selected. The
// settings boxes are locked while the session is busy, so the settings cannot change under a run.
void FleetWindow::UpdateActions() {
  const bool selected = m_view->selectionModel()->hasSelection();
  for (const auto& [action, qAction] : m_actions)
    qAction->setEnabled(m_session.Enabled(action, selected));
  for (QWidget* box :
       std::initializer_list<QWidget*>{m_jobs, m_port, m_retries, m_canary, m_maxFailed, m_maxRate})
    box->setEnabled(!m_session.Busy());
  // Passes whether Open CSV is enabled; m_memory decides from that whether the menu is offered.
  m_recentLists->setEnabled(
      m_memory.OffersRecentLists(m_session.Enabled(FleetAction::OpenCsv, selected)));
}

void FleetWindow::Trigger(FleetAction action) {
  switch (action) {
    case FleetAction::OpenCsv:
      return ChooseCsv();
    case FleetAction::SaveCsv:
      return SaveCsv();
    case FleetAction::SaveReport:
      return SaveReport();
    case FleetAction::Quit:
      close();
      return;
    case FleetAction::AddCamera:
      return AddCamera();
    case FleetAction::Remove:
      return RemoveSelected();
    case FleetAction::Scan:
      return Scan();
    case FleetAction::Stop:
      // The stop goes to whichever of scanner and runner is going; each press raises the runner's
      // stop level by one.
      if (m_scanner->IsRunning()) m_scanner->Stop();
      if (m_runner->IsRunning()) m_runner->Stop();
      return;
    case FleetAction::Check:
    case FleetAction::DryRun:
    case FleetAction::Start:
    case FleetAction::RetryFailed:
      return Run(action);
  }
}

// ---- The list ----

bool FleetWindow::OpenCsv(const QString& path) {
  // Returns false, doing nothing, while the window is busy.
  if (IsBusy()) return false;
  const fleet::CameraList list =
      fleet::ReadBatchFile(path.toStdString(), m_session.Settings().port);
  if (!list) {
    FleetMessageBox::Show(this, platform::MessageKind::Error,
                          tr("%1 cannot be read: %2").arg(path, FromUtf8(list.Why().text)));
    // A list that fails to open may drop out of the recent lists, and the menu is then rebuilt.
    if (m_memory.ListNotOpened(path.toStdString())) ShowRecentLists();
    return false;
  }
  // Replacing the list and noting where it came from happen inside one model reset, so the view
  // sees both together.
  m_model->ChangeList([&] {
    m_session.ReplaceList(*list);
    m_session.ListOpenedFrom(path.toStdString());
  });
  m_memory.ListUsed(path.toStdString());
  ShowRecentLists();
  m_status->setText(tr("Cameras from %1: %2").arg(path).arg(m_model->rowCount()));
  return true;
}

void FleetWindow::ChooseCsv() {
  const QString path = fleetFileDialog()->OpenFileName(this, tr("Open CSV"), tr(CSV_FILTER),
                                                       Suggested(FleetAction::OpenCsv));
  if (!path.isEmpty()) OpenCsv(path);
}

// A folder "/data" and the name "fleet.csv" give "/data/fleet.csv"; an empty folder leaves only
// the name, which the chooser places itself.
QString FleetWindow::Suggested(FleetAction action) const {
  const FleetSession::SaveSuggestion suggestion = m_session.SuggestSave(action);
  const QString name = QString::fromStdString(suggestion.name);
  return suggestion.folder.empty() ? name
                                   : QDir(QString::fromStdString(suggestion.folder)).filePath(name);
}

void FleetWindow::SaveCsv() {
  const QString path = fleetFileDialog()->SaveFileName(
      this, tr("Save CSV"), tr(CSV_FILTER), QStringLiteral("csv"), Suggested(FleetAction::SaveCsv));
  if (path.isEmpty()) return;
  // Only a file that was written enters the recent lists.
  if (const platform::Done saved = m_session.SaveList(path.toStdString()); !saved) {
    ShowCannotWrite(path, saved.Why());
    return;
  }
  m_memory.ListUsed(path.toStdString());
  ShowRecentLists();
}

void FleetWindow::ShowCannotWrite(const QString& path, const platform::Problem& problem) {
  FleetMessageBox::Show(this, platform::MessageKind::Error,
                        tr("%1 cannot be written: %2").arg(path, FromUtf8(problem.text)));
}

// The model resets whether or not the session takes the cameras; a refusal is shown afterwards,
// outside the reset.
void FleetWindow::TakeCameras(const std::vector<fleet::CameraJob>& incoming) {
  platform::Done taken;
  m_model->ChangeList([&] { taken = m_session.TakeCameras(incoming); });
  if (!taken)
    FleetMessageBox::Show(this, platform::MessageKind::Error,
                          tr("The cameras cannot be added: %1").arg(FromUtf8(taken.Why().text)));
}

void FleetWindow::AddCamera() {
  if (IsBusy()) return;
  AddCameraDialog dialog(this);
  // The job is not checked here; TakeCameras hands it to the session, and any refusal is shown.
  if (dialog.exec() == QDialog::Accepted) TakeCameras({dialog.Job()});
}

void FleetWindow::RemoveSelected() {
  if (IsBusy()) return;
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(index.row()));
  m_model->ChangeList([&] { m_session.RemoveRows(rows); });
}

void FleetWindow::Scan() {
  // The settings are applied first, so the scan uses the boxes' current values and a bad value
  // stops it.
  if (IsBusy() || !ApplySettings()) return;
  ScanDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const auto range = fleet::ParseAddressRange(dialog.RangeText());
  if (!range) {
    FleetMessageBox::Show(this, platform::MessageKind::Error,
                          tr("No scan: %1").arg(FromUtf8(range.Why().text)));
    return;
  }
  // Kept for ScanFound, which passes them to Scanned with the addresses found; the dialog is gone
  // by then.
  m_scanChannel = dialog.ChannelText();
  m_scanFile = dialog.FilePath();
  m_scanner->Start(*range, m_session.ScanSettings());
  // Set after the thread starts, so the UpdateActions just below sees the scan.
  m_session.SetScanning(true);
  UpdateActions();
}

void FleetWindow::ScanFound(const std::vector<platform::Ipv4Address>& addresses) {
  m_session.SetScanning(false);
  const auto incoming = m_session.Scanned(addresses, m_scanChannel, m_scanFile);
  m_status->setText(tr("Scan ended; cameras answering: %1").arg(addresses.size()));
  if (!incoming.empty()) TakeCameras(incoming);
  UpdateActions();
  emit scanEnded();
  // A close asked for during the scan, through CloseWhenIdle, happens now if nothing else runs.
  if (m_session.ClosesWhenIdle() && !IsBusy()) close();
}

// ---- Runs ----

void FleetWindow::Run(FleetAction action) {
  if (IsBusy() || !ApplySettings()) return;
  // RowsFor picks the rows that this action covers; AskBeforeRunning names a lost camera among
  // them, or returns empty.
  const std::vector<std::size_t> rows = m_session.RowsFor(action);
  // Only a lost camera may hold part of a frame: sending to it again is the operator's call.
  const std::string lost = m_session.AskBeforeRunning(action, rows);
  if (!lost.empty() &&
      !FleetMessageBox::AskYesNo(
          this, tr("The connection to %1 failed while the frame was going out: the camera may "
                   "hold part of it. Send the whole frame again?")
                    .arg(FromUtf8(lost))))
    return;
  RunRows(action, rows);
}

void FleetWindow::RunRows(FleetAction action, const std::vector<std::size_t>& rows) {
  platform::Result<FleetRunRequest> request = m_session.BeginRun(action, rows);
  if (!request) {
    // An empty row list reads as nothing to run; any other refusal is shown in its own words.
    m_status->setText(rows.empty() ? tr("No camera to run.") : FromUtf8(request.Why().text));
    return;
  }
  RefreshAllRows();  // the run's rows are queued
  // With no records folder, the report path is empty and the run keeps no record of its own.
  m_runner->Start(std::move(*request), m_records ? m_records->NewReportPath() : std::string());
  // The title tells a run is going, also in a task bar.
  setWindowTitle(tr("Tessaro fleet (running)"));
  m_status->setText(tr("Running; cameras in this run: %1").arg(rows.size()));
  UpdateActions();
}

void FleetWindow::ConnectRunner() {
  using Column = FleetTableModel::Column;
  // Each handler maps the camera number through a session call that returns the changed row, then
  // repaints only that row's given span of columns.
  const auto changed = [this](std::size_t row, Column first, Column last) {
    m_model->RowChanged(row, first, last);
  };
  connect(m_runner, &FleetRunner::starting, this, [=, this](int camera) {
    changed(m_session.Starting(static_cast<std::size_t>(camera)), Column::State, Column::Message);
  });
  connect(m_runner, &FleetRunner::connecting, this, [=, this](int camera, int attempt) {
    changed(m_session.Connecting(static_cast<std::size_t>(camera), attempt), Column::State,
            Column::Attempts);
  });
  connect(m_runner, &FleetRunner::sending, this, [=, this](int camera, quint64 frameBytes) {
    // Sending and Position stamp the steady_clock time so that the session can work out the rate
    // shown in the Rate column.
    changed(m_session.Sending(static_cast<std::size_t>(camera), frameBytes,
                              std::chrono::steady_clock::now()),
            Column::State, Column::Rate);
  });
  connect(m_runner, &FleetRunner::position, this, [=, this](int camera, int percent) {
    changed(m_session.Position(static_cast<std::size_t>(camera), percent,
                               std::chrono::steady_clock::now()),
            Column::Progress, Column::Rate);
  });
  connect(m_runner, &FleetRunner::pausing, this, [=, this](int camera) {
    changed(m_session.Pausing(static_cast<std::size_t>(camera)), Column::State, Column::State);
  });
  connect(m_runner, &FleetRunner::message, this, [=, this](int camera, const QString& text) {
    changed(m_session.Message(static_cast<std::size_t>(camera), text.toStdString()),
            Column::Message, Column::Message);
  });
  connect(m_runner, &FleetRunner::finished, this,
          [=, this](int camera, const fleet::CameraRecord& record) {
            const std::size_t row = m_session.Finished(static_cast<std::size_t>(camera), record);
            changed(row, Column::Ip, Column::Message);
            // Carries the row, not the camera number of the run's own list.
            emit recordFinished(static_cast<int>(row), record);
          });
  connect(m_runner, &FleetRunner::stopping, this, [this](int level) {
    m_status->setText(level >= 2 ? tr("Stop again: the running cameras are aborted.")
                                 : tr("Stop: no further camera starts; the running ones finish. "
                                      "Stop again aborts them."));
  });
  connect(m_runner, &FleetRunner::ended, this, &FleetWindow::RunEnded);
}

void FleetWindow::ShowProgress() {
  // The timer always runs; outside a run it does nothing.
  if (!m_session.Running()) return;
  const auto snapshot = m_session.Progress(std::chrono::steady_clock::now());
  // Decimal megabytes: 2,500,000 bytes shows as 2.5.
  const auto megabytes = [](std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
  };
  QStringList parts{
      tr("%1/%2 cameras done").arg(snapshot.done).arg(snapshot.total),
      tr("%1 of %2 MB").arg(megabytes(snapshot.bytesSent), megabytes(snapshot.bytesTotal))};
  if (snapshot.bytesPerSecond)
    parts << tr("%1 MB/s").arg(QString::number(*snapshot.bytesPerSecond / 1e6, 'f', 1));
  if (snapshot.left && snapshot.done < snapshot.total) {
    const auto seconds = snapshot.left->count();
    // With 125 seconds left this reads "about 2:05 left"; the estimate is dropped once every
    // camera is done.
    parts << tr("about %1 left")
                 .arg(QStringLiteral("%1:%2")
                          .arg(seconds / 60)
                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
  }
  m_status->setText(parts.join(QStringLiteral(", ")));
}

void FleetWindow::RunEnded(const std::vector<fleet::CameraRecord>& records,
                           const QString& recordError) {
  // Cameras the run never started are finished here, and heard as every other.
  for (const std::size_t row : m_session.Ended(records))
    emit recordFinished(static_cast<int>(row), *m_session.Rows()[row].record);
  RefreshAllRows();
  // Once, now that every row has its outcome, model and checksum.
  m_view->resizeColumnsToContents();
  m_view->setColumnWidth(FleetTableModel::Progress, PROGRESS_COLUMN_WIDTH);
  if (m_records) m_records->Prune();
  setWindowTitle(tr("Tessaro fleet"));
  m_status->setText(QString::fromStdString(
      SayRunSummary(m_session.LastRunRecords(), recordError.toStdString(), WindowText)));
  // A report asked for while the run went is written now; a failure is shown with its path.
  if (const auto failed = m_session.WritePendingReport())
    ShowCannotWrite(QString::fromStdString(failed->path), failed->problem);
  UpdateActions();
  emit runEnded();
  // As in ScanFound, a close asked for during the run happens now.
  if (m_session.ClosesWhenIdle() && !IsBusy()) close();
}

// ---- The report ----

void FleetWindow::SaveReport() {
  const QString path =
      fleetFileDialog()->SaveFileName(this, tr("Save report"), tr(REPORT_FILTER),
                                      QStringLiteral("json"), Suggested(FleetAction::SaveReport));
  if (path.isEmpty()) return;
  // The session either writes the report now or, while a run goes, writes it when the run ends;
  // only the second case needs the status line and refreshed actions.
  const auto saving = m_session.SaveReport(path.toStdString());
  if (!saving) {
    ShowCannotWrite(path, saving.Why());
  } else if (*saving == FleetSession::ReportSaving::WhenRunEnds) {
    m_status->setText(tr("The report goes to %1 when the run ends.").arg(path));
    UpdateActions();
  }
}

// ---- Left runs ----

void FleetWindow::OfferLeftRuns() {
  // Without a records folder there are no journals to offer.
  if (!m_records) return;
  for (const RunRecords::LeftRun& run : m_records->LeftRuns()) {
    // Yes, No and Cancel stand for retry, save report and put away; Cancel is the default.
    const auto answer = FleetMessageBox::AskChoice(
        this,
        tr("A fleet window ended during a run; its journal is %1.\n%2 of its %3 cameras were "
           "delivered; %4 were not.")
            .arg(QString::fromStdString(run.journal))
            .arg(run.delivered)
            .arg(run.cameras)
            .arg(run.cameras - run.delivered),
        tr("Retry those not delivered"), tr("Save its report..."), tr("Put it away"));
    platform::Done taken;
    if (answer == QMessageBox::Yes) {
      // Inside a model reset, because taking the run may change the session's list.
      m_model->ChangeList(
          [&] { taken = RunRecords::Take(run, RunRecords::Choice::RetryNotDelivered, m_session); });
      if (taken) {
        Run(FleetAction::Start);
        return;  // one run at a time; the others are offered at the next start
      }
    } else if (answer == QMessageBox::No) {
      const QString path = fleetFileDialog()->SaveFileName(
          this, tr("Save report"), tr(REPORT_FILTER), QStringLiteral("json"));
      // An empty path from a cancelled chooser is passed to Take as it is.
      taken = RunRecords::Take(run, RunRecords::Choice::SaveReport, m_session, path.toStdString());
    } else {
      taken = RunRecords::Take(run, RunRecords::Choice::PutAway, m_session);
    }
    if (!taken)
      FleetMessageBox::Show(this, platform::MessageKind::Error, FromUtf8(taken.Why().text));
  }
}

void FleetWindow::closeEvent(QCloseEvent* event) {
  // The session decides from its state whether the window may close; every branch that closes
  // remembers placement and settings first.
  switch (m_session.WhenClosing()) {
    case FleetSession::Closing::Close:
      RememberOnClose();
      QMainWindow::closeEvent(event);
      return;
    case FleetSession::Closing::WaitForTheRun:
      // Ignored without a question; the window stays open until the run ends.
      event->ignore();
      return;
    case FleetSession::Closing::AskUnsaved:
      if (FleetMessageBox::AskYesNo(
              this, tr("The report of this window's runs was not saved; a copy is kept in %1. "
                       "Close anyway?")
                        .arg(m_records ? QString::fromStdString(m_records->Folder())
                                       : tr("no folder")))) {
        RememberOnClose();
        QMainWindow::closeEvent(event);
        return;
      }
      event->ignore();
      return;
    case FleetSession::Closing::AskStopRun:
      // Ignored even when the user agrees: the window closes later, from RunEnded or ScanFound,
      // once CloseWhenIdle is set and nothing runs.
      event->ignore();
      if (!FleetMessageBox::AskYesNo(
              this, tr("Cameras are still being sent to. Stop them and close the window?")))
        return;
      m_session.CloseWhenIdle();
      // Both stops at once: the running cameras are aborted, and no further one starts.
      m_runner->Stop();
      m_runner->Stop();
      m_scanner->Stop();
      return;
  }
}

}  // namespace tessaro::ui
