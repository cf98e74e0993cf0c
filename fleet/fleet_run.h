#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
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
  // Asked before each camera starts: a reason stops the run from starting any further camera
  // (the running ones finish), and names why the rest were not started.
  virtual std::optional<std::string> Halt() { return std::nullopt; }
  virtual void Starting(std::size_t /*camera*/) {}
  virtual void Connecting(std::size_t /*camera*/, int /*attempt*/) {}
  // The connection is up and the frame's first byte is about to go: false keeps it from going
  // (the camera is then `not-started`, nothing sent).
  virtual bool MayBeginFrame(std::size_t /*camera*/) { return true; }
  virtual void Sending(std::size_t /*camera*/, std::uint64_t /*frameBytes*/) {}
  virtual void Position(std::size_t /*camera*/, int /*position*/) {}
  // The camera's TCP acknowledged every byte of the frame; the closing pause follows.
  virtual void Acknowledged(std::size_t /*camera*/) {}
  virtual void Pausing(std::size_t /*camera*/) {}
  virtual void Message(std::size_t /*camera*/, platform::MessageKind /*kind*/,
                       const std::string& /*text*/) {}
  virtual void Finished(std::size_t /*camera*/, const CameraRecord& /*record*/) {}
  // The run halted itself (a canary not delivered, the failure limit, the journal): no further
  // camera starts. Called once, from the thread of the camera that decided it.
  virtual void Halted(const std::string& /*reason*/) {}
  // A stop was asked for: 1, no further camera starts; 2, the running ones are aborted.
  virtual void Stopping(int /*level*/) {}
  // A few times a second, from the thread that called RunFleet.
  virtual void Tick() {}
};

// Cameras a batch runs at once unless told otherwise, and the most it runs at once.
inline constexpr int DEFAULT_JOBS = 4;
inline constexpr int MAX_JOBS = 256;

// How often a run looks at the stop requests: a signal handler can only count them, so a stop is
// seen within this time. A person pressing Ctrl-C does not notice it; the machine does not wake
// for nothing meanwhile.
inline constexpr std::chrono::milliseconds STOP_LOOK_INTERVAL{200};

enum class FleetTask {
  Upload,  // one full Load per camera
  Probe,   // connect and close at once, sending nothing
  DryRun,  // build every frame, connect to nothing
};

// What may halt a run before every camera had its turn, besides a stop request.
struct RunRules {
  // The first `canary` cameras of the list go first, alone; the rest start only if every one of
  // them was delivered (or, for a probe, reachable).
  std::size_t canary = 0;
  // Once this many cameras have failed (connect-failed, refused-file, lost), no further camera
  // starts; the running ones finish.
  std::optional<std::size_t> maxFailed;
};

// "N" cameras or "N%" of `total` (rounded up, at least one); empty when the text is neither.
std::optional<std::size_t> ParseFailureLimit(const std::string& text, std::size_t total);

// Why a run halted itself, and when.
struct RunHalt {
  std::string reason;  // in English, as the report gives it
  std::chrono::system_clock::time_point at;
  CameraDetail why;  // the same, for a window to say in its language
};

// Runs the task for every camera, at most `parallel` at once, in list order. `stops` counts the
// stop requests (Ctrl-C, the window's Stop): from the first no further camera starts and the
// running ones finish; from the second the running ones are aborted and reported lost. The
// records come in list order; a camera that never started is `not-started`, with the reason when
// the observer halted the run. Each file is read once for all the cameras that take it. Fewer
// workers than asked run when the system gives fewer threads; with none, every camera is
// `not-started` with the reason. Nothing a camera's upload throws ends the run: it becomes that
// camera's failure.
// The rules halt the run as RunRules says; `halted`, when given, receives why and when.
std::vector<CameraRecord> RunFleet(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, FleetTask task, int parallel,
                                   FleetObserver& observer, const std::atomic<int>& stops,
                                   const RunRules& rules = {},
                                   std::optional<RunHalt>* halted = nullptr);

// "12 cameras: 11 delivered, 1 connect-failed".
std::string FleetSummary(const std::vector<CameraRecord>& records);

}  // namespace tessaro::fleet
