#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fleet/fleet_run.h"
#include "fleet/scan.h"
#include "ui/fleet_session.h"

namespace tessaro::ui::win32 {

// One event of a run, as the window receives it.
struct FleetEvent {
  enum class Kind {
    Starting,
    Connecting,
    Sending,
    Position,
    Pausing,
    Message,
    Finished,
    Stopping,
    Ended,
    Scanned,    // `scanned` addresses of `scanTotal` probed
    ScanEnded,  // with the addresses that took the connection
  };
  Kind kind = Kind::Starting;
  std::size_t camera = 0;  // counted in the run's list
  int value = 0;           // the attempt, the position, the stop level
  std::uint64_t frameBytes = 0;
  std::string text;  // a message; with Ended, why the run kept no record of its own
  fleet::CameraRecord record;
  std::vector<fleet::CameraRecord> records;      // with Ended
  std::size_t scanned = 0, scanTotal = 0;        // with Scanned
  std::vector<platform::Ipv4Address> addresses;  // with ScanEnded
};

// The message the run's events come as; its LPARAM is a FleetEvent the window takes over.
inline constexpr UINT WM_APP_FLEET_EVENT = WM_APP + 20;

// Runs a fleet task on a thread of its own, posting each event to `window`: the window never
// waits on a camera. A camera's progress may be dropped when the window's queue is full; its end,
// a stop and the run's end never are.
class FleetRunner {
 public:
  explicit FleetRunner(HWND window) : m_window(window) {}
  // A run still going is aborted and its end awaited: no thread outlives the window.
  ~FleetRunner();

  bool IsRunning() const { return m_thread.joinable(); }
  // Runs the request, journaled beside `reportPath` and reported there once it ends (empty: no
  // record of its own).
  void Start(FleetRunRequest request, std::string reportPath);
  // The first call starts no further camera; the second aborts the running ones.
  void Stop() { ++m_stops; }
  // After the Ended event: the thread is done.
  void Join();

 private:
  HWND m_window;
  std::thread m_thread;
  std::atomic<int> m_stops{0};
};

// Probes an address range on a thread of its own, posting its progress and the addresses that
// answered to `window`.
class FleetScanner {
 public:
  explicit FleetScanner(HWND window) : m_window(window) {}
  ~FleetScanner();

  bool IsRunning() const { return m_thread.joinable(); }
  void Start(fleet::AddressRange range, fleet::UploadSettings settings);
  void Stop() { m_stop = true; }
  // After the ScanEnded event: the thread is done.
  void Join();

 private:
  HWND m_window;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace tessaro::ui::win32
