/*
 * Keeps a JSON Lines journal beside a report while a fleet run goes, and reads one back after the
 * run died. Begin uses CheckFree to make sure no live, abandoned or set-aside journal claims the
 * report, then creates the file and writes one first line listing every camera. The event methods
 * each build one line and hand it to Append, which queues lines under a mutex and lets one caller
 * at a time write and sync all that is queued while the others wait on a condition variable. The
 * first write failure is kept, and it makes every later Append return false;
 * JournalingObserver::Halt turns it into a halt. IsJournal, FailedFromJournal and
 * RecordsFromJournal take the camera list from the first line and then replay the event lines by
 * camera index.
 */
#include "fleet/journal.h"

#include <chrono>
#include <map>
#include <sstream>

#include "fleet/json_text.h"
#include "res/version.h"

namespace tessaro::fleet {

namespace {
// IsJournal recognises a journal only by this exact value, so a journal whose first line carries
// any other tool name is read as a report.
constexpr const char* kJournalTool = "tessaro-cli journal";
}  // namespace

// Both the journal path and its set-aside ".incomplete" path are looked at, and only when both are
// Absent is the result an empty Done. A set-aside journal therefore blocks every later run on the
// report until that file is gone.
platform::Done Journal::CheckFree(const std::string& reportPath) {
  auto busy = [](std::string text) {
    return platform::Problem{platform::ProblemKind::Busy, std::move(text)};
  };
  const std::string path = PathFor(reportPath);
  // InUse means a live run holds the journal. Abandoned means the file is there but nobody holds
  // it, so the message points to resuming from it.
  switch (platform::JournalStateOf(path)) {
    case platform::JournalState::InUse:
      return busy("another run on " + reportPath + " is going (it holds " + path +
                  "): wait for it to end, or choose another report");
    case platform::JournalState::Abandoned:
      return busy("a run on " + reportPath + " did not end: resume with --retry-failed " + path +
                  " and another --report, or remove it");
    case platform::JournalState::Absent:
      break;
  }
  // IncompletePathFor gives the same name that SetAside renames to (PathFor plus ".incomplete"),
  // so this check finds what SetAside left.
  if (const std::string incomplete = IncompletePathFor(reportPath);
      platform::JournalStateOf(incomplete) != platform::JournalState::Absent)
    return busy("a run on " + reportPath + " could not keep its journal: " + incomplete +
                " may not name every camera it delivered; check those cameras, then remove it");
  return {};
}

platform::Result<std::unique_ptr<Journal>> Journal::Begin(const std::string& reportPath,
                                                          const std::vector<CameraJob>& jobs) {
  // The check comes before anything is created, so a busy report gets no file from this run.
  if (platform::Done free = CheckFree(reportPath); !free) return free.Why();
  const std::string path = PathFor(reportPath);
  platform::Result<platform::JournalFile> file = platform::JournalFile::Create(path);
  if (!file) {
    // Another run may have taken the place since the look above.
    if (platform::Done free = CheckFree(reportPath); !free) return free.Why();
    // When the place is still free, the creation error itself is what gets returned.
    return file.Why();
  }
  // Held now: no live run writes this report, so its temporary files are leftovers.
  platform::RemoveAbandonedTemporaries(reportPath);
  // Written camera by camera: the first line of a batch of 100 000 is megabytes long.
  const Json head = {{"tool", kJournalTool},
                     {"version", TESSARO_FILE_VERSION},
                     {"started", Timestamp(std::chrono::system_clock::now())}};
  // The head is dumped on one line and its closing brace popped, so that the cameras array can be
  // appended as text: {"tool":…,"started":"…"} loses its final "}" and ,"cameras":[ follows.
  std::string first = DumpJson(head, -1);
  first.pop_back();
  first += ",\"cameras\":[";
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Each camera is written compactly with depth -1, in the shape DumpJson(…, -1) would give.
    // Channel and file go through PutText, so bytes that are not UTF-8 also land in hex under
    // channelHex or fileHex, where GetText finds them on reading.
    JsonObjectText camera(-1);
    camera.Put("ip", jobs[i].ip);
    camera.PutText("channel", jobs[i].channelText);
    camera.PutText("file", jobs[i].path);
    // The port is written only when the job names one; on reading, GetPort turns its absence into
    // an empty optional.
    if (jobs[i].port) camera.Put("port", std::uint64_t{*jobs[i].port});
    // A comma goes before every camera but the first: three cameras give [a,b,c].
    if (i > 0) first += ',';
    first += camera.Finish();
  }
  // Closes the array and the head object, so the first line parses as one JSON object, which
  // IsJournal and both readers need.
  first += "]}";
  // Every later event's camera number is an index into these jobs, and the Journal keeps only a
  // pointer to them.
  auto journal = std::make_unique<Journal>(std::move(*file), path, jobs);
  // If the first line cannot be written, the file is removed, so CheckFree sees Absent on the next
  // run. The kept failure text becomes the problem returned.
  if (!journal->Append(std::move(first))) {
    platform::Problem failed = platform::Unwritable(*journal->Failure());
    journal->Remove();
    return failed;
  }
  return journal;
}

