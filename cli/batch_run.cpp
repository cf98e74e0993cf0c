/*
 * Runs a batch. RunBatch starts up to `parallel` worker threads; each takes the next camera index
 * under one mutex, uploads it with UploadCamera and stores the record in batch order. Meanwhile
 * the calling thread wakes every 200 ms to redraw the board and act on the Ctrl-C count. Workers
 * feed the board through CameraProgress, CameraMessages and UploadEvents, which only forward with
 * the camera's index. A first interrupt stops new starts. A second interrupts the sockets listed
 * in the running map, wakes every pause through the shared AbortableSleeper, and relabels
 * unfinished outcomes. BatchSummary then counts the outcomes.
 */
#include "cli/batch_run.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <thread>

namespace tessaro::cli {

namespace {

using Clock = std::chrono::steady_clock;

// One decimal, so 2.46 gives "2.5 MB/s".
std::string Rate(double megabytesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB/s", megabytesPerSecond);
  return text;
}

// The Load's pauses and waits for acknowledgements, cut short when the batch is aborted.
class AbortableSleeper final : public platform::Sleeper {
 public:
  // Waits the full duration unless Abort was called. After Abort every Sleep returns at once,
  // since the predicate stays true.
  void Sleep(std::chrono::milliseconds duration) override {
    std::unique_lock lock(m_mutex);
    m_woken.wait_for(lock, duration, [this] { return m_aborted; });
  }
  // The flag is set under the mutex before notifying, so a thread about to wait cannot miss it.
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

// Binds one camera's index to the shared board, so the upload engine can report progress without
// knowing about the batch.
class CameraProgress final : public platform::ProgressSink {
 public:
  CameraProgress(BatchBoard& board, std::size_t camera) : m_board(board), m_camera(camera) {}
  void BeginTransfer(std::uint64_t frameBytes) override {
    m_board.BeginTransfer(m_camera, frameBytes);
  }
  void SetPosition(int position) override { m_board.Position(m_camera, position); }

 private:
  BatchBoard& m_board;
  std::size_t m_camera;
};

// Routes one camera's messages to its row on the board.
class CameraMessages final : public platform::MessageSink {
 public:
  CameraMessages(BatchBoard& board, std::size_t camera) : m_board(board), m_camera(camera) {}
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
    m_board.Message(m_camera, kind, text);
  }

 private:
  BatchBoard& m_board;
  std::size_t m_camera;
};

}  // namespace

// ---- The board ----

BatchBoard::BatchBoard(std::ostream& out, bool live, const std::vector<CameraJob>& jobs)
    : m_out(out), m_live(live), m_jobs(jobs), m_rows(jobs.size()) {}

void BatchBoard::Preparing(std::size_t camera) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].state = "reading";
  Line(camera, "start: " + m_jobs[camera].path + ", channel " + m_jobs[camera].channelText);
}

// Only the log shows the file's hash; the live row is unchanged.
void BatchBoard::Prepared(std::size_t camera, const std::string& fileSha256) {
  std::lock_guard lock(m_mutex);
  Line(camera, "file sha256 " + fileSha256);
}

void BatchBoard::Connecting(std::size_t camera, int attempt) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].state = "connecting";
  if (attempt > 1) {
    m_rows[camera].text = "attempt " + std::to_string(attempt);
    Line(camera, "connecting, attempt " + std::to_string(attempt));
  }
}

// Restarts the clock used for the rate and resets the position, so Position accepts values from 1
// again.
void BatchBoard::BeginTransfer(std::size_t camera, std::uint64_t frameBytes) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  row.state = "sending";
  row.frameBytes = frameBytes;
  row.begun = Clock::now();
  row.position = 0;
  row.text.clear();
  Line(camera, "sending " + std::to_string(frameBytes) + " bytes");
}

void BatchBoard::Position(std::size_t camera, int position) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  // The 0 after the pause only ends the bar; the outcome follows.
  if (row.state != "sending" || position <= row.position) return;
  const int before = row.position;
  row.position = position;
  // A 20,000,000-byte frame at 50% after 4 s gives 20e6*50/100/4/1e6 = 2.5 MB/s.
  const double seconds = std::chrono::duration<double>(Clock::now() - row.begun).count();
  if (seconds > 0)
    row.rate = static_cast<double>(row.frameBytes) * position / 100.0 / seconds / 1e6;
  // From "finishing" on, the state test above ignores later positions.
  if (position == 100) row.state = "finishing";
  // A log gets a line for every tenth, not every percent.
  if (position / 10 > before / 10) Line(camera, "progress " + std::to_string(position) + "%");
}

