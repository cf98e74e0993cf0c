#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/upload_link.h"
#include "fleet/camera_list.h"
#include "fleet/file_image.h"
#include "fleet/report.h"
#include "platform/message_sink.h"
#include "platform/progress_sink.h"
#include "platform/sleeper.h"

namespace tessaro::fleet {

// The Load's pauses and waits for acknowledgements, cut short when the run is aborted (a
// second Ctrl-C, SIGTERM).
class AbortableSleeper final : public platform::Sleeper {
 public:
  void Sleep(std::chrono::milliseconds duration) override {
    std::unique_lock lock(m_mutex);
    m_woken.wait_for(lock, duration, [this] { return m_aborted; });
  }
  void Abort() {
    {
      std::lock_guard lock(m_mutex);
      m_aborted = true;
    }
    m_woken.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_woken;
  bool m_aborted = false;
};

inline constexpr std::chrono::milliseconds RETRY_DELAY_FIRST{1000};
inline constexpr std::chrono::milliseconds RETRY_DELAY_MAX{30000};

// The waits before each further connect: `first`, then doubling, at most RETRY_DELAY_MAX.
std::chrono::milliseconds RetryDelay(std::chrono::milliseconds first, int furtherAttempt);

// How every camera of a run is uploaded to.
struct UploadSettings {
  unsigned port = engine::UPLOAD_PORT;
  std::chrono::milliseconds stallTimeout = engine::UPLOAD_SOCKET_TIMEOUT;
  std::chrono::milliseconds connectTimeout{0};  // zero: the system's
  std::optional<int> sendBufferSize;            // empty: the system's autotuned buffer
  std::string expectedSha256;                   // empty: any file
  int retries = 0;                              // further connects after a connect failure
  // The wait before the first further connect; each next one waits twice as long, at most
  // RETRY_DELAY_MAX. A camera that is restarting needs seconds, not milliseconds.
  std::chrono::milliseconds retryDelay = RETRY_DELAY_FIRST;
  // Where connections come from; tests give fakes.
  std::function<std::unique_ptr<platform::StreamSocket>()> makeSocket = platform::MakeSystemSocket;
  // The whole run's sending rate, in bytes per second, shared by its cameras; empty: no cap.
  std::optional<std::uint64_t> maxRate;
};

engine::SocketOptions SocketOptionsFor(const UploadSettings& settings);

// What the caller hears of an upload besides progress and messages.
struct UploadEvents {
  std::function<void(const FileImage&)> prepared;  // the file was read (and its checksum checked)
  std::function<void(int attempt)> connecting;     // attempt 1, then each retry
  std::function<void()> acknowledged;  // the camera's TCP acknowledged every byte of the frame
  std::function<void()> pausing;       // the frame is out; the Load's last pause begins
  std::function<bool()> mayRetry;      // false: no further connect attempts
};

// One camera from start to end: the file is checked before anything is connected (a refused file
// opens no connection), then one full Load, again after a connect failure as often as the
// settings allow (nothing was sent, so nothing can arrive twice, and nothing needs a pause). A
// connection that failed part-way is never tried again. The file's SHA-256 is awaited before
// connecting only when a checksum is expected; otherwise it is computed while the frame goes out.
CameraRecord UploadCamera(const CameraJob& job, const UploadSettings& settings, ImageStore& images,
                          engine::CUploadSocket& socket, platform::ProgressSink& progress,
                          platform::MessageSink& messages, platform::Sleeper& sleeper,
                          const UploadEvents& events = {});

// Builds the camera's frame as an upload would and connects to nothing: outcome `dry-run`, or
// `refused-file`.
CameraRecord DryRunCamera(const CameraJob& job, const UploadSettings& settings, ImageStore& images,
                          platform::MessageSink& messages);

// Connects to the camera and closes at once, sending nothing: outcome `reachable`, with the
// connect time, or `connect-failed`.
CameraRecord ProbeCamera(const CameraJob& job, const UploadSettings& settings,
                         engine::CUploadSocket& socket);

}  // namespace tessaro::fleet
