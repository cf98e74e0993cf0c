/*
 * Names the camera outcomes, writes a run's JSON report, and reads a finished report or journal
 * back into the cameras to run again. Each camera field pairs its documentation text with a
 * writer. CameraText runs every writer in table order through JsonObjectText, and ReportJson
 * splices those texts into the head printed by DumpJson, so the result matches DumpJson(report,
 * 2). FailedFromRecord tells a journal from a report by its first line, and ReadFailedFromReport
 * first refuses set-aside journals and records a live run still holds. MarkStopped rewrites a
 * record's outcome and detail when a run is stopped.
 */
#include "fleet/report.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fleet/journal.h"
#include "fleet/json_text.h"
#include "platform/output_file.h"
#include "res/version.h"

namespace tessaro::fleet {

namespace {

// Names and meanings live only here. OutcomeName and OutcomeNamed search the table in a line, and
// the mapping must stay one to one in both directions, because reports and journals store the name
// and read it back.
constexpr OutcomeInfo kOutcomes[] = {
    {CameraOutcome::Delivered, "delivered",
     "every byte acknowledged by the camera's TCP (or written, where the system cannot tell)"},
    {CameraOutcome::ConnectFailed, "connect-failed",
     "no connection was made, after every --retry; nothing was sent"},
    {CameraOutcome::RefusedFile, "refused-file",
     "file or channel refused or unreadable, or not the --expect-sha256 file; nothing sent"},
    {CameraOutcome::Lost, "lost",
     "the connection failed, stalled or was aborted part-way; never re-sent by itself"},
    {CameraOutcome::NotStarted, "not-started",
     "the run was stopped before this camera's turn (or while it was still connecting)"},
    {CameraOutcome::Reachable, "reachable",
     "--probe: the camera took the connection, closed at once; nothing was sent"},
    {CameraOutcome::DryRun, "dry-run", "--dry-run: the frame was built; nothing was connected"},
};

}  // namespace

std::span<const OutcomeInfo> Outcomes() { return kOutcomes; }

const char* OutcomeName(CameraOutcome outcome) {
  for (const OutcomeInfo& info : kOutcomes)
    if (info.outcome == outcome) return info.name;
  // An outcome missing from the table is written as "?", which OutcomeNamed does not accept, so
  // FailedFromRecord would refuse that report.
  return "?";
}

std::optional<CameraOutcome> OutcomeNamed(const std::string& name) {
  for (const OutcomeInfo& info : kOutcomes)
    if (name == info.name) return info.outcome;
  return std::nullopt;
}

namespace {

using Put = void (*)(JsonObjectText&, const CameraRecord&);
// A record counts as having run when its outcome left NotStarted or a connect was tried; only then
// are started and finished written. A camera that MarkStopped sets to NotStarted after one connect
// attempt still gets both times.
bool Ran(const CameraRecord& record) {
  return record.outcome != CameraOutcome::NotStarted || record.attempts > 0;
}
// Rounds to three decimals: 12.34567 becomes 12.346.
double Rounded(double value) { return std::round(value * 1000) / 1000; }
template <typename T>
void PutOrNull(JsonObjectText& j, std::string_view key, const std::optional<T>& value) {
  // Every value is written as an unsigned 64-bit number, and an empty optional as null.
  if (value)
    j.Put(key, static_cast<std::uint64_t>(*value));
  else
    j.PutNull(key);
}

// Every field of a camera's entry, in the order written: what it means (the docs list the same,
// checked by a test) and how it is written.
struct CameraField {
  ReportField field;
  Put put;
};
// The table's order is the order of keys in every camera entry, and its descriptions are what
// ReportCameraFields returns.
constexpr CameraField kCameraFields[] = {
    {{"ip", "the camera's address, as the list gave it"},
     [](JsonObjectText& j, const CameraRecord& r) { j.Put("ip", r.job.ip); }},
    {{"port",
      "the camera's own TCP port, from the list (a port per camera behind one router); null: "
      "the run's --port, which a --retry-failed may change"},
     [](JsonObjectText& j, const CameraRecord& r) { PutOrNull(j, "port", r.job.port); }},
    {{"channel",
      "the channel text, read as hexadecimal (channelHex: its exact bytes, when they "
      "are not UTF-8)"},
     [](JsonObjectText& j, const CameraRecord& r) { j.PutText("channel", r.job.channelText); }},
    {{"channelByte", "the channel byte the frame carries; null when no frame was built"},
     [](JsonObjectText& j, const CameraRecord& r) { PutOrNull(j, "channelByte", r.channelByte); }},
    {{"modelCode", "the model code the frame carries, from the marker in the file's path"},
     [](JsonObjectText& j, const CameraRecord& r) { PutOrNull(j, "modelCode", r.modelCode); }},
    {{"file", "the firmware file, absolute (fileHex: its exact bytes, when they are not UTF-8)"},
     [](JsonObjectText& j, const CameraRecord& r) { j.PutText("file", r.job.path); }},
    {{"fileSize", "the file's length in bytes"},
     [](JsonObjectText& j, const CameraRecord& r) { PutOrNull(j, "fileSize", r.fileSize); }},
    {{"sha256", "the SHA-256 of the file (hex); null when it was not read"},
     [](JsonObjectText& j, const CameraRecord& r) {
       if (r.fileSha256.empty())
         j.PutNull("sha256");
       else
         j.Put("sha256", r.fileSha256);
     }},
    {{"frameBytes", "the whole frame's length on the wire"},
     [](JsonObjectText& j, const CameraRecord& r) {
       // A frameBytes of 0 is written as null, the same as when no frame was built.
       PutOrNull(j, "frameBytes",
                 r.frameBytes ? std::optional(r.frameBytes) : std::optional<std::uint64_t>());
     }},
    {{"bytesAcknowledged",
      "bytes of the frame the camera's TCP acknowledged; null when the "
      "system cannot tell"},
     [](JsonObjectText& j, const CameraRecord& r) {
       PutOrNull(j, "bytesAcknowledged", r.bytesAcknowledged);
     }},
    {{"outcome", "what became of the camera: one of the outcomes"},
     [](JsonObjectText& j, const CameraRecord& r) { j.Put("outcome", OutcomeName(r.outcome)); }},
    {{"message", "what the dialog would have shown"},
     [](JsonObjectText& j, const CameraRecord& r) { j.Put("message", r.message); }},
    {{"detail", "the command line's own line: the connect error, the bytes unacknowledged"},
     [](JsonObjectText& j, const CameraRecord& r) { j.Put("detail", DetailLine(r.detail)); }},
    {{"attempts", "connects tried"},
     [](JsonObjectText& j, const CameraRecord& r) { j.Put("attempts", r.attempts); }},
    {{"started", "when the camera's turn began (UTC); null when it never had one"},
     [](JsonObjectText& j, const CameraRecord& r) {
       if (Ran(r))
         j.Put("started", Timestamp(r.started));
       else
         j.PutNull("started");
     }},
    {{"finished", "when it ended (UTC); null when it never began"},
     [](JsonObjectText& j, const CameraRecord& r) {
       if (Ran(r))
         j.Put("finished", Timestamp(r.finished));
       else
         j.PutNull("finished");
     }},
    {{"throughputMBps", "acknowledged (or written) MB per second of a complete transfer"},
     [](JsonObjectText& j, const CameraRecord& r) {
       if (r.throughputMBps)
         j.Put("throughputMBps", Rounded(*r.throughputMBps));
       else
         j.PutNull("throughputMBps");
     }},
    {{"connectMilliseconds", "--probe: how long the connect took; absent otherwise"},
     [](JsonObjectText& j, const CameraRecord& r) {
       // This field and frameSha256 are left out entirely when empty rather than written as null,
       // so entries from different modes carry different sets of keys.
       if (r.connectMilliseconds) j.Put("connectMilliseconds", Rounded(*r.connectMilliseconds));
     }},
    {{"frameSha256",
      "--dry-run: the SHA-256 of the whole frame as it would travel; absent "
      "otherwise"},
     [](JsonObjectText& j, const CameraRecord& r) {
       if (!r.frameSha256.empty()) j.Put("frameSha256", r.frameSha256);
     }},
};

// Only documentation, returned by ReportDocumentFields; ReportJson writes the document keys
// itself.
constexpr ReportField kDocumentFields[] = {
    {"tool", "\"tessaro-cli\""},
    {"version", "the version of tessaro-cli that wrote it"},
    {"started", "when the run began (UTC)"},
    {"finished", "when it ended (UTC)"},
    {"source",
     "--retry-failed: the report or journal whose cameras were run again; absent "
     "otherwise"},
    {"halted",
     "--canary, --max-failed: why the run started no further camera (reason) and when "
     "(at); absent when it did not halt itself"},
    {"cameras", "one entry per camera, in the list's order (a scan: one per address)"},
};

// An entry of the cameras array, as the whole document would print it.
std::string CameraText(const CameraRecord& record) {
  // Depth 2 because each entry sits in the cameras array inside the document: its fields are
  // indented 6 spaces and its closing brace 4, as DumpJson(report, 2) would indent them.
  JsonObjectText camera(2);
  for (const CameraField& field : kCameraFields) field.put(camera, record);
  return camera.Finish();
}

}  // namespace

std::vector<ReportField> ReportDocumentFields() {
  return {std::begin(kDocumentFields), std::end(kDocumentFields)};
}

std::vector<ReportField> ReportCameraFields() {
  std::vector<ReportField> fields;
  for (const CameraField& field : kCameraFields) fields.push_back(field.field);
  return fields;
}

std::string ReportJson(const std::vector<CameraRecord>& records,
                       std::chrono::system_clock::time_point started,
                       std::chrono::system_clock::time_point finished, const std::string& source,
                       const std::string& haltReason,
                       std::optional<std::chrono::system_clock::time_point> haltedAt) {
  Json report = {{"tool", "tessaro-cli"},
                 {"version", TESSARO_FILE_VERSION},
                 {"started", Timestamp(started)},
                 {"finished", Timestamp(finished)}};
  // The source may be any bytes, so it goes through PutText and may gain a sourceHex.
  if (!source.empty()) PutText(report, "source", source);
  if (!haltReason.empty())
    report["halted"] = {{"reason", haltReason},
                        {"at", haltedAt ? Json(Timestamp(*haltedAt)) : Json(nullptr)}};
  report["cameras"] = Json::array();
  // With no cameras, the tree prints as it is, ending in "cameras": [].
  if (records.empty()) return DumpJson(report, 2) + "\n";
  // One camera at a time into the text, as the whole document would print them: a report of
  // 100 000 cameras never stands in memory as one tree of JSON values.
  std::string text = DumpJson(report, 2);
  // cameras is the last key, so the last '[' is its empty array. Cutting there leaves …"cameras":
  // , then "[" reopens it for the entries.
  text.erase(text.rfind('['));
  text += "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Each entry starts on its own line, indented 4, to match CameraText's depth 2.
    text += i == 0 ? "\n    " : ",\n    ";
    text += CameraText(records[i]);
  }
  text += "\n  ]\n}\n";
  return text;
}

