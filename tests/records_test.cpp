// The record of a run: outputs never replace inputs, a report destination is checked before the
// first connect and written whole, and a run ended from outside still leaves a true report.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/messages.h"
#include "support/cli_process.h"
#include "support/frames.h"
#include "support/run_process.h"
#include "support/small_disk.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace tessaro {
namespace {

using testing::RunCli;
using Json = nlohmann::json;
using testing::ExpectingNothing;
using testing::Fleet;
using testing::Serving;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each output over each input is refused before anything is read or sent, and the input is
// left as it was.
TEST(Records, AnOutputThatIsAnInputIsRefusedUpFront) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(1000);
  const std::string file = dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1," + file + "\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string old =
      R"({"cameras":[{"ip":"127.0.0.2","channel":"1","file":")" + file + R"(","outcome":"lost"}]})";
  const std::string report = dir.Write("old.json", {old.begin(), old.end()});
  const std::string link = (dir.Path() / "link-to-fw.bin").string();
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  Fleet fleet({ExpectingNothing()});

  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"frame over the firmware", {"--dry-run", "--out", file, file}, file},
      {"report over the firmware", {"--ip", "127.0.0.2", "--report", file, file}, file},
      {"report over a link to it", {"--ip", "127.0.0.2", "--report", link, file}, file},
      {"report over the batch", {"--batch", batch, "--report", batch}, batch},
      {"report over a batch's file", {"--batch", batch, "--report", link}, file},
      {"report over the retried report", {"--retry-failed", report, "--report", report}, report},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = ReadBytes(c.input);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", fleet.Port()});
    const auto result = RunCli(args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("an output never replaces an input"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(c.input), before);
  }
  EXPECT_FALSE(fleet.Report(0)) << "a camera was connected";
}

// A report that could never be written is known before the first connect: nothing is sent, and
// nothing is created where it should not be.
TEST(Records, AnUnwritableReportStopsTheRunBeforeAnyCamera) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  const std::string folder = (dir.Path() / "a-folder").string();
  std::filesystem::create_directory(folder);
  Fleet fleet({ExpectingNothing()});
  for (const std::string& destination :
       {(dir.Path() / "missing" / "r.json").string(), folder, std::string("/dev/full")}) {
    SCOPED_TRACE(destination);
    const auto result =
        RunCli({"--ip", "127.0.0.2", "--port", fleet.Port(), "--report", destination, file});
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_NE(result.err.find("error: cannot "), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fleet.Report(0)) << "a camera was connected";
  struct stat full {};
  ASSERT_EQ(::stat("/dev/full", &full), 0);
  EXPECT_TRUE(S_ISCHR(full.st_mode));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// SIGTERM and SIGHUP act as a second Ctrl-C: the running camera is aborted and reported lost,
// the rest not-started, the report is written, and the exit says which signal ended the run.
TEST(Records, TerminatingSignalsStillWriteTheReport) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TempDir dir;
    dir.Write("R7Z42P_fw.bin", testing::PatternBytes(4'000'000));
    const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n";
    const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
    const std::string report = (dir.Path() / "report.json").string();
    Fleet fleet(
        {Serving(
             {.stopReadingAfter = 100000, .hold = std::chrono::seconds(3), .receiveBuffer = 4096}),
         ExpectingNothing()});

    const auto result =
        RunCli({"--batch", batch, "--jobs", "1", "--port", fleet.Port(), "--send-buffer", "10240",
                "--stall-timeout", "60", "--report", report},
               [signal, &report](pid_t cli) {
                 EXPECT_TRUE(testing::WaitUntil([&] {
                   return testing::JournalEvents(report + ".journal", "frame-started", 0) == 1;
                 }));
                 ::kill(cli, signal);
               });

    EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
    std::ifstream in(report);
    const Json cameras = Json::parse(in).at("cameras");
    EXPECT_EQ(cameras[0]["outcome"], "lost");
    EXPECT_EQ(cameras[1]["outcome"], "not-started");
    EXPECT_FALSE(fleet.Report(1));
  }
}

