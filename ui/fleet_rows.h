#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fleet/camera_list.h"
#include "fleet/fleet_run.h"
#include "fleet/report.h"
#include "platform/ipv4_address.h"

// What a fleet window's row shows, free of any toolkit: which state a row is in and how a run's
// events change it. The session (ui/fleet_session.h) decides which rows a run takes.
namespace tessaro::ui {

enum class RowState {
  Queued,
  Connecting,
  Sending,
  Pause,
  Delivered,
  ConnectFailed,
  RefusedFile,
  Lost,
  NotStarted,
  Reachable,
};

// The state's name as the report names outcomes ("connect-failed").
const char* RowStateName(RowState state);
// The state a row shows once a record of this outcome came (a dry run's: still waiting).
RowState StateAfter(fleet::CameraOutcome outcome);
// How many records ended each way, in the order the outcomes are listed; only those that occur.
// What a window's status line says after a run, in its own words.
std::vector<std::pair<fleet::CameraOutcome, std::size_t>> OutcomeCounts(
    const std::vector<fleet::CameraRecord>& records);

// One camera of the window: its job and what the latest run made of it.
struct FleetRow {
  fleet::CameraJob job;
  RowState state = RowState::Queued;
  int percent = 0;  // of the frame acknowledged
  std::optional<double> rateMBps;
  int attempts = 0;
  std::string message;         // the dialog's message, when the camera showed one
  fleet::CameraDetail detail;  // else what its record says (fleet_messages.h says it)
  std::optional<unsigned> modelCode;
  std::string fileSha256;
  // Once the camera has taken the frame it is never sent to again, whatever a later check shows.
  bool delivered = false;
  std::optional<fleet::CameraRecord> record;               // the latest finished one
  fleet::FleetTask recordTask = fleet::FleetTask::Upload;  // the kind of run that made it
  std::uint64_t frameBytes = 0;
  std::chrono::steady_clock::time_point sendingSince{};
};

// The run's events, applied to the row they concern.
void RowStarting(FleetRow& row);
void RowConnecting(FleetRow& row, int attempt);
void RowSending(FleetRow& row, std::uint64_t frameBytes, std::chrono::steady_clock::time_point now);
void RowPosition(FleetRow& row, int position, std::chrono::steady_clock::time_point now);
void RowPausing(FleetRow& row);
void RowMessage(FleetRow& row, const std::string& text);
void RowFinished(FleetRow& row, const fleet::CameraRecord& record);

// The jobs of these rows, in the order given.
std::vector<fleet::CameraJob> JobsOf(const std::vector<FleetRow>& rows,
                                     const std::vector<std::size_t>& which);

// Each row's latest record, or a not-started one for a row that never ran: the whole list, as the
// report lists it.
std::vector<fleet::CameraRecord> ReportRecords(const std::vector<FleetRow>& rows);

// "a1b2c3d4e5f6": enough of a SHA-256 to tell files apart in a column.
std::string ShortSha256(const std::string& sha256);
// "0x2a": the model code of the frame built, in hexadecimal; empty before one was built.
std::string ModelText(std::optional<unsigned> modelCode);
// "12.3": MB/s to a tenth; empty while nothing was measured.
std::string RateText(std::optional<double> rateMBps);

}  // namespace tessaro::ui
