// What a fleet window decides, without a window: which actions it offers, what a Retry runs, how
// a run ends, where a report may go, when closing asks, and the window's own records.

#include "ui/fleet_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fleet/journal.h"
#include "fleet/json_text.h"
#include "support/camera_jobs.h"
#include "support/frames.h"
#include "support/run_process.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/window_records.h"

namespace tessaro::ui {
namespace {

using fleet::CameraOutcome;
using fleet::CameraRecord;

using testing::Job;

CameraRecord Record(const FleetSession& session, std::size_t row, CameraOutcome outcome) {
  CameraRecord record;
  record.job = session.Rows()[row].job;
  record.outcome = outcome;
  record.attempts = outcome == CameraOutcome::NotStarted ? 0 : 1;
  return record;
}

// A session of four cameras on 127.0.0.2 to 127.0.0.5.
FleetSession FourCameras() {
  FleetSession session;
  EXPECT_TRUE(session.TakeCameras(
      {Job("127.0.0.2"), Job("127.0.0.3"), Job("127.0.0.4"), Job("127.0.0.5")}));
  return session;
}

// Runs `action` to its end in the session: each camera of it ends as `outcomes` says, in turn;
// those past the list's end never start.
std::vector<std::size_t> RunThrough(FleetSession& session, FleetAction action,
                                    const std::vector<CameraOutcome>& outcomes) {
  const std::vector<std::size_t> rows = session.RowsFor(action);
  const auto request = session.BeginRun(action, rows);
  EXPECT_TRUE(request) << request.Why().text;
  if (!request) return rows;
  std::vector<CameraRecord> records(rows.size());
  for (std::size_t camera = 0; camera < rows.size(); ++camera) {
    records[camera].job = request->jobs[camera];
    if (camera >= outcomes.size()) continue;
    session.Starting(camera);
    records[camera] = Record(session, rows[camera], outcomes[camera]);
    session.Finished(camera, records[camera]);
  }
  session.Ended(records);
  return rows;
}

TEST(FleetSession, EachActionIsOfferedOnlyWhenItCanBeTaken) {
  using A = FleetAction;
  struct Case {
    const char* state;
    std::function<void(FleetSession&)> setUp;
    bool selection;
    std::vector<A> enabled;
  };
  const std::vector<A> always = {A::Quit};
  const Case cases[] = {
      {"empty", [](FleetSession&) {}, false, {A::OpenCsv, A::AddCamera, A::Scan, A::Quit}},
      {"a list",
       [](FleetSession& s) { EXPECT_TRUE(s.TakeCameras({Job("127.0.0.2")})); },
       true,
       {A::OpenCsv, A::SaveCsv, A::SaveReport, A::Quit, A::AddCamera, A::Remove, A::Scan, A::Check,
        A::DryRun, A::Start}},
      {"running",
       [](FleetSession& s) {
         EXPECT_TRUE(s.TakeCameras({Job("127.0.0.2")}));
         EXPECT_TRUE(s.BeginRun(A::Start, s.RowsFor(A::Start)));
       },
       true,
       {A::SaveCsv, A::SaveReport, A::Quit, A::Stop}},
      {"scanning", [](FleetSession& s) { s.SetScanning(true); }, false, {A::Quit, A::Stop}},
      {"after a failed upload",
       [](FleetSession& s) {
         EXPECT_TRUE(s.TakeCameras({Job("127.0.0.2")}));
         RunThrough(s, A::Start, {CameraOutcome::ConnectFailed});
       },
       false,
       {A::OpenCsv, A::SaveCsv, A::SaveReport, A::Quit, A::AddCamera, A::Scan, A::Check, A::DryRun,
        A::Start, A::RetryFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    FleetSession session;
    c.setUp(session);
    for (const FleetActionInfo& info : FleetActions()) {
      const bool expected =
          std::find(c.enabled.begin(), c.enabled.end(), info.action) != c.enabled.end();
      EXPECT_EQ(session.Enabled(info.action, c.selection), expected) << info.name;
    }
  }
}

TEST(FleetSession, EveryActionHasOneNameAndKey) {
  std::set<std::string> names, keys;
  for (const FleetActionInfo& info : FleetActions()) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    if (info.key[0] != '\0') {
      EXPECT_TRUE(keys.insert(info.key).second) << info.key;
    }
    EXPECT_EQ(&InfoOf(info.action), &info);
  }
}

// Check sends nothing: a Retry after it checks again, and never uploads to anyone.
TEST(FleetSession, RetryRepeatsTheKindOfRunThatFailed) {
  FleetSession session = FourCameras();
  RunThrough(session, FleetAction::Check,
             {CameraOutcome::Reachable, CameraOutcome::ConnectFailed, CameraOutcome::Reachable,
              CameraOutcome::ConnectFailed});
  EXPECT_EQ(session.TaskFor(FleetAction::RetryFailed), fleet::FleetTask::Probe);
  EXPECT_EQ(session.RowsFor(FleetAction::RetryFailed), (std::vector<std::size_t>{1, 3}));
  const auto retry =
      session.BeginRun(FleetAction::RetryFailed, session.RowsFor(FleetAction::RetryFailed));
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->task, fleet::FleetTask::Probe);
  session.Ended({});

  // An upload's failures are retried as uploads; a delivered camera never again.
  RunThrough(session, FleetAction::Start,
             {CameraOutcome::Delivered, CameraOutcome::Lost, CameraOutcome::RefusedFile,
              CameraOutcome::Delivered});
  EXPECT_EQ(session.TaskFor(FleetAction::RetryFailed), fleet::FleetTask::Upload);
  EXPECT_EQ(session.RowsFor(FleetAction::RetryFailed), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(session.RowsFor(FleetAction::Start), (std::vector<std::size_t>{1, 2}));
  // Only the lost camera may hold part of a frame: the window asks before it is sent again, and
  // not before a check, which sends nothing.
  EXPECT_EQ(session.LostAmong(session.RowsFor(FleetAction::RetryFailed)),
            (std::vector<std::size_t>{1}));
  EXPECT_EQ(session.AskBeforeRunning(FleetAction::RetryFailed, {0, 1, 2}), "127.0.0.3");
  EXPECT_EQ(session.AskBeforeRunning(FleetAction::Check, {0, 1, 2}), "");
}

// A row's right-click menu runs the selected rows the whole list's action would take: never a
// delivered camera, and Retry failed only those that failed.
TEST(FleetSession, TheSelectionRunsOnlyWhatTheListsActionWouldTake) {
  FleetSession session = FourCameras();
  EXPECT_EQ(session.RowsFor(FleetAction::RetryFailed, {0, 1, 2, 3}), (std::vector<std::size_t>{}));
  EXPECT_EQ(session.RowsFor(FleetAction::Start, {3, 1}), (std::vector<std::size_t>{1, 3}));
  RunThrough(session, FleetAction::Start,
             {CameraOutcome::Delivered, CameraOutcome::ConnectFailed, CameraOutcome::Delivered,
              CameraOutcome::Lost});
  const struct {
    const char* name;
    FleetAction action;
    std::vector<std::size_t> selected, taken;
  } cases[] = {
      {"start skips the delivered", FleetAction::Start, {0, 1, 2}, {1}},
      {"retry takes the failed selected", FleetAction::RetryFailed, {1, 2, 3}, {1, 3}},
      {"retry of delivered rows only", FleetAction::RetryFailed, {0, 2}, {}},
      {"nothing selected", FleetAction::Start, {}, {}},
      {"a row past the list", FleetAction::Start, {1, 9}, {1}},
  };
  for (const auto& c : cases) EXPECT_EQ(session.RowsFor(c.action, c.selected), c.taken) << c.name;
}

// Copied rows paste into a camera list as it is read: its quoting, no header, CRLF line ends.
TEST(FleetSession, CopiedRowsAreLinesOfACameraList) {
  FleetSession session;
  fleet::CameraJob withPort = Job("127.0.0.3", "C:\\펌웨어\\R7Z42P_a, \"new\".bin");
  withPort.port = 18399;
  ASSERT_TRUE(session.TakeCameras({Job("127.0.0.2"), withPort}));
  EXPECT_EQ(session.CsvLines({0}), "127.0.0.2,1,/fw/R7Z42P_a.bin\r\n");
  EXPECT_EQ(session.CsvLines({0, 1}),
            "127.0.0.2,1,/fw/R7Z42P_a.bin,\r\n"
            "127.0.0.3,1,\"C:\\펌웨어\\R7Z42P_a, \"\"new\"\".bin\",18399\r\n");
  EXPECT_EQ(session.CsvLines({}), "");
  EXPECT_EQ(session.CsvLines({7}), "");
}

// A Save dialog opens where the list came from and offers a name after it.
TEST(FleetSession, SaveDialogsOpenInTheListsFolderWithANameAfterIt) {
  const struct {
    const char* name;
    std::string list;
    FleetAction action;
    std::string folder, suggested;
  } cases[] = {
      {"no list yet: a list", "", FleetAction::SaveCsv, "", "cameras.csv"},
      {"no list yet: a report", "", FleetAction::SaveReport, "", "report.json"},
      {"the list saved again", "/site/north.csv", FleetAction::SaveCsv, "/site", "north.csv"},
      {"its report beside it", "/site/north.csv", FleetAction::SaveReport, "/site",
       "north-report.json"},
      {"a Windows path, Korean", "C:\\현장\\북쪽.v2.csv", FleetAction::SaveReport, "C:\\현장",
       "북쪽.v2-report.json"},
      {"a name without extension", "/site/north", FleetAction::SaveReport, "/site",
       "north-report.json"},
      {"a name that is all extension", "/site/.csv", FleetAction::SaveReport, "/site",
       ".csv-report.json"},
  };
  for (const auto& c : cases) {
    FleetSession session;
    if (!c.list.empty()) session.ListOpenedFrom(c.list);
    const FleetSession::SaveSuggestion suggestion = session.SuggestSave(c.action);
    EXPECT_EQ(suggestion.folder, c.folder) << c.name;
    EXPECT_EQ(suggestion.name, c.suggested) << c.name;
  }
}

// A saved list opens in a spreadsheet on Windows with its Korean names intact, and reads back.
TEST(FleetSession, ASavedListHasABomAndCrlfAndReadsBack) {
  FleetSession session;
  ASSERT_TRUE(session.TakeCameras({Job("127.0.0.2", "/현장/R7Z42P_a.bin"), Job("127.0.0.3")}));
  const std::string text = session.ListFileText();
  EXPECT_EQ(text,
            "\xEF\xBB\xBFip,channel,file\r\n127.0.0.2,1,/현장/R7Z42P_a.bin\r\n"
            "127.0.0.3,1,/fw/R7Z42P_a.bin\r\n");
  const fleet::CameraList read = fleet::ParseBatch(text, "/");
  ASSERT_TRUE(read);
  const auto& jobs = *read;
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].path, "/현장/R7Z42P_a.bin");
  EXPECT_EQ(jobs[1].ip, "127.0.0.3");
}

// However a run ends, every row of it is finished: one that never had its turn is not-started,
// and Retry failed takes it.
TEST(FleetSession, ARunThatEndsFinishesEveryRow) {
  FleetSession session = FourCameras();
  const auto rows = RunThrough(session, FleetAction::Start, {CameraOutcome::Delivered});
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::string> states;
  for (const FleetRow& row : session.Rows()) states.push_back(RowStateName(row.state));
  EXPECT_EQ(states,
            (std::vector<std::string>{"delivered", "not-started", "not-started", "not-started"}));
  EXPECT_EQ(session.RowsFor(FleetAction::RetryFailed), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_FALSE(session.Running());
}

// Save report during a run waits for its end: a camera with a connection is never written as one
// that never started.
TEST(FleetSession, SaveReportDuringARunWaitsForItsEnd) {
  FleetSession session = FourCameras();
  const auto request = session.BeginRun(FleetAction::Start, session.RowsFor(FleetAction::Start));
  ASSERT_TRUE(request);
  session.Starting(0);
  session.Sending(0, 1000, std::chrono::steady_clock::now());
  ASSERT_TRUE(session.Enabled(FleetAction::SaveReport, false));
  testing::TempDir dir;
  const std::string path = (dir.Path() / "gate.json").string();
  const auto saving = session.SaveReport(path);
  ASSERT_TRUE(saving) << saving.Why().text;
  EXPECT_EQ(*saving, FleetSession::ReportSaving::WhenRunEnds);
  EXPECT_FALSE(session.Enabled(FleetAction::SaveReport, false));  // one report waits already
  EXPECT_EQ(session.WritePendingReport(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path));

  std::vector<CameraRecord> records(4);
  for (std::size_t i = 0; i < 4; ++i) records[i].job = request->jobs[i];
  records[0] = Record(session, 0, CameraOutcome::Lost);
  records[0].bytesAcknowledged = 500;
  session.Finished(0, records[0]);
  session.Ended(records);
  EXPECT_TRUE(session.ReportUnsaved());
  EXPECT_EQ(session.WritePendingReport(), std::nullopt);
  EXPECT_FALSE(session.ReportUnsaved());
  std::ifstream written(path);
  const fleet::Json report = fleet::Json::parse(written);
  EXPECT_EQ(report["cameras"][0]["outcome"], "lost");
  EXPECT_EQ(report["cameras"][0]["bytesAcknowledged"], 500);
  EXPECT_EQ(report["cameras"][1]["outcome"], "not-started");
}

// An output never replaces an input: neither the opened list nor a firmware file, by any name.
TEST(FleetSession, NoOutputReplacesTheListOrAFirmwareFile) {
  testing::TempDir dir;
  const std::string csv = dir.Write("gate.csv", {'x'});
  const std::string firmware = dir.Write("R7Z42P_a.bin", {1, 2, 3});
  std::filesystem::create_symlink(firmware, dir.Path() / "other-name.bin");
  FleetSession session;
  ASSERT_TRUE(session.TakeCameras({Job("127.0.0.2", firmware)}));
  session.ListOpenedFrom(csv);

  const platform::Done overList = session.CheckOutput(csv);
  ASSERT_FALSE(overList);
  EXPECT_EQ(overList.Why().text, csv + " is also an input: an output never replaces an input");
  EXPECT_FALSE(session.CheckOutput(firmware));
  const platform::Done linked = session.CheckOutput((dir.Path() / "other-name.bin").string());
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.Why().text.find("is " + firmware), std::string::npos) << linked.Why().text;
  EXPECT_TRUE(session.CheckOutput((dir.Path() / "report.json").string()));

  // Save CSV and Save report ask the same, and write nothing refused.
  EXPECT_FALSE(session.SaveList(firmware));
  EXPECT_FALSE(session.SaveReport(csv));
  EXPECT_EQ(testing::ReadWhole(csv), "x");
  EXPECT_EQ(testing::ReadWhole(firmware), std::string("\x01\x02\x03"));
}

// Saved now when no run is going; a path that cannot be written says why and keeps the report
// unsaved.
TEST(FleetSession, SavingTheReportOrTheListSaysWhyItCouldNot) {
  testing::TempDir dir;
  FleetSession session = FourCameras();
  RunThrough(session, FleetAction::Start, {CameraOutcome::Delivered});
  ASSERT_TRUE(session.ReportUnsaved());

  const std::string folder = (dir.Path() / "a-folder").string();
  std::filesystem::create_directory(folder);
  const auto refused = session.SaveReport(folder);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Why().kind, platform::ProblemKind::Unwritable);
  EXPECT_TRUE(session.ReportUnsaved());
  EXPECT_FALSE(session.SaveList(folder));

