// tessaro-cli --batch, --report and --retry-failed run as a script would run them, against stand-in
// cameras on 127.0.0.2, 127.0.0.3, ... (every 127.x.x.x address reaches this machine).

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/sha256.h"
#include "support/camera_thread.h"
#include "support/cli_process.h"
#include "support/frames.h"
#include "support/run_process.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace tessaro {
namespace {

using testing::RunCli;
using testing::Sha256Of;
using Json = nlohmann::json;
using std::chrono::milliseconds;

Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

using testing::Absent;
using testing::Camera;
using testing::ExpectingNothing;
using testing::Fleet;
using testing::Serving;

std::map<std::string, Json> ByIp(const Json& report) {
  std::map<std::string, Json> cameras;
  for (const Json& camera : report.at("cameras")) cameras[camera.at("ip")] = camera;
  return cameras;
}

// Twelve cameras of four models at once: every frame byte-exact, all connections open at the
// same time, and a report that says so.
TEST(Batch, TwelveCamerasAtOnceEachGetTheirExactFrame) {
  constexpr std::size_t kCameras = 12;
  testing::TempDir dir;
  const char* markers[] = {"R7Z42P_", "R7Z42WR_", "R7Z42WRS_", "R7Z42PS_"};
  const std::uint8_t models[] = {1, 2, 3, 4};
  std::vector<std::vector<std::uint8_t>> files;
  std::string csv = "ip,channel,file\n# the north gate\n\n";
  for (std::size_t i = 0; i < kCameras; ++i) {
    files.push_back(testing::PatternBytes(300000 + 1000 * i));
    const std::string name = std::string(markers[i % 4]) + std::to_string(i) + ".bin";
    dir.Write("site/images/" + name, files[i]);
    // Relative to the CSV's folder, whatever the working directory.
    csv += Fleet::Ip(i) + "," + std::to_string(i + 1) + ",images/" + name + "\n";
  }
  const std::string batch = dir.Write("site/fleet.csv", {csv.begin(), csv.end()});
  Fleet fleet(std::vector<Camera>(kCameras, Serving()));
  const std::string report = (dir.Path() / "report.json").string();

  auto result =
      RunCli({"--batch", batch, "--jobs", "12", "--port", fleet.Port(), "--report", report});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<tools::ConnectionReport> served;
  for (std::size_t i = 0; i < kCameras; ++i) {
    auto connection = fleet.Report(i);
    ASSERT_TRUE(connection) << Fleet::Ip(i);
    const auto channel = static_cast<std::uint8_t>(i + 1 < 10 ? i + 1 : 0x10 + (i + 1 - 10));
    EXPECT_EQ(connection->bytes, testing::ExpectedFrame(channel, models[i % 4], files[i]))
        << Fleet::Ip(i);
    served.push_back(std::move(*connection));
  }
  // Run together, not one after the other: every camera accepted before any connection ended.
  auto lastAccepted = served.front().accepted;
  auto firstEnded = served.front().ended;
  for (const auto& connection : served) {
    lastAccepted = std::max(lastAccepted, connection.accepted);
    firstEnded = std::min(firstEnded, connection.ended);
  }
  EXPECT_LT(lastAccepted, firstEnded);

  const Json json = ReadJson(report);
  ASSERT_EQ(json.at("cameras").size(), kCameras);
  for (std::size_t i = 0; i < kCameras; ++i) {
    const Json& camera = json["cameras"][i];
    SCOPED_TRACE(Fleet::Ip(i));
    EXPECT_EQ(camera["ip"], Fleet::Ip(i));
    EXPECT_EQ(camera["channel"], std::to_string(i + 1));
    EXPECT_EQ(camera["modelCode"], models[i % 4]);
    EXPECT_EQ(camera["fileSize"], files[i].size());
    EXPECT_EQ(camera["sha256"], Sha256Of(files[i]));
    EXPECT_EQ(camera["frameBytes"], files[i].size() + 7);
    EXPECT_EQ(camera["bytesAcknowledged"], files[i].size() + 7);
    EXPECT_EQ(camera["outcome"], "delivered");
    EXPECT_GT(camera["throughputMBps"].get<double>(), 0.0);
    EXPECT_LE(camera["started"].get<std::string>(), camera["finished"].get<std::string>());
  }
  // Not a terminal: one line per event, then the summary.
  EXPECT_NE(result.err.find("127.0.0.2 start: " + dir.Path().string() +
                            "/site/images/R7Z42P_0.bin, channel 1\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("127.0.0.2 progress 100%\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("127.0.0.13 done: delivered, 311007 of 311007 bytes acknowledged"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("12 cameras: 12 delivered\nreport: " + report + "\n"),
            std::string::npos)
      << result.err;
}

// Each way a camera can fail is named for that camera alone; --retry-failed then runs exactly
// those cameras again, and the one that lost its connection part-way was never re-sent by itself.
TEST(Batch, FailuresAreReportedPerCameraAndRetryFailedRunsExactlyThose) {
  testing::TempDir dir;
  const auto file = testing::PatternBytes(1'000'000);
  dir.Write("R7Z42P_fw.bin", file);
  dir.Write("plain.bin", testing::PatternBytes(100));
  const std::string csv =
      "127.0.0.2,1,R7Z42P_fw.bin\n"  // delivered
      "127.0.0.3,1,R7Z42P_fw.bin\n"  // nothing listens
      "127.0.0.4,1,R7Z42P_fw.bin\n"  // resets part-way
      "127.0.0.5,1,plain.bin\n";     // no model marker
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string first = (dir.Path() / "first.json").string();
  std::string port;
  {
    Fleet fleet({Serving(), Absent(), Serving({.resetAfter = 300000}), ExpectingNothing()});
    port = fleet.Port();
    auto result = RunCli({"--batch", batch, "--port", port, "--retry", "1", "--report", first});

    EXPECT_EQ(result.exitCode, 5) << result.err;  // the worst of them: a lost connection
    EXPECT_TRUE(fleet.Report(0)->frame.Complete());
    EXPECT_TRUE(fleet.Report(2)->resetByCamera);
    EXPECT_FALSE(fleet.Report(3));  // a refused file opens no connection
    EXPECT_NE(result.err.find("4 cameras: 1 delivered, 1 connect-failed, 1 refused-file, 1 lost"),
              std::string::npos)
        << result.err;
  }
  auto cameras = ByIp(ReadJson(first));
  EXPECT_EQ(cameras["127.0.0.2"]["outcome"], "delivered");
  EXPECT_EQ(cameras["127.0.0.3"]["outcome"], "connect-failed");
  EXPECT_EQ(cameras["127.0.0.3"]["attempts"], 2);
  EXPECT_EQ(cameras["127.0.0.3"]["bytesAcknowledged"], nullptr);
  EXPECT_NE(cameras["127.0.0.3"]["detail"].get<std::string>().find("cannot connect to 127.0.0.3"),
            std::string::npos);
  EXPECT_EQ(cameras["127.0.0.4"]["outcome"], "lost");
  EXPECT_EQ(cameras["127.0.0.4"]["attempts"], 1);  // --retry never re-sends a lost frame
  EXPECT_EQ(cameras["127.0.0.4"]["message"], "Network connection is closed.");
  EXPECT_LT(cameras["127.0.0.4"]["bytesAcknowledged"].get<std::uint64_t>(), file.size() + 7);
  // A rate of a transfer that never ended would say nothing true.
  EXPECT_TRUE(cameras["127.0.0.4"]["throughputMBps"].is_null());
  EXPECT_EQ(cameras["127.0.0.5"]["outcome"], "refused-file");
  EXPECT_EQ(cameras["127.0.0.5"]["message"], "Please select Camera Firmware!!");

  // Now every camera is there and well: only the three that failed are run again.
  Fleet fleet({ExpectingNothing(), Serving(), Serving(), ExpectingNothing()},
              static_cast<unsigned>(std::stoul(port)));
  const std::string second = (dir.Path() / "second.json").string();
  auto result = RunCli({"--retry-failed", first, "--port", port, "--report", second});

  EXPECT_EQ(result.exitCode, 4) << result.err;  // the marker-less file is still refused
  EXPECT_FALSE(fleet.Report(0));
  EXPECT_EQ(fleet.Report(1)->bytes, testing::ExpectedFrame(1, 1, file));
  EXPECT_EQ(fleet.Report(2)->bytes, testing::ExpectedFrame(1, 1, file));
  EXPECT_FALSE(fleet.Report(3));
  cameras = ByIp(ReadJson(second));
  ASSERT_EQ(cameras.size(), 3u);
  EXPECT_EQ(cameras["127.0.0.3"]["outcome"], "delivered");
  EXPECT_EQ(cameras["127.0.0.4"]["outcome"], "delivered");
  EXPECT_EQ(cameras["127.0.0.5"]["outcome"], "refused-file");
}

// A batch that cannot be right is refused whole, before any camera is connected.
TEST(Batch, MalformedRowOrRepeatedAddressRefusesTheBatchBeforeSending) {
  testing::TempDir dir;
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  struct Case {
    std::string csv, says;
  } cases[] = {
      {"127.0.0.2,1,R7Z42P_fw.bin\n# fine so far\n127.0.0.3,1\n",
       "line 3: expected ip,channel,file or ip,channel,file,port but found 2 fields"},
      {"127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.2,2,R7Z42P_fw.bin\n",
       "line 2: 127.0.0.2 is already on line 1"},
  };
  for (const Case& c : cases) {
    Fleet fleet({ExpectingNothing()});
    const std::string batch = dir.Write("fleet.csv", {c.csv.begin(), c.csv.end()});
    auto result = RunCli({"--batch", batch, "--port", fleet.Port()});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_FALSE(fleet.Report(0)) << c.says;
  }
}

// Cameras behind one router address, a port each: each gets its own frame, the report names the
// ports, and --retry-failed goes back to the port a camera failed on, whatever --port says.
TEST(Batch, OneAddressOnTwoPortsIsTwoCameras) {
  testing::TempDir dir;
  const auto file = testing::PatternBytes(200'000);
  dir.Write("R7Z42P_fw.bin", file);
  const std::string report = (dir.Path() / "ports.json").string();
  unsigned closedPort = 0;
  {
    Fleet gone({ExpectingNothing()});
    closedPort = gone.PortNumber();
  }
  Fleet first({Serving()});
  const std::string open = first.Port(), closed = std::to_string(closedPort);
  const std::string csv = "ip,channel,file,port\n127.0.0.2,1,R7Z42P_fw.bin," + open +
                          "\n127.0.0.2,2,R7Z42P_fw.bin," + closed + "\n";
  const std::string batch = dir.Write("ports.csv", {csv.begin(), csv.end()});

  auto result = RunCli({"--batch", batch, "--report", report});

  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_EQ(first.Report(0)->bytes, testing::ExpectedFrame(1, 1, file));
  EXPECT_NE(result.err.find("127.0.0.2:" + closed + " "), std::string::npos) << result.err;
  Json written = ReadJson(report);
  EXPECT_EQ(written["cameras"][0]["port"], std::stoul(open));
  EXPECT_EQ(written["cameras"][1]["port"], closedPort);
  EXPECT_EQ(written["cameras"][1]["outcome"], "connect-failed");

  // The second camera is up now; the run's --port is the first one's, which takes nothing more.
  Fleet second({Serving()}, closedPort);
  const std::string again = (dir.Path() / "again.json").string();
  result = RunCli({"--retry-failed", report, "--port", open, "--report", again});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(second.Report(0)->bytes, testing::ExpectedFrame(2, 1, file));
  written = ReadJson(again);
  ASSERT_EQ(written["cameras"].size(), 1u);
  EXPECT_EQ(written["cameras"][0]["port"], closedPort);

  // The same address and port twice is one camera named twice: refused, both lines named.
  const std::string twice = "127.0.0.2,1,R7Z42P_fw.bin," + open + "\n127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string doubled = dir.Write("twice.csv", {twice.begin(), twice.end()});
  result = RunCli({"--batch", doubled, "--port", open});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("line 2: 127.0.0.2 is already on line 1"), std::string::npos)
      << result.err;
}

// The first Ctrl-C lets the running camera finish and starts no other; the report is written.
TEST(Batch, CtrlCStartsNoFurtherCameraAndLetsTheRunningOneFinish) {
  testing::TempDir dir;
  const auto file = testing::PatternBytes(200000);
  dir.Write("R7Z42P_fw.bin", file);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Serving(), ExpectingNothing()});

  // Stopped in the first camera's closing pause: its frame is out and acknowledged.
  auto result =
      RunCli({"--batch", batch, "--jobs", "1", "--port", fleet.Port(), "--report", report},
             [&report](pid_t cli) {
               EXPECT_TRUE(testing::WaitUntil(
                   [&] { return testing::JournalEvents(report + ".journal", "acknowledged", 0); }));
               ::kill(cli, SIGINT);
             });

  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(fleet.Report(0)->bytes, testing::ExpectedFrame(1, 1, file));
  EXPECT_FALSE(fleet.Report(1));
  auto cameras = ByIp(ReadJson(report));
  EXPECT_EQ(cameras["127.0.0.2"]["outcome"], "delivered");
  EXPECT_EQ(cameras["127.0.0.3"]["outcome"], "not-started");
  EXPECT_NE(result.err.find("Ctrl-C: no further camera starts"), std::string::npos) << result.err;
}

// A second Ctrl-C aborts a camera that has stopped reading at once, not after the stall
// time-out; it is reported lost and the report is still written.
TEST(Batch, SecondCtrlCAbortsTheRunningUploadWhichIsReportedLost) {
  testing::TempDir dir;
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(4'000'000));
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Serving(
      {.stopReadingAfter = 100000, .hold = std::chrono::seconds(3), .receiveBuffer = 4096})});

  auto result =
      RunCli({"--batch", batch, "--port", fleet.Port(), "--send-buffer", "10240", "--stall-timeout",
              "60", "--report", report},
             [&report](pid_t cli) {
               EXPECT_TRUE(testing::WaitUntil([&] {
                 return testing::JournalEvents(report + ".journal", "frame-started", 0);
               }));
               ::kill(cli, SIGINT);
               EXPECT_TRUE(testing::WaitUntil([cli] { return testing::NoSignalPending(cli); }));
               ::kill(cli, SIGINT);
             });

  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_TRUE(fleet.Report(0)->stoppedReading);
  const Json camera = ReadJson(report).at("cameras").at(0);
  EXPECT_EQ(camera["outcome"], "lost");
  EXPECT_EQ(camera["detail"], "aborted by a second stop request");
  EXPECT_NE(result.err.find("1 camera: 1 lost"), std::string::npos) << result.err;
}

