#include "ui/win32/fleet_runner_win32.h"

#include "ui/window_records.h"

namespace tessaro::ui::win32 {

namespace {

FleetEvent Event(FleetEvent::Kind kind, std::size_t camera) {
  FleetEvent event;
  event.kind = kind;
  event.camera = camera;
  return event;
}

// The window owns each event once it is posted. Progress may be dropped when the window's queue
// is full (the next position says more); an end, a stop or the run's end waits for room, for as
// long as the window is there, or the window would wait for it for ever.
void Post(HWND window, FleetEvent event) {
  using Kind = FleetEvent::Kind;
  const bool mustArrive = event.kind == Kind::Finished || event.kind == Kind::Stopping ||
                          event.kind == Kind::Ended || event.kind == Kind::ScanEnded;
  auto posted = std::make_unique<FleetEvent>(std::move(event));
  while (!::PostMessageW(window, WM_APP_FLEET_EVENT, 0, reinterpret_cast<LPARAM>(posted.get()))) {
    if (!mustArrive || !::IsWindow(window)) return;
    ::Sleep(10);
  }
  posted.release();
}

// Hears the run on its threads and posts each event to the window, in order, never waiting for
// it to be shown. The window owns each event once it is posted.
class PostingObserver final : public fleet::FleetObserver {
 public:
  explicit PostingObserver(HWND window) : m_window(window) {}

  void Starting(std::size_t camera) override { Post(Event(Kind::Starting, camera)); }
  void Connecting(std::size_t camera, int attempt) override {
    FleetEvent event = Event(Kind::Connecting, camera);
    event.value = attempt;
    Post(std::move(event));
  }
  void Sending(std::size_t camera, std::uint64_t frameBytes) override {
    FleetEvent event = Event(Kind::Sending, camera);
    event.frameBytes = frameBytes;
    Post(std::move(event));
  }
  void Position(std::size_t camera, int position) override {
    FleetEvent event = Event(Kind::Position, camera);
    event.value = position;
    Post(std::move(event));
  }
  void Pausing(std::size_t camera) override { Post(Event(Kind::Pausing, camera)); }
  void Message(std::size_t camera, platform::MessageKind, const std::string& text) override {
    FleetEvent event = Event(Kind::Message, camera);
    event.text = text;
    Post(std::move(event));
  }
  void Finished(std::size_t camera, const fleet::CameraRecord& record) override {
    FleetEvent event = Event(Kind::Finished, camera);
    event.record = record;
    Post(std::move(event));
  }
  void Stopping(int level) override {
    FleetEvent event = Event(Kind::Stopping, 0);
    event.value = level;
    Post(std::move(event));
  }

  void Post(FleetEvent event) { win32::Post(m_window, std::move(event)); }

 private:
  using Kind = FleetEvent::Kind;
  HWND m_window;
};

}  // namespace

FleetRunner::~FleetRunner() {
  if (!m_thread.joinable()) return;
  m_stops += 2;
  m_thread.join();
}

void FleetRunner::Start(FleetRunRequest request, std::string reportPath) {
  m_stops = 0;
  m_thread = std::thread([this, request = std::move(request), reportPath = std::move(reportPath)] {
    PostingObserver observer(m_window);
    RecordedRun run = RunRecorded(request, observer, m_stops, reportPath);
    FleetEvent ended = Event(FleetEvent::Kind::Ended, 0);
    ended.records = std::move(run.records);
    if (!run.kept) ended.text = run.kept.Why().text;
    observer.Post(std::move(ended));
  });
}

void FleetRunner::Join() {
  if (m_thread.joinable()) m_thread.join();
}

FleetScanner::~FleetScanner() {
  m_stop = true;
  Join();
}

void FleetScanner::Start(fleet::AddressRange range, fleet::UploadSettings settings) {
  m_stop = false;
  m_thread = std::thread([this, range, settings = std::move(settings)] {
    std::vector<platform::Ipv4Address> found = fleet::ScanRange(
        range, settings,
        [this](std::size_t done, std::size_t total) {
          FleetEvent event = Event(FleetEvent::Kind::Scanned, 0);
          event.scanned = done;
          event.scanTotal = total;
          Post(m_window, std::move(event));
        },
        &m_stop);
    FleetEvent ended = Event(FleetEvent::Kind::ScanEnded, 0);
    ended.addresses = std::move(found);
    Post(m_window, std::move(ended));
  });
}

void FleetScanner::Join() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace tessaro::ui::win32
