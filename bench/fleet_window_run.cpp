// Runs one batch through the real Qt fleet window, headless: opens the list, presses Start and
// quits once the run has ended, so that the process's CPU time is the window's cost of a run.
//   fleet_window_run FLEET.csv JOBS

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/fleet_prompts.h"
#include "ui/qt/fleet_window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fleet_window_run FLEET.csv JOBS\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tessaro::ui::FleetWindow window;
  window.SetJobs(std::atoi(argv[2]));
  window.show();
  if (!window.OpenCsv(QString::fromLocal8Bit(argv[1]))) return 1;
  int status = 0;
  QObject::connect(&window, &tessaro::ui::FleetWindow::runEnded, &app, [&] {
    // Every camera delivered, or the figure means nothing.
    for (const auto& record : window.Session().LastRunRecords())
      if (record.outcome != tessaro::fleet::CameraOutcome::Delivered) status = 1;
    // The report is kept in the window's records; closing need not ask.
    tessaro::ui::FleetMessageBox::SetNextAnswer(QMessageBox::Yes);
    app.quit();
  });
  QTimer::singleShot(0, &window,
                     [&] { window.findChild<QAction*>(QStringLiteral("actionStart"))->trigger(); });
  app.exec();
  return status;
}
