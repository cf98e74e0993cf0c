/*
 * Keeps a FleetRow's columns in step with a run. RowStarting clears what the previous run showed.
 * RowConnecting, RowSending, RowPosition, RowPausing and RowMessage follow the run's events, and
 * RowFinished settles the row from the camera's record. The other functions gather rows' jobs for
 * a run and records for a report, count outcomes in the order fleet::Outcomes lists them, and
 * format the hash, model and rate columns.
 */
#include "ui/fleet_rows.h"

#include <algorithm>
#include <cstdio>

namespace tessaro::ui {

RowState StateAfter(fleet::CameraOutcome outcome) {
  switch (outcome) {
    case fleet::CameraOutcome::Delivered:
      return RowState::Delivered;
    case fleet::CameraOutcome::ConnectFailed:
      return RowState::ConnectFailed;
    case fleet::CameraOutcome::RefusedFile:
      return RowState::RefusedFile;
    case fleet::CameraOutcome::Lost:
      return RowState::Lost;
    case fleet::CameraOutcome::NotStarted:
      return RowState::NotStarted;
    case fleet::CameraOutcome::Reachable:
      return RowState::Reachable;
    case fleet::CameraOutcome::DryRun:
      break;
  }
  // A dry run sent nothing: the camera still waits for its frame.
  return RowState::Queued;
}

// Each state has a fixed name; the empty string is returned only for a value outside the enum.
const char* RowStateName(RowState state) {
  switch (state) {
    case RowState::Queued:
      return "queued";
    case RowState::Connecting:
      return "connecting";
    case RowState::Sending:
      return "sending";
    case RowState::Pause:
      return "pause";
    case RowState::Delivered:
      return "delivered";
    case RowState::ConnectFailed:
      return "connect-failed";
    case RowState::RefusedFile:
      return "refused-file";
    case RowState::Lost:
      return "lost";
    case RowState::NotStarted:
      return "not-started";
    case RowState::Reachable:
      return "reachable";
  }
  return "";
}

// The row's job is left alone, along with delivered, modelCode, fileSha256, record and recordTask.
// These outlast a new run until RowFinished replaces them.
void RowStarting(FleetRow& row) {
  row.state = RowState::Connecting;
  row.percent = 0;
  row.rateMBps.reset();
  row.attempts = 0;
  row.message.clear();
  row.detail = {};
  row.frameBytes = 0;
}

// Percent and rate are left as they were; only the state and the attempt number change.
void RowConnecting(FleetRow& row, int attempt) {
  row.state = RowState::Connecting;
  row.attempts = attempt;
}

// sendingSince anchors the rate that RowPosition works out. Percent restarts at 0 for this frame.
void RowSending(FleetRow& row, std::uint64_t frameBytes,
                std::chrono::steady_clock::time_point now) {
  row.state = RowState::Sending;
  row.frameBytes = frameBytes;
  row.sendingSince = now;
  row.percent = 0;
}

void RowPosition(FleetRow& row, int position, std::chrono::steady_clock::time_point now) {
  // The 0 that follows the pause only ends the bar; the outcome follows.
  if (row.state != RowState::Sending || position <= row.percent) return;
  // Positions only ever grow, so a repeated or smaller one changes nothing.
  row.percent = position;
  // The rate is the acknowledged share of the frame over the time since sending began: 50% of
  // 10,000,000 bytes after 2 s gives 10,000,000 * 50 / 100 / 2 / 1e6 = 2.5 MB/s. A position
  // arriving with no time elapsed leaves the rate as it was.
  const double seconds = std::chrono::duration<double>(now - row.sendingSince).count();
  if (seconds > 0)
    row.rateMBps = static_cast<double>(row.frameBytes) * position / 100.0 / seconds / 1e6;
}

// A pause keeps the percent and rate the row last showed.
void RowPausing(FleetRow& row) { row.state = RowState::Pause; }

void RowMessage(FleetRow& row, const std::string& text) { row.message = text; }

// These functions set delivered here and never clear it, so a later failed run leaves the row
// delivered.
void RowFinished(FleetRow& row, const fleet::CameraRecord& record) {
  row.state = StateAfter(record.outcome);
  if (record.outcome == fleet::CameraOutcome::Delivered) row.delivered = true;
  // For a camera not delivered, the share acknowledged is truncated by integer division: 3,000,000
  // of 12,000,000 bytes gives 25.
  if (record.outcome == fleet::CameraOutcome::Delivered)
    row.percent = 100;
  else if (record.bytesAcknowledged && record.frameBytes > 0)
    row.percent = static_cast<int>(*record.bytesAcknowledged * 100 / record.frameBytes);
  else
    row.percent = 0;
  // A rate says how fast a frame went in; of one cut short it says little.
  row.rateMBps =
      record.outcome == fleet::CameraOutcome::Delivered ? record.throughputMBps : std::nullopt;
  row.attempts = record.attempts;
  // A delivery the camera acknowledged needs no more words.
  const bool acknowledged =
      record.outcome == fleet::CameraOutcome::Delivered && record.bytesAcknowledged;
  row.message = record.message;
  row.detail = acknowledged ? fleet::CameraDetail() : record.detail;
  // The model code and hash are overwritten only when the record carries them, so a run that built
  // no frame keeps the earlier values.
  if (record.modelCode) row.modelCode = record.modelCode;
  if (!record.fileSha256.empty()) row.fileSha256 = record.fileSha256;
  row.record = record;
}

// Each index in `which` must be a valid index of `rows`; no bounds are checked.
std::vector<fleet::CameraJob> JobsOf(const std::vector<FleetRow>& rows,
                                     const std::vector<std::size_t>& which) {
  std::vector<fleet::CameraJob> jobs;
  jobs.reserve(which.size());
  for (std::size_t index : which) jobs.push_back(rows[index].job);
  return jobs;
}

// The records follow the rows one for one. A row that never finished a run gets a
// default-constructed record carrying only its job.
std::vector<fleet::CameraRecord> ReportRecords(const std::vector<FleetRow>& rows) {
  std::vector<fleet::CameraRecord> records;
  records.reserve(rows.size());
  for (const FleetRow& row : rows) {
    if (row.record) {
      records.push_back(*row.record);
      continue;
    }
    fleet::CameraRecord never;
    never.job = row.job;
    records.push_back(never);
  }
  return records;
}

// Makes one pass over the records for each listed outcome; outcomes with a count of 0 are left
// out.
std::vector<std::pair<fleet::CameraOutcome, std::size_t>> OutcomeCounts(
    const std::vector<fleet::CameraRecord>& records) {
  std::vector<std::pair<fleet::CameraOutcome, std::size_t>> counts;
  for (const fleet::OutcomeInfo& info : fleet::Outcomes()) {
    const auto count = static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(),
                      [&](const fleet::CameraRecord& r) { return r.outcome == info.outcome; }));
    if (count > 0) counts.emplace_back(info.outcome, count);
  }
  return counts;
}

// A hash shorter than 12 characters comes back whole.
std::string ShortSha256(const std::string& sha256) { return sha256.substr(0, 12); }

// At least two hex digits, so 5 shows as "0x05"; 16 bytes hold any unsigned value this way.
std::string ModelText(std::optional<unsigned> modelCode) {
  if (!modelCode) return {};
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", *modelCode);
  return text;
}

// Rounded to one decimal by printf, so 2.46 shows as "2.5".
std::string RateText(std::optional<double> rateMBps) {
  if (!rateMBps) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", *rateMBps);
  return text;
}

}  // namespace tessaro::ui
