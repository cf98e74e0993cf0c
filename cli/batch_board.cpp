/*
 * Turns the per-camera events of a fleet run into text on one stream: either a table redrawn in
 * place on a terminal, or one line per event for a log. Each call takes m_mutex and updates that
 * camera's Row; Sending, Position and Finished also pass the change to m_progress, which feeds the
 * run-wide progress line. In line mode, Line writes at once. In live mode, events write nothing:
 * Tick and End redraw the table, and finished cameras wait in m_settled so that they scroll up
 * above it. End comes last, because once m_ended is set a redraw prints the settled rows and no
 * table.
 */
#include "cli/batch_board.h"

#include <cstdio>

namespace tessaro::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Formats with one decimal, so 12.345 gives "12.3 MB/s"; snprintf cuts the text to fit the 32
// bytes.
std::string Rate(double megabytesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB/s", megabytesPerSecond);
  return text;
}

}  // namespace

// Keeps a reference to jobs, so that vector must outlive the board. There is one Row per camera,
// indexed like jobs, each starting as "waiting" with its name fixed here.
BatchBoard::BatchBoard(std::ostream& out, bool live, const std::vector<CameraJob>& jobs,
                       unsigned runPort)
    : m_out(out), m_live(live), m_jobs(jobs), m_rows(jobs.size()), m_progress(jobs.size()) {
  for (std::size_t i = 0; i < jobs.size(); ++i)
    m_rows[i].name = fleet::CameraName(jobs[i], runPort);
}

// The camera index is a position in jobs and is used unchecked, so callers pass only indexes below
// jobs.size().
void BatchBoard::Starting(std::size_t camera) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].state = "reading";
  Line(camera, "start: " + m_jobs[camera].path + ", channel " + m_jobs[camera].channelText);
}

// The first attempt only changes the state. From the second attempt on, the number shows in the
// row's text and in the log; attempt 2 gives "connecting, attempt 2".
void BatchBoard::Connecting(std::size_t camera, int attempt) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].state = "connecting";
  if (attempt > 1) {
    m_rows[camera].text = "attempt " + std::to_string(attempt);
    Line(camera, "connecting, attempt " + std::to_string(attempt));
  }
}

// begun is the clock reading from which Position derives the rate. The position resets to 0, so
// later positions count up from the start again.
void BatchBoard::Sending(std::size_t camera, std::uint64_t frameBytes) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  row.state = "sending";
  row.frameBytes = frameBytes;
  row.begun = Clock::now();
  m_progress.Sending(camera, frameBytes, row.begun);
  row.position = 0;
  row.text.clear();
  Line(camera, "sending " + std::to_string(frameBytes) + " bytes");
}

void BatchBoard::Position(std::size_t camera, int position) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  // The 0 after the pause only ends the bar; the outcome follows.
  if (row.state != "sending" || position <= row.position) return;
  // before keeps the old position for the tenth test below: going from 38 to 41 prints "progress
  // 41%", while going from 41 to 45 prints nothing.
  const int before = row.position;
  row.position = position;
  m_progress.Position(camera, position);
  // The rate is the bytes sent so far over the seconds since Sending: a 50,000,000-byte frame at
  // 40% after 2 s gives 50e6*40/100/2/1e6 = 10 MB/s.
  const double seconds = std::chrono::duration<double>(Clock::now() - row.begun).count();
  if (seconds > 0)
    row.rate = static_cast<double>(row.frameBytes) * position / 100.0 / seconds / 1e6;
  // Once the state is "finishing", the state test above ignores any further Position calls.
  if (position == 100) row.state = "finishing";
  // A log gets a line for every tenth, not every percent.
  if (position / 10 > before / 10) Line(camera, "progress " + std::to_string(position) + "%");
}

// A finished camera keeps its outcome as its state; only an unfinished one shows "pause".
void BatchBoard::Pausing(std::size_t camera) {
  std::lock_guard lock(m_mutex);
  if (!m_rows[camera].done) m_rows[camera].state = "pause";
}

// Any kind other than Warning is printed as an error.
void BatchBoard::Message(std::size_t camera, platform::MessageKind kind, const std::string& text) {
  std::lock_guard lock(m_mutex);
  m_rows[camera].text = text;
  Line(camera,
       std::string(kind == platform::MessageKind::Warning ? "warning: " : "error: ") + text);
}

