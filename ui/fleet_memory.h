#pragma once

// What a fleet window remembers from one start to the next, free of any toolkit: where it stood,
// its jobs and port, the folder of the list opened or saved last, and the lists opened or saved
// lately. The Qt window keeps it with QSettings, the Win32 window in the registry, under the same
// names; both read it back through the same checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fleet_arguments.h"

namespace tessaro::ui {

// Where: QSettings(organisation, application) on Linux, HKCU\Software\Tessaro\tessaro-fleet on
// Windows.
inline constexpr char SETTINGS_ORGANIZATION[] = "Tessaro";
inline constexpr char SETTINGS_APPLICATION[] = "tessaro-fleet";
// The names of what is kept there.
inline constexpr char PLACEMENT_KEY[] = "Placement";  // text: "LEFT,TOP,WIDTH,HEIGHT[,maximized]"
inline constexpr char JOBS_KEY[] = "Jobs";            // number
inline constexpr char PORT_KEY[] = "Port";            // number
inline constexpr char LAST_FOLDER_KEY[] = "LastFolder";    // text
inline constexpr char RECENT_LISTS_KEY[] = "RecentLists";  // texts, the most recent first
inline constexpr std::size_t MAX_RECENT_LISTS = 8;

// Where a toolkit keeps values by name. A value that is missing or of another kind reads as
// empty; a value that cannot be kept is let go, as nothing is lost but a convenience.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::int64_t> Number(std::string_view key) const = 0;
  virtual std::optional<std::string> Text(std::string_view key) const = 0;
  virtual std::vector<std::string> Texts(std::string_view key) const = 0;
  virtual void SetNumber(std::string_view key, std::uint32_t value) = 0;
  virtual void SetText(std::string_view key, const std::string& value) = 0;
  virtual void SetTexts(std::string_view key, const std::vector<std::string>& values) = 0;
};

// The window's normal place and size, in its toolkit's coordinates, and whether it was maximized.
struct WindowPlacement {
  int left = 0, top = 0, width = 0, height = 0;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};
std::string PlacementText(const WindowPlacement& placement);
// Empty unless the text is four whole numbers, a size of at least one pixel and no coordinate
// past a screen anyone has, and maybe ",maximized".
std::optional<WindowPlacement> ParsePlacement(const std::string& text);

// The folder of a path as the operator wrote it, either separator; empty for a bare name.
std::string FolderOf(const std::string& path);
// A recent list as a menu shows it: "&1 C:\lists\north.csv", its own '&' shown as they are.
std::string RecentMenuText(std::size_t index, const std::string& path);

// The tool bar's numbers a window opens with.
struct FleetStartNumbers {
  int jobs;
  unsigned port;
};

class FleetMemory {
 public:
  // Reads what the store holds. What is missing, of the wrong kind or out of its range (jobs
  // outside 1..MAX_JOBS, a port outside 1..65535, a placement that is no placement) is taken as
  // never kept: the window starts with its defaults, never fails to start.
  explicit FleetMemory(std::unique_ptr<SettingsStore> store);

  const std::optional<WindowPlacement>& Placement() const { return m_placement; }
  const std::string& LastFolder() const { return m_lastFolder; }
  const std::vector<std::string>& RecentLists() const { return m_recentLists; }

  // The numbers for this start: the command line's, else the remembered ones, else the defaults.
  // A number given on the command line holds for this start only: it is not kept at close
  // unless the operator changed it in the window.
  FleetStartNumbers Start(const FleetArguments& arguments);

  // A list opened or saved: it goes first in the recent lists (once, the oldest beyond
  // MAX_RECENT_LISTS dropped) and its folder is the last folder; both are kept at once. A path
  // relative to the working folder is kept whole; a list from a pipe is not kept.
  void ListUsed(const std::string& path);
  // A recent list that could not be opened: it leaves the recent lists when its file is known to
  // be gone (a list that is there but refused stays, to be opened once fixed, and so does one
  // the system cannot look at now). True when they changed.
  bool ListNotOpened(const std::string& path);
  // Whether File > Recent lists can be chosen, when Open CSV can be (`openEnabled`).
  bool OffersRecentLists(bool openEnabled) const { return openEnabled && !m_recentLists.empty(); }
  // The window closes: its placement is kept, and its numbers unless they are the command
  // line's.
  void WindowClosing(const WindowPlacement& placement, int jobs, unsigned port);

 private:
  std::unique_ptr<SettingsStore> m_store;
  std::optional<WindowPlacement> m_placement;
  std::optional<int> m_jobs;
  std::optional<unsigned> m_port;
  std::string m_lastFolder;
  std::vector<std::string> m_recentLists;
  std::optional<int> m_commandLineJobs;
  std::optional<unsigned> m_commandLinePort;
};

}  // namespace tessaro::ui