// A closed pipe on the output only silences it: the uploads and the report go on.
TEST(Records, AClosedOutputPipeDoesNotStopTheBatch) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(300'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Serving(), Serving()});

  // `true` reads nothing and exits at once, so every line tessaro-cli writes meets a closed pipe.
  const std::string command = std::string("'") + TESSARO_CLI_PATH + "' --batch '" + batch +
                              "' --jobs 1 --port " + fleet.Port() + " --report '" + report +
                              "' 2>&1 | true; exit ${PIPESTATUS[0]}";
  const auto result = testing::RunProcess("/bin/bash", {"-c", command});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fleet.Report(0)->bytes, testing::ExpectedFrame(1, 1, firmware));
  EXPECT_EQ(fleet.Report(1)->bytes, testing::ExpectedFrame(1, 1, firmware));
  std::ifstream in(report);
  EXPECT_EQ(Json::parse(in).at("cameras")[1]["outcome"], "delivered");
}

// What cannot work is refused before anything is read or sent, with the reason.
TEST(Records, ImpossibleArgumentsAreRefusedUpFront) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(100));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--ip", "127.0.0.2", "--stall-timeout", "nan", file}, "not a number of seconds"},
      {{"--ip", "127.0.0.2", "--connect-timeout", "nan", file}, "not a number of seconds"},
      {{"--ip", "127.0.0.2", "--connect-timeout", "inf", file}, "not a number of seconds"},
      {{"--ip", "127.0.0.2", "--stall-timeout", "-1", file}, "not a number of seconds"},
      {{"--batch", "/dev/zero"}, "/dev/zero: longer than 64 MiB; not a batch file"},
      {{"--batch", dir.Path().string()}, ": a folder, not a batch file"},
  };
  for (const auto& c : cases) {
    const auto result = RunCli(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args[c.args.size() - 2] << ": " << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

// After SIGKILL the journal beside the report says what became of each camera: --retry-failed
// takes it, runs every camera not recorded delivered (the one cut off mid-frame included), and
// never a camera recorded delivered.
TEST(Records, JournalAfterSigkillRetriesExactlyTheCamerasNotDelivered) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(4'000'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv =
      "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n127.0.0.4,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  const std::string journal = report + ".journal";
  {
    Fleet fleet(
        {Serving(),
         Serving(
             {.stopReadingAfter = 100000, .hold = std::chrono::seconds(3), .receiveBuffer = 4096}),
         ExpectingNothing()});
    // The first camera takes about its two-second pause; the second then hangs.
    const auto result = RunCli({"--batch", batch, "--jobs", "1", "--port", fleet.Port(),
                                "--send-buffer", "10240", "--report", report},
                               [&journal](pid_t cli) {
                                 // Killed once the first camera has ended and the second hangs.
                                 EXPECT_TRUE(testing::WaitUntil([&] {
                                   return testing::JournalEvents(journal, "frame-started", 1) == 1;
                                 }));
                                 ::kill(cli, SIGKILL);
                               });
    EXPECT_EQ(result.exitCode, 128 + SIGKILL) << result.err;
    const auto delivered = fleet.Report(0);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->bytes, testing::ExpectedFrame(1, 1, firmware));
  }
  ASSERT_FALSE(std::filesystem::exists(report));
  ASSERT_TRUE(std::filesystem::exists(journal));
  const std::vector<std::uint8_t> kept = ReadBytes(journal);

  // A run on the same report neither wipes the journal nor sends anything: it says how to resume.
  {
    Fleet blocked({ExpectingNothing(), ExpectingNothing(), ExpectingNothing()});
    const auto refused = RunCli({"--batch", batch, "--port", blocked.Port(), "--report", report});
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_NE(refused.err.find("did not end: resume with --retry-failed " + journal),
              std::string::npos)
        << refused.err;
    for (std::size_t camera : {0u, 1u, 2u}) EXPECT_FALSE(blocked.Report(camera));
    EXPECT_EQ(ReadBytes(journal), kept);
  }

  Fleet again({ExpectingNothing(), Serving(), Serving()});
  const std::string second = (dir.Path() / "second.json").string();
  const auto result =
      RunCli({"--retry-failed", journal, "--port", again.Port(), "--report", second});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(again.Report(0)) << "a camera recorded delivered was sent again";
  for (std::size_t camera : {1u, 2u}) {
    const auto connection = again.Report(camera);
    ASSERT_TRUE(connection) << Fleet::Ip(camera) << " was not run again";
    EXPECT_EQ(connection->bytes, testing::ExpectedFrame(1, 1, firmware));
  }
  EXPECT_FALSE(std::filesystem::exists(second + ".journal")) << "a clean end keeps no journal";
}

// A path that is not UTF-8 (a CSV saved in a legacy code page) never stops the report: it holds a
// readable form and the exact bytes, and --retry-failed finds the same file again.
TEST(Records, PathsThatAreNotUtf8RoundTripThroughTheReport) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(50'000);
  const std::string name = "\xB0\xA1\xB3\xAA R7Z42P_fw.bin";  // "가나" in code page 949
  dir.Write(name, firmware);
  const std::string csv = "127.0.0.2,1," + name + "\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  {
    Fleet absent({testing::Absent()});
    const auto result = RunCli({"--batch", batch, "--port", absent.Port(), "--report", report});
    EXPECT_EQ(result.exitCode, 3) << result.err;
  }
  std::ifstream in(report);
  const Json camera = Json::parse(in).at("cameras").at(0);
  const std::string readable = camera["file"].get<std::string>();
  const std::string shown = "/\uFFFD\uFFFD\uFFFD\uFFFD R7Z42P_fw.bin";
  EXPECT_EQ(readable.substr(readable.size() - std::min(readable.size(), shown.size())), shown);
  EXPECT_TRUE(camera.contains("fileHex"));

  Fleet fleet({Serving()});
  const auto result = RunCli({"--retry-failed", report, "--port", fleet.Port()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fleet.Report(0)->bytes, testing::ExpectedFrame(1, 1, firmware));
}

// A single upload keeps its record on every ending too, and names files absolutely, so that
// --retry-failed works from any folder.
TEST(Records, SingleUploadStoppedBySigtermStillWritesItsReport) {
  testing::TempDir dir;
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(4'000'000));
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Serving(
      {.stopReadingAfter = 100000, .hold = std::chrono::seconds(3), .receiveBuffer = 4096})});
  const std::string command = "cd '" + dir.Path().string() + "' && exec '" + TESSARO_CLI_PATH +
                              "' --ip 127.0.0.2 --port " + fleet.Port() +
                              " --send-buffer 10240 --report report.json R7Z42P_fw.bin";

  // Ended once it has reached the camera, whose slow reading keeps the frame going for seconds.
  const auto result = testing::RunProcess("/bin/sh", {"-c", command}, [&fleet](pid_t cli) {
    EXPECT_TRUE(testing::WaitUntil([&] { return testing::ConnectedTo(fleet.PortNumber()); }));
    ::kill(cli, SIGTERM);
  });

  EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
  std::ifstream in(report);
  const Json camera = Json::parse(in).at("cameras").at(0);
  EXPECT_EQ(camera["outcome"], "lost");
  EXPECT_EQ(camera["file"], (dir.Path() / "R7Z42P_fw.bin").string());
}

