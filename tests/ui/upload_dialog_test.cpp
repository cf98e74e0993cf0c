/*
 * Tests the upload dialog by running it in this process and driving it with keys, clicks, a
 * context menu and the modal boxes it opens. The dialog's pause runs through TestSleeper, which
 * counts pauses, flags overlap and waits on PauseLatch. A test holds the latch with
 * Fixture::DuringThePause so that its own actions land inside a running Load. Loads go to a
 * tt::CameraThread on a loopback port. The checks read what the WhenModal handlers recorded, and
 * cleanup requires every top-level window to be gone after each slot.
 */
#include "ui/qt/upload_dialog.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "modal_helpers.h"
#include "support/camera_thread.h"
#include "support/frames.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/qt/about_dialog.h"
#include "ui/qt/ip_address_control.h"
#include "ui/qt/upload_app.h"

using namespace tessaro;
namespace tt = tessaro::testing;
using tessaro::testing::WhenModal;
using ui::CUploadDialog;

namespace {

// The dialog's pause, as a test holds it: a held pause lasts until the test has acted in it, so
// that what the test does falls inside the pause however slow the machine is. Unheld, a pause
// ends at once.
class PauseLatch {
 public:
  // Hold must come before the Load starts; a pause that begins while held waits in Pause until
  // Release.
  void Hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
  }
  // The flag is cleared under the lock, and the notify comes after unlocking, so the waiter wakes
  // to see m_held false at once.
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_held = false;
    }
    m_changed.notify_all();
  }
  // True only while a Sleep call is inside Pause, which lets a polling timer on another thread
  // know the pause has begun.
  bool Paused() {
    std::lock_guard lock(m_mutex);
    return m_paused;
  }
  // In the pause: waits while held (at most long enough that a broken test still ends).
  void Pause() {
    // wait_for releases the mutex while waiting, so Hold, Release and Paused can still take it
    // during the pause.
    std::unique_lock lock(m_mutex);
    // Set under the lock before waiting, so Paused() cannot see false once Pause has begun.
    m_paused = true;
    // With the latch unheld the predicate is already true and the wait returns at once; held, it
    // ends on Release or after 20 s.
    m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return !m_held; });
    m_paused = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false, m_paused = false;
};

// Counts the pauses and tells two at once, or one of the wrong length, as an overlap.
class TestSleeper final : public platform::Sleeper {
 public:
  // Borrows the fixture's two counters and its latch by reference, so all three must outlive the
  // dialog that owns this sleeper.
  TestSleeper(std::atomic<int>& count, std::atomic<int>& overlap, PauseLatch& latch)
      : m_count(count), m_overlap(overlap), m_latch(latch) {}
  void Sleep(std::chrono::milliseconds duration) override {
    // A pause other than 2000 ms sets overlap to 100, far above any count of concurrent pauses, so
    // a check for 0 fails either way.
    if (duration != std::chrono::milliseconds(2000)) m_overlap = 100;  // wrong pause asked for
    // fetch_add returns the count before this call, so a value above 0 means another Sleep is
    // still inside its pause.
    if (m_running.fetch_add(1) > 0) m_overlap = m_overlap + 1;
    m_latch.Pause();
    m_running.fetch_sub(1);
    // Counted after the pause ends: code running inside the first pause still sees 0.
    m_count++;
  }

 private:
  std::atomic<int>& m_count;
  std::atomic<int>& m_overlap;
  PauseLatch& m_latch;
  // Per-sleeper count of Sleep calls now inside their pause.
  std::atomic<int> m_running{0};
};

// One message box as a WhenModal handler saw it, taken while the box was open, so the checks can
// run after it has closed.
struct SeenBox {
  QMessageBox::Icon icon;
  QString title;
  QString text;
  // The number of buttons on the box, not their kinds.
  int buttons;
};

}  // namespace

