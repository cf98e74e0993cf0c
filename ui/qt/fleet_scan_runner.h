#pragma once

#include <QObject>
#include <atomic>
#include <thread>
#include <vector>

#include "fleet/scan.h"

namespace tessaro::ui {

// Scans an address range on a thread of its own; progress and the cameras found come as signals
// on this object's thread.
class FleetScanRunner : public QObject {
  Q_OBJECT

 public:
  explicit FleetScanRunner(QObject* parent = nullptr);
  // A scan still going is stopped, and its end awaited.
  ~FleetScanRunner() override;

  bool IsRunning() const { return m_thread.joinable(); }
  void Start(const fleet::AddressRange& range, fleet::UploadSettings settings);
  void Stop() { m_stop = true; }

 signals:
  void progress(int done, int total);
  // The addresses that took a connection, in address order.
  void found(const std::vector<tessaro::platform::Ipv4Address>& addresses);

 private:
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace tessaro::ui
