#pragma once

// What the upload dialog's tests share: the dialog with a test sleeper whose pause the test can
// hold, a stand-in camera's port, and the check that no window outlives a test.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include <QTimer>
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
#include "ui/qt/upload_dialog.h"

namespace tessaro::testing::dialog {

using ui::CUploadDialog;

// The dialog's pause, as a test holds it: a held pause lasts until the test has acted in it, so
// that what the test does falls inside the pause however slow the machine is. Unheld, a pause
// ends at once.
class PauseLatch {
 public:
  void Hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
  }
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_held = false;
    }
    m_changed.notify_all();
  }
  bool Paused() {
    std::lock_guard lock(m_mutex);
    return m_paused;
  }
  // In the pause: waits while held (at most long enough that a broken test still ends).
  void Pause() {
    std::unique_lock lock(m_mutex);
    m_paused = true;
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
  TestSleeper(std::atomic<int>& count, std::atomic<int>& overlap, PauseLatch& latch)
      : m_count(count), m_overlap(overlap), m_latch(latch) {}
  void Sleep(std::chrono::milliseconds duration) override {
    if (duration != std::chrono::milliseconds(2000)) m_overlap = 100;  // wrong pause asked for
    if (m_running.fetch_add(1) > 0) m_overlap = m_overlap + 1;
    m_latch.Pause();
    m_running.fetch_sub(1);
    m_count++;
  }

 private:
  std::atomic<int>& m_count;
  std::atomic<int>& m_overlap;
  PauseLatch& m_latch;
  std::atomic<int> m_running{0};
};

struct SeenBox {
  QMessageBox::Icon icon;
  QString title;
  QString text;
  int buttons;
};

// The dialog under test, opened and active, its pauses counted and held at the test's word.
struct Fixture {
  std::atomic<int> pauses{0};
  std::atomic<int> overlap{0};
  PauseLatch latch;  // outlives the dialog, whose sleeper waits on it
  std::unique_ptr<CUploadDialog> dialog;
  // The camera's port is a free loopback port unless given; false when the window never came.
  [[nodiscard]] bool Open(unsigned port = UnusedLoopbackPort()) {
    dialog = std::make_unique<CUploadDialog>();
    dialog->SetPortForTesting(port);
    dialog->SetSleeperForTesting(std::make_unique<TestSleeper>(pauses, overlap, latch));
    dialog->open();
    QApplication::setActiveWindow(dialog.get());
    return QTest::qWaitForWindowActive(dialog.get());
  }
  // Holds the next pause, does `act` in it on the dialog's thread once `until` holds, then lets
  // the pause end. For what happens while a Load runs its course.
  void DuringThePause(
      const std::function<void()>& act, const std::function<bool()>& until = [] { return true; }) {
    latch.Hold();
    auto* timer = new QTimer(dialog.get());
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act, until] {
      if (!latch.Paused() || !until()) return;
      timer->stop();
      timer->deleteLater();
      act();
      latch.Release();
    });
    timer->start(5);
  }
  // Opened with the camera at 127.0.0.1:`port` and `path` as the firmware: a Load away.
  [[nodiscard]] bool OpenFor(unsigned port, const QString& path) {
    if (!Open(port)) return false;
    TypeAddress(QStringLiteral("127.0.0.1"));
    Find<QLineEdit>("IDC_FIRMWARE_PATH")->setText(path);
    return true;
  }
  template <typename W>
  W* Find(const char* name) const {
    return dialog->findChild<W*>(QString::fromLatin1(name));
  }
  void TypeAddress(const QString& text) {
    Find<ui::CIpAddressControl>("IDC_CAMERA_ADDRESS")->setFocus();
    for (QChar key : text) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
  }
};

// The dialog's caption: the name of the program that shows it.
inline QString ExpectedCaption() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace tessaro::testing::dialog