// QtTest runs these slots in declaration order and calls cleanup after each one.
class UploadDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void startsBlankWithTheFocusInThePathBox();
  void applicationRunsTheDialogCentredAndEnds();
  void tabOrderFollowsTheTemplate();
  void enterEscAndCloseEndTheDialog_data();
  void enterEscAndCloseEndTheDialog();
  void enterWithTheComboListOpenOnlyClosesTheList();
  void typedChannelIsNeverInsertedIntoTheList();
  void browseReplacesThePathOnOkAndKeepsItOnCancel();
  void realChooserListsFilesWithoutAnExtension();
  void channelComboTakesOnlyWhatFitsItsWidth();
  void controlsAreLaidOutInDialogUnitsOfTheDialogFont();
  void loadSendsTheFrameAndTheBarShows100ThroughThePause();
  void loadMessagesAreModalBoxesWithIconAndCaption_data();
  void loadMessagesAreModalBoxesWithIconAndCaption();
  void clickDuringALoadIsHandledAfterIt();
  void inputMethodTextDuringALoadArrivesAfterIt();
  void closeDuringALoadWaitsForItsEnd();
  void aboutEntryOpensTheAboutBoxEachTime();
  void f1WarnsThatHelpCannotStart();
  void aboutBoxAndWindowShowTheIcon();
  void messageButtonSpeaksTheDesktopLanguage();

 private:
  // The members are destroyed in reverse order, so dialog goes first, and the counters and latch
  // its sleeper refers to are still alive while it is destroyed.
  struct Fixture {
    std::atomic<int> pauses{0};
    std::atomic<int> overlap{0};
    PauseLatch latch;  // outlives the dialog, whose sleeper waits on it
    std::unique_ptr<CUploadDialog> dialog;
    // The camera's port is a free loopback port unless given; false when the window never came.
    [[nodiscard]] bool Open(unsigned port = tt::UnusedLoopbackPort()) {
      // A new dialog per Open; a second Open replaces and destroys the first.
      dialog = std::make_unique<CUploadDialog>();
      // The port and the sleeper are set before open(), so every Load uses them.
      dialog->SetPortForTesting(port);
      dialog->SetSleeperForTesting(std::make_unique<TestSleeper>(pauses, overlap, latch));
      dialog->open();
      // Activating the window explicitly lets the wait below succeed where the platform does not
      // activate new windows on its own.
      QApplication::setActiveWindow(dialog.get());
      return QTest::qWaitForWindowActive(dialog.get());
    }
    // Holds the next pause, does `act` in it on the dialog's thread once `until` holds, then lets
    // the pause end. For what happens while a Load runs its course.
    void DuringThePause(const std::function<void()>& act,
                        const std::function<bool()>& until = [] { return true; }) {
      // Held first, so the very next pause waits even if it begins before the timer first fires.
      latch.Hold();
      auto* timer = new QTimer(dialog.get());
      // The lambda copies act and until, because the std::function references are gone once
      // DuringThePause returns.
      QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act, until] {
        // Polls every 5 ms and does nothing until a pause is running and until() holds; for the
        // reset row, until() holds once the camera connection is gone.
        if (!latch.Paused() || !until()) return;
        timer->stop();
        // Stopped and scheduled for deletion before act, so the action runs once even if act
        // processes events itself.
        timer->deleteLater();
        act();
        // Released after act, so everything act did happened inside the pause.
        latch.Release();
      });
      timer->start(5);
    }
    template <typename W>
    W* Find(const char* name) const {
      // Returns null when no child has that name, and the tests use the result without checking
      // it.
      return dialog->findChild<W*>(QString::fromLatin1(name));
    }
    void TypeAddress(const QString& text) {
      Find<ui::CIpAddressControl>("IDC_CAMERA_ADDRESS")->setFocus();
      // Each key goes to whichever widget has the focus at that moment, so the keys follow the
      // focus if the control moves it between fields.
      for (QChar key : text) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
  };

  // This is the test executable's base name, which the dialog's boxes are expected to show as
  // their caption.
  static QString ExpectedCaption() { return QStringLiteral("upload_dialog_test"); }
};

void UploadDialogTest::cleanup() {
  // No window may outlive its test, shown or hidden.
  const auto left = [] {
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
      names << QString::fromLatin1(widget->metaObject()->className());
    return names.join(QStringLiteral(", "));
  };
  // QTRY_VERIFY2 keeps processing events and retries (up to QtTest's default of 5 s), so widgets
  // freed by deleteLater have time to go.
  QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(left()));
}