  const std::string report = (dir.Path() / "gate.json").string();
  const auto saved = session.SaveReport(report);
  ASSERT_TRUE(saved) << saved.Why().text;
  EXPECT_EQ(*saved, FleetSession::ReportSaving::Written);
  EXPECT_FALSE(session.ReportUnsaved());
  EXPECT_EQ(fleet::Json::parse(testing::ReadWhole(report))["cameras"][0]["outcome"], "delivered");

  const std::string list = (dir.Path() / "gate.csv").string();
  ASSERT_TRUE(session.SaveList(list));
  EXPECT_EQ(session.SuggestSave(FleetAction::SaveReport).name, "gate-report.json");
}

TEST(FleetSession, ClosingAsksWhatWouldBeLost) {
  using Closing = FleetSession::Closing;
  FleetSession session = FourCameras();
  EXPECT_EQ(session.WhenClosing(), Closing::Close);
  // Check and dry run send nothing: their record is no loss.
  RunThrough(session, FleetAction::Check, {CameraOutcome::Reachable});
  EXPECT_EQ(session.WhenClosing(), Closing::Close);
  ASSERT_TRUE(session.BeginRun(FleetAction::Start, session.RowsFor(FleetAction::Start)));
  EXPECT_EQ(session.WhenClosing(), Closing::AskStopRun);
  session.CloseWhenIdle();
  EXPECT_EQ(session.WhenClosing(), Closing::WaitForTheRun);
  session.Ended({});
  EXPECT_EQ(session.WhenClosing(), Closing::Close);  // the operator said to close

  FleetSession again = FourCameras();
  RunThrough(again, FleetAction::Start, {CameraOutcome::Delivered});
  EXPECT_EQ(again.WhenClosing(), Closing::AskUnsaved);
  testing::TempDir dir;
  ASSERT_TRUE(again.SaveReport((dir.Path() / "report.json").string()));
  EXPECT_EQ(again.WhenClosing(), Closing::Close);
}

