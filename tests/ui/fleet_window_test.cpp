// The fleet window against stand-in cameras on 127.0.0.2, 127.0.0.3, ...: what each row shows,
// what each camera receives, and what Stop, Retry, Scan and the list's one check do.

#include "ui/qt/fleet_window.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "fleet/camera_list.h"
#include "fleet/report.h"
#include "modal_helpers.h"
#include "platform/sha256.h"
#include "support/frames.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"
#include "ui/fleet_memory.h"
#include "ui/qt/fleet_app.h"
#include "ui/qt/fleet_dialogs.h"
#include "ui/qt/fleet_model.h"
#include "ui/qt/fleet_prompts.h"
#include "ui/qt/ip_address_control.h"

using namespace tessaro;
namespace tt = tessaro::testing;
using tt::Absent;
using tt::ExpectingNothing;
using tt::Serving;
using tt::Sha256Of;
using StandInFleet = tt::Fleet;
using ui::FleetTableModel;
using ui::FleetWindow;

namespace {

constexpr int RUN_TIMEOUT_MS = 30000;

// The window under test, shown, with its model watched by Qt's model tester throughout.
struct Fixture {
  std::unique_ptr<FleetWindow> window = std::make_unique<FleetWindow>();
  QAbstractItemModelTester tester{window->Model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest};
  QSignalSpy records{window.get(), &FleetWindow::recordFinished};
  QSignalSpy runs{window.get(), &FleetWindow::runEnded};
  tt::TempDir dir;

  [[nodiscard]] bool Show(unsigned port) {
    Find<QSpinBox>("IDC_PORT")->setValue(static_cast<int>(port));
    window->show();
    QApplication::setActiveWindow(window.get());
    return QTest::qWaitForWindowActive(window.get());
  }
  template <typename W>
  W* Find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }
  void Trigger(const char* action) { Find<QAction>(action)->trigger(); }
  // Closes the window as an operator who has what they need: a report not saved is let go.
  void Close() {
    if (window->Session().WhenClosing() == ui::FleetSession::Closing::AskUnsaved)
      ui::FleetMessageBox::SetNextAnswer(QMessageBox::Yes);
    window->close();
  }
  [[nodiscard]] bool Open(const std::string& csv) {
    const std::string path = dir.Write("fleet.csv", {csv.begin(), csv.end()});
    return window->OpenCsv(QString::fromStdString(path));
  }
  // Runs an action that starts a run and waits for the run's end.
  [[nodiscard]] bool RunToEnd(const char* action) {
    const qsizetype before = runs.count();
    Trigger(action);
    return QTest::qWaitFor([&] { return runs.count() > before; }, RUN_TIMEOUT_MS);
  }
  QModelIndex At(int row, int column) const { return window->Model()->index(row, column); }
  QString Text(int row, int column) const { return At(row, column).data().toString(); }
  QStringList States() const {
    QStringList states;
    for (int row = 0; row < window->Model()->rowCount(); ++row)
      states << At(row, 0).data(FleetTableModel::StateNameRole).toString();
    return states;
  }
  int Percent(int row) const {
    return At(row, FleetTableModel::Progress).data(FleetTableModel::PercentRole).toInt();
  }
  QList<int> RecordedRows(qsizetype from = 0) const {
    QList<int> rows;
    for (qsizetype i = from; i < records.count(); ++i) rows << records.at(i).at(0).toInt();
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

// A camera that stops reading part-way and holds the connection for a while: the upload hangs
// mid-frame. The tool's abort leaves its bytes queued, so the stand-in learns of it only when the
// hold ends; the record's detail tells an abort from that close.
tools::CamSimBehaviour Stalling() {
  return {.stopReadingAfter = 100000, .hold = std::chrono::seconds(5), .receiveBuffer = 4096};
}

const QString ABORTED = QStringLiteral("aborted by a second stop request");

// What the fleet windows remember, in the test's own settings folder (see main).
QSettings FleetSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                   QString::fromLatin1(ui::SETTINGS_ORGANIZATION),
                   QString::fromLatin1(ui::SETTINGS_APPLICATION));
}

QStringList RecentListTexts(const Fixture& f) {
  QStringList texts;
  for (const QAction* action : f.Find<QMenu>("menuRecentLists")->actions()) texts << action->text();
  return texts;
}

}  // namespace

class FleetWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void runShowsEveryCameraAndSendsEachFrameExactly();
  void checkAndDryRunConnectNoFrame();
  void stopOnceLetsTheRunningCameraFinishAndStartsNoOther();
  void stopTwiceAbortsTheRunningCamerasAndStartsNoOther();
  void retryFailedSendsExactlyTheFailedRows();
  void closeDuringARunAsksThenAbortsAndClosesOnceEnded();
  void checkRetryStartSaveMidRunAndClose();
  void malformedCsvIsRefusedWithItsLineAndTheTableKept_data();
  void malformedCsvIsRefusedWithItsLineAndTheTableKept();
  void addCameraPassesTheSameCheckAsAList();
  void scanAddsExactlyTheListeningCameras();
  void actionsSpeakTheDesktopLanguage();
  void aSecondWindowOpensWhereTheFirstClosed();
  void theCommandLineCountsForItsStartOnly();
};

// Each test starts as on a machine where no fleet window ever ran.
void FleetWindowTest::init() { FleetSettings().clear(); }

void FleetWindowTest::cleanup() { tt::RequireNoWindowLeft(); }

void FleetWindowTest::runShowsEveryCameraAndSendsEachFrameExactly() {
  Fixture f;
  const auto first = tt::PatternBytes(150000), second = tt::PatternBytes(120001);
  f.dir.Write("R7Z42P_a.bin", first);
  f.dir.Write("R7Z42WRS_b.bin", second);
  f.dir.Write("plain.bin", tt::PatternBytes(100));
  StandInFleet fleet(
      {Serving(), Serving(), Absent(), Serving({.resetAfter = 50000}), ExpectingNothing()});
  QVERIFY(
      f.Open("127.0.0.2,1,R7Z42P_a.bin\n"     // delivered
             "127.0.0.3,10,R7Z42WRS_b.bin\n"  // delivered
             "127.0.0.4,1,R7Z42P_a.bin\n"     // nothing listens
             "127.0.0.5,2,R7Z42P_a.bin\n"     // resets part-way
             "127.0.0.6,1,plain.bin\n"));     // no model marker in the name
  QVERIFY(f.Show(fleet.PortNumber()));
  QCOMPARE(f.States(), QStringList(5, QStringLiteral("queued")));

  QTest::keyClick(f.window.get(), Qt::Key_F5);
  QVERIFY(f.window->IsBusy());
  // Nothing that changes the list can be used during the run.
  for (const char* name : {"actionAddCamera", "actionOpenCsv", "actionScan", "actionStart"})
    QVERIFY2(!f.Find<QAction>(name)->isEnabled(), name);
  QVERIFY(f.Find<QAction>("actionStop")->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(f.runs.count(), 1, RUN_TIMEOUT_MS);

  QCOMPARE(f.States(),
           (QStringList{"delivered", "delivered", "connect-failed", "lost", "refused-file"}));
  QCOMPARE(f.RecordedRows(), (QList<int>{0, 1, 2, 3, 4}));  // each camera once
  QCOMPARE(fleet.Report(0)->bytes, tt::ExpectedFrame(0x01, 0x01, first));
  QCOMPARE(fleet.Report(1)->bytes, tt::ExpectedFrame(0x10, 0x03, second));
  QVERIFY(fleet.Report(3)->resetByCamera);
  QVERIFY(!fleet.Report(4));  // a refused file opens no connection
  QCOMPARE(f.Percent(0), 100);
  QVERIFY(f.Percent(3) < 100);
  QCOMPARE(f.Text(0, FleetTableModel::Model), QStringLiteral("0x01"));
  QCOMPARE(f.Text(1, FleetTableModel::Model), QStringLiteral("0x03"));
  // The column shows enough to tell files apart; the tip holds the whole hash.
  QCOMPARE(f.Text(1, FleetTableModel::Sha256),
           QString::fromStdString(Sha256Of(second).substr(0, 12)));
  QCOMPARE(f.At(1, FleetTableModel::Sha256).data(Qt::ToolTipRole).toString(),
           QString::fromStdString(Sha256Of(second)));
  QCOMPARE(f.Text(2, FleetTableModel::Attempts), QStringLiteral("1"));
  QVERIFY(!f.Text(3, FleetTableModel::Message).isEmpty());
  QVERIFY(f.Find<QAction>("actionStart")->isEnabled());
  f.Close();
}

void FleetWindowTest::checkAndDryRunConnectNoFrame() {
  Fixture f;
  const auto file = tt::PatternBytes(5000);
  f.dir.Write("R7Z42P_a.bin", file);
  f.dir.Write("plain.bin", tt::PatternBytes(100));
  // Listening stand-ins that serve nothing: a probe's connect needs no accept.
  StandInFleet fleet({ExpectingNothing(), Absent(), ExpectingNothing()});
  QVERIFY(f.Open("127.0.0.2,1,R7Z42P_a.bin\n127.0.0.3,1,R7Z42P_a.bin\n127.0.0.4,1,plain.bin\n"));
  QVERIFY(f.Show(fleet.PortNumber()));

  QVERIFY(f.RunToEnd("actionDryRun"));
  // The frames were built, nothing was connected; the cameras still wait for them.
  QCOMPARE(f.States(), (QStringList{"queued", "queued", "refused-file"}));
  QCOMPARE(f.Text(0, FleetTableModel::Model), QStringLiteral("0x01"));
  QCOMPARE(f.At(1, FleetTableModel::Sha256).data(Qt::ToolTipRole).toString(),
           QString::fromStdString(Sha256Of(file)));

  QVERIFY(f.RunToEnd("actionCheck"));
  QCOMPARE(f.States().mid(0, 2), (QStringList{"reachable", "connect-failed"}));
  // A probe sends nothing: the connection it made carried no byte.
  auto probed = fleet.Report(0);
  QVERIFY(!probed || probed->bytes.empty());
  f.Close();
}

void FleetWindowTest::stopOnceLetsTheRunningCameraFinishAndStartsNoOther() {
  Fixture f;
  const auto file = tt::PatternBytes(100000);
  f.dir.Write("R7Z42P_a.bin", file);
  StandInFleet fleet({Serving(), ExpectingNothing(), ExpectingNothing()});
  QVERIFY(
      f.Open("127.0.0.2,1,R7Z42P_a.bin\n127.0.0.3,1,R7Z42P_a.bin\n"
             "127.0.0.4,1,R7Z42P_a.bin\n"));
  QVERIFY(f.Show(fleet.PortNumber()));
  f.Find<QSpinBox>("IDC_JOBS")->setValue(1);

  f.Trigger("actionStart");
  // The first camera's Load ends with a two-second pause: it is still running then.
  QTRY_VERIFY_WITH_TIMEOUT(f.States().at(0) == "sending" || f.States().at(0) == "pause",
                           RUN_TIMEOUT_MS);
  f.Trigger("actionStop");
  QTRY_COMPARE_WITH_TIMEOUT(f.runs.count(), 1, RUN_TIMEOUT_MS);

  QCOMPARE(f.States(), (QStringList{"delivered", "not-started", "not-started"}));
  QCOMPARE(fleet.Report(0)->bytes, tt::ExpectedFrame(1, 1, file));
  QVERIFY(!fleet.Report(1));
  QVERIFY(!fleet.Report(2));
  f.Close();
}

void FleetWindowTest::stopTwiceAbortsTheRunningCamerasAndStartsNoOther() {
  Fixture f;
  f.dir.Write("R7Z42P_a.bin", tt::PatternBytes(4'000'000));
  StandInFleet fleet({Serving(Stalling()), Serving(Stalling()), ExpectingNothing()});
  QVERIFY(
      f.Open("127.0.0.2,1,R7Z42P_a.bin\n127.0.0.3,1,R7Z42P_a.bin\n"
             "127.0.0.4,1,R7Z42P_a.bin\n"));
  QVERIFY(f.Show(fleet.PortNumber()));
  f.Find<QSpinBox>("IDC_JOBS")->setValue(2);

  f.Trigger("actionStart");
  QTRY_VERIFY_WITH_TIMEOUT(f.States().mid(0, 2) == QStringList(2, QStringLiteral("sending")),
                           RUN_TIMEOUT_MS);
  f.Trigger("actionStop");
  f.Trigger("actionStop");
  QTRY_COMPARE_WITH_TIMEOUT(f.runs.count(), 1, RUN_TIMEOUT_MS);

  QCOMPARE(f.States(), (QStringList{"lost", "lost", "not-started"}));
  for (int row = 0; row < 2; ++row)
    QCOMPARE(f.At(row, FleetTableModel::Message).data(Qt::ToolTipRole).toString(), ABORTED);
  QVERIFY(fleet.Report(0)->stoppedReading);
  QVERIFY(fleet.Report(1)->stoppedReading);
  QVERIFY(!fleet.Report(2));
  QVERIFY(f.Percent(0) < 100);
  f.Close();
}

void FleetWindowTest::retryFailedSendsExactlyTheFailedRows() {
  Fixture f;
  const auto file = tt::PatternBytes(200000);
  f.dir.Write("R7Z42P_a.bin", file);
  f.dir.Write("plain.bin", tt::PatternBytes(100));
  unsigned port = 0;
  {
    StandInFleet fleet({Serving(), Absent(), Serving({.resetAfter = 50000}), ExpectingNothing()});
    port = fleet.PortNumber();
    QVERIFY(
        f.Open("127.0.0.2,1,R7Z42P_a.bin\n127.0.0.3,1,R7Z42P_a.bin\n"
               "127.0.0.4,1,R7Z42P_a.bin\n127.0.0.5,1,plain.bin\n"));
    QVERIFY(f.Show(port));
    QVERIFY(f.RunToEnd("actionStart"));
    QCOMPARE(f.States(), (QStringList{"delivered", "connect-failed", "lost", "refused-file"}));
    QVERIFY(fleet.Report(0));
    QVERIFY(fleet.Report(2));
  }
  // The report is the command line's: its --retry-failed would pick the same three cameras.
  const std::string report = (f.dir.Path() / "report.json").string();
  ui::fleetFileDialog()->SetNextFileName(QString::fromStdString(report));
  f.Trigger("actionSaveReport");
  // The chooser was to open beside the list, on a report named after it.
  QCOMPARE(ui::fleetFileDialog()->LastSuggested(),
           QString::fromStdString((f.dir.Path() / "fleet-report.json").string()));
  const fleet::CameraList failed = fleet::ReadFailedFromReport(report);
  QVERIFY(failed);
  QStringList failedIps;
  for (const fleet::CameraJob& job : *failed) failedIps << QString::fromStdString(job.ip);
  QCOMPARE(failedIps, (QStringList{"127.0.0.3", "127.0.0.4", "127.0.0.5"}));
  // The list saved as CSV reads back as it is shown.
  const std::string csv = (f.dir.Path() / "saved.csv").string();
  ui::fleetFileDialog()->SetNextFileName(QString::fromStdString(csv));
  f.Trigger("actionSaveCsv");
  QCOMPARE(ui::fleetFileDialog()->LastSuggested(),
           QString::fromStdString((f.dir.Path() / "fleet.csv").string()));
  const fleet::CameraList saved = fleet::ReadBatchFile(csv);
  QVERIFY(saved);
  const auto& savedJobs = *saved;
  QCOMPARE(savedJobs.size(), std::size_t{4});
  for (int row = 0; row < 4; ++row) {
    const fleet::CameraJob& job = savedJobs[static_cast<std::size_t>(row)];
    QCOMPARE(QString::fromStdString(job.ip), f.Text(row, FleetTableModel::Ip));
    QCOMPARE(QString::fromStdString(job.channelText), f.Text(row, FleetTableModel::Channel));
    QCOMPARE(QString::fromStdString(job.path),
             f.At(row, FleetTableModel::File).data(Qt::ToolTipRole).toString());
  }

  // Now every camera is there and well: only the three that failed are run again.
  StandInFleet fleet({ExpectingNothing(), Serving(), Serving(), ExpectingNothing()}, port);
  const qsizetype before = f.records.count();
  // Only the lost camera may hold part of a frame: the operator is asked before it is sent again.
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Yes);
  QVERIFY(f.RunToEnd("actionRetryFailed"));
  QVERIFY2(ui::FleetMessageBox::LastText().contains(QStringLiteral("127.0.0.4")),
           qPrintable(ui::FleetMessageBox::LastText()));

  QCOMPARE(f.RecordedRows(before), (QList<int>{1, 2, 3}));
  QCOMPARE(f.States(), (QStringList{"delivered", "delivered", "delivered", "refused-file"}));
  QVERIFY(!fleet.Report(0));  // delivered once is never sent again
  QCOMPARE(fleet.Report(1)->bytes, tt::ExpectedFrame(1, 1, file));
  QCOMPARE(fleet.Report(2)->bytes, tt::ExpectedFrame(1, 1, file));
  QVERIFY(!fleet.Report(3));
  f.Close();
}

