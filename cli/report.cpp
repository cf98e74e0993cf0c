/*
 * Turns per-camera records into a JSON report, writes it to disk, and reads a report back to get
 * the cameras a retry should take again. The kOutcomeNames table serves both directions of outcome
 * naming, so the names ReportJson writes are exactly the ones ReadFailedFromReport accepts. Times
 * are written as UTC with milliseconds, and absent optional values become JSON null. Ordered JSON
 * keeps keys in the order they are inserted. Reading keeps every camera that was not delivered and
 * turns any parse, missing-field or type error into a BatchError.
 */
#include "cli/report.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "res/version.h"

namespace tessaro::cli {

namespace {

using Json = nlohmann::ordered_json;

// An outcome missing from this table is written as "?", and a report that contains "?" is then
// refused on reading.
constexpr std::pair<CameraOutcome, const char*> kOutcomeNames[] = {
    {CameraOutcome::Delivered, "delivered"},      {CameraOutcome::ConnectFailed, "connect-failed"},
    {CameraOutcome::RefusedFile, "refused-file"}, {CameraOutcome::Lost, "lost"},
    {CameraOutcome::NotStarted, "not-started"},
};

// UTC, to the millisecond: 2026-12-11T15:36:21.123Z.
std::string Timestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Flooring to milliseconds makes subseconds a count from 0 to 999, and flooring to days gives
  // the right date even before the epoch.
  const auto milliseconds = floor<std::chrono::milliseconds>(when);
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss time{milliseconds - day};
  char text[32];
  // The epoch itself prints as "1970-01-01T00:00:00.000Z".
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  // An empty optional becomes null; otherwise the value is stored as is.
  return value ? Json(*value) : Json(nullptr);
}

// The u8string keeps non-ASCII UTF-8 paths intact, as WriteFrame does.
std::filesystem::path PathOf(const std::string& utf8Path) {
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

}  // namespace

const char* OutcomeName(CameraOutcome outcome) {
  for (const auto& [value, name] : kOutcomeNames)
    if (value == outcome) return name;
  return "?";
}

// Matching is exact and case-sensitive.
std::optional<CameraOutcome> OutcomeNamed(const std::string& name) {
  for (const auto& [value, text] : kOutcomeNames)
    if (name == text) return value;
  return std::nullopt;
}

std::string ReportJson(const std::vector<CameraRecord>& records,
                       std::chrono::system_clock::time_point started,
                       std::chrono::system_clock::time_point finished) {
  Json cameras = Json::array();
  for (const CameraRecord& record : records) {
    // A camera counts as run if it has any outcome other than not-started or made an attempt;
    // otherwise its start and finish times are null.
    const bool ran = record.outcome != CameraOutcome::NotStarted || record.attempts > 0;
    // An empty digest and a frame size of zero also become null, and throughput is rounded to
    // three decimals, so 12.34567 becomes 12.346.
    cameras.push_back({
        {"ip", record.job.ip},
        {"channel", record.job.channelText},
        {"channelByte", OrNull(record.channelByte)},
        {"modelCode", OrNull(record.modelCode)},
        {"file", record.job.path},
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
  }
  const Json report = {{"tool", "tessaro-cli"},
                       {"version", TESSARO_FILE_VERSION},
                       {"started", Timestamp(started)},
                       {"finished", Timestamp(finished)},
                       {"cameras", cameras}};
  // Two-space indentation, with a trailing newline.
  return report.dump(2) + "\n";
}

// The error text is set only on failure, and the stream is closed before it is checked.
bool WriteReport(const std::string& utf8Path, const std::string& json, std::string& error) {
  std::ofstream out(PathOf(utf8Path), std::ios::binary | std::ios::trunc);
  out << json;
  out.close();
  if (out) return true;
  error = "cannot write the report to " + utf8Path;
  return false;
}

std::variant<std::vector<CameraJob>, BatchError> ReadFailedFromReport(const std::string& utf8Path) {
  std::ifstream in(PathOf(utf8Path), std::ios::binary);
  if (!in.is_open()) return BatchError{"cannot read the report"};
  std::vector<CameraJob> jobs;
  try {
    // Malformed JSON, a missing key or a value of the wrong type throws here, and the handler
    // below catches it.
    const Json report = Json::parse(in);
    for (const Json& camera : report.at("cameras")) {
      const std::string outcome = camera.at("outcome").get<std::string>();
      // One unknown outcome rejects the whole report rather than skipping that camera.
      if (!OutcomeNamed(outcome)) return BatchError{"unknown outcome \"" + outcome + "\""};
      // Every outcome except delivered is taken again, not-started included.
      if (outcome == OutcomeName(CameraOutcome::Delivered)) continue;
      CameraJob job{.ip = camera.at("ip").get<std::string>(),
                    .channelText = camera.at("channel").get<std::string>(),
                    .path = camera.at("file").get<std::string>()};
      // The address is parsed again, because a job needs it as well as the text.
      const auto address = platform::ParseDottedQuad(job.ip);
      if (!address) return BatchError{"\"" + job.ip + "\" is not an IPv4 address"};
      job.address = *address;
      jobs.push_back(std::move(job));
    }
  } catch (const Json::exception& error) {
    return BatchError{std::string("not a tessaro-cli report: ") + error.what()};
  }
  // Empty when every camera was delivered or the report lists none.
  return jobs;
}

}  // namespace tessaro::cli