void BatchBoard::Message(std::size_t camera, platform::MessageKind kind, const std::string& text) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].text = text;
  Line(camera,
       std::string(kind == platform::MessageKind::Warning ? "warning: " : "error: ") + text);
}

// In live mode the row is frozen into m_settled for the next redraw; otherwise a "done:" line is
// written with the acknowledged bytes, the rate and any telling detail.
void BatchBoard::Finished(std::size_t camera, const CameraRecord& record) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  row.state = OutcomeName(record.outcome);
  row.done = true;
  row.delivered = record.outcome == CameraOutcome::Delivered;
  if (record.throughputMBps) row.rate = record.throughputMBps;
  // A delivery the camera acknowledged needs no more words.
  const bool telling = !record.detail.empty() &&
                       (record.outcome != CameraOutcome::Delivered || !record.bytesAcknowledged);
  if (telling) row.text = record.detail;
  if (m_live) {
    m_settled.push_back(RowText(camera));
    return;
  }
  std::string text = std::string("done: ") + OutcomeName(record.outcome);
  if (record.bytesAcknowledged)
    text += ", " + std::to_string(*record.bytesAcknowledged) + " of " +
            std::to_string(record.frameBytes) + " bytes acknowledged";
  if (record.throughputMBps) text += ", " + Rate(*record.throughputMBps);
  if (telling) text += " (" + record.detail + ")";
  Line(camera, text);
}

void BatchBoard::Note(const std::string& text) {
  std::lock_guard lock(m_mutex);
  if (m_live)
    m_note = text;
  else
    m_out << text << std::endl;
}

// RunBatch's waiting thread calls this every pass; in line mode it does nothing.
void BatchBoard::Redraw() {
  std::lock_guard lock(m_mutex);
  if (m_live) DrawLocked();
}

void BatchBoard::End() {
  std::lock_guard lock(m_mutex);
  m_ended = true;
  if (m_live) DrawLocked();
}

// Callers hold m_mutex; rows are named by the job's canonical address.
void BatchBoard::Line(std::size_t camera, const std::string& text) {
  if (!m_live) m_out << m_jobs[camera].ip << " " << text << std::endl;
}

std::string BatchBoard::RowText(std::size_t camera) const {
  const Row& row = m_rows[camera];
  char line[160];
  std::snprintf(line, sizeof line, "%-15s  %-14s %3d%%  %12s  ", m_jobs[camera].ip.c_str(),
                row.state.c_str(), row.position, row.rate ? Rate(*row.rate).c_str() : "");
  return line + row.text;
}

// Finished cameras scroll up as lines of their own; below them only the running cameras and a
// count, so a fleet larger than the terminal still fits.
void BatchBoard::DrawLocked() {
  // Moves the cursor up over the previous table and clears below, so the redraw replaces it in
  // place.
  if (m_drawnLines > 0) m_out << "\x1b[" << m_drawnLines << "A";
  m_out << "\r\x1b[J";  // from here to the end of the screen
  for (const std::string& line : m_settled) m_out << line << "\n";
  m_settled.clear();
  m_drawnLines = 0;
  if (m_ended) {
    m_out << std::flush;
    return;
  }
  // done counts every finished row, so the count line reads e.g. "3 of 12 done (2 delivered), 7
  // waiting".
  std::size_t done = 0, delivered = 0, waiting = 0;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    done += row.done;
    delivered += row.delivered;
    if (row.state == "waiting") {
      ++waiting;
    } else if (!row.done) {
      m_out << RowText(i) << "\n";
      ++m_drawnLines;
    }
  }
  m_out << done << " of " << m_rows.size() << " done (" << delivered << " delivered), " << waiting
        << " waiting\n";
  ++m_drawnLines;
  if (!m_note.empty()) {
    m_out << m_note << "\n";
    ++m_drawnLines;
  }
  m_out << std::flush;
}

// ---- The run ----

