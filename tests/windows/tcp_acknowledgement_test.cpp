// The acknowledged count from Winsock's TCP_INFO_v0, with made-up readings: wine answers no
// SIO_TCP_INFO, so the arithmetic is tested here on every system.

#include "platform/tcp_acknowledgement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaro::platform {
namespace {

constexpr std::uint64_t kFrame = 100'007;

TcpReading Up(std::uint64_t out, std::uint64_t retransmitted, std::uint64_t inFlight,
              std::uint64_t window = 65'535) {
  return {.bytesOut = out,
          .bytesRetransmitted = retransmitted,
          .bytesInFlight = inFlight,
          .sendWindow = window,
          .synchronized = true};
}

TcpReading Reset(std::uint64_t out, std::uint64_t retransmitted, std::uint64_t inFlight) {
  TcpReading reading = Up(out, retransmitted, inFlight, 0);
  reading.synchronized = false;
  return reading;
}

struct SingleReading {
  std::string name;
  TcpReading reading;
  std::uint64_t acknowledgedInTruth;  // what the camera's TCP really acknowledged
  bool delivered;                     // whether the count must reach the frame
};

// Each row reads the one reading under both meanings of BytesOut where that matters.
const std::vector<SingleReading>& SingleReadings() {
  static const std::vector<SingleReading> rows = {
      {"clean, nothing retransmitted", Up(kFrame, 0, 0), kFrame, true},
      {"clean, retransmissions counted in BytesOut", Up(kFrame + 3000, 3000, 0), kFrame, true},
      {"clean, retransmissions not counted in BytesOut", Up(kFrame, 3000, 0), kFrame, true},
      {"tail in flight, nothing retransmitted", Up(kFrame, 0, 8000), kFrame - 8000, false},
      {"tail in flight, retransmissions counted", Up(kFrame + 3000, 3000, 8000), kFrame - 8000,
       false},
      {"tail in flight, retransmissions not counted", Up(kFrame, 3000, 8000), kFrame - 8000, false},
      // Retransmissions pushed BytesOut past the frame while its tail never left: the camera's
      // window is shut, so the tail waits in the send buffer with nothing in flight.
      {"camera stopped reading, retransmissions counted", Up(kFrame + 2000, 6000, 0, 0),
       kFrame - 4000, false},
      {"camera stopped reading, retransmissions not counted", Up(kFrame - 4000, 6000, 0, 0),
       kFrame - 4000, false},
      {"window too small for what might still wait", Up(kFrame + 2000, 6000, 0, 1000),
       kFrame - 4000, false},
      {"part of the frame not sent yet", Up(kFrame - 9000, 0, 0), kFrame - 9000, false},
      {"reset with the tail unacknowledged", Reset(kFrame, 0, 0), 0, false},
  };
  return rows;
}

TEST(TcpAcknowledgement, CountNeverOverstatesAndReachesTheFrameOnlyWhenDelivered) {
  for (const SingleReading& row : SingleReadings()) {
    SCOPED_TRACE(row.name);
    TcpAcknowledgement count;
    count.Start(Up(0, 0, 0));
    const std::optional<std::uint64_t> acknowledged = count.Update(row.reading, kFrame);
    if (!row.reading.synchronized) {
      EXPECT_EQ(acknowledged, std::nullopt);  // no reading made before the reset
      continue;
    }
    ASSERT_TRUE(acknowledged.has_value());
    EXPECT_LE(*acknowledged, row.acknowledgedInTruth);
    EXPECT_EQ(*acknowledged == kFrame, row.delivered);
    EXPECT_EQ(IsWhollyAcknowledged(row.reading, {}, kFrame), row.delivered);
  }
}

TEST(TcpAcknowledgement, CountsFromTheConnectNotFromTheHandshake) {
  TcpAcknowledgement count;
  count.Start(Up(1, 1, 0));
  EXPECT_EQ(count.Update(Up(kFrame + 1, 1, 0), kFrame), kFrame);
  TcpAcknowledgement lossy;
  lossy.Start(Up(1, 1, 0));
  EXPECT_EQ(lossy.Update(Up(kFrame + 1, 1, 500), kFrame), kFrame - 500);
}

TEST(TcpAcknowledgement, AResetAtAnyPointKeepsTheCountMadeBeforeIt) {
  // A clean upload with a retransmission, read four times as it goes; a reset may come before
  // any of the readings.
  const std::vector<TcpReading> clean = {Up(40'000, 0, 30'000), Up(80'000, 1000, 20'000),
                                         Up(kFrame + 1000, 1000, 5000), Up(kFrame + 1000, 1000, 0)};
  const std::vector<std::uint64_t> written = {50'000, 90'000, kFrame, kFrame};
  for (std::size_t resetAt = 0; resetAt <= clean.size(); ++resetAt) {
    SCOPED_TRACE("reset before reading " + std::to_string(resetAt));
    TcpAcknowledgement count;
    count.Start(Up(0, 0, 0));
    std::optional<std::uint64_t> last;
    std::optional<std::uint64_t> beforeReset;
    for (std::size_t i = 0; i < clean.size(); ++i) {
      TcpReading reading = clean[i];
      if (i >= resetAt) {
        // What a reset connection reports is not relied on: here it claims nothing in flight.
        reading.synchronized = false;
        reading.bytesInFlight = 0;
      }
      const std::optional<std::uint64_t> now = count.Update(reading, written[i]);
      if (last) {
        EXPECT_GE(now.value_or(0), *last);  // never decreases
      }
      if (i < resetAt) beforeReset = now;
      last = now;
    }
    EXPECT_EQ(last, beforeReset);
    EXPECT_EQ(last == kFrame, resetAt == clean.size());
  }
}

TEST(TcpAcknowledgement, AFailedReadingKeepsTheLastCountAndNoneMeansUnknown) {
  TcpAcknowledgement count;
  count.Start(Up(0, 0, 0));
  EXPECT_EQ(count.Update(std::nullopt, kFrame), std::nullopt);  // the system cannot tell
  EXPECT_EQ(count.Update(Up(kFrame, 0, 7), kFrame), kFrame - 7);
  EXPECT_EQ(count.Update(std::nullopt, kFrame), kFrame - 7);
}

}  // namespace
}  // namespace tessaro::platform
