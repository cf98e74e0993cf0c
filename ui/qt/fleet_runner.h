#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

#include "fleet/fleet_run.h"
#include "ui/fleet_session.h"

namespace tessaro::ui {

// Runs a fleet task on a thread of its own and reports its events as signals on this object's
// thread, so the window never waits on a camera. Camera numbers count in the list given to Start.
class FleetRunner : public QObject {
  Q_OBJECT

 public:
  explicit FleetRunner(QObject* parent = nullptr);
  // A run still going is aborted, and its end awaited: no thread outlives the window.
  ~FleetRunner() override;

  bool IsRunning() const { return m_thread.joinable(); }
  // Runs the request, journaled beside `reportPath` and reported there once it ends (empty: no
  // record of its own).
  void Start(FleetRunRequest request, std::string reportPath);
  // The first call starts no further camera; the second aborts the running ones.
  void Stop();
  int Stops() const { return m_stops.load(); }

 signals:
  void starting(int camera);
  void connecting(int camera, int attempt);
  void sending(int camera, quint64 frameBytes);
  void position(int camera, int percent);
  void pausing(int camera);
  void message(int camera, const QString& text);
  // As each camera finishes; the cameras the run never started come with `ended`.
  void finished(int camera, const tessaro::fleet::CameraRecord& record);
  void stopping(int level);
  // Every camera's record; `recordError`: why the run kept no record of its own, if it did not.
  void ended(const std::vector<tessaro::fleet::CameraRecord>& records, const QString& recordError);

 private:
  std::thread m_thread;
  std::atomic<int> m_stops{0};
};

}  // namespace tessaro::ui
