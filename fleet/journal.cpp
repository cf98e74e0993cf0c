#include "fleet/journal.h"

#include <chrono>
#include <map>
#include <sstream>

#include "fleet/json_text.h"
#include "res/version.h"

namespace tessaro::fleet {

namespace {
constexpr const char* kJournalTool = "tessaro-cli journal";
}  // namespace

std::unique_ptr<Journal> Journal::Begin(const std::string& path, const std::vector<CameraJob>& jobs,
                                        std::string& error) {
  std::optional<platform::JournalFile> file = platform::JournalFile::Create(path, error);
  if (!file) return nullptr;
  Json cameras = Json::array();
  for (const CameraJob& job : jobs) {
    Json camera = {{"ip", job.ip}};
    PutText(camera, "channel", job.channelText);
    PutText(camera, "file", job.path);
    cameras.push_back(std::move(camera));
  }
  const Json first = {{"tool", kJournalTool},
                      {"version", TESSARO_FILE_VERSION},
                      {"started", Timestamp(std::chrono::system_clock::now())},
                      {"cameras", cameras}};
  if (!file->Append(DumpJson(first, -1), error)) return nullptr;
  return std::make_unique<Journal>(std::move(*file), jobs);
}

void Journal::FrameStarted(std::size_t camera) {
  Append(DumpJson({{"camera", camera},
                   {"ip", (*m_jobs)[camera].ip},
                   {"event", "frame-started"},
                   {"at", Timestamp(std::chrono::system_clock::now())}},
                  -1));
}

void Journal::Ended(std::size_t camera, const CameraRecord& record) {
  Json line = {{"camera", camera},        {"ip", (*m_jobs)[camera].ip},
               {"event", "ended"},        {"outcome", OutcomeName(record.outcome)},
               {"detail", record.detail}, {"at", Timestamp(std::chrono::system_clock::now())}};
  if (!record.fileSha256.empty()) line["sha256"] = record.fileSha256;
  Append(DumpJson(line, -1));
}

void Journal::Remove() {
  std::lock_guard lock(m_mutex);
  m_file.Remove();
}

void Journal::Append(const std::string& line) {
  std::lock_guard lock(m_mutex);
  std::string error;
  if (!m_failed && !m_file.Append(line, error)) m_failed = true;
}

bool IsJournal(const std::string& text) {
  const std::string first = text.substr(0, text.find('\n'));
  const Json line = Json::parse(first, nullptr, false);
  return line.is_object() && line.value("tool", "") == kJournalTool;
}

CameraList FailedFromJournal(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<CameraJob> jobs;
  std::map<std::size_t, bool> delivered;
  try {
    std::getline(lines, line);
    const Json first = Json::parse(line);
    for (const Json& camera : first.at("cameras"))
      jobs.push_back({.ip = camera.at("ip").get<std::string>(),
                      .channelText = GetText(camera, "channel"),
                      .path = GetText(camera, "file"),
                      .line = static_cast<int>(jobs.size() + 1)});
    // A line cut short by the crash is the last one, and says nothing yet.
    while (std::getline(lines, line)) {
      const Json event = Json::parse(line, nullptr, false);
      if (!event.is_object() || event.value("event", "") != "ended") continue;
      const auto camera = event.at("camera").get<std::size_t>();
      delivered[camera] =
          event.at("outcome").get<std::string>() == OutcomeName(CameraOutcome::Delivered);
    }
  } catch (const std::exception& error) {
    return ListError{std::string("not a tessaro-cli journal: ") + error.what()};
  }
  std::vector<bool> done(jobs.size());
  for (const auto& [camera, wasDelivered] : delivered)
    if (camera < done.size()) done[camera] = wasDelivered;
  return CheckCameraList(std::move(jobs), "camera", done);
}

}  // namespace tessaro::fleet