// A refusal names the camera by the row it has now, also after rows were removed.
TEST(FleetSession, TakenCamerasAreNumberedByTheirRowsNow) {
  FleetSession session = FourCameras();
  session.RemoveRows({0, 1});
  ASSERT_EQ(session.Rows().size(), 2u);
  EXPECT_EQ(session.Rows()[1].job.line, 2);
  const platform::Done clash = session.TakeCameras({Job("127.0.0.6"), Job("127.0.0.5")});
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.Why().text,
            "row 4: 127.0.0.5 is already on row 2; one upload per camera at a time");
  EXPECT_EQ(session.Rows().size(), 2u);  // refused whole

  // The same address on another port is another camera.
  fleet::CameraJob forwarded = Job("127.0.0.5");
  forwarded.port = 8401;
  EXPECT_TRUE(session.TakeCameras({forwarded}));
  EXPECT_EQ(session.Rows().size(), 3u);
  // A run port that would make two rows one camera is refused.
  FleetSettings settings = session.Settings();
  settings.port = 8401;
  const platform::Done portClash = session.SetSettings(settings);
  ASSERT_FALSE(portClash);
  EXPECT_EQ(portClash.Why().text,
            "row 3: 127.0.0.5 is already on row 2; one upload per camera at a time");
  EXPECT_EQ(session.Settings().port, engine::UPLOAD_PORT);
}