// The operator's message stays "Can't Open"; the record says why in the system's words.
TEST(Records, RefusedFileRecordsTheSystemsReason) {
  testing::TempDir dir;
  const std::string missing = (dir.Path() / "R7Z42P_gone.bin").string();
  const std::string report = (dir.Path() / "report.json").string();
  const auto result = RunCli({"--ip", "127.0.0.2", "--port", "1", "--report", report, missing});
  EXPECT_EQ(result.exitCode, 4) << result.err;
  std::ifstream in(report);
  const Json camera = Json::parse(in).at("cameras").at(0);
  EXPECT_EQ(camera["message"], engine::MESSAGE_CANNOT_OPEN + missing);
  EXPECT_EQ(camera["detail"], "error: cannot read " + missing + ": No such file or directory");
}

// A low soft limit on open files is raised to the hard one, so a wide fleet does not fail for
// want of descriptors the system would give.
TEST(Records, LowSoftFileLimitIsRaisedForAWideFleet) {
  std::vector<testing::Camera> cameras(40, ExpectingNothing());
  Fleet fleet(cameras);
  testing::TempDir dir;
  std::string csv;
  for (std::size_t i = 0; i < cameras.size(); ++i) csv += Fleet::Ip(i) + ",1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string command = std::string("ulimit -Sn 24 && exec '") + TESSARO_CLI_PATH +
                              "' --probe --batch '" + batch + "' --jobs 40 --port " + fleet.Port();

  const auto result = testing::RunProcess("/bin/bash", {"-c", command});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("40 cameras: 40 reachable"), std::string::npos) << result.err;
}

