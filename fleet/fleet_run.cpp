#include "fleet/fleet_run.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "fleet/send_rate.h"

namespace tessaro::fleet {

namespace {

class CameraProgress final : public platform::ProgressSink {
 public:
  CameraProgress(FleetObserver& observer, std::size_t camera, engine::CUploadSocket& socket,
                 bool& frameBegan)
      : m_observer(observer), m_camera(camera), m_socket(socket), m_frameBegan(frameBegan) {}
  void BeginTransfer(std::uint64_t frameBytes) override {
    // The Load begins every transfer, even after a failed connect; only a connection sends.
    if (!m_socket.IsConnected()) return;
    if (!m_observer.MayBeginFrame(m_camera)) {
      // Cut before the first byte: the transfer fails at once and nothing reaches the camera.
      held = true;
      m_socket.Interrupt();
      return;
    }
    m_frameBegan = true;
    m_observer.Sending(m_camera, frameBytes);
  }
  void SetPosition(int position) override { m_observer.Position(m_camera, position); }
  bool held = false;  // the frame was kept from starting

 private:
  FleetObserver& m_observer;
  std::size_t m_camera;
  engine::CUploadSocket& m_socket;
  bool& m_frameBegan;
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
      FleetObserver& observer, const std::atomic<int>& stops, const RunRules& rules)
      : m_jobs(jobs),
        m_settings(settings),
        m_task(task),
        m_rules(rules),
        m_observer(observer),
        m_stops(stops),
        m_images(jobs),
        m_records(jobs.size()) {
    for (std::size_t i = 0; i < jobs.size(); ++i) m_records[i].job = jobs[i];
  }

  void Work();
  void Watch(std::size_t workerCount);
  // The records, with the reason for those never started when the run was halted or no worker
  // could start.
  std::vector<CameraRecord> TakeRecords(const CameraDetail& notStartedReason = {});
  std::optional<RunHalt> Halt() const { return m_halt; }

 private:
  std::optional<std::size_t> Next(engine::CUploadSocket& socket);
  CameraRecord RunOne(std::size_t camera, engine::CUploadSocket& socket, bool& frameBegan);
  CameraRecord RunGuarded(std::size_t camera, engine::CUploadSocket& socket);
  void Settle(std::size_t camera, CameraRecord record);
  // With the lock held: counts the camera's end against the rules; the reason when it halts the
  // run.
  std::optional<CameraDetail> Judge(std::size_t camera, const CameraRecord& record);
  // With the lock held: halts the run, once, for `reason`; true when this call halted it.
  bool HaltLocked(const CameraDetail& reason);

