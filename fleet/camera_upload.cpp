#include "fleet/camera_upload.h"

#include <cmath>

#include "engine/channel.h"
#include "engine/load_sequence.h"
#include "engine/messages.h"

namespace tessaro::fleet {

namespace {

using Clock = std::chrono::steady_clock;

// Passes the messages on and keeps them for the report.
class KeptMessages final : public platform::MessageSink {
 public:
  explicit KeptMessages(platform::MessageSink& next) : m_next(next) {}
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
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
  void BeginTransfer(std::uint64_t frameBytes) override {
    begun = lastGain = Clock::now();
    m_last = 0;
    m_next.BeginTransfer(frameBytes);
  }
  void SetPosition(int position) override {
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

// A record as it starts: the job, the time, and what the operator is told kept for it.
struct RecordDraft {
  CameraRecord record;
  KeptMessages kept;
  RecordDraft(const CameraJob& job, platform::MessageSink& messages) : kept(messages) {
    record.job = job;
    record.started = std::chrono::system_clock::now();
  }
  CameraRecord Finish(CameraOutcome outcome, CameraDetail detail = {}) {
    record.outcome = outcome;
    record.message = kept.kept;
    record.detail = std::move(detail);
    record.finished = std::chrono::system_clock::now();
    return record;
  }
};

// The camera's payload from the shared file image, with what the report says of it; empty when
// the channel or the file is refused (the operator has been told).
std::optional<engine::PayloadView> PayloadFor(const CameraJob& job, const FileImage* image,
                                              CameraRecord& record) {
  const std::optional<std::int32_t> channel = engine::ParseChannelText(job.channelText);
  if (!channel || !image) return std::nullopt;
  const engine::PayloadView payload = image->Payload(*channel);
  record.channelByte = payload.prefix[0];
  record.modelCode = payload.prefix[1];
  record.fileSize = image->FileBytes();
  record.frameBytes = engine::FrameBytes(payload.length);
  return payload;
}

// The file image for a camera whose channel is good; the channel is refused first, as the dialog
// refuses it before it reads any file.
std::shared_ptr<const FileImage> ImageFor(const CameraJob& job, ImageStore& images,
                                          platform::MessageSink& messages, CameraDetail& detail) {
  if (!engine::ParseChannelText(job.channelText)) {
    messages.ShowMessage(platform::MessageKind::Warning, engine::MESSAGE_NO_CHANNEL);
    return nullptr;
  }
  std::string reason;
  auto image = images.Acquire(job.path, messages, &reason);
  // The operator's message says "Can't Open"; the record says why (no such file, too many open
  // files, out of memory).
  if (!image && !reason.empty())
    detail = {DetailKind::Error, DetailText::CannotRead, {job.path, reason}};
  return image;
}

// Waits before a further connect, in short steps so that a stop request ends the wait soon;
// false when the caller no longer allows the retry.
bool WaitBeforeRetry(const UploadSettings& settings, int attemptsMade, platform::Sleeper& sleeper,
                     const UploadEvents& events) {
  constexpr std::chrono::milliseconds kStep{200};
  auto remaining = RetryDelay(settings.retryDelay, attemptsMade);
  while (remaining.count() > 0) {
    if (events.mayRetry && !events.mayRetry()) return false;
    const auto step = std::min(remaining, kStep);
    sleeper.Sleep(step);
    remaining -= step;
  }
  return !events.mayRetry || events.mayRetry();
}

// Runs the Load, again after each connect failure the settings and the caller allow; a wait
// that grows comes before each further connect.
engine::LoadOutcome LoadWithRetries(const engine::LoadRequest& request,
                                    const engine::LoadOptions& options,
                                    const UploadSettings& settings, engine::CUploadSocket& socket,
                                    platform::ProgressSink& progress,
                                    platform::MessageSink& messages, platform::Sleeper& sleeper,
                                    const UploadEvents& events, int& attempts) {
  for (;;) {
    ++attempts;
    if (events.connecting) events.connecting(attempts);
    engine::LoadOutcome outcome =
        engine::RunLoadSequence(request, socket, progress, messages, sleeper, options);
    const bool connectFailed =
        outcome.connect && *outcome.connect != engine::ConnectResult::Connected;
    if (!connectFailed || attempts > settings.retries ||
        !WaitBeforeRetry(settings, attempts, sleeper, events))
      return outcome;
  }
}

// What the Load's outcome means for the record.
CameraRecord Conclude(RecordDraft& draft, const engine::LoadOutcome& outcome, const CameraJob& job,
                      const UploadSettings& settings) {
  const std::string frame = std::to_string(draft.record.frameBytes);
  if (outcome.connect != engine::ConnectResult::Connected)
    return draft.Finish(
        CameraOutcome::ConnectFailed,
        {DetailKind::Error, DetailText::CannotConnect,
         {job.ip + ":" + std::to_string(PortOf(job, settings.port)), outcome.connectError}});
  if (outcome.transfer != engine::TransferResult::Complete)
    return draft.Finish(CameraOutcome::Lost);
  switch (outcome.delivery.delivery) {
    case engine::Delivery::Confirmed:
      return draft.Finish(CameraOutcome::Delivered,
                          {DetailKind::Delivered, DetailText::Acknowledged, {frame}});
    case engine::Delivery::Unconfirmed:
      return draft.Finish(
          CameraOutcome::Lost,
          {DetailKind::Error, DetailText::NeverAcknowledged,
           {std::to_string(outcome.delivery.unacknowledgedBytes), frame}});
    case engine::Delivery::Unknown:
      return draft.Finish(CameraOutcome::Delivered,
                          {DetailKind::Note, DetailText::WrittenUnconfirmed, {frame}});
    case engine::Delivery::Lost:
      break;
  }
  return draft.Finish(CameraOutcome::Lost);
}

// Acknowledged (or written) bytes per second, from the transfer's start to the last gain.
std::optional<double> Throughput(const TimedProgress& timed, const engine::LoadOutcome& outcome,
                                 std::uint64_t frameBytes) {
  if (!timed.begun || !(timed.lastGain > timed.begun)) return std::nullopt;
  // Called for a complete transfer only: where the system cannot tell, every byte was written.
  const std::uint64_t bytes = outcome.acknowledgedBytes.value_or(frameBytes);
  const double seconds = std::chrono::duration<double>(*timed.lastGain - *timed.begun).count();
  if (bytes == 0) return std::nullopt;
  return static_cast<double>(bytes) / seconds / 1e6;
}

}  // namespace

std::chrono::milliseconds RetryDelay(std::chrono::milliseconds first, int furtherAttempt) {
  auto delay = first;
  for (int i = 1; i < furtherAttempt && delay < RETRY_DELAY_MAX; ++i) delay *= 2;
  return std::min(delay, RETRY_DELAY_MAX);
}

engine::SocketOptions SocketOptionsFor(const UploadSettings& settings) {
  return {.sendBufferSize = settings.sendBufferSize,
          .sendTimeout = settings.stallTimeout,
          .connectTimeout = settings.connectTimeout};
}

CameraRecord UploadCamera(const CameraJob& job, const UploadSettings& settings, ImageStore& images,
                          engine::CUploadSocket& socket, platform::ProgressSink& progress,
                          platform::MessageSink& messages, platform::Sleeper& sleeper,
                          const UploadEvents& events) {
  RecordDraft draft(job, messages);
  CameraDetail refusal;
  std::shared_ptr<const FileImage> image = ImageFor(job, images, draft.kept, refusal);
  const std::optional<engine::PayloadView> payload = PayloadFor(job, image.get(), draft.record);
  if (!payload) return draft.Finish(CameraOutcome::RefusedFile, std::move(refusal));
  if (!settings.expectedSha256.empty()) {
    draft.record.fileSha256 = image->Sha256();
    refusal = ChecksumRefusal(*image, settings.expectedSha256);
    if (!refusal.Empty()) return draft.Finish(CameraOutcome::RefusedFile, std::move(refusal));
  }
  if (events.prepared) events.prepared(*image);

  const engine::LoadRequest request{.address = job.address,
                                    .channelText = job.channelText,
                                    .firmwarePath = job.path,
                                    .port = PortOf(job, settings.port)};
  // A large buffer takes much more than the camera has: progress then follows what it acknowledged.
  const engine::LoadOptions options{
      .waitForAcknowledgement = true,
      .progressBasis = settings.sendBufferSize ? engine::ProgressBasis::Written
                                               : engine::ProgressBasis::Acknowledged,
      .stallTimeout = settings.stallTimeout,
      .prebuiltPayload = &*payload,
      .pauseAfterFailedConnect = false,
      .pausing = [&socket, &events, &draft] {
        // Known now, before the pause: a record of it survives an end during the pause.
        if (events.acknowledged &&
            engine::CheckDelivery(socket, draft.record.frameBytes).delivery ==
                engine::Delivery::Confirmed)
          events.acknowledged();
        if (events.pausing) events.pausing();
      }};
  TimedProgress timed(progress);
  const engine::LoadOutcome outcome =
      LoadWithRetries(request, options, settings, socket, timed, draft.kept, sleeper, events,
                      draft.record.attempts);
  // Known by now, or soon: it was computed while the frame went out.
  draft.record.fileSha256 = image->Sha256();
  image.reset();
  draft.record.bytesAcknowledged = outcome.acknowledgedBytes;
  // Only a transfer that ended has a rate: the bytes a lost camera's TCP took into its buffers
  // arrive in a burst that says nothing of the link.
  if (outcome.transfer == engine::TransferResult::Complete)
    draft.record.throughputMBps = Throughput(timed, outcome, draft.record.frameBytes);
  return Conclude(draft, outcome, job, settings);
}

CameraRecord DryRunCamera(const CameraJob& job, const UploadSettings& settings, ImageStore& images,
                          platform::MessageSink& messages) {
  RecordDraft draft(job, messages);
  CameraDetail refusal;
  std::shared_ptr<const FileImage> image = ImageFor(job, images, draft.kept, refusal);
  const std::optional<engine::PayloadView> payload = PayloadFor(job, image.get(), draft.record);
  if (!payload) return draft.Finish(CameraOutcome::RefusedFile, std::move(refusal));
  // The frame's hash here while the file's is computed on its own thread: both in one pass's time.
  draft.record.frameSha256 = FrameSha256(*payload);
  draft.record.fileSha256 = image->Sha256();
  refusal = ChecksumRefusal(*image, settings.expectedSha256);
  if (!refusal.Empty()) return draft.Finish(CameraOutcome::RefusedFile, std::move(refusal));
  return draft.Finish(CameraOutcome::DryRun);
}

CameraRecord ProbeCamera(const CameraJob& job, const UploadSettings& settings,
                         engine::CUploadSocket& socket) {
  CameraRecord record;
  record.job = job;
  record.attempts = 1;
  record.started = std::chrono::system_clock::now();
  const auto begun = Clock::now();
  std::string why;
  const engine::ConnectResult connected = socket.ConnectToCamera(
      platform::FormatDottedQuad(job.address), PortOf(job, settings.port), &why);
  const auto took = Clock::now() - begun;
  socket.Close();
  record.finished = std::chrono::system_clock::now();
  if (connected != engine::ConnectResult::Connected) {
    record.outcome = CameraOutcome::ConnectFailed;
    record.detail = {DetailKind::Error,
                     DetailText::CannotConnect,
                     {job.ip + ":" + std::to_string(PortOf(job, settings.port)), why}};
    return record;
  }
  record.outcome = CameraOutcome::Reachable;
  record.connectMilliseconds = std::chrono::duration<double, std::milli>(took).count();
  record.detail = {DetailKind::Reachable,
                   DetailText::ConnectedIn,
                   {std::to_string(std::lround(*record.connectMilliseconds))}};
  return record;
}

}  // namespace tessaro::fleet
