#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace tessaro::testing {

// Waits (while the test's own code may be blocked in a nested loop) for a modal window of class
// `Window` other than `besides` to be shown and active, then hands it to `act` once. A QVERIFY
// inside `act` would only return from `act`: record what is seen there and check it in the test
// itself.
template <typename Window>
void WhenModal(std::function<void(Window*)> act, QWidget* besides = nullptr) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, besides] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = qobject_cast<Window*>(modal);
    // Shown is not yet active: the platform activates a window through a queued event, and a timer
    // that comes due first would see the old window's focus and no default button yet.
    if (window == nullptr || modal == besides || !window->isVisible() || !window->isActiveWindow())
      return;
    timer->stop();
    timer->deleteLater();
    act(window);
  });
  timer->start(10);
}

// No window may outlive its test, shown or hidden.
inline void RequireNoWindowLeft() {
  const auto left = [] {
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
      names << QString::fromLatin1(widget->metaObject()->className());
    return names.join(QStringLiteral(", "));
  };
  QTRY_VERIFY2(QApplication::topLevelWidgets().isEmpty(), qPrintable(left()));
}

}  // namespace tessaro::testing