void UploadDialogTest::startsBlankWithTheFocusInThePathBox() {
  Fixture f;
  QVERIFY(f.Open());
  CUploadDialog& d = *f.dialog;
  QCOMPARE(d.windowTitle(), QStringLiteral("Tessaro v1.4.1"));
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  QCOMPARE(d.minimumSize(), d.maximumSize());
  QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));

  auto* combo = f.Find<QComboBox>("IDC_CHANNEL_COMBO");
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  QStringList expected;
  for (int i = 1; i <= 32; ++i) expected << QString::number(i);
  QCOMPARE(items, expected);
  // The text is "1" but the index is -1: the edit text is set without any list item being
  // selected.
  QCOMPARE(combo->currentText(), QStringLiteral("1"));
  QCOMPARE(combo->currentIndex(), -1);

  QVERIFY(f.Find<ui::CIpAddressControl>("IDC_CAMERA_ADDRESS")->IsBlank());
  QVERIFY(f.Find<QLineEdit>("IDC_FIRMWARE_PATH")->text().isEmpty());
  auto* bar = f.Find<QProgressBar>("IDC_UPLOAD_PROGRESS");
  QCOMPARE(bar->value(), 0);
  QCOMPARE(bar->minimum(), 0);
  QCOMPARE(bar->maximum(), 100);
  QVERIFY(!bar->isTextVisible());
  QCOMPARE(QApplication::focusWidget(), f.Find<QLineEdit>("IDC_FIRMWARE_PATH"));
  // Load is not the default button, so Enter in a field ends the dialog instead of starting a
  // Load.
  QVERIFY(!f.Find<QPushButton>("IDC_LOAD_FIRMWARE")->isDefault());
  QCOMPARE(f.Find<QPushButton>("IDC_LOAD_FIRMWARE")->text(), QStringLiteral("Load"));
  QCOMPARE(f.Find<QPushButton>("IDC_BROWSE_FIRMWARE")->text(), QStringLiteral("..."));
  QCOMPARE(f.Find<QLabel>("IDC_CHANNEL_LABEL")->text(), QStringLiteral("Channel"));
  d.reject();
}