TEST(FleetSession, SettingsBecomeTheRunsRules) {
  FleetSession session = FourCameras();
  FleetSettings settings;
  settings.port = 18399;
  settings.jobs = 2;
  settings.retries = 3;
  settings.canary = 1;
  settings.maxFailed = "50%";
  settings.maxRate = 1024 * 1024;
  ASSERT_TRUE(session.SetSettings(settings));
  const auto request = session.BeginRun(FleetAction::Start, session.RowsFor(FleetAction::Start));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->settings.port, 18399u);
  EXPECT_EQ(request->parallel, 2);
  EXPECT_EQ(request->settings.retries, 3);
  EXPECT_EQ(request->settings.maxRate, 1024u * 1024u);
  EXPECT_EQ(request->rules.canary, 1u);
  EXPECT_EQ(request->rules.maxFailed, 2u);  // half of four

  for (const char* limit : {"x", "0", "150%"}) {
    settings.maxFailed = limit;
    EXPECT_FALSE(session.SetSettings(settings)) << limit;
  }

  // From a window's boxes: the rate is text; one that is no rate is named, and nothing is taken.
  settings.maxFailed.clear();
  using Kind = FleetSession::SettingsRefusal::Kind;
  const auto badRate = session.SetSettings(settings, "fast");
  ASSERT_TRUE(badRate);
  EXPECT_EQ(badRate->kind, Kind::BadRate);
  EXPECT_EQ(badRate->text, "fast");
  settings.jobs = 0;
  const auto refused = session.SetSettings(settings, "2M");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, Kind::Refused);
  EXPECT_EQ(session.Settings().maxRate, 1024u * 1024u);  // as before
  settings.jobs = 2;
  ASSERT_EQ(session.SetSettings(settings, "2M"), std::nullopt);
  EXPECT_EQ(session.Settings().maxRate, 2u * 1024u * 1024u);
  ASSERT_EQ(session.SetSettings(settings, ""), std::nullopt);
  EXPECT_EQ(session.Settings().maxRate, std::nullopt);
}

