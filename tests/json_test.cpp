// tessaro-cli --json as a script or an Ansible module reads it: exactly one JSON document on
// stdout for any run (its record, or the error that kept it from having one), the human lines on
// stderr, and the record's fields exactly those the docs list.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "fleet/report.h"
#include "platform/sha256.h"
#include "support/cli_process.h"
#include "support/frames.h"
#include "support/run_process.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"

namespace tessaro {
namespace {

using testing::RunCli;
using Json = nlohmann::json;
using testing::ExpectingNothing;
using testing::Fleet;
using testing::Serving;

// The whole of stdout as one document: anything before or after it fails the parse.
Json Document(const testing::ProcessResult& result) {
  const Json document = Json::parse(result.out, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << "stdout is not one JSON document:\n" << result.out;
  return document;
}

// Each refusal names the option as the command line does and the value it was given, and sends
// nothing.
TEST(Json, EveryRefusalIsOneErrorDocumentNamingTheOptionAndValue) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(100));
  const std::string missingFolder = (dir.Path() / "no" / "report.json").string();
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* option;  // nullptr: null in the document
    const char* value;
    int exitCode;
  } cases[] = {
      {"ip out of range", {"--ip", "300.1.1.1", file}, "--ip", "300.1.1.1", 2},
      {"ip a name", {"--ip", "localhost", file}, "--ip", "localhost", 2},
      {"port 0", {"--ip", "127.0.0.2", "--port", "0", file}, "--port", "0", 2},
      {"port 70000", {"--ip", "127.0.0.2", "--port", "70000", file}, "--port", "70000", 2},
      {"stall time-out NaN",
       {"--ip", "127.0.0.2", "--stall-timeout", "nan", file},
       "--stall-timeout",
       "nan",
       2},
      {"retries -1", {"--ip", "127.0.0.2", "--retry", "-1", file}, "--retry", "-1", 2},
      {"send buffer",
       {"--ip", "127.0.0.2", "--send-buffer", "banana", file},
       "--send-buffer",
       "banana",
       2},
      {"jobs 0", {"--batch", file, "--jobs", "0"}, "--jobs", "0", 2},
      {"unknown option", {"--ip", "127.0.0.2", "--bogus", file}, "--bogus", nullptr, 2},
      {"no file", {"--ip", "127.0.0.2"}, "FILE", nullptr, 2},
      {"malformed batch", {"--batch", file}, "--batch", file.c_str(), 2},
      {"report over the firmware",
       {"--ip", "127.0.0.2", "--report", file, file},
       "--report",
       file.c_str(),
       2},
      {"report folder missing",
       {"--ip", "127.0.0.2", "--report", missingFolder, file},
       "--report",
       missingFolder.c_str(),
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const auto result = RunCli(args);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const Json error = Document(result).at("error");
    EXPECT_EQ(error["option"], c.option ? Json(c.option) : Json(nullptr));
    EXPECT_EQ(error["value"], c.value ? Json(c.value) : Json(nullptr));
    EXPECT_FALSE(error["text"].get<std::string>().empty());
    EXPECT_NE(result.err.find(error["text"].get<std::string>()), std::string::npos)
        << "the human line says the same: " << result.err;
  }
}

// A batch's document is the report, byte for byte; the progress and summary stay on stderr.
TEST(Json, ABatchPrintsTheRecordItsReportHolds) {
  testing::TempDir dir;
  const auto firmware = testing::PatternBytes(50'000);
  dir.Write("R7Z42P_fw.bin", firmware);
  const std::string csv = "127.0.0.2,1,R7Z42P_fw.bin\n127.0.0.3,1,R7Z42P_fw.bin\n";
  const std::string batch = dir.Write("fleet.csv", {csv.begin(), csv.end()});
  const std::string report = (dir.Path() / "report.json").string();
  Fleet fleet({Serving(), testing::Absent()});

  const auto result = RunCli({"--json", "--batch", batch, "--port", fleet.Port(), "--report",
                              report, "--connect-timeout", "5"});

  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_EQ(result.out, testing::ReadWhole(report));
  const Json cameras = Document(result).at("cameras");
  EXPECT_EQ(cameras[0]["outcome"], "delivered");
  EXPECT_EQ(cameras[1]["outcome"], "connect-failed");
  EXPECT_NE(result.err.find("2 cameras: 1 delivered, 1 connect-failed"), std::string::npos);
  EXPECT_EQ(fleet.Report(0)->bytes, testing::ExpectedFrame(1, 1, firmware));
}

// A dry run's document carries the frame as --out writes it; the summary goes to stderr.
TEST(Json, ADryRunPrintsTheFrame) {
  testing::TempDir dir;
  const std::string file = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(5000));
  const std::string frame = (dir.Path() / "frame.bin").string();

  const auto result = RunCli({"--json", "--dry-run", "--channel", "1F", "--out", frame, file});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  const Json camera = Document(result).at("cameras").at(0);
  EXPECT_EQ(camera["outcome"], "dry-run");
  EXPECT_EQ(camera["channelByte"], 0x1F);
  EXPECT_EQ(camera["modelCode"], 1);
  EXPECT_EQ(camera["frameBytes"], 5007);
  const std::string written = testing::ReadWhole(frame);
  platform::Sha256 hash;
  hash.Update(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
  EXPECT_EQ(camera["frameSha256"], hash.HexDigest());
  EXPECT_NE(result.err.find("frame sha256: " + hash.HexDigest()), std::string::npos);
}

// A scan's document has every address: the one that answered, the one that did not.
TEST(Json, AScanPrintsEveryAddress) {
  Fleet fleet({ExpectingNothing(), testing::Absent()});

  const auto result = RunCli({"--json", "--scan", "127.0.0.2-127.0.0.3", "--port", fleet.Port(),
                              "--channel", "10", "/fw/R7Z42P_x.bin"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  const Json cameras = Document(result).at("cameras");
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(cameras[0]["ip"], "127.0.0.2");
  EXPECT_EQ(cameras[0]["outcome"], "reachable");
  EXPECT_EQ(cameras[0]["file"], "/fw/R7Z42P_x.bin");
  EXPECT_EQ(cameras[1]["outcome"], "connect-failed");
}

// The fields listed in docs/cli.md are exactly those the report is written from, in order.
TEST(Json, TheDocsListEveryFieldOfTheRecord) {
  std::ifstream in(std::string(TESSARO_SOURCE_DIR) + "/docs/cli.md");
  const std::string docs{std::istreambuf_iterator<char>(in), {}};
  auto listed = [&docs](const std::string& header) {
    std::vector<std::pair<std::string, std::string>> rows;
    const auto start = docs.find(header);
    EXPECT_NE(start, std::string::npos) << header;
    std::istringstream lines(docs.substr(start, docs.find("\n\n", start) - start));
    std::string line;
    // | `name` | meaning |
    while (std::getline(lines, line)) {
      const auto close = line.find("` | ");
      if (!line.starts_with("| `") || close == std::string::npos || !line.ends_with(" |")) continue;
      rows.emplace_back(line.substr(3, close - 3),
                        line.substr(close + 4, line.size() - 2 - (close + 4)));
    }
    return rows;
  };
  auto code = [](const std::vector<fleet::ReportField>& fields) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& field : fields) rows.emplace_back(field.name, field.meaning);
    return rows;
  };
  EXPECT_EQ(listed("| document field | meaning |"), code(fleet::ReportDocumentFields()));
  EXPECT_EQ(listed("| camera field | meaning |"), code(fleet::ReportCameraFields()));
}

}  // namespace
}  // namespace tessaro