void FleetWindowTest::closeDuringARunAsksThenAbortsAndClosesOnceEnded() {
  Fixture f;
  f.dir.Write("R7Z42P_a.bin", tt::PatternBytes(4'000'000));
  StandInFleet fleet({Serving(Stalling())});
  QVERIFY(f.Open("127.0.0.2,1,R7Z42P_a.bin\n"));
  QVERIFY(f.Show(fleet.PortNumber()));
  f.Trigger("actionStart");
  QTRY_COMPARE_WITH_TIMEOUT(f.States().at(0), QStringLiteral("sending"), RUN_TIMEOUT_MS);

  ui::FleetMessageBox::SetNextAnswer(QMessageBox::No);
  QVERIFY(!f.window->close());
  QVERIFY(f.window->isVisible());
  QVERIFY(f.window->IsBusy());
  QVERIFY(ui::FleetMessageBox::LastText().contains(QStringLiteral("Stop them")));

  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Yes);
  QVERIFY(!f.window->close());  // not yet: the run ends first
  QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), RUN_TIMEOUT_MS);
  QCOMPARE(f.runs.count(), 1);
  QCOMPARE(f.RecordedRows(), QList<int>{0});  // the record came before the window went
  QCOMPARE(f.States(), QStringList{"lost"});
  QCOMPARE(f.At(0, FleetTableModel::Message).data(Qt::ToolTipRole).toString(), ABORTED);
  QVERIFY(fleet.Report(0)->stoppedReading);
}

