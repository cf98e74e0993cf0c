#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "fleet/fleet_run.h"
#include "fleet/run_progress.h"

namespace tessaro::cli {

using fleet::CameraJob;
using fleet::CameraOutcome;
using fleet::CameraRecord;

// What a batch shows while it runs: on a terminal a live table, one line per camera, redrawn in
// place; otherwise one line per event ("127.0.0.3 progress 40%"), for logs. Safe to call from
// every upload's thread.
class BatchBoard final : public fleet::FleetObserver {
 public:
  // Cameras on a port other than `runPort` are named with it ("10.0.0.1:8401").
  BatchBoard(std::ostream& out, bool live, const std::vector<CameraJob>& jobs, unsigned runPort);

  void Starting(std::size_t camera) override;
  void Connecting(std::size_t camera, int attempt) override;
  void Sending(std::size_t camera, std::uint64_t frameBytes) override;
  void Position(std::size_t camera, int position) override;
  void Pausing(std::size_t camera) override;
  void Message(std::size_t camera, platform::MessageKind kind, const std::string& text) override;
  void Finished(std::size_t camera, const CameraRecord& record) override;
  // What a stop request (Ctrl-C, a signal) did.
  void Halted(const std::string& reason) override;
  void Stopping(int level) override;
  // Draws the table again (live only); the run calls it a few times a second.
  void Tick() override;
  // Shows the last finished cameras and takes the table away (live only).
  void End();

 private:
  struct Row {
    std::string name;  // the camera, as the operator knows it
    std::string state = "waiting";
    int position = 0;
    std::uint64_t frameBytes = 0;
    std::chrono::steady_clock::time_point begun;
    std::optional<double> rate;  // MB/s, once known
    std::string text;            // the last message or the outcome's detail
    bool done = false;
    bool delivered = false;
  };
  void Note(const std::string& text);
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
  fleet::RunProgress m_progress;
  std::string m_lastProgress;  // line mode: the last "run:" line printed, and when
  std::chrono::steady_clock::time_point m_lastProgressAt;
  std::mutex m_mutex;
};

}  // namespace tessaro::cli
