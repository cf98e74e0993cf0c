#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "fleet/camera_list.h"
#include "fleet/camera_upload.h"
#include "fleet/report.h"
#include "platform/message_sink.h"

namespace tessaro::fleet {

// What a run tells its front end: a terminal board, a window. Called from the run's threads, the
// camera events from that camera's own; an observer that shows them elsewhere passes them on.
class FleetObserver {
 public:
  virtual ~FleetObserver() = default;
  virtual void Starting(std::size_t /*camera*/) {}
  virtual void Connecting(std::size_t /*camera*/, int /*attempt*/) {}
  virtual void Sending(std::size_t /*camera*/, std::uint64_t /*frameBytes*/) {}
  virtual void Position(std::size_t /*camera*/, int /*position*/) {}
  virtual void Pausing(std::size_t /*camera*/) {}
  virtual void Message(std::size_t /*camera*/, platform::MessageKind /*kind*/,
                       const std::string& /*text*/) {}
  virtual void Finished(std::size_t /*camera*/, const CameraRecord& /*record*/) {}
  // A stop was asked for: 1, no further camera starts; 2, the running ones are aborted.
  virtual void Stopping(int /*level*/) {}
  // A few times a second, from the thread that called RunFleet.
  virtual void Tick() {}
};

enum class FleetTask {
  Upload,  // one full Load per camera
  Probe,   // connect and close at once, sending nothing
  DryRun,  // build every frame, connect to nothing
};

// Runs the task for every camera, at most `parallel` at once, in list order. `stops` counts the
// stop requests (Ctrl-C, the window's Stop): from the first no further camera starts and the
// running ones finish; from the second the running ones are aborted and reported lost. The
// records come in list order; a camera that never started is `not-started`. Each file is read
// once for all the cameras that take it.
std::vector<CameraRecord> RunFleet(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, FleetTask task, int parallel,
                                   FleetObserver& observer, const std::atomic<int>& stops);

// "12 cameras: 11 delivered, 1 connect-failed".
std::string FleetSummary(const std::vector<CameraRecord>& records);

}  // namespace tessaro::fleet