  const std::vector<CameraJob>& m_jobs;
  const UploadSettings& m_settings;
  const FleetTask m_task;
  const RunRules m_rules;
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
  std::optional<CameraDetail> m_halted;  // why no further camera starts
  std::optional<RunHalt> m_halt;        // the run's own halt, for the record
  std::size_t m_failed = 0, m_canariesSettled = 0;
  std::condition_variable m_settledChanged;
  std::map<std::size_t, engine::CUploadSocket*> m_running;
};

bool Run::HaltLocked(const CameraDetail& reason) {
  if (m_halted) return false;
  m_halted = reason;
  m_halt = RunHalt{DetailTextOf(reason), std::chrono::system_clock::now(), reason};
  m_settledChanged.notify_all();
  return true;
}

std::optional<CameraDetail> Run::Judge(std::size_t camera, const CameraRecord& record) {
  const bool failed = record.outcome == CameraOutcome::ConnectFailed ||
                      record.outcome == CameraOutcome::RefusedFile ||
                      record.outcome == CameraOutcome::Lost;
  const bool well = record.outcome == CameraOutcome::Delivered ||
                    record.outcome == CameraOutcome::Reachable ||
                    record.outcome == CameraOutcome::DryRun;
  if (failed) ++m_failed;
  std::optional<CameraDetail> reason;
  if (camera < m_rules.canary) {
    ++m_canariesSettled;
    // HaltLocked keeps only the first reason: a second canary that fails adds nothing.
    if (!well && m_rules.canary < m_jobs.size()) {
      reason = CameraDetail{DetailKind::None,
                            DetailText::CanaryNotDelivered,
                            {m_jobs[camera].ip, OutcomeName(record.outcome)}};
    }
    m_settledChanged.notify_all();
  }
  if (!reason && m_rules.maxFailed && failed && m_failed >= *m_rules.maxFailed)
    reason = m_failed == 1 ? CameraDetail{DetailKind::None, DetailText::FailureLimitOne, {}}
                           : CameraDetail{DetailKind::None,
                                          DetailText::FailureLimit,
                                          {std::to_string(m_failed)}};
  if (reason && HaltLocked(*reason)) return reason;
  return std::nullopt;
}

std::optional<std::size_t> Run::Next(engine::CUploadSocket& socket) {
  const std::size_t canaries = std::min(m_rules.canary, m_jobs.size());
  for (;;) {
    // Asked outside the lock, and again after waiting for the canaries: the observer may wait on
    // its own (a journal's flush), and may have failed meanwhile.
    std::optional<std::string> halt = m_observer.Halt();
    std::unique_lock lock(m_mutex);
    if (halt && !m_halted) m_halted = Said(DetailKind::None, std::move(*halt));
    const bool awaitingCanaries = m_next == canaries && canaries > 0 && canaries < m_jobs.size() &&
                                  m_canariesSettled < canaries;
    if (awaitingCanaries && m_stops.load() == 0 && !m_halted) {
      // In steps, so that a stop request is seen while the canaries still run.
      m_settledChanged.wait_for(lock, std::chrono::milliseconds(100));
      continue;
    }
    if (m_next == m_jobs.size() || m_stops.load() > 0 || m_halted) return std::nullopt;
    m_running[m_next] = &socket;
    return m_next++;
  }
}

CameraRecord Run::RunOne(std::size_t camera, engine::CUploadSocket& socket, bool& frameBegan) {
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
  CameraProgress progress(m_observer, camera, socket, frameBegan);
  const UploadEvents events{
      .prepared = {},
      .connecting = [&](int attempt) { m_observer.Connecting(camera, attempt); },
      .acknowledged = [&] { m_observer.Acknowledged(camera); },
      .pausing = [&] { m_observer.Pausing(camera); },
      .mayRetry = [&] { return m_stops.load() == 0; }};
  CameraRecord record = UploadCamera(m_jobs[camera], m_settings, m_images, socket, progress,
                                     messages, m_sleeper, events);
  if (progress.held) {
    record.outcome = CameraOutcome::NotStarted;
    record.bytesAcknowledged.reset();
    record.throughputMBps.reset();
    const std::optional<std::string> halt = m_observer.Halt();
    record.detail = halt ? Said(DetailKind::NotStarted, *halt)
                         : CameraDetail{DetailKind::NotStarted, DetailText::HeldBack, {}};
  }
  return record;
}

// Whatever a camera's upload throws (no memory, no thread) is that camera's failure, not the
// run's end: a camera with a connection may have part of its frame.
CameraRecord Run::RunGuarded(std::size_t camera, engine::CUploadSocket& socket) {
  std::string what;
  bool frameBegan = false;
  try {
    return RunOne(camera, socket, frameBegan);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
    what = "unknown failure";
  }
  CameraRecord record;
  record.job = m_jobs[camera];
  record.attempts = 1;
  record.started = record.finished = std::chrono::system_clock::now();
  // The Load may have closed the connection by now: whether the frame began is what counts.
  record.outcome = frameBegan ? CameraOutcome::Lost : CameraOutcome::NotStarted;
  record.detail = Said(DetailKind::Error, what);
  socket.Close();
  return record;
}

void Run::Settle(std::size_t camera, CameraRecord record) {
  std::optional<CameraDetail> halted;
  {
    std::lock_guard lock(m_mutex);
    m_running.erase(camera);
    if (m_aborted) MarkStopped(record, {DetailKind::None, DetailText::SecondStop, {}});
    halted = Judge(camera, record);
  }
  try {
    m_observer.Finished(camera, record);
    if (halted) m_observer.Halted(DetailTextOf(*halted));
  } catch (const std::exception&) {
    // What the front end fails to show is still recorded below; the run goes on.
  }
  std::lock_guard lock(m_mutex);
  m_records[camera] = std::move(record);
}

void Run::Work() {
  for (;;) {
    engine::CUploadSocket socket(m_settings.makeSocket(), SocketOptionsFor(m_settings));
    const std::optional<std::size_t> camera = Next(socket);
    if (!camera) break;
    m_observer.Starting(*camera);
    CameraRecord record = RunGuarded(*camera, socket);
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
    m_changed.wait_for(lock, STOP_LOOK_INTERVAL, [&] { return m_workersDone == workerCount; });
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

std::vector<CameraRecord> Run::TakeRecords(const CameraDetail& notStartedReason) {
  const CameraDetail reason = m_halted ? *m_halted : notStartedReason;
  if (!reason.Empty())
    for (CameraRecord& record : m_records)
      if (record.outcome == CameraOutcome::NotStarted && record.attempts == 0)
        record.detail = {DetailKind::NotStarted, reason.text, reason.values};
  return std::move(m_records);
}

}  // namespace

std::optional<std::size_t> ParseFailureLimit(const std::string& text, std::size_t total) {
  const bool percent = text.ends_with('%');
  const std::string number = percent ? text.substr(0, text.size() - 1) : text;
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::size_t value = std::stoul(number);
  if (value == 0 || (percent && value > 100)) return std::nullopt;
  if (!percent) return value;
  return std::max<std::size_t>(1, (total * value + 99) / 100);
}

std::vector<CameraRecord> RunFleet(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, FleetTask task, int parallel,
                                   FleetObserver& observer, const std::atomic<int>& stops,
                                   const RunRules& rules, std::optional<RunHalt>* halted) {
  // One cap for the whole run, shared by its cameras.
  const UploadSettings paced = WithSendRate(settings);
  Run run(jobs, paced, task, observer, stops, rules);
  const std::size_t workerCount =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> workers;
  std::string noThread;
  try {
    workers.reserve(workerCount);
  } catch (const std::bad_alloc&) {
    noThread = "no memory for the workers";
  }
  for (std::size_t i = 0; i < workerCount && workers.size() < workers.capacity(); ++i) {
    try {
      workers.emplace_back([&run] { run.Work(); });
    } catch (const std::system_error& error) {
      // A process or container limit: the run goes on with the workers it has.
      noThread = std::string("no thread could be started: ") + error.what();
      break;
    }
  }
  run.Watch(workers.size());
  for (std::thread& worker : workers) worker.join();
  if (halted) *halted = run.Halt();
  if (workers.empty()) {
    // Nothing could run at all: the run halted itself before its first camera.
    const CameraDetail why = Said(DetailKind::None, noThread);
    if (halted) *halted = RunHalt{noThread, std::chrono::system_clock::now(), why};
    return run.TakeRecords(why);
  }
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
