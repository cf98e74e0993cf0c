// The About box, F1 and the desktop's language.

#include "upload_dialog_fixture.h"

using namespace tessaro;
namespace tt = tessaro::testing;
using tt::WhenModal;
using tt::dialog::ExpectedCaption;
using tt::dialog::Fixture;

class UploadDialogAboutTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls cleanup after every test function, so each test must end its dialog and any box
  // it opened.
  void cleanup() { tt::RequireNoWindowLeft(); }

  void aboutEntryOpensTheAboutBoxEachTime();
  void f1WarnsThatHelpCannotStart();
  void aboutBoxAndWindowShowTheIcon();
  void messageButtonSpeaksTheDesktopLanguage();
};

void UploadDialogAboutTest::aboutEntryOpensTheAboutBoxEachTime() {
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
      // A separator is recorded as "-", so the expected list shows the menu's shape.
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
            // Default, holding the focus and carrying the Korean label: all three are folded into
            // one flag for the check after the menu closes.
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

void UploadDialogAboutTest::f1WarnsThatHelpCannotStart() {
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
  about.reject();
  f.dialog->reject();
}

void UploadDialogAboutTest::aboutBoxAndWindowShowTheIcon() {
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

void UploadDialogAboutTest::messageButtonSpeaksTheDesktopLanguage() {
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
  // The application object is created first, because widgets need it; qExec then runs the slots in
  // declaration order.
  tessaro::ui::CUploadApp app(argc, argv);
  UploadDialogAboutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "upload_dialog_about_test.moc"
