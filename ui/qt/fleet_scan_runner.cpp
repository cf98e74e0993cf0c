/*
 * Runs ScanRange on a thread of its own and posts each progress count, and then the final address
 * list, as queued calls that emit progress and found on the runner's thread. The found call also
 * joins the thread, so IsRunning stays true until the results arrive. m_stop is passed to the scan
 * to end it early.
 */
#include "ui/qt/fleet_scan_runner.h"

#include <QMetaObject>

namespace tessaro::ui {

FleetScanRunner::FleetScanRunner(QObject* parent) : QObject(parent) {}

FleetScanRunner::~FleetScanRunner() {
  if (!m_thread.joinable()) return;
  m_stop = true;
  m_thread.join();
}

void FleetScanRunner::Start(const fleet::AddressRange& range, fleet::UploadSettings settings) {
  if (IsRunning()) return;
  m_stop = false;
  m_thread = std::thread([this, range, settings = std::move(settings)] {
    const auto report = [this](std::size_t done, std::size_t total) {
      QMetaObject::invokeMethod(
          this,
          [this, done, total] { emit progress(static_cast<int>(done), static_cast<int>(total)); },
          Qt::QueuedConnection);
    };
    std::vector<platform::Ipv4Address> addresses =
        fleet::ScanRange(range, settings, report, &m_stop);
    QMetaObject::invokeMethod(
        this,
        [this, addresses = std::move(addresses)] {
          m_thread.join();  // the thread posted this as its last act
          emit found(addresses);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace tessaro::ui
