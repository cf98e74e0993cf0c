#include "ui/qt/fleet_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "fleet/fleet_run.h"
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

namespace {

// A number option's value, or `fallback` when it is absent or not a number in range.
int NumberOption(const QCommandLineParser& parser, const QCommandLineOption& option, int fallback,
                 int lowest, int highest) {
  bool ok = false;
  const int value = parser.value(option).toInt(&ok);
  return ok && value >= lowest && value <= highest ? value : fallback;
}

}  // namespace

int RunFleetApplication(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessaro-fleet"));
  QApplication::setApplicationVersion(QStringLiteral(TESSARO_FILE_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tessaro-fleet"));
  InstallFleetTranslations(application);

  QCommandLineParser parser;
  parser.setApplicationDescription(QCoreApplication::translate(
      "tessaro::ui::FleetApplication", "Puts firmware on a fleet of network cameras."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("FLEET.csv"),
      QCoreApplication::translate(
          "tessaro::ui::FleetApplication",
          "A camera list to open: ip,channel,file or ip,channel,file,port per row."));
  const QCommandLineOption port(
      QStringLiteral("port"),
      QCoreApplication::translate("tessaro::ui::FleetApplication", "The cameras' TCP port."),
      QStringLiteral("PORT"));
  const QCommandLineOption jobs(
      QStringLiteral("jobs"),
      QCoreApplication::translate("tessaro::ui::FleetApplication", "Cameras sent to at once."),
      QStringLiteral("N"));
  parser.addOptions({port, jobs});
  parser.process(application);

  FleetWindow window;
  window.SetPort(NumberOption(parser, port, window.Port(), 1, 65535));
  window.SetJobs(NumberOption(parser, jobs, window.Jobs(), 1, fleet::MAX_JOBS));
  window.show();
  if (!parser.positionalArguments().isEmpty()) {
    const QString csv = parser.positionalArguments().constFirst();
    // Once the window is up, so that a refusal's message box has it as its owner.
    QTimer::singleShot(0, &window, [&window, csv] { window.OpenCsv(csv); });
  }
  // Once the window is up: what a window that did not end left is offered.
  QTimer::singleShot(0, &window, [&window] { window.OfferLeftRuns(); });
  return QApplication::exec();
}

}  // namespace tessaro::ui
