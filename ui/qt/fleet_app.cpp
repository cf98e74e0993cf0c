#include "ui/qt/fleet_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "res/version.h"
#include "ui/qt/fleet_window.h"

// The translations are compiled into the library; a static library's resources need this once.
static void InitFleetResources() { Q_INIT_RESOURCE(tessaro_fleet_translations); }

namespace tessaro::ui {

void InstallFleetTranslations(QCoreApplication& application) {
  InitFleetResources();
  const QLocale locale = QLocale::system();
  auto* qtTexts = new QTranslator(&application);
  if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qtTexts);
  auto* ourTexts = new QTranslator(&application);
  if (ourTexts->load(locale, QStringLiteral("tessaro_fleet"), QStringLiteral("_"),
                     QStringLiteral(":/translations")))
    QCoreApplication::installTranslator(ourTexts);
}

int RunFleetApplication(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessaro-fleet"));
  QApplication::setApplicationVersion(QStringLiteral(TESSARO_FILE_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tessaro-fleet"));
  InstallFleetTranslations(application);

  FleetWindow window;
  window.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const QString csv = arguments.at(1);
    // Once the window is up, so that a refusal's message box has it as its owner.
    QTimer::singleShot(0, &window, [&window, csv] { window.OpenCsv(csv); });
  }
  return QApplication::exec();
}

}  // namespace tessaro::ui
