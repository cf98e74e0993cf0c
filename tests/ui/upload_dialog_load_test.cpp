// A Load against a stand-in camera: the frame, the bar, the messages, and what the operator does
// while it runs.

#include "upload_dialog_fixture.h"

using namespace tessaro;
namespace tt = tessaro::testing;
using tt::WhenModal;
using tt::dialog::ExpectedCaption;
using tt::dialog::Fixture;
using tt::dialog::SeenBox;

class UploadDialogLoadTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls cleanup after every test function, so each test must end its dialog and any box
  // it opened.
  void cleanup() { tt::RequireNoWindowLeft(); }

  void loadSendsTheFrameAndTheBarShows100ThroughThePause();
  void loadMessagesAreModalBoxesWithIconAndCaption_data();
  void loadMessagesAreModalBoxesWithIconAndCaption();
  void clickDuringALoadIsHandledAfterIt();
  void inputMethodTextDuringALoadArrivesAfterIt();
  void closeDuringALoadWaitsForItsEnd();
};

void UploadDialogLoadTest::loadSendsTheFrameAndTheBarShows100ThroughThePause() {
  tt::TempDir dir;
  // 200000 pattern bytes, far more than a single write would carry.
  auto file = tt::PatternBytes(200000);
  const QString path = QString::fromStdString(dir.Write("R7Z42WRS_fw.bin", file));
  tt::CameraThread camera;
  Fixture f;
  // OpenFor opens on the camera's port and fills in the loopback address and the path.
  QVERIFY(f.OpenFor(camera.Port(), path));
  f.Find<QComboBox>("IDC_CHANNEL_COMBO")->setEditText(QStringLiteral("10"));
  auto* bar = f.Find<QProgressBar>("IDC_UPLOAD_PROGRESS");
  // The spy records every value the bar takes, in order.
  QSignalSpy values(bar, &QProgressBar::valueChanged);

  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  tools::ConnectionReport report = camera.Report();

  // The camera must have received exactly the frame ExpectedFrame builds from these values and the
  // file, and then seen the dialog close the connection.
  QVERIFY(report.bytes == tt::ExpectedFrame(0x10, 0x03, file));
  QVERIFY(report.peerClosed);
  QCOMPARE(f.pauses.load(), 1);
  QVERIFY(values.count() >= 2);
  // The next-to-last value is 100, which the bar shows through the pause; the last is 0, the reset
  // after it.
  QCOMPARE(values.at(values.count() - 2).at(0).toInt(), 100);
  QCOMPARE(values.last().at(0).toInt(), 0);
  // Any overlap means two pauses ran at once or a pause asked for other than 2000 ms.
  QCOMPARE(f.overlap.load(), 0);
  f.dialog->reject();
}

void UploadDialogLoadTest::loadMessagesAreModalBoxesWithIconAndCaption_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<int>("camera");  // 0 reads all, 1 resets mid-frame, 2 resets unread in the pause
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("text");  // {PATH} stands for the path

  QTest::newRow("no marker") << "plain.bin" << 0 << int(QMessageBox::Warning)
                             << "Please select Camera Firmware!!";
  QTest::newRow("cannot open") << "R7Z42P_missing.bin" << 0 << int(QMessageBox::Critical)
                               << "Can't Open  {PATH}";
  QTest::newRow("connection lost")
      << "R7Z42P_fw.bin" << 1 << int(QMessageBox::Warning) << "Network connection is closed.";
  // Every write succeeded (8000 bytes fit the send buffer), yet the camera never had the frame.
  QTest::newRow("reset with the frame unacknowledged")
      << "R7Z42P_small.bin" << 2 << int(QMessageBox::Warning) << "Network connection is closed.";
}