// A report that names one camera twice is no true record: --retry-failed refuses it, naming both
// entries, before anything is sent.
TEST(Batch, RetryFailedRefusesAReportThatNamesACameraTwice) {
  testing::TempDir dir;
  const std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(100));
  const std::string entry =
      R"({"ip":"127.0.0.2","channel":"1","file":")" + path + R"(","outcome":"connect-failed"})";
  const std::string text = R"({"cameras":[)" + entry + "," + entry + "]}";
  const std::string report = dir.Write("twice.json", {text.begin(), text.end()});
  Fleet fleet({ExpectingNothing()});

  auto result = RunCli({"--retry-failed", report, "--port", fleet.Port()});

  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("entry 2: 127.0.0.2 is already on entry 1"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fleet.Report(0)) << "a camera was connected";
}

// --probe connects and sends nothing; only a fleet where every camera answered exits 0.
TEST(Batch, ProbeReportsReachableCamerasAndTheirConnectTime) {
  testing::TempDir dir;
  const std::string csv = "127.0.0.2,1,R7Z42P_unread.bin\n127.0.0.3,1,R7Z42P_unread.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "probe.json").string();
  Fleet fleet({ExpectingNothing(), Absent()});

  auto result = RunCli({"--probe", "--batch", batch, "--port", fleet.Port(), "--report", report});

  EXPECT_EQ(result.exitCode, 3) << result.err;
  const auto connection = fleet.Report(0);
  ASSERT_TRUE(connection);
  EXPECT_TRUE(connection->bytes.empty());
  auto cameras = ByIp(ReadJson(report));
  EXPECT_EQ(cameras["127.0.0.2"]["outcome"], "reachable");
  EXPECT_GE(cameras["127.0.0.2"]["connectMilliseconds"].get<double>(), 0.0);
  EXPECT_EQ(cameras["127.0.0.3"]["outcome"], "connect-failed");
  EXPECT_FALSE(cameras["127.0.0.3"].contains("connectMilliseconds"));

  Fleet alone({ExpectingNothing()});
  result = RunCli({"--probe", "--ip", "127.0.0.2", "--port", alone.Port()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("reachable: connected in "), std::string::npos) << result.err;
}

// A dry run of a batch reads the list as the run would and builds each camera's frame; it
// connects to nothing, keeps no journal, and says which camera's file would be refused.
TEST(Batch, DryRunOfABatchBuildsEveryFrameAndConnectsToNothing) {
  testing::TempDir dir;
  const auto file = testing::PatternBytes(50'000);
  dir.Write("R7Z42WR_fw.bin", file);
  dir.Write("unmarked.bin", file);
  Fleet fleet({ExpectingNothing()});
  const std::string csv = "\xEF\xBB\xBFIP,Channel,File,Port\n127.0.0.2, 1f ,R7Z42WR_fw.bin," +
                          fleet.Port() + "\n127.0.0.3,2,unmarked.bin,\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "dry.json").string();

  auto result = RunCli({"--dry-run", "--json", "--batch", batch, "--report", report});

  EXPECT_EQ(result.exitCode, 4) << result.err;
  const Json printed = Json::parse(result.out);
  EXPECT_EQ(printed, ReadJson(report));
  ASSERT_EQ(printed["cameras"].size(), 2u);
  const Json& built = printed["cameras"][0];
  EXPECT_EQ(built["outcome"], "dry-run");
  EXPECT_EQ(built["port"], std::stoul(fleet.Port()));
  EXPECT_EQ(built["channel"], "1f");
  EXPECT_EQ(built["file"], (dir.Path() / "R7Z42WR_fw.bin").string());
  EXPECT_EQ(built["frameSha256"], Sha256Of(testing::ExpectedFrame(0x1f, 2, file)));
  EXPECT_EQ(printed["cameras"][1]["outcome"], "refused-file");
  EXPECT_TRUE(printed["cameras"][1]["port"].is_null());
  EXPECT_FALSE(fleet.Report(0)) << "a dry run connected";
  EXPECT_FALSE(std::filesystem::exists(report + ".journal"));

  // A wrong line is refused as the run would refuse it.
  const std::string wrong = "127.0.0.2,zz,R7Z42WR_fw.bin\n";
  const std::string bad = dir.Write("bad.csv", {wrong.begin(), wrong.end()});
  result = RunCli({"--dry-run", "--json", "--batch", bad});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(Json::parse(result.out)["error"]["option"], "--batch");
}

// --scan prints a batch file of exactly the addresses that answered, ready for --batch.
TEST(Batch, ScanPrintsABatchOfTheCamerasThatAnswered) {
  Fleet fleet({Absent(), ExpectingNothing(), Absent(), ExpectingNothing()});

  auto result = RunCli({"--scan", "127.0.0.2-127.0.0.7", "--port", fleet.Port(), "--channel", "10",
                        "/site/R7Z42P_fw.bin"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  // With the port it scanned, so that a --batch of it reaches the same cameras.
  const std::string port = fleet.Port();
  EXPECT_EQ(result.out, "ip,channel,file,port\n127.0.0.3,10,/site/R7Z42P_fw.bin," + port +
                            "\n127.0.0.5,10,/site/R7Z42P_fw.bin," + port + "\n");
  EXPECT_NE(result.err.find("scanned 6 addresses on port " + fleet.Port() + ": 2 answered"),
            std::string::npos)
      << result.err;

  result = RunCli({"--scan", "224.0.0.1-224.0.0.9"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("multicast"), std::string::npos) << result.err;
}

// A dead canary stops the batch before anyone else: exit 8, the others not started, and the
// report says what halted the run and when.
TEST(Batch, ADeadCanaryStopsTheBatchAndTheReportSaysWhy) {
  testing::TempDir dir;
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  const std::string csv =
      "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n127.0.0.4,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Absent(), ExpectingNothing(), ExpectingNothing()});

  const auto result = RunCli({"--batch", batch, "--port", fleet.Port(), "--canary", "1", "--jobs",
                              "3", "--report", report});

  EXPECT_EQ(result.exitCode, 8) << result.err;
  EXPECT_NE(result.err.find("halted: the canary 127.0.0.2 was not delivered"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fleet.Report(1));
  EXPECT_FALSE(fleet.Report(2));
  std::ifstream in(report);
  const auto written = nlohmann::json::parse(in);
  EXPECT_EQ(written["halted"]["reason"], "the canary 127.0.0.2 was not delivered (connect-failed)");
  EXPECT_TRUE(written["halted"]["at"].is_string());
  EXPECT_EQ(written["cameras"][1]["outcome"], "not-started");
}

// A capped upload goes at the cap's pace and is never taken for a stalled one: each write is
// paced between writes, not inside them, and the frame arrives whole.
TEST(Batch, ACappedUploadIsNotTakenForAStalledOne) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(600'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  Fleet fleet({Serving()});

  // About two seconds of sending at the cap, with a stall time-out of half a second.
  const auto result = RunCli({"--batch", batch, "--port", fleet.Port(), "--max-rate", "300k",
                              "--stall-timeout", "0.5", "--send-buffer", "10240"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fleet.Report(0)->bytes, testing::ExpectedFrame(1, 1, firmware));
  // A log is told where the run stands, at most once a second.
  EXPECT_NE(result.err.find("run: 0/1 cameras done, "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" of 0.6 MB, "), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tessaro
