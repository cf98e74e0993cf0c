// tessaro-cli run as a script would run it, against a stand-in camera on 127.0.0.1.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/sha256.h"
#include "support/camera_thread.h"
#include "support/cli_process.h"
#include "support/frames.h"
#include "support/run_process.h"
#include "support/silent_listener.h"
#include "support/temp_dir.h"

namespace tessaro {
namespace {

using testing::RunCli;
using testing::Sha256Of;
using testing::CameraThread;
using testing::RunProcess;

TEST(Cli, DeliversTheFrameAndClosesAboutTwoSecondsAfterTheLastByte) {
  testing::TempDir dir;
  auto file = testing::PatternBytes(250000);
  std::string path = dir.Write("SOME/R7Z42WRS_x.bin", file);
  CameraThread camera;

  const std::string reportPath = (dir.Path() / "report.json").string();
  // The channel "10" is read as hexadecimal, so the channel byte the camera must see is 0x10.
  auto result = RunCli({"--ip", "127.0.0.1", "--port", std::to_string(camera.Port()), "--channel",
                        "10", "--report", reportPath, path});
  // The camera's report is read only after the CLI process has returned.
  tools::ConnectionReport report = camera.Report();

  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The file name's marker R7Z42WRS_ selects model code 3, which the expected frame carries.
  EXPECT_EQ(report.bytes, testing::ExpectedFrame(0x10, 0x03, file));
  // The length field is 250000 file bytes plus the channel and model bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(report.bytes.begin(), report.bytes.begin() + 5),
            (std::vector<std::uint8_t>{0x72, 0x92, 0xD0, 0x03, 0x00}));  // 250002 = 0x3D092
  ASSERT_TRUE(report.peerClosed);
  // The tool, not the camera, closed the connection; at least 1900 ms must pass between the last
  // byte and the close, a little under the 2000 ms pause the help names, to allow for timer slack.
  auto pause = report.ended - *report.lastByte;
  EXPECT_GE(pause, std::chrono::milliseconds(1900));
  // Progress at 0% is the first thing written to stderr.
  EXPECT_EQ(result.err.find("progress: 0%\n"), 0u) << result.err;
  // Hashed while the frame went out, and told once known.
  EXPECT_NE(result.err.find("progress: 100%\nfile sha256: " + Sha256Of(file) + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("warning"), std::string::npos);
  // 250007 is the whole frame: 7 header bytes and the 250000-byte file.
  EXPECT_NE(result.err.find("delivered: 250007 bytes acknowledged by the camera\n"),
            std::string::npos)
      << result.err;
  // A single upload's report is a batch of one.
  std::ifstream in(reportPath);
  // The --report file must parse as JSON with one entry under "cameras".
  const auto json = nlohmann::json::parse(in);
  ASSERT_EQ(json.at("cameras").size(), 1u);
  const auto& entry = json["cameras"][0];
  EXPECT_EQ(entry["ip"], "127.0.0.1");
  EXPECT_EQ(entry["channelByte"], 0x10);
  EXPECT_EQ(entry["modelCode"], 3);
  EXPECT_EQ(entry["file"], path);
  EXPECT_EQ(entry["sha256"], Sha256Of(file));
  EXPECT_EQ(entry["bytesAcknowledged"], 250007);
  EXPECT_EQ(entry["outcome"], "delivered");
}

struct ExitCase {
  const char* name;
  std::optional<tools::CamSimBehaviour> camera;  // empty: nothing listens
  std::vector<std::string> args;                 // {PORT} and {DIR} are filled in
  int exitCode;
  std::string stderrHas;
};

// Lets gtest print a row by its name alone.
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class CliExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CliExit, NamesTheFirstStepThatFailed) {
  const ExitCase& c = GetParam();
  testing::TempDir dir;
  // Three files for the rows: a 1,000,000-byte one with a marker, plain.bin without one, and an
  // 8000-byte one whose frame is 8007 bytes.
  dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1'000'000));
  dir.Write("plain.bin", testing::PatternBytes(10));
  dir.Write("R7Z42P_small.bin", testing::PatternBytes(8000));
  std::optional<CameraThread> camera;
  // With no camera the port is one nothing listens on, so a connect there is refused.
  unsigned port = testing::UnusedLoopbackPort();
  if (c.camera) camera.emplace(*c.camera);
  if (camera) port = camera->Port();

  // Each occurrence of a key is replaced, searching again from the start after every replacement;
  // neither value contains a key, so the loop ends.
  auto fill = [&](std::string text) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{PORT}", std::to_string(port)},
                              {"{DIR}", dir.Path().string()}})
      for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(fill(arg));

  auto result = RunCli(args);
  // The camera's report is taken but not checked; each row is judged only by exit status and
  // stderr.
  if (camera) camera->Report();

  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  // The expected stderr text is filled the same way, since messages name the port and folder.
  EXPECT_NE(result.err.find(fill(c.stderrHas)), std::string::npos) << result.err;
}

