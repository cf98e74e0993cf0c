#include "fleet/fleet_run.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tessaro::fleet {

namespace {

class CameraProgress final : public platform::ProgressSink {
 public:
  CameraProgress(FleetObserver& observer, std::size_t camera, const engine::CUploadSocket& socket)
      : m_observer(observer), m_camera(camera), m_socket(socket) {}
  void BeginTransfer(std::uint64_t frameBytes) override {
    // The Load begins every transfer, even after a failed connect; only a connection sends.
    if (m_socket.IsConnected()) m_observer.Sending(m_camera, frameBytes);
  }
  void SetPosition(int position) override { m_observer.Position(m_camera, position); }

 private:
  FleetObserver& m_observer;
  std::size_t m_camera;
  const engine::CUploadSocket& m_socket;
};

class CameraMessages final : public platform::MessageSink {
 public:
  CameraMessages(FleetObserver& observer, std::size_t camera)
      : m_observer(observer), m_camera(camera) {}
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
    m_observer.Message(m_camera, kind, text);
  }

 private:
  FleetObserver& m_observer;
  std::size_t m_camera;
};

// One run: the workers take the cameras in list order; the caller's thread watches the stop
// requests.
class Run {
 public:
  Run(const std::vector<CameraJob>& jobs, const UploadSettings& settings, FleetTask task,
      FleetObserver& observer, const std::atomic<int>& stops)
      : m_jobs(jobs),
        m_settings(settings),
        m_task(task),
        m_observer(observer),
        m_stops(stops),
        m_images(jobs),
        m_records(jobs.size()) {
    for (std::size_t i = 0; i < jobs.size(); ++i) m_records[i].job = jobs[i];
  }

  void Work();
  void Watch(std::size_t workerCount);
  std::vector<CameraRecord> TakeRecords() { return std::move(m_records); }

 private:
  std::optional<std::size_t> Next(engine::CUploadSocket& socket);
  CameraRecord RunOne(std::size_t camera, engine::CUploadSocket& socket);
  void Settle(std::size_t camera, CameraRecord record);

  const std::vector<CameraJob>& m_jobs;
  const UploadSettings& m_settings;
  const FleetTask m_task;
  FleetObserver& m_observer;
  const std::atomic<int>& m_stops;
  ImageStore m_images;
  AbortableSleeper m_sleeper;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<CameraRecord> m_records;
  std::size_t m_next = 0;
  std::size_t m_workersDone = 0;
  bool m_aborted = false;
  std::map<std::size_t, engine::CUploadSocket*> m_running;
};

std::optional<std::size_t> Run::Next(engine::CUploadSocket& socket) {
  std::lock_guard lock(m_mutex);
  if (m_next == m_jobs.size() || m_stops.load() > 0) return std::nullopt;
  m_running[m_next] = &socket;
  return m_next++;
}

CameraRecord Run::RunOne(std::size_t camera, engine::CUploadSocket& socket) {
  CameraMessages messages(m_observer, camera);
  switch (m_task) {
    case FleetTask::Probe:
      m_observer.Connecting(camera, 1);
      return ProbeCamera(m_jobs[camera], m_settings, socket);
    case FleetTask::DryRun:
      return DryRunCamera(m_jobs[camera], m_settings, m_images, messages);
    case FleetTask::Upload:
      break;
  }
  CameraProgress progress(m_observer, camera, socket);
  const UploadEvents events{
      .prepared = {},
      .connecting = [&](int attempt) { m_observer.Connecting(camera, attempt); },
      .pausing = [&] { m_observer.Pausing(camera); },
      .mayRetry = [&] { return m_stops.load() == 0; }};
  return UploadCamera(m_jobs[camera], m_settings, m_images, socket, progress, messages, m_sleeper,
                      events);
}

void Run::Settle(std::size_t camera, CameraRecord record) {
  {
    std::lock_guard lock(m_mutex);
    m_running.erase(camera);
    if (m_aborted && record.outcome != CameraOutcome::Delivered &&
        record.outcome != CameraOutcome::RefusedFile && record.outcome != CameraOutcome::DryRun) {
      // Nothing was sent to a camera still connecting; the rest had part of the frame.
      const bool sentNothing = record.outcome == CameraOutcome::ConnectFailed ||
                               record.outcome == CameraOutcome::Reachable;
      record.outcome = sentNothing ? CameraOutcome::NotStarted : CameraOutcome::Lost;
      record.detail = "aborted by a second stop request";
    }
  }
  m_observer.Finished(camera, record);
  std::lock_guard lock(m_mutex);
  m_records[camera] = std::move(record);
}

void Run::Work() {
  for (;;) {
    engine::CUploadSocket socket(m_settings.makeSocket(), SocketOptionsFor(m_settings));
    const std::optional<std::size_t> camera = Next(socket);
    if (!camera) break;
    m_observer.Starting(*camera);
    CameraRecord record = RunOne(*camera, socket);
    m_images.Release(m_jobs[*camera].path);
    Settle(*camera, std::move(record));
  }
  std::lock_guard lock(m_mutex);
  ++m_workersDone;
  m_changed.notify_all();
}

void Run::Watch(std::size_t workerCount) {
  int level = 0;
  for (;;) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(200),
                       [&] { return m_workersDone == workerCount; });
    const bool done = m_workersDone == workerCount;
    const int stops = std::min(m_stops.load(), 2);
    if (stops == 2 && !m_aborted) {
      m_aborted = true;
      for (auto& [camera, socket] : m_running) socket->Interrupt();
      m_sleeper.Abort();
    }
    lock.unlock();
    for (; level < stops; ++level) m_observer.Stopping(level + 1);
    if (done) return;
    m_observer.Tick();
  }
}

}  // namespace

std::vector<CameraRecord> RunFleet(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, FleetTask task, int parallel,
                                   FleetObserver& observer, const std::atomic<int>& stops) {
  Run run(jobs, settings, task, observer, stops);
  const std::size_t workerCount =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < workerCount; ++i) workers.emplace_back([&run] { run.Work(); });
  run.Watch(workerCount);
  for (std::thread& worker : workers) worker.join();
  return run.TakeRecords();
}

std::string FleetSummary(const std::vector<CameraRecord>& records) {
  std::map<CameraOutcome, int> counts;
  for (const CameraRecord& record : records) ++counts[record.outcome];
  std::string text =
      std::to_string(records.size()) + (records.size() == 1 ? " camera: " : " cameras: ");
  bool first = true;
  for (const auto& [outcome, count] : counts) {
    text += (first ? "" : ", ") + std::to_string(count) + " " + OutcomeName(outcome);
    first = false;
  }
  return text;
}

}  // namespace tessaro::fleet
