// The fleet window's actions, shared by its menus and its tool bar.

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>

#include "engine/protocol.h"
#include "ui/qt/fleet_window.h"

namespace tessaro::ui {

namespace {

constexpr int DEFAULT_JOBS = 4;
constexpr int MAX_JOBS = 256;

// A menu text as a tool bar button shows it: without its mnemonic, whether written "&Start" or,
// as in Korean, "시작(&S)", and without the dots that promise a dialog.
QString ToolBarText(QString text) {
  static const QRegularExpression trailingMnemonic(QStringLiteral("\\(&[^)]\\)"));
  text.remove(trailingMnemonic);
  text.remove(QStringLiteral("..."));
  text.remove(QLatin1Char('&'));
  return text.trimmed();
}

}  // namespace

QAction* FleetWindow::NewAction(const QString& text, const char* name, const QKeySequence& key,
                                void (FleetWindow::*slot)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setIconText(ToolBarText(text));
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // The key shows in the tool bar's tip too.
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(action->iconText(), key.toString(QKeySequence::NativeText)));
  }
  connect(action, &QAction::triggered, this, slot);
  return action;
}

void FleetWindow::CreateActions() {
  m_addCamera =
      NewAction(tr("&Add camera..."), "actionAddCamera", Qt::Key_Insert, &FleetWindow::AddCamera);
  m_remove =
      NewAction(tr("&Remove"), "actionRemove", QKeySequence::Delete, &FleetWindow::RemoveSelected);
  m_openCsv =
      NewAction(tr("&Open CSV..."), "actionOpenCsv", QKeySequence::Open, &FleetWindow::ChooseCsv);
  m_saveCsv = NewAction(tr("Save CS&V..."), "actionSaveCsv",
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &FleetWindow::SaveCsv);
  m_scan = NewAction(tr("S&can..."), "actionScan", {}, &FleetWindow::Scan);
  m_check = NewAction(tr("C&heck"), "actionCheck", {}, &FleetWindow::Check);
  m_dryRun = NewAction(tr("&Dry run"), "actionDryRun", {}, &FleetWindow::DryRun);
  m_start = NewAction(tr("&Start"), "actionStart", Qt::Key_F5, &FleetWindow::Start);
  m_stop = NewAction(tr("S&top"), "actionStop", QKeySequence(Qt::SHIFT | Qt::Key_F5),
                     &FleetWindow::Stop);
  m_retry = NewAction(tr("Retry &failed"), "actionRetryFailed", {}, &FleetWindow::RetryFailed);
  m_saveReport = NewAction(tr("Save &report..."), "actionSaveReport", QKeySequence::Save,
                           &FleetWindow::SaveReport);
  m_quit = new QAction(tr("&Quit"), this);
  m_quit->setObjectName(QStringLiteral("actionQuit"));
  m_quit->setShortcut(QKeySequence::Quit);
  connect(m_quit, &QAction::triggered, this, &QWidget::close);
}

void FleetWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addActions({m_openCsv, m_saveCsv, m_saveReport});
  file->addSeparator();
  file->addAction(m_quit);
  QMenu* cameras = menuBar()->addMenu(tr("&Cameras"));
  cameras->addActions({m_addCamera, m_remove, m_scan});
  QMenu* run = menuBar()->addMenu(tr("&Run"));
  run->addActions({m_check, m_dryRun});
  run->addSeparator();
  run->addActions({m_start, m_stop, m_retry});
}

void FleetWindow::CreateToolBar() {
  QToolBar* bar = addToolBar(tr("Fleet"));
  bar->setObjectName(QStringLiteral("IDC_FLEET_TOOLBAR"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addActions({m_openCsv, m_addCamera, m_remove, m_scan});
  bar->addSeparator();
  bar->addActions({m_check, m_dryRun});
  bar->addSeparator();

  m_jobs = new QSpinBox(bar);
  m_jobs->setObjectName(QStringLiteral("IDC_JOBS"));
  m_jobs->setRange(1, MAX_JOBS);
  m_jobs->setValue(DEFAULT_JOBS);
  m_jobs->setToolTip(tr("How many cameras are sent to at once"));
  auto* jobsLabel = new QLabel(tr("&Jobs:"), bar);
  jobsLabel->setBuddy(m_jobs);
  bar->addWidget(jobsLabel);
  bar->addWidget(m_jobs);

  m_port = new QSpinBox(bar);
  m_port->setObjectName(QStringLiteral("IDC_PORT"));
  m_port->setRange(1, 65535);
  m_port->setValue(static_cast<int>(engine::UPLOAD_PORT));
  m_port->setToolTip(tr("The cameras' TCP port"));
  auto* portLabel = new QLabel(tr("&Port:"), bar);
  portLabel->setBuddy(m_port);
  bar->addWidget(portLabel);
  bar->addWidget(m_port);
  bar->addSeparator();
  bar->addActions({m_start, m_stop, m_retry});
}

}  // namespace tessaro::ui