std::vector<CameraRecord> RunBatch(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, int parallel, BatchBoard& board,
                                   const std::atomic<int>& interrupts) {
  // Each record starts with its job, so a camera never taken keeps its job and the record's
  // default outcome.
  std::vector<CameraRecord> records(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) records[i].job = jobs[i];
  AbortableSleeper sleeper;
  std::mutex mutex;
  std::condition_variable changed;
  // next only grows, and only under mutex, so each camera is taken by exactly one worker.
  std::size_t next = 0;
  std::size_t workersDone = 0;
  bool aborted = false;
  // Maps each uploading camera to its socket, so the second Ctrl-C can reach them. Entries are
  // added and removed under mutex while the socket is alive.
  std::map<std::size_t, engine::CUploadSocket*> running;

  auto work = [&] {
    for (;;) {
      std::size_t camera;
      // Declared outside the locked block so that it lives through the upload that running points
      // to.
      engine::CUploadSocket socket(platform::MakeSystemSocket(), SocketOptionsFor(settings));
      {
        std::lock_guard lock(mutex);
        // A worker leaves when no camera is left or once any Ctrl-C has come.
        if (next == jobs.size() || interrupts.load() > 0) break;
        camera = next++;
        running[camera] = &socket;
      }
      CameraProgress progress(board, camera);
      CameraMessages messages(board, camera);
      board.Preparing(camera);
      // mayRetry ends connection retries as soon as any Ctrl-C has come.
      const UploadEvents events{
          .prepared = [&](const PreparedImage& image) { board.Prepared(camera, image.fileSha256); },
          .connecting = [&](int attempt) { board.Connecting(camera, attempt); },
          .mayRetry = [&] { return interrupts.load() == 0; }};
      CameraRecord record =
          UploadCamera(jobs[camera], settings, socket, progress, messages, sleeper, events);
      {
        std::lock_guard lock(mutex);
        running.erase(camera);
        // Relabels only after the second Ctrl-C, and leaves delivered and refused-file outcomes as
        // they are.
        if (aborted && record.outcome != CameraOutcome::Delivered &&
            record.outcome != CameraOutcome::RefusedFile) {
          // Nothing was sent to a camera still connecting; the rest had part of the frame.
          record.outcome = record.outcome == CameraOutcome::ConnectFailed
                               ? CameraOutcome::NotStarted
                               : CameraOutcome::Lost;
          record.detail = "aborted by a second Ctrl-C";
        }
      }
      // Called outside mutex, since the board has its own lock; the record is stored only
      // afterwards.
      board.Finished(camera, record);
      std::lock_guard lock(mutex);
      records[camera] = std::move(record);
    }
    // Reached through break, which has already released the loop's lock. workersDone tells the
    // main loop that this worker has ended.
    std::lock_guard lock(mutex);
    ++workersDone;
    changed.notify_all();
  };

  // At least one worker and never more than the cameras: parallel 0 gives 1, and parallel 8 with 3
  // jobs gives 3.
  const std::size_t workerCount =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < workerCount; ++i) workers.emplace_back(work);

  bool stopping = false;
  for (;;) {
    std::unique_lock lock(mutex);
    // Ends early once every worker has finished, otherwise after 200 ms, which sets the redraw
    // rate.
    changed.wait_for(lock, std::chrono::milliseconds(200),
                     [&] { return workersDone == workerCount; });
    const bool done = workersDone == workerCount;
    // stopping makes the first note appear once; interrupts is read on each pass, so a Ctrl-C is
    // noticed within about 200 ms.
    if (!stopping && interrupts.load() > 0) {
      stopping = true;
      board.Note(
          "Ctrl-C: no further camera starts; the running ones finish their frame. Ctrl-C "
          "again aborts them.");
    }
    // Interrupting under mutex keeps every socket in running alive meanwhile, because a worker
    // removes its entry only under the same lock.
    if (!aborted && interrupts.load() > 1) {
      aborted = true;
      for (auto& [camera, socket] : running) socket->Interrupt();
      sleeper.Abort();
      board.Note("Ctrl-C again: the running uploads are aborted.");
    }
    // Released before Redraw, so workers finishing a camera are not held up by the drawing.
    lock.unlock();
    if (done) break;
    board.Redraw();
  }
  for (std::thread& worker : workers) worker.join();
  board.End();
  return records;
}

// std::map orders the counts by the enum's order, not by size; an empty list gives "0 cameras: ".
std::string BatchSummary(const std::vector<CameraRecord>& records) {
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

}  // namespace tessaro::cli
