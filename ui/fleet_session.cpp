/*
 * FleetSession holds the camera list as FleetRows, together with the run, report and settings
 * state, and decides what each window action may do. A run goes through BeginRun, then the
 * per-camera events, then Ended. Starting through Finished take a camera's index within the run,
 * map it to its list row with RowOf, and return that row for the window to redraw. While m_running
 * is set, rows cannot be removed and a requested report is held in m_pendingReport. After Ended,
 * WritePendingReport writes it. Reports are built from every row's latest record. kActions
 * describes each window action for both toolkits.
 */
#include "ui/fleet_session.h"

#include <algorithm>
#include <iterator>

#include "fleet/scan.h"
#include "fleet/send_rate.h"
#include "res/fleet_texts.h"
#include "ui/fleet_memory.h"

namespace tessaro::ui {

namespace {

// Each entry gives an action, an object name, its text id, its shortcut and its menu, followed by
// two further values. InfoOf dereferences the entry it finds, so any action passed to it needs an
// entry here.
constexpr FleetActionInfo kActions[] = {
    {FleetAction::OpenCsv, "actionOpenCsv", res::IDS_ACTION_OPEN_CSV, "Ctrl+O", FleetMenu::File,
     false, 1},
    {FleetAction::SaveCsv, "actionSaveCsv", res::IDS_ACTION_SAVE_CSV, "Ctrl+Shift+S",
     FleetMenu::File, false, 0},
    {FleetAction::SaveReport, "actionSaveReport", res::IDS_ACTION_SAVE_REPORT, "Ctrl+S",
     FleetMenu::File, false, 0},
    {FleetAction::Quit, "actionQuit", res::IDS_ACTION_QUIT, "Ctrl+Q", FleetMenu::File, true, 0},
    {FleetAction::AddCamera, "actionAddCamera", res::IDS_ACTION_ADD_CAMERA, "Ins",
     FleetMenu::Cameras, false, 1},
    {FleetAction::Remove, "actionRemove", res::IDS_ACTION_REMOVE, "Del", FleetMenu::Cameras, false,
     1},
    {FleetAction::Scan, "actionScan", res::IDS_ACTION_SCAN, "", FleetMenu::Cameras, false, 1},
    {FleetAction::Check, "actionCheck", res::IDS_ACTION_CHECK, "", FleetMenu::Run, false, 2},
    {FleetAction::DryRun, "actionDryRun", res::IDS_ACTION_DRY_RUN, "", FleetMenu::Run, false, 2},
    {FleetAction::Start, "actionStart", res::IDS_ACTION_START, "F5", FleetMenu::Run, true, 3},
    {FleetAction::Stop, "actionStop", res::IDS_ACTION_STOP, "Shift+F5", FleetMenu::Run, false, 3},
    {FleetAction::RetryFailed, "actionRetryFailed", res::IDS_ACTION_RETRY, "", FleetMenu::Run,
     false, 3},
};

// Whether the latest record of a row, made by a run of `task`, ended without what that run was
// for: a check that found no camera, an upload that did not deliver, a dry run whose frame could
// not be built.
bool FailedIn(const FleetRow& row, fleet::FleetTask task) {
  // Only a record made by the same kind of run counts. After a check, a retry covers the check's
  // failures, not those of an earlier upload.
  if (!row.record || row.recordTask != task) return false;
  switch (row.record->outcome) {
    case fleet::CameraOutcome::NotStarted:
    case fleet::CameraOutcome::ConnectFailed:
    case fleet::CameraOutcome::RefusedFile:
      return true;
    // A lost camera counts as a failure only for an upload, where the frame may not have gone in.
    // For a check or a dry run, it does not.
    case fleet::CameraOutcome::Lost:
      return task == fleet::FleetTask::Upload;
    default:
      return false;
  }
}

}  // namespace

// The span views the static table, so it stays valid for the program's lifetime.
std::span<const FleetActionInfo> FleetActions() { return kActions; }

const FleetActionInfo& InfoOf(FleetAction action) {
  return *std::find_if(std::begin(kActions), std::end(kActions),
                       [action](const FleetActionInfo& info) { return info.action == action; });
}

// ---- The list ----

std::vector<fleet::CameraJob> FleetSession::Jobs() const {
  std::vector<fleet::CameraJob> jobs;
  jobs.reserve(m_rows.size());
  for (const FleetRow& row : m_rows) jobs.push_back(row.job);
  return jobs;
}

void FleetSession::ReplaceList(std::vector<fleet::CameraJob> jobs) {
  // Every row is rebuilt from its job alone, so the old list's states, records and delivered flags
  // are all dropped.
  m_rows.clear();
  m_rows.reserve(jobs.size());
  for (fleet::CameraJob& job : jobs) {
    FleetRow row;
    row.job = std::move(job);
    m_rows.push_back(std::move(row));
  }
  // A new list is a new record: its report starts with its own first run.
  m_firstRunStarted.reset();
  m_lastRunFinished.reset();
  m_lastTask.reset();
  m_reportUnsaved = false;
}

void FleetSession::ReplaceListWithRecords(const std::vector<fleet::CameraRecord>& records) {
  std::vector<fleet::CameraJob> jobs;
  jobs.reserve(records.size());
  for (const fleet::CameraRecord& record : records) jobs.push_back(record.job);
  ReplaceList(std::move(jobs));
  // Rows line up with records by index, because ReplaceList keeps the jobs' order. Restored
  // records are marked as upload results. Since ReplaceList cleared m_lastTask, RetryFailed offers
  // no rows until a run ends.
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A camera never started has nothing to show yet.
    if (records[i].outcome == fleet::CameraOutcome::NotStarted) continue;
    RowFinished(m_rows[i], records[i]);
    m_rows[i].recordTask = fleet::FleetTask::Upload;
  }
}

