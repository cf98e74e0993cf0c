// What the dialog shows and how keys, Tab and the chooser move through it.

#include "upload_dialog_fixture.h"

using namespace tessaro;
namespace tt = tessaro::testing;
using tt::WhenModal;
using tt::dialog::Fixture;
using ui::CUploadDialog;

class UploadDialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls cleanup after every test function, so each test must end its dialog and any box
  // it opened.
  void cleanup() { tt::RequireNoWindowLeft(); }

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
};

void UploadDialogLayoutTest::startsBlankWithTheFocusInThePathBox() {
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

void UploadDialogLayoutTest::applicationRunsTheDialogCentredAndEnds() {
  QRect geometry;
  // Registered with no parent, so it catches the top-level dialog that InitInstance opens; Escape
  // ends it so InitInstance can return.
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

void UploadDialogLayoutTest::tabOrderFollowsTheTemplate() {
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

void UploadDialogLayoutTest::enterEscAndCloseEndTheDialog_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");  // 0: the window's close request
  // Results are 1 for OK and 2 for Cancel; 2 is not QDialog::Rejected, which is 0.
  QTest::addColumn<int>("result");

  QTest::newRow("Enter in path box is OK") << "IDC_FIRMWARE_PATH" << int(Qt::Key_Return) << 1;
  QTest::newRow("keypad Enter in combo is OK") << "IDC_CHANNEL_COMBO" << int(Qt::Key_Enter) << 1;
  QTest::newRow("Enter in address is OK") << "IDC_CAMERA_ADDRESS" << int(Qt::Key_Return) << 1;
  QTest::newRow("Esc is Cancel") << "IDC_FIRMWARE_PATH" << int(Qt::Key_Escape) << 2;
  QTest::newRow("Esc on a button is Cancel") << "IDC_LOAD_FIRMWARE" << int(Qt::Key_Escape) << 2;
  // The key 0 makes the test call close() in place of a key press.
  QTest::newRow("close box is Cancel") << "IDC_FIRMWARE_PATH" << 0 << 2;
}

void UploadDialogLayoutTest::enterEscAndCloseEndTheDialog() {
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

void UploadDialogLayoutTest::enterWithTheComboListOpenOnlyClosesTheList() {
  Fixture f;
  QVERIFY(f.Open());
  auto* combo = f.Find<QComboBox>("IDC_CHANNEL_COMBO");
  combo->setFocus();
  combo->showPopup();
  // QTRY waits because the list can appear only after events have been processed.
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

void UploadDialogLayoutTest::typedChannelIsNeverInsertedIntoTheList() {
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

void UploadDialogLayoutTest::browseReplacesThePathOnOkAndKeepsItOnCancel() {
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

void UploadDialogLayoutTest::realChooserListsFilesWithoutAnExtension() {
  QStringList filters;
  bool existingOnly = false;
  // Rejecting in the handler makes BrowseForFirmware return the empty string checked below.
  WhenModal<QFileDialog>([&](QFileDialog* chooser) {
    filters = chooser->nameFilters();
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
  QVERIFY2(listsDotless, qPrintable(filters[0]));
}

void UploadDialogLayoutTest::channelComboTakesOnlyWhatFitsItsWidth() {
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
  QVERIFY(edit->fontMetrics().horizontalAdvance(typed) <= edit->contentsRect().width());

  // Pasting keeps to the same width.
  edit->clear();
  QApplication::clipboard()->setText(QStringLiteral("ABCDEFABCDEFABCDEF"));
  edit->paste();
  // The 18 pasted letters must also be cut to fewer than 18.
  QVERIFY2(edit->text().size() < 18, qPrintable(edit->text()));
  f.dialog->reject();
}

void UploadDialogLayoutTest::controlsAreLaidOutInDialogUnitsOfTheDialogFont() {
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

int main(int argc, char** argv) {
  // The application object is created first, because widgets need it, and it is the qApp that
  // InitInstance is called on.
  tessaro::ui::CUploadApp app(argc, argv);
  UploadDialogLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "upload_dialog_layout_test.moc"