// A failure to create the file is returned unchanged; otherwise the overload below writes and
// commits.
platform::Done WriteReport(const std::string& utf8Path, const std::string& json) {
  platform::Result<platform::OutputFile> file = platform::OutputFile::Create(utf8Path);
  if (!file) return file.Why();
  return WriteReport(*file, json);
}

// Delivered, RefusedFile and DryRun are final and keep their detail. ConnectFailed, Reachable and
// NotStarted become NotStarted, while Lost stays Lost, and all of these take why: a stopped
// ConnectFailed camera ends NotStarted with the new detail.
void MarkStopped(CameraRecord& record, CameraDetail why) {
  switch (record.outcome) {
    case CameraOutcome::Delivered:
    case CameraOutcome::RefusedFile:
    case CameraOutcome::DryRun:
      return;
    case CameraOutcome::ConnectFailed:
    case CameraOutcome::Reachable:
    case CameraOutcome::NotStarted:
      record.outcome = CameraOutcome::NotStarted;
      break;
    case CameraOutcome::Lost:
      break;
  }
  record.detail = std::move(why);
}

// An empty output means no file was asked for. SameFile compares files, so another spelling of an
// input's path is refused too, and the message names that input only when the spelling differs.
platform::Done CheckOutput(const std::string& output, const std::vector<std::string>& inputs) {
  if (output.empty()) return {};
  for (const std::string& input : inputs)
    if (platform::SameFile(output, input))
      return platform::Refused(output + " is " + (input == output ? "also an input" : input) +
                               ": an output never replaces an input");
  return {};
}