void UploadDialogTest::applicationRunsTheDialogCentredAndEnds() {
  QRect geometry;
  // Registered with no parent, so it catches the top-level dialog that InitInstance opens itself;
  // Escape ends it so InitInstance can return.
  WhenModal<CUploadDialog>([&](CUploadDialog* dialog) {
    geometry = dialog->frameGeometry();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  auto* app = static_cast<ui::CUploadApp*>(qApp);
  // The geometry was recorded while InitInstance ran, and InitInstance must then report false.
  QCOMPARE(app->InitInstance(), false);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // One pixel of slack absorbs the integer halving of an odd width or height when the centres are
  // taken.
  QVERIFY2(qAbs(geometry.center().x() - screen.center().x()) <= 1 &&
               qAbs(geometry.center().y() - screen.center().y()) <= 1,
           "the dialog is not centred on the screen");
}

void UploadDialogTest::tabOrderFollowsTheTemplate() {
  Fixture f;
  QVERIFY(f.Open());
  QStringList visited;
  // Five Tabs starting from the path box come back round to it, so the last name expected is the
  // path box.
  for (int step = 0; step < 5; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // The address fields belong to the address control.
    if (qobject_cast<ui::CIpAddressControl*>(focus->parentWidget())) focus = focus->parentWidget();
    visited << focus->objectName();
  }
  QCOMPARE(visited, (QStringList{"IDC_BROWSE_FIRMWARE", "IDC_LOAD_FIRMWARE", "IDC_CHANNEL_COMBO",
                                 "IDC_CAMERA_ADDRESS", "IDC_FIRMWARE_PATH"}));

  // The address control is left by Tab and Shift+Tab from whichever field holds the focus.
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  // QtTest sends Shift+Tab as Key_Backtab with the Shift modifier, as a keyboard would.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("IDC_CHANNEL_COMBO"));
  // A shorter address, so Tab is tried from the field where this typing leaves the focus.
  f.TypeAddress(QStringLiteral("1.2.3"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("IDC_FIRMWARE_PATH"));
  f.dialog->reject();
}

void UploadDialogTest::enterEscAndCloseEndTheDialog_data() {
  // Results are 1 for OK and 2 for Cancel; 2 is not QDialog::Rejected, which is 0.
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");  // 0: the window's close request
  QTest::addColumn<int>("result");

  QTest::newRow("Enter in path box is OK") << "IDC_FIRMWARE_PATH" << int(Qt::Key_Return) << 1;
  QTest::newRow("keypad Enter in combo is OK") << "IDC_CHANNEL_COMBO" << int(Qt::Key_Enter) << 1;
  QTest::newRow("Enter in address is OK") << "IDC_CAMERA_ADDRESS" << int(Qt::Key_Return) << 1;
  QTest::newRow("Esc is Cancel") << "IDC_FIRMWARE_PATH" << int(Qt::Key_Escape) << 2;
  QTest::newRow("Esc on a button is Cancel") << "IDC_LOAD_FIRMWARE" << int(Qt::Key_Escape) << 2;
  // The key 0 makes the test call close() in place of a key press.
  QTest::newRow("close box is Cancel") << "IDC_FIRMWARE_PATH" << 0 << 2;
}

void UploadDialogTest::enterEscAndCloseEndTheDialog() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, result);
  Fixture f;
  QVERIFY(f.Open());
  // Set by object name, so each row starts from the widget it names.
  f.dialog->findChild<QWidget*>(focus)->setFocus();
  QSignalSpy finished(f.dialog.get(), &QDialog::finished);
  if (key == 0)
    f.dialog->close();
  else
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  // Exactly one finished signal: each key or close ends the dialog once.
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), result);
  // The Enter rows also show that ending the dialog never starts a Load.
  QCOMPARE(f.pauses.load(), 0);  // no Load ran
}

void UploadDialogTest::enterWithTheComboListOpenOnlyClosesTheList() {
  Fixture f;
  QVERIFY(f.Open());
  auto* combo = f.Find<QComboBox>("IDC_CHANNEL_COMBO");
  combo->setFocus();
  // QTRY waits because the list can appear only after events have been processed.
  combo->showPopup();
  QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
  QTest::keyClick(combo->view(), Qt::Key_Down);
  // Sent to the list view: Return picks the item and closes the list, and the dialog must not see
  // it.
  QTest::keyClick(combo->view(), Qt::Key_Return);
  QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  QVERIFY(f.dialog->isVisible());
  // result() 0 means the dialog has not finished.
  QCOMPARE(f.dialog->result(), 0);
  f.dialog->reject();
}

void UploadDialogTest::typedChannelIsNeverInsertedIntoTheList() {
  Fixture f;
  QVERIFY(f.Open());
  auto* combo = f.Find<QComboBox>("IDC_CHANNEL_COMBO");
  combo->setFocus();
  combo->lineEdit()->selectAll();
  // Typed over the selected "1", so the edit holds "7F" when Return ends the dialog with OK.
  QTest::keyClicks(combo, QStringLiteral("7F"));
  QTest::keyClick(combo, Qt::Key_Return);
  // Still the 32 starting items: the typed text did not become item 33.
  QCOMPARE(combo->count(), 32);
  QCOMPARE(combo->findText(QStringLiteral("7F")), -1);
  // There is no reject here, because Return already ended the dialog.
  QCOMPARE(f.dialog->result(), 1);
}