// In live mode the row is frozen into text in m_settled at this moment, ready for the next redraw.
// In line mode, a "done: " line with the outcome, the acknowledged count and the rate is written
// instead.
void BatchBoard::Finished(std::size_t camera, const CameraRecord& record) {
  std::lock_guard lock(m_mutex);
  Row& row = m_rows[camera];
  row.state = fleet::OutcomeName(record.outcome);
  row.done = true;
  m_progress.Finished(camera);
  row.delivered = record.outcome == CameraOutcome::Delivered;
  if (record.throughputMBps) row.rate = record.throughputMBps;
  // A delivery the camera acknowledged needs no more words.
  const std::string detail = fleet::DetailLine(record.detail);
  // The detail is shown unless it is empty or the camera was delivered with an acknowledged byte
  // count; a delivery without such a count keeps its note.
  const bool telling = !detail.empty() &&
                       (record.outcome != CameraOutcome::Delivered || !record.bytesAcknowledged);
  if (telling) row.text = detail;
  if (m_live) {
    m_settled.push_back(RowText(camera));
    return;
  }
  if (!record.fileSha256.empty()) Line(camera, "file sha256 " + record.fileSha256);
  std::string text = std::string("done: ") + fleet::OutcomeName(record.outcome);
  if (record.bytesAcknowledged)
    text += ", " + std::to_string(*record.bytesAcknowledged) + " of " +
            std::to_string(record.frameBytes) + " bytes acknowledged";
  if (record.throughputMBps) text += ", " + Rate(*record.throughputMBps);
  if (telling) text += " (" + detail + ")";
  Line(camera, text);
}

// In live mode only the latest note is kept, drawn under the table; in line mode each note is
// printed at once.
void BatchBoard::Note(const std::string& text) {
  std::lock_guard lock(m_mutex);
  if (m_live)
    m_note = text;
  else
    m_out << text << std::endl;
}

// Goes through Note, which takes m_mutex itself, so this must not be called while that lock is
// held.
void BatchBoard::Halted(const std::string& reason) {
  Note("halted: " + reason + "; no further camera starts, the running ones finish");
}

// Level 1 is the first stop request; every other level gets the abort text.
void BatchBoard::Stopping(int level) {
  Note(level == 1 ? "Ctrl-C: no further camera starts; the running ones finish their frame. "
                    "Ctrl-C again aborts them."
                  : "Ctrl-C again: the running uploads are aborted.");
}

void BatchBoard::Tick() {
  std::lock_guard lock(m_mutex);
  if (m_live) {
    DrawLocked();
    return;
  }
  // A log gets where the run stands at most once a second, and only when it changed.
  const auto now = Clock::now();
  if (now - m_lastProgressAt < std::chrono::seconds(1)) return;
  const std::string line = fleet::ProgressLine(m_progress.At(now));
  // An unchanged line does not update m_lastProgressAt, so a change is printed at the first tick
  // after it.
  if (line == m_lastProgress) return;
  m_lastProgress = line;
  m_lastProgressAt = now;
  m_out << "run: " << line << std::endl;
}

void BatchBoard::End() {
  std::lock_guard lock(m_mutex);
  m_ended = true;
  if (m_live) DrawLocked();
}

// Callers hold m_mutex. In live mode events leave no text, since the table shows them.
void BatchBoard::Line(std::size_t camera, const std::string& text) {
  if (!m_live) m_out << m_rows[camera].name << " " << text << std::endl;
}

// Pads the name to 15 columns, the state to 14, the position to 3 digits and the rate to 12, so
// rows line up. snprintf cuts the fixed part at 160 bytes, and the free text is appended after it.
std::string BatchBoard::RowText(std::size_t camera) const {
  const Row& row = m_rows[camera];
  char line[160];
  std::snprintf(line, sizeof line, "%-15s  %-14s %3d%%  %12s  ", m_rows[camera].name.c_str(),
                row.state.c_str(), row.position, row.rate ? Rate(*row.rate).c_str() : "");
  return line + row.text;
}

// Finished cameras scroll up as lines of their own; below them only the running cameras and a
// count, so a fleet larger than the terminal still fits.
void BatchBoard::DrawLocked() {
  // Moves the cursor up over the lines drawn last time, then clears to the end of the screen, so
  // the new table overwrites the old one. m_drawnLines counts only the lines below the settled
  // rows.
  if (m_drawnLines > 0) m_out << "\x1b[" << m_drawnLines << "A";
  m_out << "\r\x1b[J";  // from here to the end of the screen
  for (const std::string& line : m_settled) m_out << line << "\n";
  m_settled.clear();
  m_drawnLines = 0;
  // After End only the settled rows are written and m_drawnLines stays 0, so the table is gone and
  // later output starts below.
  if (m_ended) {
    m_out << std::flush;
    return;
  }
  std::size_t delivered = 0, waiting = 0;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    delivered += row.delivered;
    // Waiting and finished cameras get no row and show only in the count line, so the table is as
    // tall as the running set plus one or two lines.
    if (row.state == "waiting") {
      ++waiting;
    } else if (!row.done) {
      m_out << RowText(i) << "\n";
      ++m_drawnLines;
    }
  }
  m_out << fleet::ProgressLine(m_progress.At(Clock::now())) << " (" << delivered << " delivered, "
        << waiting << " waiting)\n";
  ++m_drawnLines;
  if (!m_note.empty()) {
    m_out << m_note << "\n";
    ++m_drawnLines;
  }
  m_out << std::flush;
}

}  // namespace tessaro::cli
