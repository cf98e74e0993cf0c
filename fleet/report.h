#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fleet/camera_detail.h"
#include "fleet/camera_list.h"
#include "platform/output_file.h"

namespace tessaro::fleet {

// What became of one camera, as the report and the summary name it.
enum class CameraOutcome {
  Delivered,      // every byte of the frame acknowledged (or written, where the system cannot tell)
  ConnectFailed,  // no connection: nothing was sent
  RefusedFile,    // the file or channel was refused, or not the expected file: nothing was sent
  Lost,           // the connection failed or was aborted with part of the frame unacknowledged
  NotStarted,     // never started: the batch was stopped first
  Reachable,      // a probe: the camera took the connection, which was closed at once
  DryRun,         // a dry run: the frame was built; nothing was connected
};

// Every outcome with its name in the report and what it means; help and docs list them from here.
struct OutcomeInfo {
  CameraOutcome outcome;
  const char* name;
  const char* meaning;
};
std::span<const OutcomeInfo> Outcomes();

const char* OutcomeName(CameraOutcome outcome);
std::optional<CameraOutcome> OutcomeNamed(const std::string& name);

// One camera's entry in the report.
struct CameraRecord {
  CameraJob job;
  std::optional<unsigned> channelByte;  // with a built image
  std::optional<unsigned> modelCode;
  std::optional<std::uint64_t> fileSize;
  std::string fileSha256;  // empty when the file was not read
  std::uint64_t frameBytes = 0;
  std::optional<std::uint64_t> bytesAcknowledged;  // empty when the system cannot tell
  CameraOutcome outcome = CameraOutcome::NotStarted;
  std::string message;  // what the operator was shown, as the dialog shows it
  CameraDetail detail;  // what the command line adds: the connect error, the unacknowledged bytes
  int attempts = 0;
  std::chrono::system_clock::time_point started, finished;
  std::optional<double> throughputMBps;  // acknowledged (or written) bytes per second of transfer
  std::optional<double> connectMilliseconds;  // a probe's: how long the connect took
  std::string frameSha256;                    // a dry run's: the whole frame as it would travel
};

// What a stop made of a camera's record: one that was sent nothing (still connecting, a connect
// that failed) is `not-started`, one that had part of the frame `lost`, each with `why` as its
// detail; one delivered, refused or only built stays as it is.
void MarkStopped(CameraRecord& record, CameraDetail why);

// One field of the report (the same document --json prints): its name and what it means. The
// report is written from these tables, and the docs list them.
struct ReportField {
  const char* name;
  const char* meaning;
};
std::vector<ReportField> ReportDocumentFields();
std::vector<ReportField> ReportCameraFields();

// The report as JSON: the run's start and end, and one entry per camera in batch order.
// `source`, when given, names the report or journal whose cameras the run took again.
// `halted`, when given, says why and when the run halted itself.
std::string ReportJson(const std::vector<CameraRecord>& records,
                       std::chrono::system_clock::time_point started,
                       std::chrono::system_clock::time_point finished,
                       const std::string& source = {}, const std::string& haltReason = {},
                       std::optional<std::chrono::system_clock::time_point> haltedAt = {});
// Refused when writing `output` would destroy one of the inputs (a camera list, a firmware file,
// a record a run takes its cameras from): an output never replaces an input, by any name.
platform::Done CheckOutput(const std::string& output, const std::vector<std::string>& inputs);

// Written whole or not at all: an older report at the path stays whole when the new one cannot be
// written. Unwritable with the system's reason.
platform::Done WriteReport(const std::string& utf8Path, const std::string& json);
// Into a destination created (and so checked) before the run began.
platform::Done WriteReport(platform::OutputFile& file, const std::string& json);

// The cameras of an earlier report that did not reach `delivered`, to be run again as they were.
// A report of 100 000 cameras takes about 60 MiB.
inline constexpr std::size_t REPORT_MAX_BYTES = 256 * 1024 * 1024;

// The cameras of an earlier report, or of a journal its run left, that were not delivered. Passes
// the same check as a batch file. A journal whose run still holds it is refused: that run may yet
// deliver them.
CameraList ReadFailedFromReport(const std::string& utf8Path);
CameraList FailedFromRecord(const std::string& text);

}  // namespace tessaro::fleet
