/*
 * Keeps the fleet window's run records in a "runs" folder under the user's state folder. Each run
 * writes a journal while it goes and a JSON report at its end. RunRecorded runs the fleet through
 * a journaling observer when a report path is given, and removes the journal only when both the
 * journal and the report were written. LeftRuns finds abandoned journals, Take acts on the user's
 * choice for one and PutAway renames it with ".seen", and Prune keeps only the newest RUNS_KEPT
 * records.
 */
#include "ui/window_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "fleet/journal.h"
#include "fleet/json_text.h"
#include "platform/output_file.h"

#ifdef _WIN32
#include <process.h>
#define TESSARO_PID _getpid
#else
#include <unistd.h>
#define TESSARO_PID getpid
#endif

namespace tessaro::ui {

namespace {

namespace fs = std::filesystem;

// Paths travel as UTF-8 in std::string; going through u8string keeps non-ASCII names intact where
// a narrow path would be read in the code page.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

constexpr const char* kJournalEnding = ".json.journal";

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

platform::Result<RunRecords> RunRecords::ForThisUser() {
  const platform::Result<std::string> state = platform::UserStateFolder();
  if (!state) return state.Why();
  const fs::path runs = PathOf(*state) / "runs";
  std::error_code failed;
  fs::create_directories(runs, failed);
  if (failed)
    return platform::Unwritable("cannot create " + Utf8Of(runs) + ": " + failed.message());
  return RunRecords(Utf8Of(runs));
}

std::string RunRecords::NewReportPath() const {
  // Sorted by name is sorted by time; the process id keeps two windows apart.
  std::string stamp = fleet::Timestamp(std::chrono::system_clock::now());
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  const std::string stem = "run-" + stamp + "-" + std::to_string(TESSARO_PID());
  fs::path path = PathOf(m_folder) / PathOf(stem + ".json");
  std::error_code ignored;
  // A name is free only if neither its report nor its journal exists; a clash tries stem "-2",
  // then "-3", and so on.
  for (int again = 2; fs::exists(path, ignored) || fs::exists(PathOf(Utf8Of(path) + ".journal"));
       ++again)
    path = PathOf(m_folder) / PathOf(stem + "-" + std::to_string(again) + ".json");
  return Utf8Of(path);
}

std::vector<RunRecords::LeftRun> RunRecords::LeftRuns() const {
  std::vector<LeftRun> left;
  std::error_code failed;
  // With the error_code overload, a folder that cannot be opened yields no entries instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(PathOf(m_folder), failed)) {
    const std::string path = Utf8Of(entry.path());
    if (!path.ends_with(kJournalEnding)) continue;
    // Only journals of runs that ended without cleaning up are offered; one still held by a live
    // window is skipped.
    if (platform::JournalStateOf(path) != platform::JournalState::Abandoned) continue;
    LeftRun run{.journal = path};
    if (const auto records = RecordsOf(run)) {
      run.cameras = records->size();
      run.delivered = static_cast<std::size_t>(
          std::count_if(records->begin(), records->end(), [](const fleet::CameraRecord& record) {
            return record.outcome == fleet::CameraOutcome::Delivered;
          }));
    }
    left.push_back(std::move(run));
  }
  // Each name begins with the run's timestamp, so this order is the order in which the runs began.
  std::sort(left.begin(), left.end(),
            [](const LeftRun& a, const LeftRun& b) { return a.journal < b.journal; });
  return left;
}

platform::Result<std::vector<fleet::CameraRecord>> RunRecords::RecordsOf(const LeftRun& run) {
  const std::optional<std::string> text = ReadWhole(run.journal);
  if (!text) return platform::Unreadable("cannot read " + run.journal);
  return fleet::RecordsFromJournal(*text);
}

platform::Done RunRecords::PutAway(const LeftRun& run) {
  std::error_code failed;
  fs::rename(PathOf(run.journal), PathOf(run.journal + ".seen"), failed);
  if (failed)
    return platform::Unwritable("cannot put " + run.journal + " away: " + failed.message());
  return {};
}

platform::Done RunRecords::Take(const LeftRun& run, Choice choice, FleetSession& session,
                                const std::string& reportPath) {
  // Every choice but PutAway reads the records first; a read failure returns before the rename, so
  // the journal is offered again.
  if (choice != Choice::PutAway) {
    const auto records = RecordsOf(run);
    if (!records) return records.Why();
    if (choice == Choice::RetryNotDelivered) {
      session.ReplaceListWithRecords(*records);
    } else {
      if (reportPath.empty()) return {};  // still offered next time
      const auto now = std::chrono::system_clock::now();
      if (platform::Done written =
              fleet::WriteReport(reportPath, fleet::ReportJson(*records, now, now));
          !written)
        return written;
    }
  }
  return PutAway(run);
}

void RunRecords::Prune() const {
  // One run is its report or its journal (seen or not); a journal still held is never touched.
  std::vector<fs::path> records;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(PathOf(m_folder), failed)) {
    const std::string name = Utf8Of(entry.path().filename());
    if (!name.starts_with("run-")) continue;
    if (name.ends_with(".json") || name.ends_with(".journal.seen")) records.push_back(entry.path());
  }
  // Journals without ".seen" are not gathered, so a run still waiting for a choice never pushes
  // other runs out.
  if (records.size() <= RUNS_KEPT) return;
  std::sort(records.begin(), records.end());
  // Names sort by time, so the oldest go first: with 5 records and a limit of 3, i takes 0 and 1.
  // Failed removals are passed over.
  for (std::size_t i = 0; i + RUNS_KEPT < records.size(); ++i) fs::remove(records[i], failed);
}

RecordedRun RunRecorded(const FleetRunRequest& request, fleet::FleetObserver& observer,
                        const std::atomic<int>& stops, const std::string& reportPath) {
  const auto started = std::chrono::system_clock::now();
  RecordedRun run;
  std::unique_ptr<fleet::Journal> journal;
  // An empty report path runs with no journal; a journal that cannot be begun puts its reason in
  // run.kept, and the run goes on without one.
  if (!reportPath.empty()) {
    if (auto begun = fleet::Journal::Begin(reportPath, request.jobs))
      journal = std::move(*begun);
    else
      run.kept = begun.Why();
  }
  std::optional<fleet::JournalingObserver> journaling;
  if (journal) journaling.emplace(observer, *journal);
  fleet::FleetObserver& heard =
      journaling ? static_cast<fleet::FleetObserver&>(*journaling) : observer;
  std::optional<fleet::RunHalt> halted;
  run.records = fleet::RunFleet(request.jobs, request.settings, request.task, request.parallel,
                                heard, stops, request.rules, &halted);
  if (!journal) return run;
  journal->Flush();
  const std::string json = fleet::ReportJson(run.records, started, std::chrono::system_clock::now(),
                                             {}, halted ? halted->reason : std::string(),
                                             halted ? std::optional(halted->at) : std::nullopt);
  const platform::Done written = fleet::WriteReport(reportPath, json);
  // The journal is removed only when it kept everything and the report was written; otherwise it
  // stays on disk and run.kept says why.
  if (const auto failure = journal->Failure())
    run.kept = platform::Unwritable(*failure);
  else if (!written)
    run.kept = written;
  else
    journal->Remove();
  return run;
}

}  // namespace tessaro::ui
