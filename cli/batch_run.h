#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_file.h"
#include "cli/camera_upload.h"
#include "cli/report.h"

namespace tessaro::cli {

// What a batch shows while it runs: on a terminal a live table, one line per camera, redrawn in
// place; otherwise one line per event ("127.0.0.3 progress 40%"), for logs. Safe to call from
// every upload's thread.
class BatchBoard {
 public:
  BatchBoard(std::ostream& out, bool live, const std::vector<CameraJob>& jobs);

  void Preparing(std::size_t camera);
  void Prepared(std::size_t camera, const std::string& fileSha256);
  void Connecting(std::size_t camera, int attempt);
  void BeginTransfer(std::size_t camera, std::uint64_t frameBytes);
  void Position(std::size_t camera, int position);
  void Message(std::size_t camera, platform::MessageKind kind, const std::string& text);
  void Finished(std::size_t camera, const CameraRecord& record);
  // A line about the whole batch, such as what Ctrl-C did.
  void Note(const std::string& text);
  // Draws the table again (live only); the batch calls it a few times a second.
  void Redraw();
  // Shows the last finished cameras and takes the table away (live only).
  void End();

 private:
  struct Row {
    std::string state = "waiting";
    int position = 0;
    std::uint64_t frameBytes = 0;
    std::chrono::steady_clock::time_point begun;
    std::optional<double> rate;  // MB/s, once known
    std::string text;            // the last message or the outcome's detail
    bool done = false;
    bool delivered = false;
  };
  void Line(std::size_t camera, const std::string& text);  // events only; holds the lock
  std::string RowText(std::size_t camera) const;
  void DrawLocked();

  std::ostream& m_out;
  const bool m_live;
  const std::vector<CameraJob>& m_jobs;
  std::vector<Row> m_rows;
  std::string m_note;
  std::vector<std::string> m_settled;  // finished cameras not shown yet
  std::size_t m_drawnLines = 0;
  bool m_ended = false;
  std::mutex m_mutex;
};

// Runs every camera's upload, at most `parallel` at once, in batch order. `interrupts` counts
// Ctrl-C: from the first no further camera starts and the running ones finish; from the second
// the running ones are aborted and reported lost. The records come in batch order; a camera that
// never started is `not-started`.
std::vector<CameraRecord> RunBatch(const std::vector<CameraJob>& jobs,
                                   const UploadSettings& settings, int parallel, BatchBoard& board,
                                   const std::atomic<int>& interrupts);

// "12 cameras: 11 delivered, 1 connect-failed".
std::string BatchSummary(const std::vector<CameraRecord>& records);

}  // namespace tessaro::cli