// The technician's round, as the native window's script plays it too: a list with a dead and a
// resetting camera; Check, then Retry failed (which checks again and sends no firmware); F5;
// Save report while the run goes on (written once it ended); close, which asks nothing.
void FleetWindowTest::checkRetryStartSaveMidRunAndClose() {
  Fixture f;
  const auto file = tt::PatternBytes(300000);
  f.dir.Write("R7Z42P_a.bin", file);
  const std::string list =
      "127.0.0.2,1,R7Z42P_a.bin\n127.0.0.3,1,R7Z42P_a.bin\n"
      "127.0.0.4,a,R7Z42P_a.bin\n";
  unsigned port = 0;
  {
    StandInFleet fleet({ExpectingNothing(), Absent(), ExpectingNothing()});
    port = fleet.PortNumber();
    QVERIFY(f.Open(list));
    QVERIFY(f.Show(port));
    QVERIFY(f.RunToEnd("actionCheck"));
    QCOMPARE(f.States(), (QStringList{"reachable", "connect-failed", "reachable"}));
    for (std::size_t camera : {0u, 2u}) {
      const auto probed = fleet.Report(camera);
      QVERIFY(probed && probed->bytes.empty());
    }
  }
  {
    // The dead camera is back: Retry failed checks it again, and sends it no firmware.
    StandInFleet fleet({Absent(), ExpectingNothing(), Absent()}, port);
    const qsizetype before = f.records.count();
    QVERIFY(f.RunToEnd("actionRetryFailed"));
    QCOMPARE(f.RecordedRows(before), QList<int>{1});
    QCOMPARE(f.States(), (QStringList{"reachable", "reachable", "reachable"}));
    const auto probed = fleet.Report(1);
    QVERIFY(probed && probed->bytes.empty());
  }

  StandInFleet fleet({Serving({.stall = std::chrono::milliseconds(500)}), Absent(),
                      Serving({.resetAfter = 60000})},
                     port);
  QTest::keyClick(f.window.get(), Qt::Key_F5);
  QTRY_VERIFY_WITH_TIMEOUT(f.window->IsBusy(), RUN_TIMEOUT_MS);
  const std::string report = (f.dir.Path() / "mid-run.json").string();
  ui::fleetFileDialog()->SetNextFileName(QString::fromStdString(report));
  f.Trigger("actionSaveReport");
  QVERIFY(f.window->IsBusy());
  QVERIFY(!std::filesystem::exists(report));  // written once the run has ended, whole
  QTRY_VERIFY_WITH_TIMEOUT(!f.window->IsBusy(), RUN_TIMEOUT_MS);
  QCOMPARE(f.States(), (QStringList{"delivered", "connect-failed", "lost"}));
  QCOMPARE(fleet.Report(0)->bytes, tt::ExpectedFrame(1, 1, file));
  QVERIFY(fleet.Report(2)->resetByCamera);

  std::ifstream in(report);
  QVERIFY(in.good());
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* outcome : {"\"delivered\"", "\"connect-failed\"", "\"lost\""})
    QVERIFY2(written.find(outcome) != std::string::npos, outcome);
  QCOMPARE(f.window->Session().WhenClosing(), ui::FleetSession::Closing::Close);
  QVERIFY(f.window->close());
}

