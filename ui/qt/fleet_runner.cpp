/*
 * Runs a fleet upload off the GUI thread. Start spawns a thread that calls RunRecorded with a
 * PostingObserver, which turns each camera event into a queued call that emits the matching signal
 * on the runner's thread. When the run returns, the thread queues one last call that joins it and
 * emits ended. m_stops is shared with the run and counts Stop calls; the destructor raises it to 2
 * and joins.
 */
#include "ui/qt/fleet_runner.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>

#include "ui/window_records.h"

namespace tessaro::ui {

namespace {

// Hears the run on its threads and posts each event to the runner's thread, in order, never
// waiting for it to be shown.
class PostingObserver final : public fleet::FleetObserver {
 public:
  explicit PostingObserver(FleetRunner* runner) : m_runner(runner) {}

  void Starting(std::size_t camera) override {
    Post([=](FleetRunner* r) { emit r->starting(Number(camera)); });
  }
  void Connecting(std::size_t camera, int attempt) override {
    Post([=](FleetRunner* r) { emit r->connecting(Number(camera), attempt); });
  }
  void Sending(std::size_t camera, std::uint64_t frameBytes) override {
    Post([=](FleetRunner* r) { emit r->sending(Number(camera), frameBytes); });
  }
  void Position(std::size_t camera, int position) override {
    Post([=](FleetRunner* r) { emit r->position(Number(camera), position); });
  }
  void Pausing(std::size_t camera) override {
    Post([=](FleetRunner* r) { emit r->pausing(Number(camera)); });
  }
  void Message(std::size_t camera, platform::MessageKind, const std::string& text) override {
    // Converted on the run's thread, so the posted lambda carries its own QString.
    const QString shown = QString::fromStdString(text);
    Post([=](FleetRunner* r) { emit r->message(Number(camera), shown); });
  }
  void Finished(std::size_t camera, const fleet::CameraRecord& record) override {
    Post([=](FleetRunner* r) { emit r->finished(Number(camera), record); });
  }
  void Stopping(int level) override {
    Post([=](FleetRunner* r) { emit r->stopping(level); });
  }

 private:
  static int Number(std::size_t camera) { return static_cast<int>(camera); }
  // A queued invocation returns at once, so the run thread never blocks on the GUI; calls posted
  // from one thread arrive in the order they were posted.
  void Post(const std::function<void(FleetRunner*)>& event) {
    FleetRunner* runner = m_runner;
    QMetaObject::invokeMethod(
        runner, [runner, event] { event(runner); }, Qt::QueuedConnection);
  }

  FleetRunner* m_runner;
};

}  // namespace

FleetRunner::FleetRunner(QObject* parent) : QObject(parent) {}

FleetRunner::~FleetRunner() {
  if (!m_thread.joinable()) return;
  m_stops = 2;
  m_thread.join();
}

void FleetRunner::Start(FleetRunRequest request, std::string reportPath) {
  if (IsRunning()) return;
  m_stops = 0;
  // Captures this, so the runner must outlive the thread; the destructor ensures that by joining.
  m_thread = std::thread([this, request = std::move(request), reportPath = std::move(reportPath)] {
    PostingObserver observer(this);
    RecordedRun run = RunRecorded(request, observer, m_stops, reportPath);
    const QString recordError = run.kept ? QString() : QString::fromStdString(run.kept.Why().text);
    // Posted after every event of the run, so it arrives last.
    QMetaObject::invokeMethod(
        this,
        [this, records = std::move(run.records), error = recordError] {
          // IsRunning stays true until this join, so Start cannot begin a second run before ended
          // is emitted.
          m_thread.join();  // the thread posted this as its last act
          emit ended(records, error);
        },
        Qt::QueuedConnection);
  });
}

void FleetRunner::Stop() {
  // Capped at 2, the level at which running cameras are aborted; further calls do nothing.
  if (!IsRunning() || m_stops.load() >= 2) return;
  ++m_stops;
}

}  // namespace tessaro::ui
