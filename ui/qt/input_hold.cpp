/*
 * Runs a task on a worker thread while this thread keeps handling events, and holds back the given
 * window's mouse, key, wheel, context menu and input-method events until the task is done. Run
 * installs an application-wide filter, spins the event loop until the worker is done, then removes
 * the filter and lets Replay post the held events again, in their order.
 */
#include "ui/qt/input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <atomic>
#include <thread>

namespace tessaro::ui {

namespace {

bool IsHeldInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:  // Hangul and other scripts composed through an input method
      return true;
    default:
      return false;
  }
}

}  // namespace

CInputHold::CInputHold(QWidget* window) : QObject(window), m_window(window) {}

CInputHold::~CInputHold() = default;

void CInputHold::Run(const std::function<void()>& work) {
  m_running = true;
  qApp->installEventFilter(this);
  std::atomic<bool> finished{false};
  // The worker holds `work` and `finished` by reference, so Run must join it before they go out of
  // scope.
  std::thread worker([&] {
    work();
    finished = true;
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);  // wakes the loop below
  });
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  QCoreApplication::sendPostedEvents();  // what the work posted, before the held input
  qApp->removeEventFilter(this);
  m_running = false;
  Replay();
}

bool CInputHold::eventFilter(QObject* watched, QEvent* event) {
  if (!m_running || !IsHeldInput(event->type())) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != m_window) return false;
  // A clone is kept because Qt keeps the original; returning true keeps the event from its target
  // for now.
  m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
  return true;
}

void CInputHold::Replay() {
  std::vector<HeldInput> held = std::move(m_held);
  m_held.clear();
  // QPointer drops targets destroyed while the work ran, so their input is not posted.
  for (HeldInput& input : held)
    if (input.target) QCoreApplication::postEvent(input.target, input.event.release());
}

}  // namespace tessaro::ui