platform::Done FleetSession::TakeCameras(const std::vector<fleet::CameraJob>& incoming) {
  // The existing list and the newcomers are checked together, so a camera repeated within the
  // incoming jobs, or already in the list, can be refused. On a refusal, no row changes.
  std::vector<fleet::CameraJob> whole = Jobs();
  whole.insert(whole.end(), incoming.begin(), incoming.end());
  // The check names a refused camera by the row it has, or would have, in the list.
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i].line = static_cast<int>(i + 1);
  fleet::CameraList checked = fleet::CheckCameraList(std::move(whole), "row", m_settings.port);
  if (!checked) return checked.Why();
  std::vector<fleet::CameraJob>& jobs = *checked;
  // The first m_rows.size() checked jobs are matched to the existing rows by position, and only
  // their line numbers are taken back; the remaining jobs become new rows.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i < m_rows.size()) {
      m_rows[i].job.line = jobs[i].line;
      continue;
    }
    FleetRow row;
    row.job = std::move(jobs[i]);
    m_rows.push_back(std::move(row));
  }
  return {};
}

void FleetSession::RemoveRows(std::vector<std::size_t> rows) {
  // Does nothing during a run. The indices are sorted and deduplicated, then erased from the
  // highest down, so earlier indices stay valid. Indices past the end are ignored, and the
  // remaining rows are renumbered 1 to n.
  if (m_running) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    if (*row < m_rows.size()) m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*row));
  for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i].job.line = static_cast<int>(i + 1);
}

std::string FleetSession::CsvLines(const std::vector<std::size_t>& rows) const {
  // Indices past the end are dropped before formatting; the others keep the caller's order.
  std::vector<std::size_t> present;
  for (const std::size_t row : rows)
    if (row < m_rows.size()) present.push_back(row);
  const std::string list = fleet::FormatBatch(JobsOf(m_rows, present));
  std::string lines;
  // The list's own quoting and columns, without its header line.
  for (std::size_t start = list.find('\n') + 1; start < list.size();) {
    const std::size_t end = list.find('\n', start);
    lines.append(list, start, end - start);
    // Each copied line ends in CRLF, the last one included.
    lines += "\r\n";
    start = end + 1;
  }
  return lines;
}