// On a full disk the new report cannot be written: the old one stays whole and the exit says so.
TEST(Records, FullDiskKeepsTheOldReportWhole) {
  testing::TempDir dir;
  const testing::SmallDisk small(dir.Path());
  if (!small.SkipReason().empty()) GTEST_SKIP() << small.SkipReason();
  const std::string& disk = small.Path();
  const std::string old = R"({"cameras":[{"ip":"127.0.0.2","outcome":"delivered"}]})";
  const std::string report = disk + "/report.json";
  { std::ofstream(report) << old; }
  { std::ofstream(disk + "/filler", std::ios::binary) << std::string(60 * 1024, 'x'); }
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  // Eight cameras' entries take more than the few KiB left.
  std::string csv;
  for (int i = 2; i < 10; ++i) csv += "127.0.0." + std::to_string(i) + ",1," + file + "\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});

  const auto result =
      RunCli({"--batch", batch, "--port", "1", "--connect-timeout", "1", "--report", report});

  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  std::ifstream in(report);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  EXPECT_FALSE(std::filesystem::exists(report + ".tmp-" + std::to_string(::getpid())));
}

// What cannot be run from a report is refused with its entry, before anything is sent; a dry run
// with a report records what it built.
TEST(Records, ReportEntriesAreCheckedAndDryRunsAreRecorded) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42WR_fw.bin", testing::PatternBytes(1000));
  const std::string text = R"({"cameras":[{"ip":"127.0.0.2","channel":"zz","file":")" + file +
                           R"(","outcome":"lost"}]})";
  const std::string bad = dir.Write("bad.json", {text.begin(), text.end()});
  auto result = RunCli({"--retry-failed", bad, "--port", "1"});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("entry 1: channel \"zz\" is not hexadecimal"), std::string::npos)
      << result.err;

  const std::string report = (dir.Path() / "dry.json").string();
  result = RunCli({"--dry-run", "--channel", "a", "--report", report, file});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::ifstream in(report);
  const Json camera = Json::parse(in).at("cameras").at(0);
  EXPECT_EQ(camera["outcome"], "dry-run");
  EXPECT_EQ(camera["modelCode"], 2);
  EXPECT_EQ(camera["channelByte"], 0x0A);
  EXPECT_EQ(camera["frameBytes"], 1007);
}

// A journal belongs to its run: a second run on the same report is refused and sends nothing, the
// journal the first one holds cannot be resumed meanwhile, and the first ends as if alone.
TEST(Records, ARunOwnsItsJournalUntilItEnds) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(1'000'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  const std::string journal = report + ".journal";
  Fleet fleet({Serving(
      {.stopReadingAfter = 100000, .hold = std::chrono::seconds(2), .receiveBuffer = 4096})});
  Fleet other({ExpectingNothing()});
  testing::ProcessResult second, resumed, single;

  const auto first = RunCli(
      {"--batch", batch, "--port", fleet.Port(), "--send-buffer", "10240", "--report", report},
      [&](pid_t) {
        ASSERT_TRUE(testing::WaitUntil(
            [&] { return testing::JournalEvents(journal, "frame-started", 0) == 1; }));
        second = RunCli({"--batch", batch, "--port", other.Port(), "--report", report});
        resumed = RunCli({"--retry-failed", journal, "--port", other.Port()});
        single = RunCli({"--ip", Fleet::Ip(0), "--port", other.Port(), "--report", report,
                         (dir.Path() / "R7Z42P_fw.bin").string()});
      });

  EXPECT_EQ(second.exitCode, 2) << second.err;
  EXPECT_NE(second.err.find("another run on " + report + " is going"), std::string::npos)
      << second.err;
  EXPECT_EQ(resumed.exitCode, 2) << resumed.err;
  EXPECT_NE(resumed.err.find("a run still holds this journal"), std::string::npos) << resumed.err;
  EXPECT_EQ(single.exitCode, 2) << single.err;
  EXPECT_NE(single.err.find("another run on " + report + " is going"), std::string::npos)
      << single.err;
  EXPECT_FALSE(other.Report(0)) << "a refused run connected to a camera";
  // The first run was not disturbed: it ended, wrote its report and removed its own journal.
  EXPECT_EQ(first.exitCode, 5) << first.err;
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_FALSE(std::filesystem::exists(journal));
}