// The camera must be a valid index into the jobs, since the ip is looked up without a check. The
// line is durable, so the call returns only once the line is on disk or the journal has failed.
bool Journal::CameraEvent(std::size_t camera, const char* event) {
  return Append(DumpJson({{"camera", camera},
                          {"ip", (*m_jobs)[camera].ip},
                          {"event", event},
                          {"at", Timestamp(std::chrono::system_clock::now())}},
                         -1));
}

bool Journal::FrameStarted(std::size_t camera) { return CameraEvent(camera, "frame-started"); }

bool Journal::Acknowledged(std::size_t camera) { return CameraEvent(camera, "acknowledged"); }

// Only Delivered and Lost outcomes write a line. Delivered waits for the disk; Lost is only queued
// and reaches the disk with the next durable Append or Flush.
bool Journal::Ended(std::size_t camera, const CameraRecord& record) {
  // A camera that was sent nothing needs no line: without one, a resume runs it again, as it
  // would with one. A batch of cameras that refuse then costs its journal nothing per camera.
  if (record.outcome != CameraOutcome::Delivered && record.outcome != CameraOutcome::Lost)
    return !Failure();
  Json line = {{"camera", camera},
               {"ip", (*m_jobs)[camera].ip},
               {"event", "ended"},
               {"outcome", OutcomeName(record.outcome)},
               {"detail", DetailLine(record.detail)},
               {"at", Timestamp(std::chrono::system_clock::now())}};
  // The sha256 is added only when the file was hashed; RecordsFromJournal reads a missing one as
  // empty text.
  if (!record.fileSha256.empty()) line["sha256"] = record.fileSha256;
  return Append(DumpJson(line, -1), record.outcome == CameraOutcome::Delivered);
}

// The halted line has no camera field. RecordsFromJournal drops it at its range check, and
// FailedFromJournal ignores its event name.
bool Journal::Halted(const std::string& reason) {
  return Append(DumpJson({{"event", "halted"},
                          {"reason", reason},
                          {"at", Timestamp(std::chrono::system_clock::now())}},
                         -1));
}

// An empty line queues nothing, so this only waits until every line numbered up to m_lastQueued is
// on disk.
bool Journal::Flush() { return Append({}, true); }

void Journal::Remove() {
  std::lock_guard lock(m_mutex);
  m_file.Remove();
}

// m_path changes only when the move succeeds, so Path() names where the file is. The new name
// matches IncompletePathFor(report) because Begin set m_path to PathFor(report).
bool Journal::SetAside() {
  std::lock_guard lock(m_mutex);
  const std::string incomplete = m_path + ".incomplete";
  if (!m_file.MoveTo(incomplete)) return false;
  m_path = incomplete;
  return true;
}