FleetSession::SaveSuggestion FleetSession::SuggestSave(FleetAction action) const {
  // The folder comes from the open list's path, or from m_startFolder when no list has a path yet.
  const std::string folder = m_listPath.empty() ? m_startFolder : FolderOf(m_listPath);
  const auto slash = m_listPath.find_last_of("/\\");
  const std::string file = m_listPath.substr(slash == std::string::npos ? 0 : slash + 1);
  if (action == FleetAction::OpenCsv) return {folder, ""};
  if (action == FleetAction::SaveCsv) return {folder, file.empty() ? "cameras.csv" : file};
  // For "C:\lists\north.csv", SaveCsv suggests "north.csv" and a report suggests
  // "north-report.json". "north" with no dot gives "north-report.json". ".csv", whose only dot
  // comes first, keeps its whole name and gives ".csv-report.json". With no list, the suggestions
  // are "cameras.csv" and "report.json".
  const auto dot = file.find_last_of('.');
  const std::string stem = file.substr(0, dot == 0 ? file.size() : dot);
  return {folder, stem.empty() ? "report.json" : stem + "-report.json"};
}

std::string FleetSession::ListFileText() const {
  const std::string list = fleet::FormatBatch(Jobs());
  // After a fixed three-byte prefix, each LF of the formatted list becomes CRLF.
  std::string text = "\xEF\xBB\xBF";
  for (const char c : list) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::vector<fleet::CameraJob> FleetSession::Scanned(const std::vector<platform::Ipv4Address>& found,
                                                    const std::string& channelText,
                                                    const std::string& path) const {
  std::vector<fleet::CameraJob> jobs;
  for (const platform::Ipv4Address& address : found) {
    // An address found is skipped only when a row holds it and resolves to the session's port. A
    // row with the same address on another port does not hide it.
    const bool listed = std::any_of(m_rows.begin(), m_rows.end(), [&](const FleetRow& row) {
      return row.job.address == address &&
             fleet::PortOf(row.job, m_settings.port) == m_settings.port;
    });
    if (listed) continue;
    // New jobs take the scan's channel text and firmware path; everything else stays at its
    // default.
    fleet::CameraJob job;
    job.ip = platform::FormatDottedQuad(address);
    job.channelText = channelText;
    job.path = path;
    jobs.push_back(job);
  }
  return jobs;
}

// ---- Settings ----

platform::Done FleetSession::SetSettings(const FleetSettings& settings) {
  using platform::Refused;
  // Any refusal returns before m_settings is touched, so the settings either change whole or not
  // at all.
  if (settings.port == 0 || settings.port > 65535) return Refused("the port is not 1 to 65535");
  if (settings.jobs < 1) return Refused("at least one camera at a time");
  if (settings.retries < 0) return Refused("retries cannot be fewer than none");
  if (!settings.maxFailed.empty() && !fleet::ParseFailureLimit(settings.maxFailed, 100))
    return Refused("the failure limit \"" + settings.maxFailed + "\" is neither N nor N%");
  if (settings.maxRate && *settings.maxRate == 0) return Refused("a rate cap of 0 sends nothing");
  // Another run port makes other cameras of the list one and the same.
  std::vector<fleet::CameraJob> jobs = Jobs();
  // Only a new port needs the list checked again. The rows are numbered from 1 so that a refusal
  // can name one.
  if (settings.port != m_settings.port) {
    for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].line = static_cast<int>(i + 1);
    const fleet::CameraList checked = fleet::CheckCameraList(std::move(jobs), "row", settings.port);
    if (!checked) return checked.Why();
  }
  m_settings = settings;
  return {};
}

