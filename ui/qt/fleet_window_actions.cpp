// The fleet window's actions, shared by its menus and its tool bar.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>

#include "engine/protocol.h"
#include "ui/qt/fleet_window.h"

namespace tessaro::ui {

namespace {

// A menu text as a tool bar button shows it: without its mnemonic, whether written "&Start" or,
// as in Korean, "시작(&S)", and without the dots that promise a dialog.
QString ToolBarText(QString text) {
  static const QRegularExpression trailingMnemonic(QStringLiteral("\\(&[^)]\\)"));
  // The parenthesized mnemonic is removed whole before the bare '&' is dropped: "시작(&S)" becomes
  // "시작", not "시작(S)"; "S&can..." loses its dots and then its '&', giving "Scan".
  text.remove(trailingMnemonic);
  text.remove(QStringLiteral("..."));
  text.remove(QLatin1Char('&'));
  return text.trimmed();
}

// The action's text in the operator's language.
QString ActionText(FleetAction action) {
  switch (action) {
    case FleetAction::OpenCsv:
      return FleetWindow::tr("&Open CSV...");
    case FleetAction::SaveCsv:
      return FleetWindow::tr("Save CS&V...");
    case FleetAction::SaveReport:
      return FleetWindow::tr("Save &report...");
    case FleetAction::Quit:
      return FleetWindow::tr("&Quit");
    case FleetAction::AddCamera:
      return FleetWindow::tr("&Add camera...");
    case FleetAction::Remove:
      return FleetWindow::tr("&Remove");
    case FleetAction::Scan:
      return FleetWindow::tr("S&can...");
    case FleetAction::Check:
      return FleetWindow::tr("C&heck");
    case FleetAction::DryRun:
      return FleetWindow::tr("&Dry run");
    case FleetAction::Start:
      return FleetWindow::tr("&Start");
    case FleetAction::Stop:
      return FleetWindow::tr("S&top");
    case FleetAction::RetryFailed:
      return FleetWindow::tr("Retry &failed");
  }
  // An action value the switch does not name gets an empty text.
  return {};
}

QString MenuText(FleetMenu menu) {
  switch (menu) {
    case FleetMenu::File:
      return FleetWindow::tr("&File");
    case FleetMenu::Cameras:
      return FleetWindow::tr("&Cameras");
    case FleetMenu::Run:
      return FleetWindow::tr("&Run");
  }
  return {};
}

}  // namespace

void FleetWindow::CreateActions() {
  std::map<FleetMenu, QMenu*> menus;
  // Menus and their items follow the order of FleetActions(): a menu is made the first time one of
  // its actions comes up, so the menus appear in the order of their first actions.
  for (const FleetActionInfo& info : FleetActions()) {
    auto* action = new QAction(ActionText(info.action), this);
    action->setObjectName(QString::fromLatin1(info.name));
    action->setIconText(ToolBarText(action->text()));
    // An empty or unreadable key string gives an empty sequence, and that action then has no
    // shortcut and keeps its default tool tip.
    const QKeySequence key = QKeySequence::fromString(QString::fromLatin1(info.key));
    if (!key.isEmpty()) {
      action->setShortcut(key);
      // The key shows in the tool bar's tip too.
      action->setToolTip(QStringLiteral("%1 (%2)").arg(action->iconText(),
                                                       key.toString(QKeySequence::NativeText)));
    }
    // The action's kind is captured by value, so each action triggers its own kind rather than
    // whatever the loop reference last held.
    connect(action, &QAction::triggered, this, [this, which = info.action] { Trigger(which); });
    m_actions[info.action] = action;
    // A reference into the map, so a menu made on the next line is stored for the actions that
    // follow.
    QMenu*& menu = menus[info.menu];
    if (!menu) menu = menuBar()->addMenu(MenuText(info.menu));
    // The submenu is added before Quit itself, so it sits right above it; if Quit also has
    // separatorBefore, a second separator divides the two.
    if (info.action == FleetAction::Quit) {
      // The lists opened or saved lately, above Quit, as a Windows program has them.
      menu->addSeparator();
      m_recentLists = menu->addMenu(tr("Recent &lists"));
      m_recentLists->setObjectName(QStringLiteral("menuRecentLists"));
    }
    if (info.separatorBefore) menu->addSeparator();
    menu->addAction(action);
  }
}

void FleetWindow::CreateToolBar() {
  QToolBar* bar = addToolBar(tr("Fleet"));
  bar->setObjectName(QStringLiteral("IDC_FLEET_TOOLBAR"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Actions join a group in FleetActions() order, and each group is closed by a separator, the
  // last one included; an action whose group is not 1, 2 or 3 stays off the tool bar.
  const auto addGroup = [&](int group) {
    for (const FleetActionInfo& info : FleetActions())
      if (info.toolBarGroup == group) bar->addAction(m_actions[info.action]);
    bar->addSeparator();
  };
  const auto addBox = [&](QWidget* box, const char* name, const QString& label,
                          const QString& tip) {
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    auto* text = new QLabel(label, bar);
    // The buddy makes the label's mnemonic, such as Alt+J for "&Jobs:", move focus to its box.
    text->setBuddy(box);
    bar->addWidget(text);
    bar->addWidget(box);
  };
  addGroup(1);
  addGroup(2);
  addGroup(3);
  // The run's settings on a row of their own: the actions stay in reach in any language.
  addToolBarBreak();
  bar = addToolBar(tr("Settings"));
  bar->setObjectName(QStringLiteral("IDC_FLEET_SETTINGS"));
  bar->setMovable(false);

  m_jobs = new QSpinBox(bar);
  m_jobs->setRange(1, fleet::MAX_JOBS);
  m_jobs->setValue(fleet::DEFAULT_JOBS);
  addBox(m_jobs, "IDC_JOBS", tr("&Jobs:"), tr("How many cameras are sent to at once"));
  m_port = new QSpinBox(bar);
  // Any TCP port number from 1 to 65535; 0 is not accepted.
  m_port->setRange(1, 65535);
  m_port->setValue(static_cast<int>(engine::UPLOAD_PORT));
  addBox(m_port, "IDC_PORT", tr("&Port:"),
         tr("The cameras' TCP port, for those without a port of their own"));
  // Only the port is pushed into the session as soon as its editing ends; what ApplySettings
  // returns is not used here.
  connect(m_port, &QSpinBox::editingFinished, this, [this] { ApplySettings(); });
  m_retries = new QSpinBox(bar);
  m_retries->setRange(0, 99);
  addBox(m_retries, "IDC_RETRIES", tr("Retr&ies:"),
         tr("Connects tried again after a refused one: 1 s, then twice as long each time"));
  m_canary = new QSpinBox(bar);
  m_canary->setRange(0, 9999);
  addBox(m_canary, "IDC_CANARY", tr("Ca&nary:"),
         tr("The first cameras of the list go first, alone; the rest only if all of them were "
            "delivered"));
  m_maxFailed = new QLineEdit(bar);
  m_maxFailed->setPlaceholderText(tr("none"));
  // The width is capped at twice a sample entry's width in the box's own font, so it scales with
  // the font instead of a fixed pixel count.
  m_maxFailed->setMaximumWidth(
      m_maxFailed->fontMetrics().horizontalAdvance(QStringLiteral("0000%")) * 2);
  addBox(m_maxFailed, "IDC_MAX_FAILED", tr("Max fai&led:"),
         tr("Once this many cameras failed (N or N%), no further camera starts"));
  m_maxRate = new QLineEdit(bar);
  m_maxRate->setPlaceholderText(tr("none"));
  m_maxRate->setMaximumWidth(m_maxRate->fontMetrics().horizontalAdvance(QStringLiteral("0000.0M")) *
                             2);
  addBox(m_maxRate, "IDC_MAX_RATE", tr("Max r&ate:"),
         tr("The whole run's sending rate, bytes per second (k, M, G: powers of 1024)"));
}

}  // namespace tessaro::ui