void FleetWindowTest::malformedCsvIsRefusedWithItsLineAndTheTableKept_data() {
  QTest::addColumn<QString>("csv");
  QTest::addColumn<QString>("says");
  QTest::newRow("missing field") << "127.0.0.2,1,a.bin\n# fine so far\n127.0.0.3,1\n"
                                 << "line 3";
  QTest::newRow("address twice") << "127.0.0.2,1,a.bin\n127.0.0.2,2,a.bin\n"
                                 << "line 2";
  QTest::newRow("not an address") << "ip,channel,file\n127.0.0.2,1,a.bin\n127.0.0.300,1,a.bin\n"
                                  << "line 3";
}

void FleetWindowTest::malformedCsvIsRefusedWithItsLineAndTheTableKept() {
  QFETCH(QString, csv);
  QFETCH(QString, says);
  Fixture f;
  QVERIFY(f.Open("127.0.0.9,5,kept.bin\n"));
  QVERIFY(f.Show(tt::UnusedLoopbackPort()));
  const std::string text = csv.toStdString();
  const std::string path = f.dir.Write("bad.csv", {text.begin(), text.end()});

  ui::fleetFileDialog()->SetNextFileName(QString::fromStdString(path));
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Ok);
  f.Trigger("actionOpenCsv");

  QVERIFY2(ui::FleetMessageBox::LastText().contains(says),
           qPrintable(ui::FleetMessageBox::LastText()));
  QCOMPARE(f.window->Model()->rowCount(), 1);
  QCOMPARE(f.Text(0, FleetTableModel::Ip), QStringLiteral("127.0.0.9"));
  QCOMPARE(f.Text(0, FleetTableModel::Channel), QStringLiteral("5"));
  f.Close();
}

