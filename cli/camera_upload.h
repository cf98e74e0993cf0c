#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/batch_file.h"
#include "cli/prepared_image.h"
#include "cli/report.h"
#include "engine/upload_link.h"
#include "platform/message_sink.h"
#include "platform/progress_sink.h"
#include "platform/sleeper.h"

namespace tessaro::cli {

// How every camera of a run is uploaded to.
struct UploadSettings {
  unsigned port = engine::UPLOAD_PORT;
  std::chrono::milliseconds stallTimeout = engine::UPLOAD_SOCKET_TIMEOUT;
  std::chrono::milliseconds connectTimeout{0};  // zero: the system's
  std::optional<int> sendBufferSize;            // empty: the system's autotuned buffer
  std::string expectedSha256;                   // empty: any file
  int retries = 0;                              // further connects after a connect failure
};

engine::SocketOptions SocketOptionsFor(const UploadSettings& settings);

// What the caller hears of an upload besides progress and messages.
struct UploadEvents {
  std::function<void(const PreparedImage&)> prepared;  // the file was read and hashed
  std::function<void(int attempt)> connecting;         // attempt 1, then each retry
  std::function<bool()> mayRetry;                      // false: no further connect attempts
};

// One camera from start to end: the file is checked and hashed before anything is connected (a
// refused file opens no connection), then one full Load, again after a connect failure as often
// as the settings allow (nothing was sent, so nothing can arrive twice). A connection that failed
// part-way is never tried again.
CameraRecord UploadCamera(const CameraJob& job, const UploadSettings& settings,
                          engine::CUploadSocket& socket, platform::ProgressSink& progress,
                          platform::MessageSink& messages, platform::Sleeper& sleeper,
                          const UploadEvents& events = {});

}  // namespace tessaro::cli