std::optional<FleetSession::SettingsRefusal> FleetSession::SetSettings(FleetSettings settings,
                                                                       const std::string& maxRate) {
  // The rate text replaces any maxRate already in `settings`, and empty text means no cap.
  // Unreadable rate text returns BadRate with that text. Any other refusal returns Refused with
  // the reason SetSettings gave.
  settings.maxRate.reset();
  if (!maxRate.empty() && !(settings.maxRate = fleet::ParseRate(maxRate)))
    return SettingsRefusal{SettingsRefusal::Kind::BadRate, maxRate};
  if (platform::Done taken = SetSettings(settings); !taken)
    return SettingsRefusal{SettingsRefusal::Kind::Refused, taken.Why().text};
  return std::nullopt;
}

// A scan takes only the run port and the scan timeout; every other upload setting stays at its
// default.
fleet::UploadSettings FleetSession::ScanSettings() const {
  fleet::UploadSettings settings;
  settings.port = m_settings.port;
  settings.connectTimeout = fleet::SCAN_CONNECT_TIMEOUT;
  return settings;
}

// ---- Actions ----

bool FleetSession::Enabled(FleetAction action, bool hasSelection) const {
  // Editing and running need the session idle; SaveCsv and Quit do not.
  const bool idle = !Busy();
  const bool any = !m_rows.empty();
  switch (action) {
    case FleetAction::OpenCsv:
    case FleetAction::AddCamera:
    case FleetAction::Scan:
      return idle;
    case FleetAction::Remove:
      return idle && hasSelection;
    case FleetAction::Check:
    case FleetAction::DryRun:
    case FleetAction::Start:
      return idle && any;
    case FleetAction::RetryFailed:
      // Enabled only when RowsFor would give at least one row, which needs a finished run and a
      // failure in it.
      return idle && !RowsFor(FleetAction::RetryFailed).empty();
    case FleetAction::Stop:
      return Busy();
    case FleetAction::SaveCsv:
      return any;
    case FleetAction::SaveReport:
      // During a run it waits for the run's end.
      return any && !m_pendingReport;
    case FleetAction::Quit:
      return true;
  }
  return false;
}

// ---- Runs ----

fleet::FleetTask FleetSession::TaskFor(FleetAction action) const {
  // A retry repeats the kind of the last finished run, or is an upload when no run has finished
  // yet.
  switch (action) {
    case FleetAction::Check:
      return fleet::FleetTask::Probe;
    case FleetAction::DryRun:
      return fleet::FleetTask::DryRun;
    case FleetAction::RetryFailed:
      return m_lastTask.value_or(fleet::FleetTask::Upload);
    default:
      return fleet::FleetTask::Upload;
  }
}

std::vector<std::size_t> FleetSession::RowsFor(FleetAction action) const {
  std::vector<std::size_t> rows;
  const bool retry = action == FleetAction::RetryFailed;
  // With no finished run, there is nothing to retry.
  if (retry && !m_lastTask) return rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    // Once the camera has its frame it is never sent to again, whatever a later check shows.
    if (m_rows[i].delivered) continue;
    // Delivered rows are left out of every action, a check included.
    if (!retry || FailedIn(m_rows[i], *m_lastTask)) rows.push_back(i);
  }
  return rows;
}

std::vector<std::size_t> FleetSession::RowsFor(FleetAction action,
                                               const std::vector<std::size_t>& selected) const {
  std::vector<std::size_t> rows;
  // Keeps the order RowsFor gives; the selection's own order and any duplicates in it do not
  // matter.
  for (const std::size_t row : RowsFor(action))
    if (std::ranges::find(selected, row) != selected.end()) rows.push_back(row);
  return rows;
}

std::vector<std::size_t> FleetSession::LostAmong(const std::vector<std::size_t>& rows) const {
  std::vector<std::size_t> lost;
  // at() throws for an index past the end, before the record is looked at.
  for (std::size_t row : rows)
    if (m_rows.at(row).record && m_rows[row].record->outcome == fleet::CameraOutcome::Lost)
      lost.push_back(row);
  return lost;
}

