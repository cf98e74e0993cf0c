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

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::span<const OutcomeInfo> Outcomes() { return kOutcomes; }

const char* OutcomeName(CameraOutcome outcome) {
  for (const OutcomeInfo& info : kOutcomes)
    if (info.outcome == outcome) return info.name;
  return "?";
}

std::optional<CameraOutcome> OutcomeNamed(const std::string& name) {
  for (const OutcomeInfo& info : kOutcomes)
    if (name == info.name) return info.outcome;
  return std::nullopt;
}

namespace {

Json CameraJson(const CameraRecord& record) {
  const bool ran = record.outcome != CameraOutcome::NotStarted || record.attempts > 0;
  Json camera = {{"ip", record.job.ip}};
  PutText(camera, "channel", record.job.channelText);
  camera.update(Json{
      {"channelByte", OrNull(record.channelByte)},
      {"modelCode", OrNull(record.modelCode)},
  });
  PutText(camera, "file", record.job.path);
  camera.update(Json{
      {"fileSize", OrNull(record.fileSize)},
      {"sha256", record.fileSha256.empty() ? Json(nullptr) : Json(record.fileSha256)},
      {"frameBytes", record.frameBytes ? Json(record.frameBytes) : Json(nullptr)},
      {"bytesAcknowledged", OrNull(record.bytesAcknowledged)},
      {"outcome", OutcomeName(record.outcome)},
      {"message", record.message},
      {"detail", record.detail},
      {"attempts", record.attempts},
      {"started", ran ? Json(Timestamp(record.started)) : Json(nullptr)},
      {"finished", ran ? Json(Timestamp(record.finished)) : Json(nullptr)},
      {"throughputMBps", record.throughputMBps
                             ? Json(std::round(*record.throughputMBps * 1000) / 1000)
                             : Json(nullptr)},
  });
  if (record.connectMilliseconds)
    camera["connectMilliseconds"] = std::round(*record.connectMilliseconds * 1000) / 1000;
  return camera;
}

}  // namespace

std::string ReportJson(const std::vector<CameraRecord>& records,
                       std::chrono::system_clock::time_point started,
                       std::chrono::system_clock::time_point finished, const std::string& source) {
  Json report = {{"tool", "tessaro-cli"},
                 {"version", TESSARO_FILE_VERSION},
                 {"started", Timestamp(started)},
                 {"finished", Timestamp(finished)}};
  if (!source.empty()) PutText(report, "source", source);
  report["cameras"] = Json::array();
  if (records.empty()) return DumpJson(report, 2) + "\n";
  // One camera at a time into the text, as the whole document would print them: a report of
  // 100 000 cameras never stands in memory as one tree of JSON values.
  std::string text = DumpJson(report, 2);
  text.erase(text.rfind('['));
  text += "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string camera = DumpJson(CameraJson(records[i]), 2);
    text += i == 0 ? "\n    " : ",\n    ";
    for (const char c : camera) {
      text += c;
      if (c == '\n') text += "    ";
    }
  }
  text += "\n  ]\n}\n";
  return text;
}

bool WriteReport(const std::string& utf8Path, const std::string& json, std::string& error) {
  std::optional<platform::OutputFile> file = platform::OutputFile::Create(utf8Path, error);
  return file && WriteReport(*file, json, error);
}

bool WriteReport(platform::OutputFile& file, const std::string& json, std::string& error) {
  return file.Write(json, error) && file.Commit(error);
}

CameraList FailedFromRecord(const std::string& text) {
  if (IsJournal(text)) return FailedFromJournal(text);
  std::vector<CameraJob> jobs;
  std::vector<bool> delivered;
  try {
    const Json report = Json::parse(text);
    for (const Json& camera : report.at("cameras")) {
      const std::string outcome = camera.at("outcome").get<std::string>();
      if (!OutcomeNamed(outcome))
        return ListError{"entry " + std::to_string(jobs.size() + 1) + ": unknown outcome \"" +
                         outcome + "\""};
      delivered.push_back(outcome == OutcomeName(CameraOutcome::Delivered));
      jobs.push_back({.ip = camera.at("ip").get<std::string>(),
                      .channelText = GetText(camera, "channel"),
                      .path = GetText(camera, "file"),
                      .line = static_cast<int>(jobs.size() + 1)});
    }
  } catch (const std::exception& error) {
    return ListError{std::string("not a tessaro-cli report: ") + error.what()};
  }
  return CheckCameraList(std::move(jobs), "entry", delivered);
}

CameraList ReadFailedFromReport(const std::string& utf8Path) {
  if (platform::JournalStateOf(utf8Path) == platform::JournalState::InUse)
    return ListError{"a run still holds this journal and may yet deliver its cameras: wait for it "
                     "to end"};
  auto text = ReadListFile(utf8Path, REPORT_MAX_BYTES, "report");
  if (auto* error = std::get_if<ListError>(&text)) return *error;
  return FailedFromRecord(std::get<std::string>(text));
}

}  // namespace tessaro::fleet
