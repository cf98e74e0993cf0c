#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fleet/camera_list.h"
#include "fleet/fleet_run.h"
#include "fleet/report.h"
#include "platform/output_file.h"

namespace tessaro::fleet {

// The record of a run while it runs, for endings that leave no report (SIGKILL, a crash, a power
// cut): JSON Lines beside the report. The first line lists the whole run; then a line when a
// camera's frame starts, one when the camera has acknowledged every byte, and one when a camera
// that was sent bytes ends, with its outcome. A camera whose frame started and never ended may
// have part of it; one with no line at all was sent nothing.
//
// The journal belongs to its run: created where none is, locked until the run ends, and removed
// only by that run once its report is safe. Lines from all the workers share one flush to disk:
// whoever comes while a flush is under way waits for the next, which takes every line queued by
// then.
class Journal {
 public:
  static std::string PathFor(const std::string& reportPath) { return reportPath + ".journal"; }

  // Busy when no run may write this report now: a journal another run holds, one a run left, one
  // set aside. A run that keeps no journal of its own asks too.
  static platform::Done CheckFree(const std::string& reportPath);
  // Creates the journal and writes its first line; the problem when it cannot, or when the
  // report is not free. The jobs must outlive the journal. Temporary files of the report left by
  // dead runs are removed once it is held.
  static platform::Result<std::unique_ptr<Journal>> Begin(const std::string& reportPath,
                                                          const std::vector<CameraJob>& jobs);
  Journal(platform::JournalFile file, std::string path, const std::vector<CameraJob>& jobs)
      : m_file(std::move(file)), m_path(std::move(path)), m_jobs(&jobs) {}

  // Each true once the line is on disk (a lost camera's end: queued for the next flush); false
  // once the journal could not be written. A frame starts, and an acknowledged or delivered camera
  // goes on, only once its line is on disk: a resume must never send them again. A lost camera's
  // end needs no flush of its own: without it, its started frame already makes it lost.
  bool FrameStarted(std::size_t camera);
  bool Acknowledged(std::size_t camera);
  bool Ended(std::size_t camera, const CameraRecord& record);
  // The run halted itself: why, so that a resume knows what stopped it.
  bool Halted(const std::string& reason);
  // Puts every queued line on disk; false once the journal could not be written.
  bool Flush();
  // The report is safe: the journal goes.
  void Remove();
  // The journal stopped at a failure and the report could not be written: it is renamed to
  // IncompletePathFor(report), which no resume takes and which refuses the next run on the report
  // until someone has looked. False when even the rename fails.
  bool SetAside();
  static std::string IncompletePathFor(const std::string& reportPath) {
    return PathFor(reportPath) + ".incomplete";
  }

  const std::string& Path() const { return m_path; }
  // Why the journal stopped being written (a full disk, an I/O error); empty while it keeps up.
  std::optional<std::string> Failure() const;

 private:
  // A line that says `event` happened to `camera` now, on disk before it returns.
  bool CameraEvent(std::size_t camera, const char* event);
  bool Append(std::string line, bool durable = true);

  platform::JournalFile m_file;
  std::string m_path;
  const std::vector<CameraJob>* m_jobs;

  mutable std::mutex m_mutex;
  std::condition_variable m_flushed;
  std::vector<std::string> m_queued;
  std::uint64_t m_lastQueued = 0;  // lines numbered as they come
  std::uint64_t m_lastOnDisk = 0;  // every line up to this one is on disk
  bool m_flushing = false;
  std::optional<std::string> m_failure;
};

// Passes every event on and keeps the journal. A camera's frame begins only once its line is on
// disk; once the journal cannot be written, no further camera starts.
class JournalingObserver final : public FleetObserver {
 public:
  JournalingObserver(FleetObserver& next, Journal& journal) : m_next(next), m_journal(journal) {}
  std::optional<std::string> Halt() override;
  void Starting(std::size_t camera) override { m_next.Starting(camera); }
  void Connecting(std::size_t camera, int attempt) override { m_next.Connecting(camera, attempt); }
  bool MayBeginFrame(std::size_t camera) override {
    return m_journal.FrameStarted(camera) && m_next.MayBeginFrame(camera);
  }
  void Sending(std::size_t camera, std::uint64_t frameBytes) override {
    m_next.Sending(camera, frameBytes);
  }
  void Position(std::size_t camera, int position) override { m_next.Position(camera, position); }
  void Acknowledged(std::size_t camera) override {
    m_journal.Acknowledged(camera);
    m_next.Acknowledged(camera);
  }
  void Pausing(std::size_t camera) override { m_next.Pausing(camera); }
  void Message(std::size_t camera, platform::MessageKind kind, const std::string& text) override {
    m_next.Message(camera, kind, text);
  }
  void Finished(std::size_t camera, const CameraRecord& record) override {
    m_journal.Ended(camera, record);
    m_next.Finished(camera, record);
  }
  void Halted(const std::string& reason) override {
    m_journal.Halted(reason);
    m_next.Halted(reason);
  }
  void Stopping(int level) override { m_next.Stopping(level); }
  void Tick() override { m_next.Tick(); }

 private:
  FleetObserver& m_next;
  Journal& m_journal;
};

// True when the text is a journal rather than a report (its first line says so).
bool IsJournal(const std::string& text);
// The cameras of a journal not recorded delivered (or acknowledged in full): never started,
// failed, or started and never ended (lost). Checked as a batch file is.
CameraList FailedFromJournal(const std::string& text);

// What a journal tells of each camera of its run, as a report would: delivered (or acknowledged
// in full), lost (its frame started and never ended delivered), or not-started (nothing sent).
// Empty, with why, when the text is no journal.
platform::Result<std::vector<CameraRecord>> RecordsFromJournal(const std::string& text);

}  // namespace tessaro::fleet