// Returns a copy taken under the mutex, so workers can ask while others append.
std::optional<std::string> Journal::Failure() const {
  std::lock_guard lock(m_mutex);
  return m_failure;
}

// Each non-empty line gets the next number. A durable caller loops until m_lastOnDisk reaches its
// own number. Only the caller that sets m_flushing writes; the others wait on m_flushed and test
// again, because the flush they woke for may or may not have carried their line.
bool Journal::Append(std::string line, bool durable) {
  std::unique_lock lock(m_mutex);
  // Once a failure is kept, nothing more is queued and every caller gets false.
  if (m_failure) return false;
  // An empty line asks only for what is queued to reach the disk.
  if (!line.empty()) {
    m_queued.push_back(std::move(line));
    ++m_lastQueued;
  }
  const std::uint64_t mine = m_lastQueued;
  while (durable && m_lastOnDisk < mine && !m_failure) {
    if (m_flushing) {
      m_flushed.wait(lock);
      continue;
    }
    // This caller flushes every line queued so far, its own among them, in one write and sync.
    m_flushing = true;
    // The queue and last are taken together under the lock, so lines queued after this point get
    // numbers above last and wait for the next flush.
    std::vector<std::string> lines = std::move(m_queued);
    m_queued.clear();
    const std::uint64_t last = m_lastQueued;
    // The lock is released during the write and sync so other workers can keep queueing.
    lock.unlock();
    std::optional<std::string> failed;
    try {
      if (platform::Done written = m_file.Append(lines); !written) failed = written.Why().text;
    } catch (const std::exception& failure) {
      // Out of memory for the text: the flusher's waiters must hear it, or they wait for ever.
      failed = failure.what();
    }
    // m_lastOnDisk moves to last only on success. On failure, the kept text ends every waiter's
    // loop through the !m_failure test, and notify_all wakes them so they see it.
    lock.lock();
    m_flushing = false;
    if (!failed)
      m_lastOnDisk = last;
    else
      m_failure = std::move(failed);
    m_flushed.notify_all();
  }
  // A non-durable caller gets here right after queueing, with true unless a failure is kept.
  return !m_failure;
}

// A journal failure halts the run before the next observer is asked; otherwise the next observer
// decides.
std::optional<std::string> JournalingObserver::Halt() {
  if (const auto failure = m_journal.Failure())
    return "the journal could not be written (" + *failure + ")";
  return m_next.Halt();
}

// Only the first line is parsed, with exceptions off, so bad text gives a discarded value that is
// not an object. A report printed by DumpJson(…, 2) has "{" alone on its first line, which fails
// to parse, so it is not taken for a journal.
bool IsJournal(const std::string& text) {
  const std::string first = text.substr(0, text.find('\n'));
  const Json line = Json::parse(first, nullptr, false);
  return line.is_object() && line.value("tool", "") == kJournalTool;
}

// Jobs come from the first line in order, each numbered by position from 1. A malformed first line
// throws, and the catch below turns that into a refusal.
CameraList FailedFromJournal(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<CameraJob> jobs;
  // A map, because event indexes are checked against the camera count only after every line is
  // read.
  std::map<std::size_t, bool> delivered;
  try {
    std::getline(lines, line);
    const Json first = Json::parse(line);
    for (const Json& camera : first.at("cameras"))
      jobs.push_back({.ip = camera.at("ip").get<std::string>(),
                      .channelText = GetText(camera, "channel"),
                      .path = GetText(camera, "file"),
                      .port = GetPort(camera),
                      .line = static_cast<int>(jobs.size() + 1)});
    // A line cut short by the crash is the last one, and says nothing yet.
    while (std::getline(lines, line)) {
      const Json event = Json::parse(line, nullptr, false);
      if (!event.is_object()) continue;
      const std::string what = event.value("event", "");
      // A line without a camera field counts as camera 0 here. Only acknowledged and ended lines
      // change anything, so a halted line still marks nobody.
      const auto camera = event.value("camera", std::size_t{0});
      // Acknowledged in full is delivered, even when the run ended during the closing pause.
      if (what == "acknowledged") delivered[camera] = true;
      // Once true, it stays true: an acknowledged camera whose ended line says lost still counts
      // as delivered. An ended line without an outcome throws and refuses the whole journal.
      if (what == "ended")
        delivered[camera] = delivered[camera] || event.at("outcome").get<std::string>() ==
                                                     OutcomeName(CameraOutcome::Delivered);
    }
  } catch (const std::exception& error) {
    return platform::Refused(std::string("not a tessaro-cli journal: ") + error.what());
  }
  // Indexes at or past the camera count are dropped. done marks the delivered cameras, in job
  // order, for CheckCameraList.
  std::vector<bool> done(jobs.size());
  for (const auto& [camera, wasDelivered] : delivered)
    if (camera < done.size()) done[camera] = wasDelivered;
  return CheckCameraList(std::move(jobs), "camera", done);
}