void UploadDialogTest::browseReplacesThePathOnOkAndKeepsItOnCancel() {
  tt::TempDir dir;
  // Camera images often have no extension.
  const QString chosen = QString::fromStdString(dir.Write("R7Z42P_fw", {1, 2, 3}));
  Fixture f;
  QVERIFY(f.Open());
  auto* path = f.Find<QLineEdit>("IDC_FIRMWARE_PATH");
  auto* browse = f.Find<QPushButton>("IDC_BROWSE_FIRMWARE");
  path->setText(QStringLiteral("typed by hand"));

  QWidget* chooserParent = nullptr;
  // The test chooser stands in for the file dialog; an empty string is how a cancel is reported.
  f.dialog->SetFirmwareChooserForTesting([&](QWidget* parent) {
    chooserParent = parent;
    return QString();  // cancelled
  });
  QTest::mouseClick(browse, Qt::LeftButton);
  QCOMPARE(path->text(), QStringLiteral("typed by hand"));
  // The chooser receives the dialog as its parent.
  QCOMPARE(chooserParent, f.dialog.get());

  // A non-empty result replaces the hand-typed path.
  f.dialog->SetFirmwareChooserForTesting([&](QWidget*) { return chosen; });
  QTest::mouseClick(browse, Qt::LeftButton);
  QCOMPARE(path->text(), chosen);
  f.dialog->reject();
}

void UploadDialogTest::realChooserListsFilesWithoutAnExtension() {
  QStringList filters;
  bool existingOnly = false;
  // Rejecting in the handler makes BrowseForFirmware return the empty string checked below.
  WhenModal<QFileDialog>([&](QFileDialog* chooser) {
    filters = chooser->nameFilters();
    // ExistingFile mode means only files that already exist can be chosen.
    existingOnly = chooser->fileMode() == QFileDialog::ExistingFile;
    chooser->reject();
  });
  QCOMPARE(ui::BrowseForFirmware(nullptr), QString());
  QCOMPARE(filters.size(), 1);
  QVERIFY(existingOnly);
  // The patterns stand in parentheses after the filter's name.
  const QString patterns = filters[0].section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
  bool listsDotless = false;
  // Each pattern is turned into a regular expression by wildcard rules; one match is enough.
  for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    listsDotless =
        listsDotless || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                            .match(QStringLiteral("R7Z42P_fw"))
                            .hasMatch();
  // The filter text goes into the failure message so the patterns it held can be seen.
  QVERIFY2(listsDotless, qPrintable(filters[0]));
}

void UploadDialogTest::controlsAreLaidOutInDialogUnitsOfTheDialogFont() {
  // With a font 6 pixels wide on average and 12 high, a dialog unit is 1.5 by 1.5 pixels.
  const ui::DialogBaseUnits known{6, 12};
  // Traced: 74, 72, 88 and 16 times 1.5 give 111, 108, 132 and 24.
  QCOMPARE(ui::DialogUnitsToPixels({74, 72, 88, 16}, known), QRect(111, 108, 132, 24));
  // 49×1.5 = 73.5 gives 74, 11×1.5 = 16.5 gives 17, and 15×1.5 = 22.5 gives 23, so halves round
  // up.
  QCOMPARE(ui::DialogUnitsToPixels({49, 11, 100, 15}, known), QRect(74, 17, 150, 23));
  // 231×1.5 = 346.5 rounds up to 347, and 116×1.5 = 174 exactly.
  QCOMPARE(ui::DialogUnitsToPixels(231, 116, known), QSize(347, 174));

  Fixture f;
  QVERIFY(f.Open());
  // The units come from the dialog's own font, so the geometry checks below hold whatever font the
  // platform supplies.
  const ui::DialogBaseUnits units = f.dialog->BaseUnits();
  QCOMPARE(units.charHeight, QFontMetrics(f.dialog->font()).height());
  QVERIFY(units.averageCharWidth > 0);
  // A control's real geometry must equal its dialog-unit rectangle converted with those units.
  QCOMPARE(f.Find<QPushButton>("IDC_LOAD_FIRMWARE")->geometry(),
           ui::DialogUnitsToPixels({74, 72, 88, 16}, units));
  QCOMPARE(f.Find<QProgressBar>("IDC_UPLOAD_PROGRESS")->geometry(),
           ui::DialogUnitsToPixels({16, 92, 199, 12}, units));
  QCOMPARE(f.dialog->size(), ui::DialogUnitsToPixels(231, 116, units));
  QCOMPARE(f.dialog->font().pointSize(), 9);
  f.dialog->reject();
}