void UploadDialogLoadTest::loadMessagesAreModalBoxesWithIconAndCaption() {
  QFETCH(QString, fileName);
  QFETCH(int, camera);
  QFETCH(int, icon);
  QFETCH(QString, text);
  tt::TempDir dir;
  // All three files exist in every row; the "cannot open" row names a file that is never written.
  dir.Write("R7Z42P_fw.bin", tt::PatternBytes(2'000'000));
  dir.Write("R7Z42P_small.bin", tt::PatternBytes(8000));
  dir.Write("plain.bin", tt::PatternBytes(10));
  const QString path = QString::fromStdString((dir.Path() / fileName.toStdString()).string());
  tools::CamSimBehaviour behaviour;
  // Designated initializers set only the named fields; the others keep their default values.
  if (camera == 1) behaviour = {.resetAfter = 100000, .receiveBuffer = 4096};
  if (camera == 2)
    behaviour = {.resetAfter = 0, .stall = std::chrono::milliseconds(600), .receiveBuffer = 1024};
  tt::CameraThread cameraThread(behaviour);
  Fixture f;
  QVERIFY(f.Open(cameraThread.Port()));
  // The camera that takes the frame but resets before acknowledging it does so in the pause.
  if (camera == 2) f.DuringThePause([] {}, [&] { return !tt::ConnectedTo(cameraThread.Port()); });
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  f.Find<QLineEdit>("IDC_FIRMWARE_PATH")->setText(path);

  std::vector<SeenBox> seen;
  bool dialogBlocked = false;
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        seen.push_back({box->icon(), box->windowTitle(), box->text(), int(box->buttons().size())});
        // The box must be the active modal widget and be parented to the dialog, so the dialog is
        // blocked while the message shows.
        dialogBlocked =
            QApplication::activeModalWidget() == box && box->parentWidget() == f.dialog.get();
        QTest::keyClick(box, Qt::Key_Return);
      },
      f.dialog.get());
  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  cameraThread.Report();

  // Every box is recorded, so a second message would show up as a size of 2.
  QCOMPARE(seen.size(), std::size_t{1});
  QCOMPARE(int(seen[0].icon), icon);
  QCOMPARE(seen[0].title, ExpectedCaption());
  // {PATH} is replaced by the full path; the rest of the text must match exactly.
  QCOMPARE(seen[0].text, QString(text).replace(QStringLiteral("{PATH}"), path));
  QCOMPARE(seen[0].buttons, 1);
  QVERIFY(dialogBlocked);
  // After a failed Load the bar is back at 0.
  QCOMPARE(f.Find<QProgressBar>("IDC_UPLOAD_PROGRESS")->value(), 0);
  f.dialog->reject();
}

void UploadDialogLoadTest::clickDuringALoadIsHandledAfterIt() {
  tt::TempDir dir;
  const QString path = QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(1000)));
  tt::CameraThread camera;
  Fixture f;
  QVERIFY(f.OpenFor(camera.Port(), path));
  auto* load = f.Find<QPushButton>("IDC_LOAD_FIRMWARE");

  int pausesWhenClicked = -1;
  f.DuringThePause([&] {
    // TestSleeper counts a pause only when it ends, so inside the first pause this reads 0.
    pausesWhenClicked = f.pauses.load();
    QTest::mouseClick(load, Qt::LeftButton);  // held: the first Load is still in its pause
  });
  QTest::mouseClick(load, Qt::LeftButton);
  QCOMPARE(pausesWhenClicked, 0);
  // By the time the first click returns, the first Load has left its pause.
  QCOMPARE(f.pauses.load(), 1);
  camera.Report();
  // The held click now starts a second Load (no camera listens any more: nothing is shown).
  QTRY_COMPARE(f.pauses.load(), 2);
  QTRY_VERIFY(!f.dialog->IsLoadRunning());
  QCOMPARE(f.overlap.load(), 0);
  f.dialog->reject();
}

void UploadDialogLoadTest::inputMethodTextDuringALoadArrivesAfterIt() {
  tt::TempDir dir;
  const QString path = QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(1000)));
  tt::CameraThread camera;
  Fixture f;
  QVERIFY(f.OpenFor(camera.Port(), path));
  auto* edit = f.Find<QLineEdit>("IDC_FIRMWARE_PATH");
  edit->setFocus();
  // The cursor goes to the end with no selection, so committed text is appended to the path.
  edit->end(false);

  QString textDuringLoad;
  f.DuringThePause([&] {
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("한글"));
    QApplication::sendEvent(edit, &commit);
    textDuringLoad = edit->text();
  });
  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  camera.Report();

  QCOMPARE(textDuringLoad, path);
  // QTRY, because the committed text is applied only after the Load ends.
  QTRY_COMPARE(edit->text(), path + QStringLiteral("한글"));
  f.dialog->reject();
}

void UploadDialogLoadTest::closeDuringALoadWaitsForItsEnd() {
  tt::TempDir dir;
  Fixture f;
  // Nothing listens: the connect is refused, silently.
  QVERIFY(f.OpenFor(tt::UnusedLoopbackPort(),
                    QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(10)))));
  QSignalSpy finished(f.dialog.get(), &QDialog::finished);
  bool stillOpenAfterClose = false;
  f.DuringThePause([&] {
    f.dialog->close();
    stillOpenAfterClose = f.dialog->isVisible();
  });
  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  // The close request did not hide the dialog while the Load was running.
  QVERIFY(stillOpenAfterClose);
  QCOMPARE(f.pauses.load(), 1);
  QCOMPARE(finished.count(), 1);
  // One finish with 2 (Cancel), after the Load; no reject follows because the dialog has already
  // finished.
  QCOMPARE(finished.at(0).at(0).toInt(), 2);
}

int main(int argc, char** argv) {
  tessaro::ui::CUploadApp app(argc, argv);
  UploadDialogLoadTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "upload_dialog_load_test.moc"