// Events are replayed in file order, and later lines overwrite earlier ones, except that a
// Delivered outcome is never replaced by an ended line.
platform::Result<std::vector<CameraRecord>> RecordsFromJournal(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<CameraRecord> records;
  try {
    std::getline(lines, line);
    const Json first = Json::parse(line);
    for (const Json& camera : first.at("cameras")) {
      CameraRecord record;
      record.job = {.ip = camera.at("ip").get<std::string>(),
                    .channelText = GetText(camera, "channel"),
                    .path = GetText(camera, "file"),
                    .port = GetPort(camera),
                    .line = static_cast<int>(records.size() + 1)};
      records.push_back(std::move(record));
    }
    while (std::getline(lines, line)) {
      const Json event = Json::parse(line, nullptr, false);
      if (!event.is_object()) continue;  // cut short by the crash
      // The default of records.size() makes a line without a camera, such as halted, fall out at
      // the range check.
      const auto camera = event.value("camera", records.size());
      if (camera >= records.size()) continue;
      CameraRecord& record = records[camera];
      const std::string what = event.value("event", "");
      // started comes from the first frame-started, taken while attempts is still 0, and finished
      // from every timed line, so it ends as the last event's time. A line with an unreadable "at"
      // still changes the outcome.
      if (const auto at = ParseTimestamp(event.value("at", ""))) {
        if (what == "frame-started" && record.attempts == 0) record.started = *at;
        record.finished = *at;
      }
      // A started frame may have been partly sent, so it counts as Lost until a later line says
      // otherwise. attempts of at least 1 makes the record count as having run when the report is
      // written.
      if (what == "frame-started") {
        record.outcome = CameraOutcome::Lost;
        record.attempts = std::max(record.attempts, 1);
        record.detail = {DetailKind::Lost, DetailText::RunEndedWhileSending, {}};
      } else if (what == "acknowledged") {
        record.outcome = CameraOutcome::Delivered;
        record.detail = {DetailKind::Delivered, DetailText::AcknowledgedBeforeRunEnded, {}};
      } else if (what == "ended" && record.outcome != CameraOutcome::Delivered) {
        // An outcome name that is not known falls back to Lost.
        record.outcome = OutcomeNamed(event.value("outcome", "")).value_or(CameraOutcome::Lost);
        record.detail = DetailFromLine(event.value("detail", ""));
        record.fileSha256 = event.value("sha256", "");
      }
    }
  } catch (const std::exception& error) {
    return platform::Refused(std::string("not a tessaro-cli journal: ") + error.what());
  }
  // Records that no event moved away from NotStarted get the detail saying the run ended before
  // their turn.
  for (CameraRecord& record : records)
    if (record.outcome == CameraOutcome::NotStarted)
      record.detail = {DetailKind::NotStarted, DetailText::RunEndedBeforeTurn, {}};
  return records;
}

}  // namespace tessaro::fleet
