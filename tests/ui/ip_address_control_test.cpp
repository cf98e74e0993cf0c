/*
 * Drives a shown CIpAddressControl with simulated key presses and checks both the text in its four
 * fields and the bytes GetAddress returns. Keys go to whichever widget holds the focus, so the
 * rows also check when focus moves from field to field. Each row of typing_data gives the keys,
 * the expected field texts and the dotted address, and typing runs once per row.
 */
#include "ui/qt/ip_address_control.h"

#include <QLineEdit>
#include <QtTest>

using tessaro::ui::CIpAddressControl;

namespace {

// Each key goes to whichever field holds the focus by then, as when typing.
void TypeKeys(const QString& keys) {
  // The focus widget is read again for every key, so after a dot or a third digit moves the focus,
  // the next key lands in the new field.
  for (QChar key : keys) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

// TypeKeys sends to QApplication::focusWidget, so the window must be active before typing. A
// failing QVERIFY here only returns from this helper.
void ShowFocused(CIpAddressControl& control) {
  control.show();
  QApplication::setActiveWindow(&control);
  // Activation comes through the platform's event queue, so setFocus before this could go to a
  // window that is not yet active.
  QVERIFY(QTest::qWaitForWindowActive(&control));
  control.setFocus();
}

}  // namespace

class IpAddressControlTest : public QObject {
  Q_OBJECT

 private slots:
  void typing_data();
  void typing();
  void backspaceInEmptyFieldGoesBack();
};

void IpAddressControlTest::typing_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QString>("address");  // what the Load sequence is handed, field 0 first

  QTest::newRow("dotted") << "192.168.0.20" << QStringList{"192", "168", "0", "20"}
                          << "192.168.0.20";
  QTest::newRow("three digits advance")
      << "127000000001" << QStringList{"127", "000", "000", "001"} << "127.0.0.1";
  // The digits "300" show as "255" in field 0, and the dot then moves on to field 1, where "999"
  // also shows as "255".
  QTest::newRow("above 255 becomes 255")
      << "300.999.1.1" << QStringList{"255", "255", "1", "1"} << "255.255.1.1";
  // Keys other than digits and the dot change nothing: "1a2b" leaves "12", the dot moves to field
  // 1, "-" is dropped and "3" follows.
  QTest::newRow("digits only") << "1a2b.-3" << QStringList{"12", "3", "", ""} << "12.3.0.0";
  // The second dot meets an empty field 1 and does not move on, so "2" still lands in field 1.
  QTest::newRow("dot in empty field stays") << "1..2" << QStringList{"1", "2", "", ""} << "1.2.0.0";
  QTest::newRow("blank reads as zero") << "" << QStringList{"", "", "", ""} << "0.0.0.0";
}

void IpAddressControlTest::typing() {
  QFETCH(QString, keys);
  QFETCH(QStringList, fields);
  QFETCH(QString, address);
  CIpAddressControl control;
  ShowFocused(control);
  TypeKeys(keys);
  QStringList actual;
  for (int index = 0; index < 4; ++index) actual << control.Field(index)->text();
  QCOMPARE(actual, fields);
  auto bytes = control.GetAddress();
  // Formats the four bytes as one dotted string, so a single comparison covers all of them. Empty
  // fields read as 0.
  QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]),
           address);
}

void IpAddressControlTest::backspaceInEmptyFieldGoesBack() {
  CIpAddressControl control;
  ShowFocused(control);
  TypeKeys(QStringLiteral("10.2"));
  // The dot after "10" has moved the focus into field 1.
  QCOMPARE(QApplication::focusWidget(), control.Field(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);  // removes the 2
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);  // field 1 empty: back to 0
  QCOMPARE(QApplication::focusWidget(), control.Field(0));
  // Field 0 still holds "10", and this backspace removes the trailing 0.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QCOMPARE(control.Field(0)->text(), QStringLiteral("1"));
}

QTEST_MAIN(IpAddressControlTest)
#include "ip_address_control_test.moc"