// A camera that acknowledged every byte is recorded so before the closing pause: killed during
// the pause, the resume does not send it again, and the empty resume still writes its report.
TEST(Records, KilledInTheClosingPauseTheAcknowledgedCameraIsNotSentAgain) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(200'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  const std::string journal = report + ".journal";
  {
    Fleet fleet({Serving()});
    const auto killed =
        RunCli({"--batch", batch, "--port", fleet.Port(), "--report", report}, [&](pid_t cli) {
          EXPECT_TRUE(testing::WaitUntil(
              [&] { return testing::JournalEvents(journal, "acknowledged", 0); }));
          ::kill(cli, SIGKILL);
        });
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL) << killed.err;
    EXPECT_EQ(testing::JournalEvents(journal, "ended"), 0) << "killed after the pause, not in it";
    const auto connection = fleet.Report(0);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->bytes, testing::ExpectedFrame(1, 1, firmware));
  }
  Fleet again({ExpectingNothing()});
  const std::string second = (dir.Path() / "second.json").string();

  const auto result =
      RunCli({"--retry-failed", journal, "--port", again.Port(), "--report", second});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(again.Report(0)) << "an acknowledged camera was sent a second frame";
  std::ifstream in(second);
  const Json written = Json::parse(in);
  EXPECT_EQ(written["source"], journal);
  EXPECT_TRUE(written["cameras"].empty());
}

// Temporary reports of runs that no longer live are removed by the next run that takes the
// journal; a live process's stay.
TEST(Records, TheNextRunRemovesTemporaryReportsOfDeadRuns) {
  testing::TempDir dir;
  const std::string report = (dir.Path() / "report.json").string();
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string leftover = report + ".tmp-" + std::to_string(dead);
  const std::string live = report + ".tmp-" + std::to_string(::getppid());
  { std::ofstream(leftover) << "{"; }
  { std::ofstream(live) << "{"; }
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});

  const auto result = RunCli({"--batch", batch, "--port", "1", "--report", report});

  EXPECT_EQ(result.exitCode, 4) << result.err;  // no such file
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(live));
}

// A journal that cannot be written stops the run: a frame whose line is not on disk never starts,
// no further camera starts, the exit says the record is incomplete, and the message names exactly
// the cameras delivered, without pointing to the journal.
TEST(Records, AJournalThatCannotBeWrittenStopsTheRun) {
  testing::TempDir dir;
  const testing::SmallDisk small(dir.Path());
  if (!small.SkipReason().empty()) GTEST_SKIP() << small.SkipReason();
  const std::string& disk = small.Path();
  // One page left: the journal's first line, which lists the cameras with a long folder name,
  // fits; the lines of the first sixteen frames do not.
  { std::ofstream(disk + "/filler", std::ios::binary) << std::string(60 * 1024, 'x'); }
  const auto firmware = testing::PatternBytes(1000);
  const std::string file =
      dir.Write("firmware-for-the-whole-site-" + std::string(40, 'f') + "/R7Z42P_fw.bin", firmware);
  // Listening, not serving: a frame this small waits in the connection's buffers, and each
  // camera's connection, if it had one, is read afterwards.
  const std::vector<testing::Camera> cameras(24, ExpectingNothing());
  Fleet fleet(cameras);
  std::string csv;
  for (std::size_t i = 0; i < cameras.size(); ++i) csv += Fleet::Ip(i) + ",1," + file + "\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = disk + "/report.json";

  const auto result =
      RunCli({"--batch", batch, "--port", fleet.Port(), "--jobs", "16", "--report", report});

  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("no further camera was started"), std::string::npos) << result.err;
  // The journal that stopped at its failure is set aside: no resume takes it, no run overwrites it.
  const std::string incomplete = report + ".journal.incomplete";
  EXPECT_TRUE(std::filesystem::exists(incomplete));
  EXPECT_FALSE(std::filesystem::exists(report + ".journal"));
  const auto resumed = RunCli({"--retry-failed", incomplete, "--port", fleet.Port()});
  EXPECT_EQ(resumed.exitCode, 2) << resumed.err;
  const auto again = RunCli({"--batch", batch, "--port", fleet.Port(), "--report", report});
  EXPECT_EQ(again.exitCode, 2) << again.err;
  EXPECT_NE(again.err.find("could not keep its journal"), std::string::npos) << again.err;
  EXPECT_EQ(result.err.find("--retry-failed"), std::string::npos)
      << "pointed to a journal it could not write: " << result.err;
  const auto listed = result.err.find("Delivered in this run:");
  ASSERT_NE(listed, std::string::npos) << result.err;
  const std::string delivered = result.err.substr(listed) + " ";
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    SCOPED_TRACE(Fleet::Ip(i));
    const auto connection = fleet.Report(i);
    // Whole or nothing: a frame whose line was not on disk was held back before its first byte,
    // and a camera after the failure was not started at all.
    const bool whole = connection && connection->bytes == testing::ExpectedFrame(1, 1, firmware);
    if (connection) {
      EXPECT_LT(i, 16u) << "a camera started after the journal failed";
      EXPECT_TRUE(whole || connection->bytes.empty()) << connection->bytes.size() << " bytes";
    }
    EXPECT_EQ(whole, delivered.find(" " + Fleet::Ip(i) + " ") != std::string::npos ||
                         delivered.find(" " + Fleet::Ip(i) + "\n") != std::string::npos);
  }
}