using std::chrono::milliseconds;
const tools::CamSimBehaviour kListening{};
// The table's exit statuses: 2 for bad arguments, 3 when no connection is made, 4 for a refused
// file, channel or checksum, 5 when the connection is lost.
INSTANTIATE_TEST_SUITE_P(
    Table, CliExit,
    ::testing::Values(
        ExitCase{"NoIp", std::nullopt, {"{DIR}/R7Z42P_fw.bin"}, 2, "--ip is required"},
        ExitCase{"MalformedIp", std::nullopt, {"--ip", "1.2.3", "x"}, 2, "not a dotted-quad"},
        ExitCase{"NoFile",
                 std::nullopt,
                 {"--ip", "127.0.0.1"},
                 2,
                 "FILE, --batch or --retry-failed is required"},
        ExitCase{"OutWithoutDryRun",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--out", "{DIR}/f", "{DIR}/R7Z42P_fw.bin"},
                 2,
                 "--out needs --dry-run"},
        ExitCase{"DifferentFileThanExpected",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "--expect-sha256", "00ff",
                  "{DIR}/R7Z42P_fw.bin"},
                 4,
                 ", not the expected 00ff\n"},
        ExitCase{"BadSendBuffer",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--send-buffer", "big", "x"},
                 2,
                 "not a byte count or auto: big"},
        ExitCase{"ConnectRefused",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "{DIR}/R7Z42P_fw.bin"},
                 3,
                 "error: cannot connect to 127.0.0.1:{PORT}: Connection refused\n"},
        // Refused files are refused before anything is connected.
        ExitCase{"NoMarker",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "{DIR}/plain.bin"},
                 4,
                 "warning: Please select Camera Firmware!!\n"},
        ExitCase{"MissingFile",
                 std::nullopt,
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "{DIR}/R7Z42P_gone.bin"},
                 4,
                 "error: Can't Open  {DIR}/R7Z42P_gone.bin\n"},
        ExitCase{
            "ChannelRefused",
            std::nullopt,
            {"--ip", "127.0.0.1", "--port", "{PORT}", "--channel", "zz", "{DIR}/R7Z42P_fw.bin"},
            4,
            "warning: Please select Channel!!\n"},
        ExitCase{"ConnectionLost",
                 tools::CamSimBehaviour{.resetAfter = 50000, .receiveBuffer = 4096},
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "{DIR}/R7Z42P_fw.bin"},
                 5,
                 "warning: Network connection is closed.\n"},
        ExitCase{"CameraStopsReading",
                 tools::CamSimBehaviour{
                     .stopReadingAfter = 200000, .hold = milliseconds(4000), .receiveBuffer = 4096},
                 // With the dialog's buffer the writes stall; an autotuned one takes the whole
                 // file, and the acknowledgements stall instead (the row below).
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "--stall-timeout", "1", "--send-buffer",
                  "10240", "{DIR}/R7Z42P_fw.bin"},
                 5,
                 "warning: Network connection is closed.\n"},
        // Every write succeeds (the frame fits the send buffer); the camera resets unread.
        ExitCase{"ResetWithTheFrameUnacknowledged",
                 tools::CamSimBehaviour{
                     .resetAfter = 0, .stall = milliseconds(600), .receiveBuffer = 1024},
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "{DIR}/R7Z42P_small.bin"},
                 5,
                 "warning: Network connection is closed.\n"},
        ExitCase{"FrameNeverAcknowledged",
                 tools::CamSimBehaviour{
                     .stopReadingAfter = 0, .hold = milliseconds(4500), .receiveBuffer = 1024},
                 {"--ip", "127.0.0.1", "--port", "{PORT}", "--stall-timeout", "1",
                  "{DIR}/R7Z42P_small.bin"},
                 5,
                 " of 8007 bytes were never acknowledged by the camera\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Cli, DryRunWritesTheExactFrameAndConnectsToNothing) {
  testing::TempDir dir;
  auto file = testing::PatternBytes(70000);
  std::string path = dir.Write("R7Z42PS_x.bin", file);
  // Channel "32" gives byte 0x32, and the R7Z42PS_ marker gives model code 4.
  const auto frame = testing::ExpectedFrame(0x32, 4, file);
  tools::CamSim camera;  // would see a connection if one were made
  std::string error;
  ASSERT_TRUE(camera.Listen(0, error)) << error;
  const std::string out = (dir.Path() / "frame.bin").string();

  auto result = RunCli({"--dry-run", "--channel", "32", "--out", out, path});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The --out file must hold the frame byte for byte.
  EXPECT_EQ(testing::ReadWhole(out), std::string(frame.begin(), frame.end()));
  // The frame length 70007 is the 70000-byte file plus the 7 header bytes.
  EXPECT_EQ(result.out,
            "model code:   4\nchannel byte: 0x32\nframe length: 70007 bytes\n"
            "file sha256:  " +
                Sha256Of(file) + "\nframe sha256: " + Sha256Of(frame) + "\n");
  // ServeOne finds nothing within 100 ms, showing no connection was made.
  EXPECT_FALSE(camera.ServeOne(std::chrono::milliseconds(100)));
}

