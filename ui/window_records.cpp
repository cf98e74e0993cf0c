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

std::optional<RunRecords> RunRecords::ForThisUser(std::string& error) {
  const std::optional<std::string> state = platform::UserStateFolder(error);
  if (!state) return std::nullopt;
  const fs::path runs = PathOf(*state) / "runs";
  std::error_code failed;
  fs::create_directories(runs, failed);
  if (failed) {
    error = "cannot create " + Utf8Of(runs) + ": " + failed.message();
    return std::nullopt;
  }
  return RunRecords(Utf8Of(runs));
}

std::string RunRecords::NewReportPath() const {
  // Sorted by name is sorted by time; the process id keeps two windows apart.
  std::string stamp = fleet::Timestamp(std::chrono::system_clock::now());
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  const std::string stem = "run-" + stamp + "-" + std::to_string(TESSARO_PID());
  fs::path path = PathOf(m_folder) / PathOf(stem + ".json");
  std::error_code ignored;
  for (int again = 2; fs::exists(path, ignored) || fs::exists(PathOf(Utf8Of(path) + ".journal"));
       ++again)
    path = PathOf(m_folder) / PathOf(stem + "-" + std::to_string(again) + ".json");
  return Utf8Of(path);
}

std::vector<RunRecords::LeftRun> RunRecords::LeftRuns() const {
  std::vector<LeftRun> left;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(PathOf(m_folder), failed)) {
    const std::string path = Utf8Of(entry.path());
    if (!path.ends_with(kJournalEnding)) continue;
    if (platform::JournalStateOf(path) != platform::JournalState::Abandoned) continue;
    LeftRun run{.journal = path};
    const auto records = RecordsOf(run);
    if (const auto* list = std::get_if<std::vector<fleet::CameraRecord>>(&records)) {
      run.cameras = list->size();
      run.delivered = static_cast<std::size_t>(
          std::count_if(list->begin(), list->end(), [](const fleet::CameraRecord& record) {
            return record.outcome == fleet::CameraOutcome::Delivered;
          }));
    }
    left.push_back(std::move(run));
  }
  std::sort(left.begin(), left.end(),
            [](const LeftRun& a, const LeftRun& b) { return a.journal < b.journal; });
  return left;
}

std::variant<std::vector<fleet::CameraRecord>, fleet::ListError> RunRecords::RecordsOf(
    const LeftRun& run) {
  const std::optional<std::string> text = ReadWhole(run.journal);
  if (!text) return fleet::ListError{"cannot read " + run.journal};
  return fleet::RecordsFromJournal(*text);
}

bool RunRecords::PutAway(const LeftRun& run, std::string& error) {
  std::error_code failed;
  fs::rename(PathOf(run.journal), PathOf(run.journal + ".seen"), failed);
  if (failed) error = "cannot put " + run.journal + " away: " + failed.message();
  return !failed;
}

std::optional<std::string> RunRecords::Take(const LeftRun& run, Choice choice,
                                            FleetSession& session, const std::string& reportPath) {
  std::string error;
  if (choice != Choice::PutAway) {
    const auto records = RecordsOf(run);
    const auto* list = std::get_if<std::vector<fleet::CameraRecord>>(&records);
    if (!list) return std::get<fleet::ListError>(records).text;
    if (choice == Choice::RetryNotDelivered) {
      session.ReplaceListWithRecords(*list);
    } else {
      if (reportPath.empty()) return std::nullopt;  // still offered next time
      const auto now = std::chrono::system_clock::now();
      if (!fleet::WriteReport(reportPath, fleet::ReportJson(*list, now, now), error)) return error;
    }
  }
  if (!PutAway(run, error)) return error;
  return std::nullopt;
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
  if (records.size() <= RUNS_KEPT) return;
  std::sort(records.begin(), records.end());
  for (std::size_t i = 0; i + RUNS_KEPT < records.size(); ++i) fs::remove(records[i], failed);
}

std::vector<fleet::CameraRecord> RunRecorded(const FleetRunRequest& request,
                                             fleet::FleetObserver& observer,
                                             const std::atomic<int>& stops,
                                             const std::string& reportPath,
                                             std::string& recordError) {
  const auto started = std::chrono::system_clock::now();
  std::unique_ptr<fleet::Journal> journal;
  if (!reportPath.empty()) journal = fleet::Journal::Begin(reportPath, request.jobs, recordError);
  std::optional<fleet::JournalingObserver> journaling;
  if (journal) journaling.emplace(observer, *journal);
  fleet::FleetObserver& heard =
      journaling ? static_cast<fleet::FleetObserver&>(*journaling) : observer;
  std::optional<fleet::RunHalt> halted;
  std::vector<fleet::CameraRecord> records =
      fleet::RunFleet(request.jobs, request.settings, request.task, request.parallel, heard, stops,
                      request.rules, &halted);
  if (!journal) return records;
  journal->Flush();
  const std::string json = fleet::ReportJson(records, started, std::chrono::system_clock::now(), {},
                                             halted ? halted->reason : std::string(),
                                             halted ? std::optional(halted->at) : std::nullopt);
  std::string error;
  if (fleet::WriteReport(reportPath, json, error) && !journal->Failure())
    journal->Remove();
  else
    recordError = journal->Failure().value_or(error);
  return records;
}

}  // namespace tessaro::ui