void UploadDialogTest::loadSendsTheFrameAndTheBarShows100ThroughThePause() {
  tt::TempDir dir;
  // 200000 pattern bytes, far more than a single write would carry.
  auto file = tt::PatternBytes(200000);
  const QString path = QString::fromStdString(dir.Write("R7Z42WRS_fw.bin", file));
  tt::CameraThread camera;
  Fixture f;
  QVERIFY(f.Open(camera.Port()));
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  f.Find<QLineEdit>("IDC_FIRMWARE_PATH")->setText(path);
  // The channel is given as edit text, with no list item selected.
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
  // One Load makes one pause.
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

void UploadDialogTest::loadMessagesAreModalBoxesWithIconAndCaption_data() {
  QTest::addColumn<QString>("fileName");
  // Row 0 is the default camera; rows 1 and 2 set a reset point and small receive buffers in the
  // behaviour below.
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

void UploadDialogTest::loadMessagesAreModalBoxesWithIconAndCaption() {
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
  if (camera == 2)
    f.DuringThePause([] {}, [&] { return !tt::ConnectedTo(cameraThread.Port()); });
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  f.Find<QLineEdit>("IDC_FIRMWARE_PATH")->setText(path);

  std::vector<SeenBox> seen;
  bool dialogBlocked = false;
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        // Every box is recorded, so a second message shows up as a size of 2.
        seen.push_back({box->icon(), box->windowTitle(), box->text(), int(box->buttons().size())});
        // The box must be the active modal widget and be parented to the dialog, so the dialog is
        // blocked while the message shows.
        dialogBlocked =
            QApplication::activeModalWidget() == box && box->parentWidget() == f.dialog.get();
        // Return dismisses the box so the Load can finish and the click can return.
        QTest::keyClick(box, Qt::Key_Return);
      },
      f.dialog.get());
  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  cameraThread.Report();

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

void UploadDialogTest::clickDuringALoadIsHandledAfterIt() {
  tt::TempDir dir;
  const QString path = QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(1000)));
  tt::CameraThread camera;
  Fixture f;
  QVERIFY(f.Open(camera.Port()));
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  // 1000 bytes is a small file, so the Load spends its time in the pause, where the test acts.
  f.Find<QLineEdit>("IDC_FIRMWARE_PATH")->setText(path);
  auto* load = f.Find<QPushButton>("IDC_LOAD_FIRMWARE");

  int pausesWhenClicked = -1;
  f.DuringThePause([&] {
    // TestSleeper counts a pause only when it ends, so inside the first pause this reads 0.
    pausesWhenClicked = f.pauses.load();
    QTest::mouseClick(load, Qt::LeftButton);  // held: the first Load is still in its pause
  });
  // Starts the first Load; the click inside the pause is the second one.
  QTest::mouseClick(load, Qt::LeftButton);
  QCOMPARE(pausesWhenClicked, 0);
  // By the time the first click returns, the first Load has left its pause.
  QCOMPARE(f.pauses.load(), 1);
  camera.Report();
  // The held click now starts a second Load (no camera listens any more: nothing is shown).
  QTRY_COMPARE(f.pauses.load(), 2);
  QTRY_VERIFY(!f.dialog->IsLoadRunning());
  // The second pause never ran alongside the first.
  QCOMPARE(f.overlap.load(), 0);
  f.dialog->reject();
}