void FleetWindowTest::addCameraPassesTheSameCheckAsAList() {
  Fixture f;
  QVERIFY(f.Open("127.0.0.2,1,a.bin\n"));
  QVERIFY(f.Show(tt::UnusedLoopbackPort()));
  const auto fill = [](const QString& address, const QString& channel,
                       const QString& port = QString()) {
    tt::WhenModal<ui::AddCameraDialog>([=](ui::AddCameraDialog* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("IDC_CAMERA_PORT"))->setText(port);
      auto* ip = dialog->findChild<ui::CIpAddressControl*>(QStringLiteral("IDC_CAMERA_ADDRESS"));
      const QStringList fields = address.split(QLatin1Char('.'));
      for (int i = 0; i < 4; ++i) ip->Field(i)->setText(fields.at(i));
      dialog->findChild<QComboBox*>(QStringLiteral("IDC_CHANNEL_COMBO"))->setEditText(channel);
      dialog->findChild<QLineEdit*>(QStringLiteral("IDC_FIRMWARE_PATH"))
          ->setText(QStringLiteral("/images/R7Z42P_b.bin"));
      dialog->accept();
    });
  };

  fill(QStringLiteral("127.0.0.3"), QStringLiteral("12"));
  f.Trigger("actionAddCamera");
  QCOMPARE(f.window->Model()->rowCount(), 2);
  QCOMPARE(f.Text(1, FleetTableModel::Ip), QStringLiteral("127.0.0.3"));
  QCOMPARE(f.Text(1, FleetTableModel::Channel), QStringLiteral("12"));
  QCOMPARE(f.Text(1, FleetTableModel::File), QStringLiteral("R7Z42P_b.bin"));
  QCOMPARE(f.States().at(1), QStringLiteral("queued"));

  // The same address again, and a channel that is no channel: refused, the table as it was.
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Ok);
  fill(QStringLiteral("127.0.0.2"), QStringLiteral("7"));
  f.Trigger("actionAddCamera");
  QVERIFY2(ui::FleetMessageBox::LastText().contains(QStringLiteral("127.0.0.2")),
           qPrintable(ui::FleetMessageBox::LastText()));
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Ok);
  fill(QStringLiteral("127.0.0.4"), QStringLiteral("xyz"));
  f.Trigger("actionAddCamera");
  QVERIFY2(ui::FleetMessageBox::LastText().contains(QStringLiteral("row 3")),
           qPrintable(ui::FleetMessageBox::LastText()));
  QCOMPARE(f.window->Model()->rowCount(), 2);

  // The same address on a port of its own is another camera (one router, a port per camera); a
  // port that is none is refused.
  fill(QStringLiteral("127.0.0.2"), QStringLiteral("7"), QStringLiteral("8401"));
  f.Trigger("actionAddCamera");
  QCOMPARE(f.window->Model()->rowCount(), 3);
  QCOMPARE(f.Text(2, FleetTableModel::Port), QStringLiteral("8401"));
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Ok);
  fill(QStringLiteral("127.0.0.5"), QStringLiteral("7"), QStringLiteral("70000"));
  f.Trigger("actionAddCamera");
  QVERIFY2(ui::FleetMessageBox::LastText().contains(QStringLiteral("port")),
           qPrintable(ui::FleetMessageBox::LastText()));
  QCOMPARE(f.window->Model()->rowCount(), 3);

  f.window->findChild<QTableView*>(QStringLiteral("IDC_CAMERA_TABLE"))->selectRow(0);
  f.Trigger("actionRemove");
  QCOMPARE(f.window->Model()->rowCount(), 2);
  QCOMPARE(f.Text(0, FleetTableModel::Ip), QStringLiteral("127.0.0.3"));
  f.Close();
}

