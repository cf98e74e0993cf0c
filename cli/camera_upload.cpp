/*
 * Performs one camera's full upload and turns what happened into a CameraRecord. UploadCamera
 * prepares the image, refuses it on a checksum mismatch, then runs engine::RunLoadSequence,
 * repeating it only while the connection fails and retries remain. Two wrappers sit between the
 * engine and the caller's sinks: KeptMessages collects every message text for the record, and
 * TimedProgress notes when the transfer began and when it last gained, from which the throughput
 * is derived. The outcome is chosen in a fixed order: refused file, connect failure, incomplete
 * transfer, then what the camera acknowledged.
 */
#include "cli/camera_upload.h"

#include "engine/load_sequence.h"

namespace tessaro::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Passes the messages on and keeps them for the report.
class KeptMessages final : public platform::MessageSink {
 public:
  explicit KeptMessages(platform::MessageSink& next) : m_next(next) {}
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
    // Joins messages with "; ", so messages a then b give "a; b".
    kept += (kept.empty() ? "" : "; ") + text;
    m_next.ShowMessage(kind, text);
  }
  std::string kept;

 private:
  platform::MessageSink& m_next;
};

// Passes the progress on and times the transfer: from its start to the last position gained.
class TimedProgress final : public platform::ProgressSink {
 public:
  explicit TimedProgress(platform::ProgressSink& next) : m_next(next) {}
  // Resets the timing at each transfer start, so a retry times only its own transfer.
  void BeginTransfer(std::uint64_t frameBytes) override {
    begun = lastGain = Clock::now();
    m_last = 0;
    m_next.BeginTransfer(frameBytes);
  }
  void SetPosition(int position) override {
    // Only a gain after a start counts, so a repeated or falling position leaves lastGain where it
    // was.
    if (position > m_last && begun) {
      m_last = position;
      lastGain = Clock::now();
    }
    m_next.SetPosition(position);
  }
  std::optional<Clock::time_point> begun, lastGain;

 private:
  platform::ProgressSink& m_next;
  int m_last = 0;
};

}  // namespace

// The stall timeout doubles as the socket's send timeout.
engine::SocketOptions SocketOptionsFor(const UploadSettings& settings) {
  return {.sendBufferSize = settings.sendBufferSize,
          .sendTimeout = settings.stallTimeout,
          .connectTimeout = settings.connectTimeout};
}

CameraRecord UploadCamera(const CameraJob& job, const UploadSettings& settings,
                          engine::CUploadSocket& socket, platform::ProgressSink& progress,
                          platform::MessageSink& messages, platform::Sleeper& sleeper,
                          const UploadEvents& events) {
  CameraRecord record;
  record.job = job;
  record.started = std::chrono::system_clock::now();
  KeptMessages kept(messages);
  // Every return goes through finish, which stamps the kept messages and the end time and returns
  // a copy of record.
  auto finish = [&](CameraOutcome outcome, std::string detail = {}) {
    record.outcome = outcome;
    record.message = kept.kept;
    record.detail = std::move(detail);
    record.finished = std::chrono::system_clock::now();
    return record;
  };

  std::optional<PreparedImage> prepared = PrepareImage(job.channelText, job.path, kept);
  // A file that cannot be prepared ends as refused, with no connection made.
  if (!prepared) return finish(CameraOutcome::RefusedFile);
  // The first two bytes of the image are stored as the channel byte and model code; the file size
  // is the image length less the prefix.
  const std::uint8_t* payload = prepared->image.buffer.get();
  record.channelByte = payload[0];
  record.modelCode = payload[1];
  record.fileSize = prepared->image.length - engine::IMAGE_PREFIX_SIZE;
  record.fileSha256 = prepared->fileSha256;
  record.frameBytes = engine::FrameBytes(prepared->image.length);
  // An empty refusal means the checksum check passed.
  std::string refusal = ChecksumRefusal(*prepared, job.path, settings.expectedSha256);
  if (!refusal.empty()) return finish(CameraOutcome::RefusedFile, std::move(refusal));
  if (events.prepared) events.prepared(*prepared);

  const engine::LoadRequest request{.address = job.address,
                                    .channelText = job.channelText,
                                    .firmwarePath = job.path,
                                    .port = settings.port};
  // A large buffer takes much more than the camera has: progress then follows what it acknowledged.
  const engine::LoadOptions options{.waitForAcknowledgement = true,
                                    .progressBasis = settings.sendBufferSize
                                                         ? engine::ProgressBasis::Written
                                                         : engine::ProgressBasis::Acknowledged,
                                    .stallTimeout = settings.stallTimeout,
                                    .prebuiltImage = &prepared->image};
  TimedProgress timed(progress);
  engine::LoadOutcome outcome;
  // attempts counts every run. With retries 2, a camera that never connects is tried 3 times; a
  // mayRetry that returns false ends the loop after the current attempt.
  for (;;) {
    ++record.attempts;
    if (events.connecting) events.connecting(record.attempts);
    outcome = engine::RunLoadSequence(request, socket, timed, kept, sleeper, options);
    const bool connectFailed =
        outcome.connect && *outcome.connect != engine::ConnectResult::Connected;
    if (!connectFailed || record.attempts > settings.retries ||
        (events.mayRetry && !events.mayRetry()))
      break;
  }
  // The image is released here; only the counts taken from it earlier remain.
  prepared.reset();

  record.bytesAcknowledged = outcome.acknowledgedBytes;
  // A rate needs a begun transfer with at least one gain after it. Without an acknowledged count,
  // a complete transfer counts the whole frame and anything else counts 0, giving no rate;
  // 30,000,000 bytes over 3 s gives 10 MB/s.
  if (timed.begun && timed.lastGain > timed.begun) {
    const std::uint64_t bytes = outcome.acknowledgedBytes.value_or(
        outcome.transfer == engine::TransferResult::Complete ? record.frameBytes : 0);
    const double seconds = std::chrono::duration<double>(*timed.lastGain - *timed.begun).count();
    if (bytes > 0) record.throughputMBps = static_cast<double>(bytes) / seconds / 1e6;
  }
  const std::string frame = std::to_string(record.frameBytes);
  // The order matters: a refused channel or image wins over a connect failure, which wins over an
  // incomplete transfer.
  if (!outcome.channelAccepted || outcome.image != engine::BuildResult::Built)
    return finish(CameraOutcome::RefusedFile);
  if (outcome.connect != engine::ConnectResult::Connected)
    return finish(CameraOutcome::ConnectFailed, "error: cannot connect to " + job.ip + ":" +
                                                    std::to_string(settings.port) + ": " +
                                                    outcome.connectError);
  if (outcome.transfer != engine::TransferResult::Complete) return finish(CameraOutcome::Lost);
  switch (outcome.delivery.delivery) {
    case engine::Delivery::Confirmed:
      return finish(CameraOutcome::Delivered,
                    "delivered: " + frame + " bytes acknowledged by the camera");
    case engine::Delivery::Unconfirmed:
      return finish(CameraOutcome::Lost,
                    "error: " + std::to_string(outcome.delivery.unacknowledgedBytes) + " of " +
                        frame + " bytes were never acknowledged by the camera");
    // Unknown still counts as delivered, with a note that the acknowledgement could not be
    // checked.
    case engine::Delivery::Unknown:
      return finish(CameraOutcome::Delivered,
                    "note: " + frame +
                        " bytes written; this system cannot tell whether the camera acknowledged "
                        "them");
    case engine::Delivery::Lost:
      break;
  }
  // Delivery::Lost reaches here and ends as Lost with no detail.
  return finish(CameraOutcome::Lost);
}

}  // namespace tessaro::cli