platform::Done WriteReport(platform::OutputFile& file, const std::string& json) {
  // Commit is reached only after the whole text was written; a failed write returns its own
  // problem.
  if (platform::Done written = file.Write(json); !written) return written;
  return file.Commit();
}

// Entries are read strictly: an unknown outcome refuses the report with its entry number counted
// from 1, and any missing field throws and becomes a refusal. Only entries whose outcome is
// "delivered" are marked done.
CameraList FailedFromRecord(const std::string& text) {
  if (IsJournal(text)) return FailedFromJournal(text);
  std::vector<CameraJob> jobs;
  std::vector<bool> delivered;
  try {
    const Json report = Json::parse(text);
    for (const Json& camera : report.at("cameras")) {
      const std::string outcome = camera.at("outcome").get<std::string>();
      if (!OutcomeNamed(outcome))
        return platform::Refused("entry " + std::to_string(jobs.size() + 1) +
                                 ": unknown outcome \"" + outcome + "\"");
      delivered.push_back(outcome == OutcomeName(CameraOutcome::Delivered));
      jobs.push_back({.ip = camera.at("ip").get<std::string>(),
                      .channelText = GetText(camera, "channel"),
                      .path = GetText(camera, "file"),
                      .port = GetPort(camera),
                      .line = static_cast<int>(jobs.size() + 1)});
    }
  } catch (const std::exception& error) {
    return platform::Refused(std::string("not a tessaro-cli report: ") + error.what());
  }
  return CheckCameraList(std::move(jobs), "entry", delivered);
}

CameraList ReadFailedFromReport(const std::string& utf8Path) {
  // Refused by name before anything is read, whatever state the file is in.
  if (utf8Path.ends_with(".journal.incomplete"))
    return platform::Refused(
        "this journal stopped at a failure and may not name every camera delivered: "
        "resuming from it could send a camera its frame twice");
  // A report whose run is still going, or a journal a run holds: that run may yet deliver them.
  if (platform::JournalStateOf(Journal::PathFor(utf8Path)) == platform::JournalState::InUse)
    return platform::Problem{platform::ProblemKind::Busy,
                             "a run on this report is still going and may yet deliver its "
                             "cameras: wait for it to end"};
  // The path may itself be a journal, and a run that still holds it may yet deliver its cameras.
  if (platform::JournalStateOf(utf8Path) == platform::JournalState::InUse)
    return platform::Problem{platform::ProblemKind::Busy,
                             "a run still holds this journal and may yet deliver its cameras: "
                             "wait for it to end"};
  // The text is read under REPORT_MAX_BYTES and then handed whole to FailedFromRecord.
  auto text = ReadListFile(utf8Path, REPORT_MAX_BYTES, "report");
  if (!text) return text.Why();
  return FailedFromRecord(*text);
}

}  // namespace tessaro::fleet