void FleetWindowTest::scanAddsExactlyTheListeningCameras() {
  Fixture f;
  // Of 127.0.0.2..9, only .3, .5 and .6 listen; .5 is in the list already.
  StandInFleet fleet({Absent(), ExpectingNothing(), Absent(), ExpectingNothing(),
                      ExpectingNothing(), Absent(), Absent(), Absent()});
  QVERIFY(f.Open("127.0.0.5,1,old.bin\n"));
  QVERIFY(f.Show(fleet.PortNumber()));
  tt::WhenModal<ui::ScanDialog>([](ui::ScanDialog* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("IDC_SCAN_RANGE"))
        ->setText(QStringLiteral("127.0.0.2-127.0.0.9"));
    dialog->findChild<QComboBox*>(QStringLiteral("IDC_CHANNEL_COMBO"))
        ->setEditText(QStringLiteral("3"));
    dialog->findChild<QLineEdit*>(QStringLiteral("IDC_FIRMWARE_PATH"))
        ->setText(QStringLiteral("/images/R7Z42P_new.bin"));
    dialog->accept();
  });
  QSignalSpy scans(f.window.get(), &FleetWindow::scanEnded);
  f.Trigger("actionScan");
  QTRY_COMPARE_WITH_TIMEOUT(scans.count(), 1, RUN_TIMEOUT_MS);

  QCOMPARE(f.window->Model()->rowCount(), 3);
  const QStringList expected{"127.0.0.5", "127.0.0.3", "127.0.0.6"};
  for (int row = 0; row < 3; ++row) QCOMPARE(f.Text(row, FleetTableModel::Ip), expected.at(row));
  QCOMPARE(f.Text(0, FleetTableModel::File), QStringLiteral("old.bin"));
  for (int row = 1; row < 3; ++row) {
    QCOMPARE(f.Text(row, FleetTableModel::Channel), QStringLiteral("3"));
    QCOMPARE(f.Text(row, FleetTableModel::File), QStringLiteral("R7Z42P_new.bin"));
  }
  f.Close();
}

