#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "fleet/fleet_run.h"
#include "fleet/report.h"
#include "ui/fleet_session.h"

// The fleet windows' own records: every window run is journaled as the command line journals a
// batch, under the user's state folder, and its report is kept there once it ends (the latest
// RUNS_KEPT runs). A window that did not end (a crash, SIGKILL, a power cut) leaves its journal,
// which the next window offers.
namespace tessaro::ui {

inline constexpr std::size_t RUNS_KEPT = 50;

class RunRecords {
 public:
  explicit RunRecords(std::string folder) : m_folder(std::move(folder)) {}
  // This user's records: the state folder's `runs` folder, or why it cannot be made.
  static platform::Result<RunRecords> ForThisUser();
  const std::string& Folder() const { return m_folder; }

  // Where a run beginning now keeps its report (and, beside it, its journal).
  std::string NewReportPath() const;

  // A run whose window ended before it did: its journal, held by nobody.
  struct LeftRun {
    std::string journal;
    std::size_t cameras = 0, delivered = 0;
  };
  std::vector<LeftRun> LeftRuns() const;
  // The left run's cameras as a report would list them, or why they cannot be read.
  static platform::Result<std::vector<fleet::CameraRecord>> RecordsOf(const LeftRun& run);
  // The left run, dealt with: its journal is kept as `….journal.seen`, offered no more.
  static platform::Done PutAway(const LeftRun& run);

  // What the operator chose for a left run, when offered it.
  enum class Choice {
    RetryNotDelivered,  // its cameras become the session's list, each row as it ended; the
                        // window then starts a run (Start sends to those not delivered)
    SaveReport,         // its report is written to the path given; empty: the operator let it be
    PutAway,
  };
  // Does it, and puts the journal away once done; the problem when it could not be done.
  static platform::Done Take(const LeftRun& run, Choice choice, FleetSession& session,
                             const std::string& reportPath = {});

  // Removes all but the latest RUNS_KEPT runs' records.
  void Prune() const;

 private:
  std::string m_folder;
};

// Runs a window's run on the caller's thread with its journal at `reportPath`'s, then writes the
// report there and removes the journal; what both windows' runners call. A journal that cannot be
// begun does not stop the run: `kept` then says why the run has no record of its own.
struct RecordedRun {
  std::vector<fleet::CameraRecord> records;
  platform::Done kept;
};
RecordedRun RunRecorded(const FleetRunRequest& request, fleet::FleetObserver& observer,
                        const std::atomic<int>& stops, const std::string& reportPath);

}  // namespace tessaro::ui
