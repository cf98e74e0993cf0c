#pragma once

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
// cut): JSON Lines beside the report, each on disk before the run goes on. The first line lists the
// whole run; then a line when a camera's frame starts and one when the camera ends, with its
// outcome. A camera whose frame started and never ended may have part of it.
class Journal {
 public:
  static std::string PathFor(const std::string& reportPath) { return reportPath + ".journal"; }

  // Creates the journal and writes its first line; empty with the reason when it cannot. The
  // jobs must outlive the journal.
  static std::unique_ptr<Journal> Begin(const std::string& path, const std::vector<CameraJob>& jobs,
                                        std::string& error);
  Journal(platform::JournalFile file, const std::vector<CameraJob>& jobs)
      : m_file(std::move(file)), m_jobs(&jobs) {}

  void FrameStarted(std::size_t camera);
  void Ended(std::size_t camera, const CameraRecord& record);
  // The report is safe: the journal goes.
  void Remove();

 private:
  void Append(const std::string& line);

  platform::JournalFile m_file;
  const std::vector<CameraJob>* m_jobs;
  std::mutex m_mutex;
  bool m_failed = false;  // a full disk: the run goes on, the report will tell
};

// Passes every event on and keeps the journal.
class JournalingObserver final : public FleetObserver {
 public:
  JournalingObserver(FleetObserver& next, Journal& journal) : m_next(next), m_journal(journal) {}
  void Starting(std::size_t camera) override { m_next.Starting(camera); }
  void Connecting(std::size_t camera, int attempt) override { m_next.Connecting(camera, attempt); }
  void Sending(std::size_t camera, std::uint64_t frameBytes) override {
    m_journal.FrameStarted(camera);
    m_next.Sending(camera, frameBytes);
  }
  void Position(std::size_t camera, int position) override { m_next.Position(camera, position); }
  void Pausing(std::size_t camera) override { m_next.Pausing(camera); }
  void Message(std::size_t camera, platform::MessageKind kind, const std::string& text) override {
    m_next.Message(camera, kind, text);
  }
  void Finished(std::size_t camera, const CameraRecord& record) override {
    m_journal.Ended(camera, record);
    m_next.Finished(camera, record);
  }
  void Stopping(int level) override { m_next.Stopping(level); }
  void Tick() override { m_next.Tick(); }

 private:
  FleetObserver& m_next;
  Journal& m_journal;
};

// True when the text is a journal rather than a report (its first line says so).
bool IsJournal(const std::string& text);
// The cameras of a journal not recorded delivered: never started, failed, or started and never
// ended (lost). Checked as a batch file is.
CameraList FailedFromJournal(const std::string& text);

}  // namespace tessaro::fleet