void FleetWindowTest::actionsSpeakTheDesktopLanguage() {
  // Run under LANG=ko_KR.UTF-8 as its own test too; elsewhere in English.
  const bool korean = QLocale::system().language() == QLocale::Korean;
  Fixture f;
  QCOMPARE(f.Find<QAction>("actionStart")->text(),
           korean ? QStringLiteral("시작(&S)") : QStringLiteral("&Start"));
  // The tool bar shows the text without its mnemonic, in either writing of it.
  QCOMPARE(f.Find<QAction>("actionStart")->iconText(),
           korean ? QStringLiteral("시작") : QStringLiteral("Start"));
  QCOMPARE(f.Find<QAction>("actionAddCamera")->iconText(),
           korean ? QStringLiteral("카메라 추가") : QStringLiteral("Add camera"));
  QCOMPARE(f.window->Model()->headerData(FleetTableModel::State, Qt::Horizontal).toString(),
           korean ? QStringLiteral("상태") : QStringLiteral("State"));
  QVERIFY(f.Open("127.0.0.2,1,a.bin\n"));
  QCOMPARE(f.Text(0, FleetTableModel::State),
           korean ? QStringLiteral("대기") : QStringLiteral("waiting"));
}

void FleetWindowTest::aSecondWindowOpensWhereTheFirstClosed() {
  tt::TempDir lists;
  const std::string one = "127.0.0.2,1,a.bin\n", two = "127.0.0.3,1,a.bin\n127.0.0.4,1,a.bin\n";
  // A Korean folder, a comma and an ampersand: the settings file keeps each path whole.
  const QString north = QString::fromStdString(
      lists.Write("현장/north, R&D.csv", std::vector<std::uint8_t>(one.begin(), one.end())));
  const QString south = QString::fromStdString(
      lists.Write("south.csv", std::vector<std::uint8_t>(two.begin(), two.end())));
  const QRect placement(40, 50, 600, 380);
  {
    Fixture first;
    QVERIFY(first.window->OpenCsv(north));
    QVERIFY(first.window->OpenCsv(south));
    first.window->SetJobs(3);
    first.window->setGeometry(placement);
    QVERIFY(first.Show(18399));
    first.Close();
  }

  Fixture second;
  second.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(second.window.get()));
  QCOMPARE(second.window->geometry(), placement);
  QCOMPARE(second.window->Jobs(), 3);
  QCOMPARE(second.window->Port(), 18399);
  const QString northShown = QString(north).replace(QLatin1Char('&'), QStringLiteral("&&"));
  QCOMPARE(RecentListTexts(second), (QStringList{"&1 " + south, "&2 " + northShown}));
  // Open CSV starts in the folder of the list used last.
  ui::fleetFileDialog()->SetNextFileName(QString());
  second.Trigger("actionOpenCsv");
  QCOMPARE(ui::fleetFileDialog()->LastSuggested(), QFileInfo(south).absolutePath());

  // A recent list opens as Open CSV opens it, and goes to the top.
  second.Find<QMenu>("menuRecentLists")->actions().at(1)->trigger();
  QCOMPARE(second.window->Model()->rowCount(), 1);
  QCOMPARE(RecentListTexts(second), (QStringList{"&1 " + northShown, "&2 " + south}));
  // One gone since: Open's own message, the list kept, and the gone one leaves the menu.
  QVERIFY(QFile::remove(south));
  ui::FleetMessageBox::SetNextAnswer(QMessageBox::Ok);
  second.Find<QMenu>("menuRecentLists")->actions().at(1)->trigger();
  QVERIFY2(ui::FleetMessageBox::LastText().startsWith(south + " cannot be read"),
           qPrintable(ui::FleetMessageBox::LastText()));
  QCOMPARE(second.window->Model()->rowCount(), 1);
  QCOMPARE(RecentListTexts(second), QStringList{"&1 " + northShown});
  second.Close();
}

void FleetWindowTest::theCommandLineCountsForItsStartOnly() {
  FleetSettings().setValue(QString::fromLatin1(ui::JOBS_KEY), 3);
  FleetSettings().setValue(QString::fromLatin1(ui::PORT_KEY), 18399);
  {
    Fixture given;
    ui::FleetArguments arguments;
    arguments.jobs = 16;
    arguments.port = 8400u;
    given.window->StartWith(arguments);
    QCOMPARE(given.window->Jobs(), 16);
    QCOMPARE(given.window->Port(), 8400);
    given.Close();
  }
  Fixture next;
  QCOMPARE(next.window->Jobs(), 3);
  QCOMPARE(next.window->Port(), 18399);
  next.Close();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The windows remember into a folder of the test's own, never the user's settings.
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  ui::InstallFleetTranslations(app);
  FleetWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "fleet_window_test.moc"