// A canary or the failure limit set in a window halts its run as it halts the command line's: the
// rest are not started, Retry failed takes them, and the run's record says what halted it.
TEST(FleetSession, ACanaryOrAFailureLimitFromTheSettingsHaltsTheRun) {
  struct Case {
    const char* name;
    std::size_t canary;
    std::string maxFailed;
    std::vector<std::string> states;
  } cases[] = {
      {"a dead canary", 1, "", {"connect-failed", "not-started", "not-started"}},
      {"two failed", 0, "2", {"connect-failed", "connect-failed", "not-started"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    testing::Fleet cameras({testing::Absent(), testing::Absent(), testing::ExpectingNothing()});
    const std::string firmware = dir.Write("R7Z42P_a.bin", {1, 2, 3});
    FleetSession session;
    ASSERT_TRUE(session.TakeCameras(
        {Job("127.0.0.2", firmware), Job("127.0.0.3", firmware), Job("127.0.0.4", firmware)}));
    FleetSettings settings;
    settings.port = cameras.PortNumber();
    settings.jobs = 1;
    settings.canary = c.canary;
    settings.maxFailed = c.maxFailed;
    ASSERT_TRUE(session.SetSettings(settings));
    const auto request = session.BeginRun(FleetAction::Start, session.RowsFor(FleetAction::Start));
    ASSERT_TRUE(request) << request.Why().text;

    const std::string report = (dir.Path() / "run.json").string();
    fleet::FleetObserver quiet;
    std::atomic<int> stops{0};
    session.Ended(RunRecorded(*request, quiet, stops, report).records);

    std::vector<std::string> states;
    for (const FleetRow& row : session.Rows()) states.push_back(RowStateName(row.state));
    EXPECT_EQ(states, c.states);
    EXPECT_FALSE(cameras.Report(2));  // the camera after the halt was never connected to
    EXPECT_EQ(session.RowsFor(FleetAction::RetryFailed), (std::vector<std::size_t>{0, 1, 2}));
    std::ifstream in(report);
    const fleet::Json written = fleet::Json::parse(in);
    EXPECT_TRUE(written.contains("halted")) << written.dump();
  }
}

// A window run killed mid-frame leaves its journal in the records folder; the next window finds
// it, with the camera lost, and can put it away.
TEST(RunRecords, AWindowRunKilledMidFrameIsOfferedAtTheNextStart) {
  testing::TempDir dir;
  const std::string firmware = dir.Write("R7Z42P_a.bin", testing::PatternBytes(4'000'000));
  const RunRecords records((dir.Path() / "runs").string());
  std::filesystem::create_directories(records.Folder());
  const std::string report = records.NewReportPath();
  const std::string journal = fleet::Journal::PathFor(report);
  testing::Fleet cameras({testing::Serving(
      {.stopReadingAfter = 100000, .hold = std::chrono::seconds(5), .receiveBuffer = 4096})});
  FleetRunRequest request;
  request.jobs = {Job("127.0.0.2", firmware)};
  request.settings.port = cameras.PortNumber();

  const pid_t window = fork();
  ASSERT_NE(window, -1);
  if (window == 0) {
    fleet::FleetObserver quiet;
    std::atomic<int> stops{0};
    RunRecorded(request, quiet, stops, report);
    _exit(0);
  }
  EXPECT_TRUE(
      testing::WaitUntil([&] { return testing::JournalEvents(journal, "frame-started") == 1; }));
  ::kill(window, SIGKILL);
  int status = 0;
  ::waitpid(window, &status, 0);

  const auto left = records.LeftRuns();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].journal, journal);
  EXPECT_EQ(left[0].cameras, 1u);
  EXPECT_EQ(left[0].delivered, 0u);
  const auto recorded = RunRecords::RecordsOf(left[0]);
  ASSERT_TRUE(recorded);
  EXPECT_EQ((*recorded)[0].outcome, CameraOutcome::Lost);

  // Its report saved where the operator says: the journal is put away, offered no more. A Save
  // the operator cancelled leaves it offered.
  FleetSession session;
  EXPECT_TRUE(RunRecords::Take(left[0], RunRecords::Choice::SaveReport, session));
  ASSERT_EQ(records.LeftRuns().size(), 1u);
  const std::string saved = (dir.Path() / "left.json").string();
  EXPECT_TRUE(RunRecords::Take(left[0], RunRecords::Choice::SaveReport, session, saved));
  EXPECT_TRUE(records.LeftRuns().empty());
  std::ifstream in(saved);
  EXPECT_EQ(fleet::Json::parse(in)["cameras"][0]["outcome"], "lost");

  // Taken up again, the lost camera is one a Start asks for before sending.
  session.ReplaceListWithRecords(*recorded);
  EXPECT_EQ(session.RowsFor(FleetAction::Start), (std::vector<std::size_t>{0}));
  EXPECT_EQ(session.AskBeforeRunning(FleetAction::Start, {0}), "127.0.0.2");
}