TEST(Cli, ExpectedChecksumInAnyCaseLetsTheUploadGoAndIsPrinted) {
  testing::TempDir dir;
  auto file = testing::PatternBytes(5000);
  std::string path = dir.Write("R7Z42P_x.bin", file);
  std::string upper = Sha256Of(file);
  // The cast to unsigned char keeps std::toupper defined for every char value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CameraThread camera;
  auto result = RunCli({"--ip", "127.0.0.1", "--port", std::to_string(camera.Port()),
                        "--expect-sha256", upper, path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // With no --channel the channel byte is 1, and the R7Z42P_ marker gives model code 1.
  EXPECT_EQ(camera.Report().bytes, testing::ExpectedFrame(1, 1, file));
  EXPECT_NE(result.err.find("file sha256: " + Sha256Of(file) + "\n"), std::string::npos);
}

// Every 127.x.x.x address reaches this machine, so several stand-ins can be several cameras.
TEST(Cli, StandInBoundToAnotherLoopbackAddressIsItsOwnCamera) {
  testing::TempDir dir;
  auto file = testing::PatternBytes(3000);
  std::string path = dir.Write("R7Z42P_x.bin", file);
  tools::CamSim other;
  std::string error;
  ASSERT_TRUE(other.Listen(0, error, {127, 0, 0, 3})) << error;
  tools::CamSim refused;
  EXPECT_FALSE(refused.Listen(0, error, {10, 0, 0, 1}));
  // ServeOne runs on its own thread, waiting up to 10 s, while the CLI runs on this one.
  auto served =
      std::async(std::launch::async, [&] { return other.ServeOne(std::chrono::seconds(10)); });
  auto result = RunCli({"--ip", "127.0.0.3", "--port", std::to_string(other.Port()), path});
  auto report = served.get();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(report);
  // The connection came from a 127.0.0.x address, so it stayed on loopback.
  EXPECT_EQ(report->peer.rfind("127.0.0.", 0), 0u);
  EXPECT_TRUE(report->frame.Complete());
  EXPECT_EQ(report->frame.FileSha256(), Sha256Of(file));
}

TEST(Cli, ConnectTimeoutEndsTheWaitForACameraThatNeverAnswers) {
  testing::TempDir dir;
  std::string path = dir.Write("R7Z42P_x.bin", testing::PatternBytes(100));
  // The silent listener never answers a connect, so only the connect time-out ends the wait.
  testing::SilentListener camera;
  // "0.3" seconds is reported as 300 ms, and the failure exits with status 3 like a refused
  // connect.
  auto result = RunCli({"--ip", "127.0.0.1", "--port", std::to_string(camera.Port()),
                        "--connect-timeout", "0.3", path});
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_NE(result.err.find("no answer within the connect time-out of 300 ms"), std::string::npos)
      << result.err;
}

TEST(Cli, HelpExplainsChannelProgressAndExitStatus) {
  auto result = RunCli({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  // Each needle must appear in the help on stdout; a failure names the missing one.
  for (const char* needle : {"--ip",
                             "--channel",
                             "--port",
                             "--stall-timeout",
                             "--send-buffer",
                             "--dry-run",
                             "--out",
                             "--expect-sha256",
                             "--connect-timeout",
                             "FILE",
                             "hexadecimal",
                             "progress: N%",
                             "Exit status",
                             "5  connection lost",
                             "R7Z42P_ 1, R7Z42WR_ 2, R7Z42WRS_ 3, R7Z42LK_ 3, R7Z42PS_ 4",
                             "0x72",
                             "port 8399",
                             "2000 ms pause",
                             "0  every byte of every frame was acknowledged",
                             "--batch",
                             "--jobs",
                             "--report",
                             "--retry",
                             "--retry-failed",
                             "ip,channel,file",
                             "connect-failed",
                             "refused-file",
                             "not-started",
                             "130  stopped by Ctrl-C",
                             "143  ended by SIGTERM",
                             "--probe",
                             "--scan",
                             "reachable",
                             "dry-run"})
    EXPECT_NE(result.out.find(needle), std::string::npos) << needle;
}

}  // namespace
}  // namespace tessaro
