// tessaro-camsim --json: one line a connection, the same facts as the text report.

#include "tools/camsim_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::tools {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

// Start byte, length little-endian (the file plus channel and model), channel, model, file.
std::vector<std::uint8_t> Frame(std::uint8_t channel, std::uint8_t model, std::size_t fileBytes) {
  // The length field counts the file plus the channel and model bytes, so a 1000-byte file gives
  // 1002, the length_field the first row below expects.
  const auto length = static_cast<std::uint32_t>(fileBytes + 2);
  // Seven header bytes (start, four of length, channel, model) come before the file; every byte
  // starts as 0xAB, so the file part needs no fill of its own and only the header is written over.
  std::vector<std::uint8_t> bytes(7 + fileBytes, 0xAB);
  bytes[0] = 0x72;
  // Least significant byte first: shift 0 puts bits 0 to 7 in bytes[1] and shift 3 puts bits 24 to
  // 31 in bytes[4], so 1002 (0x3EA) is written EA 03 00 00.
  for (int shift = 0; shift < 4; ++shift)
    bytes[static_cast<std::size_t>(1 + shift)] = static_cast<std::uint8_t>(length >> (8 * shift));
  bytes[5] = channel;
  bytes[6] = model;
  return bytes;
}

// Each row gives the bytes fed, a function that sets how the connection ended, and only the JSON
// fields that row checks; fields left out of `expected` are not compared.
struct JsonCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  void (*end)(ConnectionReport&);
  Json expected;  // the fields checked
};

class CamSimJsonTest : public testing::TestWithParam<JsonCase> {};

TEST_P(CamSimJsonTest, OneLineWithTheFrameAndHowItEnded) {
  ConnectionReport report;
  report.peer = "127.0.0.1:40000";
  // The frame is fed straight from the bytes, with no socket; the empty row feeds zero bytes.
  report.frame.Feed(GetParam().bytes.data(), GetParam().bytes.size());
  report.accepted = std::chrono::steady_clock::time_point{};
  // Accepted at the clock's zero, last byte 5 ms later, ended at 2005 ms: end_ms is 2000 when
  // measured from the last byte and 2005 from accept, which is what the rows expect with
  // end_after.
  if (!GetParam().bytes.empty()) report.lastByte = report.accepted + milliseconds(5);
  report.ended = report.accepted + milliseconds(2005);
  GetParam().end(report);

  std::ostringstream out;
  PrintReportJson(out, report);
  const std::string text = out.str();
  // The first newline must be the last character, so the report is exactly one line.
  ASSERT_EQ(text.find('\n'), text.size() - 1) << text;
  const Json line = Json::parse(text);
  EXPECT_EQ(line["event"], "connection");
  EXPECT_EQ(line["peer"], "127.0.0.1:40000");
  for (const auto& [key, value] : GetParam().expected.items())
    EXPECT_EQ(line[key], value) << key << " in " << text;
}

// The test names come from each row's name field.
INSTANTIATE_TEST_SUITE_P(
    Ends, CamSimJsonTest,
    testing::Values(JsonCase{"WholeFrameClosedByTheTool", Frame(0x10, 3, 1000),
                             [](ConnectionReport& r) { r.peerClosed = true; },
                             Json{{"bytes_received", 1007},
                                  {"start_byte", 0x72},
                                  {"length_field", 1002},
                                  {"channel_byte", 0x10},
                                  {"model_code", 3},
                                  {"file_bytes", 1000},
                                  {"complete", true},
                                  {"extra_bytes", 0},
                                  {"end", "tool-closed"},
                                  {"end_ms", 2000},
                                  {"end_after", "last-byte"},
                                  {"read_error", nullptr}}},
                    JsonCase{"NothingSentTimedOut",
                             {},
                             [](ConnectionReport& r) { r.timedOut = true; },
                             Json{{"bytes_received", 0},
                                  {"start_byte", nullptr},
                                  {"length_field", nullptr},
                                  {"complete", false},
                                  {"end", "timed-out"},
                                  {"end_ms", 2005},
                                  {"end_after", "accept"}}},
                    JsonCase{"ReadFailed", Frame(1, 2, 10),
                             [](ConnectionReport& r) { r.readError = "Connection reset by peer"; },
                             Json{{"complete", true},
                                  {"end", "read-failed"},
                                  {"read_error", "Connection reset by peer"}}}),
    [](const testing::TestParamInfo<JsonCase>& caseInfo) { return caseInfo.param.name; });

TEST(CamSimJson, ListeningLineGivesThePortAsANumber) {
  std::ostringstream out;
  // The port must be written as a JSON number, not a quoted string.
  PrintListeningJson(out, "127.0.0.3", 41234);
  EXPECT_EQ(out.str(), "{\"event\":\"listening\",\"address\":\"127.0.0.3\",\"port\":41234}\n");
}

}  // namespace
}  // namespace tessaro::tools