// A run that ends keeps its report in the records, and no journal; only the latest runs stay.
TEST(RunRecords, AnEndedRunLeavesItsReportAndOnlyTheLatestAreKept) {
  testing::TempDir dir;
  const RunRecords records(dir.Path().string());
  for (std::size_t i = 0; i < RUNS_KEPT + 3; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "run-2026-01-01T00-00-%03zu.json", i);
    dir.Write(name, {'{', '}'});
  }
  testing::Fleet cameras({testing::Absent()});
  FleetRunRequest request;
  request.jobs = {Job("127.0.0.2", dir.Write("R7Z42P_a.bin", {1}))};
  request.settings.port = cameras.PortNumber();
  const std::string report = records.NewReportPath();
  fleet::FleetObserver quiet;
  std::atomic<int> stops{0};
  const RecordedRun ended = RunRecorded(request, quiet, stops, report);
  EXPECT_TRUE(ended.kept) << ended.kept.Why().text;
  ASSERT_EQ(ended.records.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_FALSE(std::filesystem::exists(fleet::Journal::PathFor(report)));

  records.Prune();
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    kept += entry.path().filename().string().starts_with("run-") ? 1 : 0;
  EXPECT_EQ(kept, RUNS_KEPT);
  EXPECT_TRUE(std::filesystem::exists(report));  // the newest stays
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "run-2026-01-01T00-00-000.json"));
}

}  // namespace
}  // namespace tessaro::ui
