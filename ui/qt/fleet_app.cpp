#include "ui/qt/fleet_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <iostream>
#include <string>
#include <vector>

#include "res/version.h"
#include "ui/fleet_arguments.h"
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

  // Qt has taken its own options (-platform, -style…) out of argc and argv by now.
  const auto parsed = ParseFleetArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::cerr << "tessaro-fleet: " << parsed.Why().text << "\nRun with --help for more information."
              << std::endl;
    return 2;
  }
  const FleetArguments& arguments = *parsed;
  if (arguments.ask == FleetArguments::Ask::Help) {
    std::cout << "Usage: tessaro-fleet " << FleetUsage() << std::flush;
    return 0;
  }
  if (arguments.ask == FleetArguments::Ask::Version) {
    std::cout << "tessaro-fleet " << TESSARO_FILE_VERSION << std::endl;
    return 0;
  }

  FleetWindow window;
  window.StartWith(arguments);
  window.show();
  if (!arguments.csv.empty()) {
    const QString csv = QString::fromStdString(arguments.csv);
    // Once the window is up, so that a refusal's message box has it as its owner.
    QTimer::singleShot(0, &window, [&window, csv] { window.OpenCsv(csv); });
  }
  // Once the window is up: what a window that did not end left is offered.
  QTimer::singleShot(0, &window, [&window] { window.OfferLeftRuns(); });
  return QApplication::exec();
}

}  // namespace tessaro::ui