// Where the system gives no thread at all (a process limit), nothing aborts: every camera is
// not-started with the reason, and the report is written.
TEST(Records, NoThreadToBeHadEndsCleanlyWithTheReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
  testing::TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  std::filesystem::permissions(batch, std::filesystem::perms::all);
  const std::string report = (dir.Path() / "report.json").string();
  // A limit of one process for a user that runs nothing else: the program itself, no thread. (The
  // leak checker of a sanitizer build needs a thread of its own at the exit.)
  const std::string command =
      "exec setpriv --reuid=nobody --regid=nogroup --clear-groups /bin/bash -c \"ulimit -u 1 && "
      "ASAN_OPTIONS=detect_leaks=0 exec '" +
      std::string(TESSARO_CLI_PATH) + "' --batch '" + batch + "' --port 1 --report '" + report +
      "'\"";

  const auto result = testing::RunProcess("/bin/sh", {"-c", command});

  if (result.exitCode == 126 || result.exitCode == 127)
    GTEST_SKIP() << "the build cannot be run as another user here: " << result.err;
  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_EQ(result.err.find("terminate"), std::string::npos) << result.err;
  ASSERT_TRUE(std::filesystem::exists(report)) << result.err;
  std::ifstream in(report);
  const Json cameras = Json::parse(in).at("cameras");
  ASSERT_EQ(cameras.size(), 2u);
  for (const Json& camera : cameras) {
    EXPECT_EQ(camera["outcome"], "not-started");
    EXPECT_NE(camera["detail"].get<std::string>().find("no thread"), std::string::npos);
  }
  EXPECT_NE(Json::parse(testing::ReadWhole(report))["halted"]["reason"].get<std::string>().find(
                "no thread"),
            std::string::npos);
}

// A journal being resumed is that resume's: a second resume of it is refused and sends nothing.
TEST(Records, AJournalIsResumedByOneRunAtATime) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1'000'000));
  const std::string journal = (dir.Path() / "old.json.journal").string();
  const std::string text =
      R"({"tool":"tessaro-cli journal","version":"1","started":"x","cameras":[)"
      R"({"ip":"127.0.0.2","channel":"1","file":")" +
      file + "\"}]}\n";
  dir.Write("old.json.journal", {text.begin(), text.end()});
  const std::string report = (dir.Path() / "again.json").string();
  Fleet fleet({Serving(
      {.stopReadingAfter = 100000, .hold = std::chrono::seconds(2), .receiveBuffer = 4096})});
  Fleet other({ExpectingNothing()});
  testing::ProcessResult second;

  const auto first =
      RunCli({"--retry-failed", journal, "--port", fleet.Port(), "--send-buffer", "10240",
              "--report", report},
             [&](pid_t) {
               EXPECT_TRUE(testing::WaitUntil([&] {
                 return testing::JournalEvents(report + ".journal", "frame-started", 0) == 1;
               }));
               second = RunCli({"--retry-failed", journal, "--port", other.Port()});
             });

  EXPECT_EQ(second.exitCode, 2) << second.err;
  EXPECT_NE(second.err.find("a run still holds this journal"), std::string::npos) << second.err;
  EXPECT_FALSE(other.Report(0));
  EXPECT_EQ(first.exitCode, 5) << first.err;
}

}  // namespace
}  // namespace tessaro
