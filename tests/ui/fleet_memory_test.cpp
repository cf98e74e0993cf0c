// What a fleet window remembers between starts, without a window: the recent lists, what is
// read back from settings someone else may have written, and what the command line overrides.

#include "ui/fleet_memory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"
#include "support/settings_store.h"
#include "support/temp_dir.h"
#include "ui/fleet_session.h"

namespace tessaro::ui {
namespace {

using Stored = std::map<std::string, testing::SettingsInMemory::Value, std::less<>>;
using Texts = std::vector<std::string>;

// The memory writes into `stored` itself: the tests read that map afterwards to see what was kept,
// and build a second memory from it to see what a later start would read.
FleetMemory MemoryOf(Stored& stored) {
  return FleetMemory(std::make_unique<testing::SettingsInMemory>(stored));
}

// Each case starts from the `before` list, applies `used` in order, and then checks the list three
// ways. For "a ninth", /9 goes on top of /8 to /1, and /1, the ninth entry, is dropped. Paths are
// compared as exact text, so a change of case or separator gives a second entry.
TEST(FleetMemory, RecentListsGoMostRecentFirstOnceEachAtMostEight) {
  const struct {
    const char* name;
    Texts before, used, after;
  } cases[] = {
      {"the first list", {}, {"/a.csv"}, {"/a.csv"}},
      {"newest first", {}, {"/a.csv", "/b.csv", "/c.csv"}, {"/c.csv", "/b.csv", "/a.csv"}},
      {"used again: moves to the top, once",
       {"/c.csv", "/b.csv", "/a.csv"},
       {"/a.csv"},
       {"/a.csv", "/c.csv", "/b.csv"}},
      {"the top one again: nothing moves", {"/a.csv", "/b.csv"}, {"/a.csv"}, {"/a.csv", "/b.csv"}},
      {"a ninth: the oldest goes",
       {"/8", "/7", "/6", "/5", "/4", "/3", "/2", "/1"},
       {"/9"},
       {"/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2"}},
      {"another case or separator is another path on the list",
       {"C:\\Lists\\a.csv"},
       {"C:\\lists\\a.csv"},
       {"C:\\lists\\a.csv", "C:\\Lists\\a.csv"}},
  };
  for (const auto& c : cases) {
    Stored stored{{RECENT_LISTS_KEY, c.before}};
    FleetMemory memory = MemoryOf(stored);
    for (const std::string& path : c.used) memory.ListUsed(path);
    EXPECT_EQ(memory.RecentLists(), c.after) << c.name;
    // Kept at once, not only at close: a window that crashes later has them still.
    EXPECT_EQ(std::get<Texts>(stored[RECENT_LISTS_KEY]), c.after) << c.name;
    // A fresh memory over the same map must read back the same order, with nothing kept only in
    // the first object.
    EXPECT_EQ(MemoryOf(stored).RecentLists(), c.after) << c.name;
  }
}

TEST(FleetMemory, TheLastFolderIsThatOfTheListUsedLast) {
  const std::pair<std::string, std::string> cases[] = {
      {"/site/north.csv", "/site"},
      {"C:\\현장\\북쪽.csv", "C:\\현장"},
      {"Z:\\tmp/mixed\\list.csv", "Z:\\tmp/mixed"},
      {"\\\\server\\lists\\north.csv", "\\\\server\\lists"},
  };
  // The folder is everything before the last separator of either kind. So "Z:\tmp/mixed\list.csv"
  // gives "Z:\tmp/mixed", and a share path keeps its two leading backslashes.
  for (const auto& [path, folder] : cases) {
    Stored stored;
    MemoryOf(stored).ListUsed(path);
    EXPECT_EQ(MemoryOf(stored).LastFolder(), folder) << path;
  }
}

// A list named from a terminal's folder opens again from a launcher started elsewhere; one read
// from a pipe has no file to open again.
TEST(FleetMemory, ARelativeListIsKeptWholeAListFromAPipeNotAtAll) {
  Stored stored;
  FleetMemory memory = MemoryOf(stored);
  // A relative list is stored made absolute against the current folder, so "lists/north.csv"
  // becomes <cwd>/lists/north.csv, and the last folder is <cwd>/lists.
  memory.ListUsed("lists/north.csv");
  const std::filesystem::path folder = std::filesystem::current_path() / "lists";
  const Texts kept{(folder / "north.csv").string()};
  EXPECT_EQ(memory.RecentLists(), kept);
  EXPECT_EQ(memory.LastFolder(), folder.string());
  // Paths under /dev/fd and /proc/self/fd are not recorded: both the recent list and the last
  // folder stay as they were.
  memory.ListUsed("/dev/fd/63");
  memory.ListUsed("/proc/self/fd/63");
  EXPECT_EQ(memory.RecentLists(), kept);
  EXPECT_EQ(memory.LastFolder(), folder.string());
}

// Settings are a file or a registry key anyone may edit: what is no value of its kind is ignored
// and the window starts with its default instead; nothing in them keeps it from starting.
TEST(FleetMemory, StoredValuesOutOfRangeOrOfAnotherKindAreIgnored) {
  // The expectations take the defaults from the same constants the code uses, so a changed default
  // does not break the cases.
  const int defaultJobs = fleet::DEFAULT_JOBS;
  const unsigned defaultPort = engine::UPLOAD_PORT;
  const struct {
    const char* name;
    Stored stored;
    int jobs;
    unsigned port;
    std::optional<WindowPlacement> placement;
    Texts recent;
  } cases[] = {
      {"nothing kept yet", {}, defaultJobs, defaultPort, {}, {}},
      {"everything good",
       {{JOBS_KEY, std::int64_t{16}},
        {PORT_KEY, std::int64_t{18399}},
        {PLACEMENT_KEY, std::string("-8,40,1050,420,maximized")},
        {RECENT_LISTS_KEY, Texts{"/b.csv", "/a.csv"}}},
       16,
       18399,
       WindowPlacement{-8, 40, 1050, 420, true},
       {"/b.csv", "/a.csv"}},
      {"the ends of the ranges",
       {{JOBS_KEY, std::int64_t{fleet::MAX_JOBS}}, {PORT_KEY, std::int64_t{1}}},
       fleet::MAX_JOBS,
       1,
       {},
       {}},
      {"no jobs", {{JOBS_KEY, std::int64_t{0}}}, defaultJobs, defaultPort, {}, {}},
      {"too many jobs",
       {{JOBS_KEY, std::int64_t{fleet::MAX_JOBS + 1}}},
       defaultJobs,
       defaultPort,
       {},
       {}},
      {"port 0", {{PORT_KEY, std::int64_t{0}}}, defaultJobs, defaultPort, {}, {}},
      {"port past 65535", {{PORT_KEY, std::int64_t{65536}}}, defaultJobs, defaultPort, {}, {}},
      {"a port as a DWORD of -1",
       {{PORT_KEY, std::int64_t{4294967295}}},
       defaultJobs,
       defaultPort,
       {},
       {}},
      {"numbers written as texts",
       {{JOBS_KEY, std::string("8")}, {PORT_KEY, std::string("x")}},
       defaultJobs,
       defaultPort,
       {},
       {}},
      {"a placement that is a number",
       {{PLACEMENT_KEY, std::int64_t{7}}},
       defaultJobs,
       defaultPort,
       {},
       {}},
      {"recent lists that are one text",
       {{RECENT_LISTS_KEY, std::string("/a.csv")}},
       defaultJobs,
       defaultPort,
       {},
       {}},
      {"recent lists with blanks, twins and too many",
       {{RECENT_LISTS_KEY,
         Texts{"", "/1", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "", "/8", "/9", "/10"}}},
       defaultJobs,
       defaultPort,
       {},
       {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
  };
  // `Start({})` passes no command-line numbers, so what it returns is what the stored values alone
  // give. In "blanks, twins and too many", the empty texts and the second /1 are dropped, then
  // only the first eight are kept, so /9 and /10 go. A port stored as 4294967295, or numbers
  // stored as texts, fall back to the defaults.
  for (const auto& c : cases) {
    Stored stored = c.stored;
    FleetMemory memory = MemoryOf(stored);
    const FleetStartNumbers numbers = memory.Start({});
    EXPECT_EQ(numbers.jobs, c.jobs) << c.name;
    EXPECT_EQ(numbers.port, c.port) << c.name;
    EXPECT_EQ(memory.Placement(), c.placement) << c.name;
    EXPECT_EQ(memory.RecentLists(), c.recent) << c.name;
  }
}

TEST(FleetMemory, APlacementIsFourWholeNumbersAndMaybeMaximized) {
  const struct {
    std::string text;
    std::optional<WindowPlacement> placement;
  } cases[] = {
      {"100,80,1050,420", WindowPlacement{100, 80, 1050, 420, false}},
      {"-1920,0,800,600,maximized", WindowPlacement{-1920, 0, 800, 600, true}},
      {"", {}},
      {"garbage", {}},
      {"100,80,1050", {}},
      {"100,80,1050,420,", {}},
      {"100,80,1050,420,minimized", {}},
      {"100,80,0,420", {}},
      {"100,80,1050,-5", {}},
      {"100, 80,1050,420", {}},
      {"100,80,1050,420,maximized,1", {}},
      {"99999999999,80,1050,420", {}},
      {"100,80,100001,420", {}},
  };
  // Invalid cases include a zero width, a negative height, a space, a trailing comma, a sixth
  // field and numbers too large. A negative left edge such as -1920 is accepted.
  for (const auto& c : cases) {
    EXPECT_EQ(ParsePlacement(c.text), c.placement) << c.text;
    if (c.placement) {
      // For the accepted texts, writing the placement back must give the very same text: no
      // spaces, and ",maximized" only when it was set.
      EXPECT_EQ(PlacementText(*c.placement), c.text);
    }
  }
}

// --jobs and --port hold for the start they were given to; what the operator sets in the window
// is kept for the next.
TEST(FleetMemory, TheCommandLineOverridesForThatStartOnly) {
  const struct {
    const char* name;
    std::optional<int> givenJobs;
    std::optional<unsigned> givenPort;
    int startJobs;
    unsigned startPort;
    int closingJobs;
    unsigned closingPort;
    int keptJobs;
    unsigned keptPort;
  } cases[] = {
      {"nothing given: the remembered ones, kept as changed",
       {},
       {},
       16,
       18399,
       2,
       18400,
       2,
       18400},
      {"both given, left as they were: the remembered ones stay", 32, 8400, 32, 8400, 32, 8400, 16,
       18399},
      {"both given, changed in the window: kept", 32, 8400, 32, 8400, 3, 9000, 3, 9000},
      {"only the port given", {}, 8400, 16, 8400, 16, 8400, 16, 18399},
  };
  // Each case stores jobs 16 and port 18399, starts with what was given on the command line, then
  // closes with the window's values. A given value left unchanged at close does not overwrite the
  // stored one. In "only the port given", jobs start at the stored 16 and port 8400 is left as it
  // was, so 16 and 18399 stay stored.
  for (const auto& c : cases) {
    Stored stored{{JOBS_KEY, std::int64_t{16}}, {PORT_KEY, std::int64_t{18399}}};
    FleetMemory memory = MemoryOf(stored);
    FleetArguments arguments;
    arguments.jobs = c.givenJobs;
    arguments.port = c.givenPort;
    const FleetStartNumbers numbers = memory.Start(arguments);
    EXPECT_EQ(numbers.jobs, c.startJobs) << c.name;
    EXPECT_EQ(numbers.port, c.startPort) << c.name;
    memory.WindowClosing({10, 20, 900, 400, false}, c.closingJobs, c.closingPort);
    EXPECT_EQ(std::get<std::int64_t>(stored[JOBS_KEY]), c.keptJobs) << c.name;
    EXPECT_EQ(std::get<std::int64_t>(stored[PORT_KEY]), c.keptPort) << c.name;
    // The placement is written at every close, and without ",maximized" because the window was not
    // maximized.
    EXPECT_EQ(std::get<std::string>(stored[PLACEMENT_KEY]), "10,20,900,400") << c.name;
  }
}

TEST(FleetMemory, ARecentListWhoseFileIsGoneLeavesTheListARefusedOneStays) {
  testing::TempDir dir;
  const std::string there = dir.Write("현장/north.csv", {'x'});
  const std::string gone = (dir.Path() / "south.csv").string();
  Stored stored{{RECENT_LISTS_KEY, Texts{there, gone, "/elsewhere.csv"}}};
  FleetMemory memory = MemoryOf(stored);
  // `ListNotOpened` is true only for a listed path whose file is known to be missing, and only
  // that entry is removed. A file that exists (opened but refused) and a path never listed both
  // return false and change nothing.
  EXPECT_FALSE(memory.ListNotOpened(there));  // it is there: refused, to be fixed and opened
  EXPECT_FALSE(memory.ListNotOpened("/never-listed.csv"));
  EXPECT_TRUE(memory.ListNotOpened(gone));
  const Texts left{there, "/elsewhere.csv"};
  EXPECT_EQ(memory.RecentLists(), left);
  EXPECT_EQ(std::get<Texts>(stored[RECENT_LISTS_KEY]), left);

  // Where the system cannot tell (here a link that leads to itself; an offline share, a folder
  // without permission), the list is not known to be gone: it stays.
  std::error_code noLinks;  // Windows may refuse to make one
  // A link to itself makes the existence check fail with an error rather than say "missing". If
  // the system refuses to create the link, the rest of the test is skipped.
  std::filesystem::create_directory_symlink(dir.Path() / "loop", dir.Path() / "loop", noLinks);
  if (noLinks) return;
  const std::string unknown = (dir.Path() / "loop" / "west.csv").string();
  Stored unsure{{RECENT_LISTS_KEY, Texts{unknown}}};
  EXPECT_FALSE(MemoryOf(unsure).ListNotOpened(unknown));
}

TEST(FleetMemory, RecentListsShowNumberedWithTheirOwnAmpersands) {
  // Entry 0 is shown as "&1", and every ampersand in the path is doubled so that it is shown as
  // text rather than taken as the menu's key marker.
  EXPECT_EQ(RecentMenuText(0, "/site/north.csv"), "&1 /site/north.csv");
  EXPECT_EQ(RecentMenuText(7, "C:\\R&D\\a&b.csv"), "&8 C:\\R&&D\\a&&b.csv");
}

TEST(FleetMemory, FileDialogsStartInTheRememberedFolderUntilAListIsUsed) {
  const struct {
    const char* name;
    std::string startIn, list;
    FleetAction action;
    std::string folder, suggested;
  } cases[] = {
      {"open, nothing remembered", "", "", FleetAction::OpenCsv, "", ""},
      {"open in the remembered folder", "/site", "", FleetAction::OpenCsv, "/site", ""},
      {"save a list there", "/site", "", FleetAction::SaveCsv, "/site", "cameras.csv"},
      {"save a report there", "/site", "", FleetAction::SaveReport, "/site", "report.json"},
      {"a list opened since: its folder", "/site", "/other/east.csv", FleetAction::OpenCsv,
       "/other", ""},
      {"and its name", "/site", "/other/east.csv", FleetAction::SaveReport, "/other",
       "east-report.json"},
  };
  // A fresh session starts in the remembered folder. Once a list is opened, that list's folder
  // replaces it, and a report is named after the list, e.g. "/other/east.csv" gives
  // "east-report.json". Open suggests no name.
  for (const auto& c : cases) {
    FleetSession session;
    session.StartIn(c.startIn);
    if (!c.list.empty()) session.ListOpenedFrom(c.list);
    const FleetSession::SaveSuggestion suggestion = session.SuggestSave(c.action);
    EXPECT_EQ(suggestion.folder, c.folder) << c.name;
    EXPECT_EQ(suggestion.name, c.suggested) << c.name;
  }
}

}  // namespace
}  // namespace tessaro::ui