void UploadDialogTest::closeDuringALoadWaitsForItsEnd() {
  tt::TempDir dir;
  Fixture f;
  QVERIFY(f.Open(tt::UnusedLoopbackPort()));  // refused: silent
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  f.Find<QLineEdit>("IDC_FIRMWARE_PATH")
      ->setText(QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(10))));
  QSignalSpy finished(f.dialog.get(), &QDialog::finished);
  bool stillOpenAfterClose = false;
  f.DuringThePause([&] {
    // Asked to close while the Load is still in its pause.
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

void UploadDialogTest::aboutEntryOpensTheAboutBoxEachTime() {
  Fixture f;
  QVERIFY(f.Open());
  // Two rounds: the entry must open the box again after it was closed, once with Return and once
  // with Escape.
  for (int round = 0; round < 2; ++round) {
    QString caption, version, notice;
    bool okFocusedAndDefault = false;
    QStringList menuTexts;
    // A fresh timer for each round, parented to the dialog; it polls every 10 ms because the menu
    // exists only while the right-click is being handled.
    auto* popupTimer = new QTimer(f.dialog.get());
    connect(popupTimer, &QTimer::timeout, popupTimer, [&, popupTimer] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      popupTimer->stop();
      for (QAction* action : menu->actions())
        menuTexts << (action->isSeparator() ? "-" : action->text());
      // Registered before the entry is triggered, so the handler is in place when the About box
      // opens.
      WhenModal<ui::CAboutDialog>(
          [&](ui::CAboutDialog* about) {
            caption = about->windowTitle();
            version = about->findChild<QLabel*>("IDC_VERSION_TEXT")->text();
            notice = about->findChild<QLabel*>("IDC_NOTICE_TEXT")->text();
            auto* ok = about->findChild<QPushButton*>("IDOK");
            okFocusedAndDefault =
                ok->isDefault() && QApplication::focusWidget() == ok && ok->text() == "확인";
            QTest::keyClick(about, round == 0 ? Qt::Key_Return : Qt::Key_Escape);
          },
          f.dialog.get());
      // The last action is taken as the About entry, matching the last item of the expected list.
      menu->actions().last()->trigger();
      menu->close();
    });
    popupTimer->start(10);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 f.dialog->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers the event at once, so the checks below run after its handling, menu and
    // About box included, has returned.
    QApplication::sendEvent(f.dialog.get(), &rightClick);

    QCOMPARE(menuTexts, (QStringList{"-", "Tessaro 정보..."}));
    QCOMPARE(caption, QStringLiteral("Mirelto 정보"));
    QCOMPARE(version, QStringLiteral("Tessaro 버전 1.4.0"));
    QVERIFY(!notice.isEmpty());
    QVERIFY(okFocusedAndDefault);
  }
  f.dialog->reject();
}

void UploadDialogTest::f1WarnsThatHelpCannotStart() {
  Fixture f;
  QVERIFY(f.Open());
  QStringList texts;
  // Starts as NoIcon, so a box that never appeared fails the Warning check.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        texts << box->text() << box->windowTitle();
        icon = box->icon();
        box->accept();
      },
      f.dialog.get());
  // F1 goes to the widget holding the focus, which is the path box after Open.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  QCOMPARE(texts, (QStringList{"도움말 시작 실패.", ExpectedCaption()}));
  QCOMPARE(icon, QMessageBox::Warning);

  // The About box is opened directly rather than from the menu, so F1 inside it can be checked;
  // the expected box is parented to it.
  ui::CAboutDialog about(f.dialog.get());
  about.open();
  QVERIFY(QTest::qWaitForWindowActive(&about));
  texts.clear();
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        texts << box->text();
        box->accept();
      },
      &about);
  QTest::keyClick(&about, Qt::Key_F1);
  QCOMPARE(texts, (QStringList{"도움말 시작 실패."}));
  // Both are rejected so that cleanup finds no window left.
  about.reject();
  f.dialog->reject();
}

void UploadDialogTest::channelComboTakesOnlyWhatFitsItsWidth() {
  Fixture f;
  QVERIFY(f.Open());
  auto* combo = f.Find<QComboBox>("IDC_CHANNEL_COMBO");
  QLineEdit* edit = combo->lineEdit();
  combo->setFocus();
  edit->selectAll();
  // 19 digits, more than the edit can show; typing must stop at a prefix of 2 to 18 characters
  // whose drawn width fits the edit.
  QTest::keyClicks(edit, QStringLiteral("1234567890123456789"));
  const QString typed = edit->text();
  QVERIFY2(typed.size() >= 2 && typed.size() < 19, qPrintable(typed));
  QVERIFY(QStringLiteral("1234567890123456789").startsWith(typed));
  // The kept text must fit in the edit's contents rectangle at its font.
  QVERIFY(edit->fontMetrics().horizontalAdvance(typed) <= edit->contentsRect().width());

  // Pasting keeps to the same width.
  edit->clear();
  QApplication::clipboard()->setText(QStringLiteral("ABCDEFABCDEFABCDEF"));
  // The 18 pasted letters must also be cut to fewer than 18.
  edit->paste();
  QVERIFY2(edit->text().size() < 18, qPrintable(edit->text()));
  f.dialog->reject();
}