std::string FleetSession::AskBeforeRunning(FleetAction action,
                                           const std::vector<std::size_t>& rows) const {
  std::string names;
  // Only an upload asks first. The result is the comma-joined names of the rows whose latest
  // record is Lost, and empty means nothing to ask.
  if (TaskFor(action) != fleet::FleetTask::Upload) return names;
  for (const std::size_t row : LostAmong(rows)) {
    if (!names.empty()) names += ", ";
    names += fleet::CameraName(m_rows[row].job, m_settings.port);
  }
  return names;
}

platform::Result<FleetRunRequest> FleetSession::BeginRun(FleetAction action,
                                                         const std::vector<std::size_t>& rows) {
  if (Busy()) return platform::Refused("a run or a scan is going");
  if (rows.empty()) return platform::Refused("no camera to run");
  FleetRunRequest request;
  request.task = TaskFor(action);
  request.jobs = JobsOf(m_rows, rows);
  request.settings.port = m_settings.port;
  request.settings.retries = m_settings.retries;
  request.settings.retryDelay = m_settings.retryDelay;
  request.settings.maxRate = m_settings.maxRate;
  request.parallel = m_settings.jobs;
  request.rules.canary = m_settings.canary;
  // A percentage limit is taken of the cameras in this run, not of the whole list.
  if (!m_settings.maxFailed.empty())
    request.rules.maxFailed = fleet::ParseFailureLimit(m_settings.maxFailed, rows.size());

  // From here the run belongs to the session. Records, finished flags and progress are sized by
  // camera index within the run, and m_firstRunStarted is set only once per list.
  m_running = true;
  m_runTask = request.task;
  m_runRows = rows;
  m_runRecords.assign(rows.size(), {});
  m_runFinished.assign(rows.size(), false);
  m_progress.emplace(rows.size());
  if (!m_firstRunStarted) m_firstRunStarted = std::chrono::system_clock::now();
  for (std::size_t row : rows) m_rows[row].state = RowState::Queued;
  return request;
}

// `camera` is the index within the run, and RowOf turns it into the list row that is returned.
std::size_t FleetSession::Starting(std::size_t camera) {
  RowStarting(m_rows[RowOf(camera)]);
  return RowOf(camera);
}

std::size_t FleetSession::Connecting(std::size_t camera, int attempt) {
  RowConnecting(m_rows[RowOf(camera)], attempt);
  return RowOf(camera);
}

std::size_t FleetSession::Sending(std::size_t camera, std::uint64_t frameBytes,
                                  std::chrono::steady_clock::time_point now) {
  RowSending(m_rows[RowOf(camera)], frameBytes, now);
  // Progress is tracked by run index, not by list row.
  m_progress->Sending(camera, frameBytes, now);
  return RowOf(camera);
}

std::size_t FleetSession::Position(std::size_t camera, int percent,
                                   std::chrono::steady_clock::time_point now) {
  RowPosition(m_rows[RowOf(camera)], percent, now);
  m_progress->Position(camera, percent);
  return RowOf(camera);
}

std::size_t FleetSession::Pausing(std::size_t camera) {
  RowPausing(m_rows[RowOf(camera)]);
  return RowOf(camera);
}

std::size_t FleetSession::Message(std::size_t camera, const std::string& text) {
  RowMessage(m_rows[RowOf(camera)], text);
  return RowOf(camera);
}

// The record and its finished flag are kept by run index, so that Ended knows which cameras still
// lack an outcome.
std::size_t FleetSession::Finished(std::size_t camera, const fleet::CameraRecord& record) {
  FleetRow& row = m_rows[RowOf(camera)];
  RowFinished(row, record);
  row.recordTask = m_runTask;
  m_runRecords[camera] = record;
  m_runFinished[camera] = true;
  m_progress->Finished(camera);
  return RowOf(camera);
}

