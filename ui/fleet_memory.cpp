#include "ui/fleet_memory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"

namespace tessaro::ui {

namespace {

// No screen of any desktop reaches this far: a coordinate past it was not written by a window.
constexpr int FARTHEST_PIXEL = 100000;
constexpr std::string_view MAXIMIZED = "maximized";

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number of the store within lowest..highest; empty otherwise.
std::optional<std::int64_t> NumberIn(const SettingsStore& store, std::string_view key,
                                     std::int64_t lowest, std::int64_t highest) {
  const std::optional<std::int64_t> value = store.Number(key);
  if (!value || *value < lowest || *value > highest) return std::nullopt;
  return value;
}

// The paths of a list of recent lists as a window may use them: no empty one, each once, the
// first MAX_RECENT_LISTS.
std::vector<std::string> Tidied(const std::vector<std::string>& paths) {
  std::vector<std::string> tidied;
  for (const std::string& path : paths) {
    if (path.empty() || std::find(tidied.begin(), tidied.end(), path) != tidied.end()) continue;
    tidied.push_back(path);
    if (tidied.size() == MAX_RECENT_LISTS) break;
  }
  return tidied;
}

// Also when the system cannot tell (an offline share, a folder without permission): only a list
// known to be gone leaves the menu.
bool FileIsThere(const std::string& path) {
  std::error_code error;
  // The paths are UTF-8 on every system; a char string would be the ANSI code page on Windows.
  return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                 error) ||
         error;
}

// Absolute as either system writes it: "/…", "\\server\…" or "C:…".
bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
}

// The path as the recent lists keep it: a list named relative to the folder a terminal was in
// opens again from a launcher started elsewhere. Empty for a list from a pipe (tessaro-fleet
// <(…)), which has no file to open again.
std::string KeptPath(const std::string& path) {
  if (path.starts_with("/dev/") || path.starts_with("/proc/")) return {};
  if (path.empty() || IsAbsolute(path)) return path;
  std::error_code error;
  const std::u8string whole =
      std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                error)
          .u8string();
  return error ? path : std::string(whole.begin(), whole.end());
}

}  // namespace

std::string PlacementText(const WindowPlacement& placement) {
  std::string text = std::to_string(placement.left) + ',' + std::to_string(placement.top) + ',' +
                     std::to_string(placement.width) + ',' + std::to_string(placement.height);
  if (placement.maximized) text += ",maximized";
  return text;
}

std::optional<WindowPlacement> ParsePlacement(const std::string& text) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    fields.emplace_back(text.data() + start,
                        (comma == std::string::npos ? text.size() : comma) - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() != 4 && !(fields.size() == 5 && fields[4] == MAXIMIZED)) return std::nullopt;
  int numbers[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<int> number = WholeNumber(fields[i]);
    if (!number || *number < -FARTHEST_PIXEL || *number > FARTHEST_PIXEL) return std::nullopt;
    numbers[i] = *number;
  }
  if (numbers[2] < 1 || numbers[3] < 1) return std::nullopt;
  return WindowPlacement{numbers[0], numbers[1], numbers[2], numbers[3], fields.size() == 5};
}

std::string FolderOf(const std::string& path) {
  // Either separator: a window on Windows hands its paths over as Windows writes them.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RecentMenuText(std::size_t index, const std::string& path) {
  std::string text = '&' + std::to_string(index + 1) + ' ';
  for (const char c : path) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

FleetMemory::FleetMemory(std::unique_ptr<SettingsStore> store) : m_store(std::move(store)) {
  if (const auto text = m_store->Text(PLACEMENT_KEY)) m_placement = ParsePlacement(*text);
  if (const auto jobs = NumberIn(*m_store, JOBS_KEY, 1, fleet::MAX_JOBS))
    m_jobs = static_cast<int>(*jobs);
  if (const auto port = NumberIn(*m_store, PORT_KEY, 1, 65535))
    m_port = static_cast<unsigned>(*port);
  m_lastFolder = m_store->Text(LAST_FOLDER_KEY).value_or(std::string());
  m_recentLists = Tidied(m_store->Texts(RECENT_LISTS_KEY));
}

FleetStartNumbers FleetMemory::Start(const FleetArguments& arguments) {
  m_commandLineJobs = arguments.jobs;
  m_commandLinePort = arguments.port;
  return {arguments.jobs.value_or(m_jobs.value_or(fleet::DEFAULT_JOBS)),
          arguments.port.value_or(m_port.value_or(engine::UPLOAD_PORT))};
}

void FleetMemory::ListUsed(const std::string& given) {
  const std::string path = KeptPath(given);
  if (path.empty()) return;
  std::vector<std::string> lists{path};
  lists.insert(lists.end(), m_recentLists.begin(), m_recentLists.end());
  m_recentLists = Tidied(lists);
  m_lastFolder = FolderOf(path);
  m_store->SetTexts(RECENT_LISTS_KEY, m_recentLists);
  m_store->SetText(LAST_FOLDER_KEY, m_lastFolder);
}

bool FleetMemory::ListNotOpened(const std::string& path) {
  const auto found = std::find(m_recentLists.begin(), m_recentLists.end(), path);
  if (found == m_recentLists.end() || FileIsThere(path)) return false;
  m_recentLists.erase(found);
  m_store->SetTexts(RECENT_LISTS_KEY, m_recentLists);
  return true;
}

void FleetMemory::WindowClosing(const WindowPlacement& placement, int jobs, unsigned port) {
  m_placement = placement;
  m_store->SetText(PLACEMENT_KEY, PlacementText(placement));
  if (jobs >= 1 && jobs <= fleet::MAX_JOBS && jobs != m_commandLineJobs) {
    m_jobs = jobs;
    m_store->SetNumber(JOBS_KEY, static_cast<std::uint32_t>(jobs));
  }
  if (port >= 1 && port <= 65535 && port != m_commandLinePort) {
    m_port = port;
    m_store->SetNumber(PORT_KEY, port);
  }
}

}  // namespace tessaro::ui