void UploadDialogTest::inputMethodTextDuringALoadArrivesAfterIt() {
  tt::TempDir dir;
  const QString path = QString::fromStdString(dir.Write("R7Z42P_fw.bin", tt::PatternBytes(1000)));
  tt::CameraThread camera;
  Fixture f;
  QVERIFY(f.Open(camera.Port()));
  f.TypeAddress(QStringLiteral("127.0.0.1"));
  auto* edit = f.Find<QLineEdit>("IDC_FIRMWARE_PATH");
  edit->setText(path);
  edit->setFocus();
  // The cursor goes to the end with no selection, so committed text is appended to the path.
  edit->end(false);

  QString textDuringLoad;
  f.DuringThePause([&] {
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("한글"));
    // A commit string stands in for text finished in an input method.
    QApplication::sendEvent(edit, &commit);
    textDuringLoad = edit->text();
  });
  QTest::mouseClick(f.Find<QPushButton>("IDC_LOAD_FIRMWARE"), Qt::LeftButton);
  camera.Report();

  // While the Load ran the text was unchanged.
  QCOMPARE(textDuringLoad, path);
  // QTRY, because the committed text is applied only after the Load ends.
  QTRY_COMPARE(edit->text(), path + QStringLiteral("한글"));
  f.dialog->reject();
}

void UploadDialogTest::aboutBoxAndWindowShowTheIcon() {
  Fixture f;
  QVERIFY(f.Open());
  QVERIFY(!f.dialog->windowIcon().isNull());
  // A non-null icon could still have no 16-pixel rendering; asking for one checks the small size.
  QVERIFY(!f.dialog->windowIcon().pixmap(16, 16).isNull());
  ui::CAboutDialog about(f.dialog.get());
  auto* icon = about.findChild<QLabel*>(QStringLiteral("IDI_APP_ICON"));
  QVERIFY(icon != nullptr);
  const QPixmap picture = icon->pixmap();
  QVERIFY(!picture.isNull());
  // The About box's picture must be 32 by 32.
  QCOMPARE(picture.size(), QSize(32, 32));
  QVERIFY(!about.windowIcon().isNull());
  f.dialog->reject();
}

void UploadDialogTest::messageButtonSpeaksTheDesktopLanguage() {
  // Run under LANG=ko_KR.UTF-8 as its own test too; elsewhere the locale's own word.
  const QString expected = QLocale::system().language() == QLocale::Korean
                               ? QStringLiteral("확인")
                               : QCoreApplication::translate("QPlatformTheme", "OK");
  Fixture f;
  QVERIFY(f.Open());
  QStringList buttonTexts;
  // Starts true, so a box with no buttons fails the icon check.
  bool buttonHasIcon = true;
  WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
          // Ampersands mark mnemonics and are removed before the word is compared.
          buttonTexts << button->text().remove(QLatin1Char('&'));
          // Overwritten for each button, so with the single button expected it reflects that
          // button.
          buttonHasIcon = !button->icon().isNull();
        }
        box->accept();
      },
      f.dialog.get());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  // Exactly one button, labelled in the desktop's language.
  QCOMPARE(buttonTexts, QStringList{expected});
  QVERIFY(!buttonHasIcon);
  f.dialog->reject();
}

int main(int argc, char** argv) {
  // The application object is created first, because widgets need it, and it is the qApp that
  // InitInstance is called on.
  tessaro::ui::CUploadApp app(argc, argv);
  UploadDialogTest test;
  // qExec takes the command line, so single slots or data rows can be chosen from it.
  return QTest::qExec(&test, argc, argv);
}

#include "upload_dialog_test.moc"