std::vector<std::size_t> FleetSession::Ended(const std::vector<fleet::CameraRecord>& records) {
  std::vector<std::size_t> finished;
  for (std::size_t camera = 0; camera < m_runRows.size(); ++camera) {
    // A camera with no outcome yet takes the record at its index in `records` when there is one.
    // Otherwise it gets a not-started RunEndedFirst record with its row's job.
    if (m_runFinished[camera]) continue;
    finished.push_back(RowOf(camera));
    fleet::CameraRecord record;
    if (camera < records.size()) {
      record = records[camera];
    } else {
      record.job = m_rows[RowOf(camera)].job;
      record.detail = {fleet::DetailKind::NotStarted, fleet::DetailText::RunEndedFirst, {}};
    }
    Finished(camera, record);
  }
  m_running = false;
  m_lastTask = m_runTask;
  m_lastRunFinished = std::chrono::system_clock::now();
  // Firmware went out: its record is worth keeping.
  if (m_runTask == fleet::FleetTask::Upload) m_reportUnsaved = true;
  m_runRows.clear();
  m_runFinished.clear();
  m_progress.reset();
  return finished;
}

fleet::RunProgress::Snapshot FleetSession::Progress(
    std::chrono::steady_clock::time_point now) const {
  // With no run going, an empty snapshot is returned.
  return m_progress ? m_progress->At(now) : fleet::RunProgress::Snapshot{};
}

// ---- Saving ----

platform::Done FleetSession::CheckOutput(const std::string& path) const {
  // The output path is checked against the list's path and every row's firmware path.
  std::vector<std::string> inputs;
  if (!m_listPath.empty()) inputs.push_back(m_listPath);
  for (const FleetRow& row : m_rows) inputs.push_back(row.job.path);
  return fleet::CheckOutput(path, inputs);
}

platform::Done FleetSession::SaveList(const std::string& path) {
  // m_listPath changes only after the check and the write both succeed.
  if (platform::Done free = CheckOutput(path); !free) return free;
  if (platform::Done written = fleet::WriteReport(path, ListFileText()); !written) return written;
  m_listPath = path;
  return {};
}

platform::Result<FleetSession::ReportSaving> FleetSession::SaveReport(const std::string& path) {
  if (platform::Done free = CheckOutput(path); !free) return free.Why();
  // A later call during the same run replaces the pending path, so only the last one is written.
  if (m_running) {
    // Running cameras have no outcome yet: the report is written once they have.
    m_pendingReport = path;
    return ReportSaving::WhenRunEnds;
  }
  if (platform::Done written = WriteReportNow(path); !written) return written.Why();
  return ReportSaving::Written;
}

platform::Done FleetSession::WriteReportNow(const std::string& path) {
  platform::Done written = fleet::WriteReport(path, ReportText());
  // The unsaved flag is cleared only when the write succeeds.
  if (written) m_reportUnsaved = false;
  return written;
}

std::string FleetSession::ReportText() const {
  // A list that never ran takes the current time as both its start and its end.
  const auto now = std::chrono::system_clock::now();
  return fleet::ReportJson(ReportRecords(m_rows), m_firstRunStarted.value_or(now),
                           m_lastRunFinished.value_or(now));
}

std::optional<FleetSession::ReportFailure> FleetSession::WritePendingReport() {
  if (m_running || !m_pendingReport) return std::nullopt;
  // The pending path is taken and cleared before writing, so a failed write is not tried again;
  // the caller gets the path and the reason.
  const std::string path = std::move(*m_pendingReport);
  m_pendingReport.reset();
  if (platform::Done written = WriteReportNow(path); !written)
    return ReportFailure{path, written.Why()};
  return std::nullopt;
}

// ---- Closing ----

FleetSession::Closing FleetSession::WhenClosing() const {
  // A close already asked for waits for the run to end rather than asking again. Once the session
  // is idle, that same request also skips the question about an unsaved report.
  if (Busy()) return m_closeWhenIdle ? Closing::WaitForTheRun : Closing::AskStopRun;
  if (m_reportUnsaved && !m_closeWhenIdle) return Closing::AskUnsaved;
  return Closing::Close;
}

}  // namespace tessaro::ui
