/*
 * Drives RunLoadSequence against a scripted fake socket while recording progress positions,
 * warnings and sleeps, and checks the order it keeps. It validates the channel, connects, builds
 * or takes the frame, sends it in chunks, optionally waits for the camera's TCP acknowledgements,
 * pauses with the bar where it ended, then resets the bar to zero and closes. LoadOutcome reports
 * each stage separately, so a test can tell apart a refused channel, a failed connect, a refused
 * file, and a lost or unconfirmed delivery.
 */
#include "engine/load_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/frames.h"
#include "support/load_request.h"
#include "support/temp_dir.h"

namespace tessaro::engine {
namespace {

using platform::MessageKind;
using testing::FakeStreamSocket;
using testing::Message;

// Each test gets a fresh temporary folder and a socket over a fake built from the empty script;
// the recorders are plain members that a test reads after Run returns.
class LoadSequence : public ::testing::Test {
 protected:
  // CUploadSocket takes ownership of the fake, so fake is kept as a raw pointer for inspecting
  // what was connected, written and closed; it is valid only while socket holds that fake.
  LoadSequence() {
    auto owned = std::make_unique<FakeStreamSocket>(script);
    fake = owned.get();
    socket = std::make_unique<CUploadSocket>(std::move(owned));
  }
  // Replaces both fake and socket, so each loop iteration that calls it starts with nothing
  // written and zero creates; the recorders are not reset here, which is why some tests clear them
  // by hand.
  void UseScript(FakeStreamSocket::Script newScript) {
    auto owned = std::make_unique<FakeStreamSocket>(newScript);
    fake = owned.get();
    socket = std::make_unique<CUploadSocket>(std::move(owned));
  }
  // Every run shares the one socket and the same progress, message and sleeper recorders, so two
  // Runs in one test accumulate into the same vectors.
  LoadOutcome Run(const LoadRequest& request, const LoadOptions& options = {}) {
    return RunLoadSequence(request, *socket, progress, messages, sleeper, options);
  }
  static LoadRequest Request(std::string channel, std::string path) {
    return testing::LoadRequestFor(std::move(path), std::move(channel));
  }

  testing::TempDir dir;
  FakeStreamSocket::Script script;
  FakeStreamSocket* fake = nullptr;
  std::unique_ptr<CUploadSocket> socket;
  testing::RecordingProgress progress;
  testing::RecordingMessages messages;
  testing::RecordingSleeper sleeper;
};

TEST_F(LoadSequence, ConnectsSendsThenPausesWithTheBarAt100BeforeResettingAndClosing) {
  auto file = testing::PatternBytes(1000);
  std::string path = dir.Write("R7Z42WRS_fw.bin", file);
  // Runs at the moment of the pause, which checks that the socket is still open and the bar
  // already at 100 when the sleeper is called, not after closing.
  sleeper.onSleep = [&] {
    EXPECT_TRUE(fake->open) << "closed before the pause";
    EXPECT_EQ(progress.positions.back(), 100);
  };

  LoadOutcome outcome = Run(Request("10", path));

  EXPECT_EQ(sleeper.pauses,
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)}));
  // No intermediate percentage appears between the starting 0 and the 100, and the final 0 comes
  // after the pause.
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 100, 0}));
  EXPECT_FALSE(fake->open);
  // The frame is the file plus 7 bytes. Byte 5 carries the channel text "10" read as hexadecimal,
  // 0x10, and byte 6 holds the value this test expects for this file name.
  EXPECT_EQ(fake->connectedTo.second, 8399);
  ASSERT_EQ(fake->written.size(), file.size() + 7);
  EXPECT_EQ(fake->written[5], 0x10);
  EXPECT_EQ(fake->written[6], 3);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(outcome.connect, ConnectResult::Connected);
  EXPECT_EQ(outcome.image, BuildResult::Built);
  EXPECT_EQ(outcome.transfer, TransferResult::Complete);
}

// A fleet hands over its payload in two pieces, the file's bytes shared between cameras: exactly
// those bytes are sent, in the dialog's chunks, and the file, gone by now, is not read again.
TEST_F(LoadSequence, PrebuiltPayloadIsSentAsItIsWithoutReadingTheFile) {
  auto file = testing::PatternBytes(2 * UPLOAD_CHUNK_SIZE + 7);
  std::string path = dir.Write("R7Z42WR_fw.bin", file);
  // length counts the file plus the 2 prefix bytes. Deleting the file before Run shows that the
  // payload's bytes are sent without reading the disk.
  const PayloadView payload{.prefix = {0x10, 2},
                            .fileBytes = file.data(),
                            .length = static_cast<std::uint32_t>(file.size() + 2)};
  std::filesystem::remove(path);

  LoadOutcome outcome = Run(Request("10", path), {.prebuiltPayload = &payload});

  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(outcome.transfer, TransferResult::Complete);
  EXPECT_EQ(fake->written, testing::ExpectedFrame(0x10, 2, file));
  // Percentages truncate: a first chunk just short of half the total shows 49, and the second, a
  // few bytes short of the end, shows 99 before the final 100.
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 49, 99, 100, 0}));
}

// Nothing went out to a camera that never answered: a fleet moves on at once, the dialog pauses.
TEST_F(LoadSequence, OnlyTheDialogPausesAfterAFailedConnect) {
  std::string path = dir.Write("R7Z42WR_fw.bin", testing::PatternBytes(100));
  // connectFails makes the fake refuse the connection. pauseAfterFailedConnect set to false skips
  // both the sleep and the pausing callback, while the default keeps them.
  UseScript({.connectFails = true});
  int pausing = 0;
  Run(Request("1", path), {.pauseAfterFailedConnect = false, .pausing = [&] { ++pausing; }});
  EXPECT_TRUE(sleeper.pauses.empty());
  EXPECT_EQ(pausing, 0);

  Run(Request("1", path), {.pausing = [&] { ++pausing; }});
  // Only the second run slept, since the recorders carry over from the first.
  EXPECT_EQ(sleeper.pauses, (std::vector<std::chrono::milliseconds>{LOAD_END_PAUSE}));
  EXPECT_EQ(pausing, 1);
}

TEST_F(LoadSequence, FormatsTheAddressFieldZeroLeftmostWithoutLeadingZeros) {
  LoadRequest request = Request("1", "no marker");
  request.address = {192, 168, 0, 20};  // handed to the fake only: nothing is connected
  EXPECT_EQ(Run(request).cameraAddress, "192.168.0.20");
  EXPECT_EQ(fake->connectedTo.first, (platform::Ipv4Address{192, 168, 0, 20}));
}

TEST_F(LoadSequence, ChannelTextTravelsAsItsHexadecimalLowByte) {
  std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(4));
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"9", 0x09}, {"10", 0x10}, {"32", 0x32}, {"1F0", 0xF0}, {"-1", 0xFF}};
  for (auto [text, byte] : cases) {
    SCOPED_TRACE(text);
    UseScript({});
    Run(Request(text, path));
    ASSERT_GT(fake->written.size(), 5u);
    EXPECT_EQ(fake->written[5], byte);
  }
}

TEST_F(LoadSequence, ChannelFromWhichNothingConvertsIsRefusedBeforeConnecting) {
  std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(4));
  // Neither string converts to anything, so the run stops before creating a socket and leaves
  // connect unset, with only the starting 0 on the bar.
  for (const char* text : {"", "zz"}) {
    SCOPED_TRACE(text);
    UseScript({});
    messages.messages.clear();
    progress.positions.clear();
    LoadOutcome outcome = Run(Request(text, path));
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{{MessageKind::Warning, "Please select Channel!!"}}));
    EXPECT_EQ(fake->creates, 0);
    EXPECT_TRUE(fake->written.empty());
    EXPECT_EQ(progress.positions, (std::vector<int>{0}));
    EXPECT_FALSE(outcome.channelAccepted);
    EXPECT_FALSE(outcome.connect.has_value());
  }
}

TEST_F(LoadSequence, RefusedFileStillOpensTheConnectionSendsNothingAndEndsNormally) {
  // No file exists at this path, so the image is refused only after the connection is made; the
  // run still closes once and pauses once, as a normal end does.
  LoadOutcome outcome = Run(Request("1", (dir.Path() / "plain.bin").string()));
  EXPECT_EQ(messages.messages,
            (std::vector<Message>{{MessageKind::Warning, "Please select Camera Firmware!!"}}));
  EXPECT_EQ(fake->creates, 1);
  EXPECT_TRUE(fake->written.empty());
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(sleeper.pauses.size(), 1u);
  EXPECT_EQ(progress.positions, (std::vector<int>{0}));
  EXPECT_EQ(outcome.image, BuildResult::Refused);
  EXPECT_EQ(outcome.transfer, TransferResult::NotAttempted);
}

TEST_F(LoadSequence, FailedConnectShowsNothingAndTheBarStaysAtZero) {
  UseScript({.connectFails = true});
  std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(100));
  LoadOutcome outcome = Run(Request("1", path));
  EXPECT_TRUE(messages.messages.empty());
  // A failed connect reports 0 at the start and 0 at the end, and counts as a failed transfer even
  // though nothing was written.
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 0}));
  EXPECT_EQ(outcome.connect, ConnectResult::ConnectFailed);
  EXPECT_EQ(outcome.transfer, TransferResult::Failed);
}

TEST_F(LoadSequence, LostConnectionKeepsItsPercentageThroughThePause) {
  // The fake's sends fail after 5 + 2 × 49152 bytes. About 98304 of the 200000 file bytes,
  // truncated, gives the 49 the bar holds through the pause; it returns to 0 only after the pause.
  UseScript({.failSendAfterBytes = 5 + 49152 * 2});
  std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(200000));
  sleeper.onSleep = [&] { EXPECT_EQ(progress.positions.back(), 49); };
  LoadOutcome outcome = Run(Request("1", path));
  EXPECT_EQ(messages.messages,
            (std::vector<Message>{{MessageKind::Warning, "Network connection is closed."}}));
  EXPECT_EQ(progress.positions.back(), 0);
  EXPECT_EQ(outcome.transfer, TransferResult::Failed);
}

// ---- After the last write: what the camera's TCP acknowledged ----

struct DeliveryCase {
  const char* name;
  FakeStreamSocket::Script script;  // with a 100-byte file the frame is 107 bytes
  bool waitForAcknowledgement;
  Delivery delivery;
  // Frame length less the last acknowledged count: 107 − 100 = 7 when acknowledgements stop at
  // 100.
  std::uint64_t unacknowledged;
  bool warned;  // "Network connection is closed."
  // Counts every sleep: the acknowledgement polls plus the closing pause.
  std::size_t pauses;
};

// Makes gtest print the case's name instead of a byte dump of the struct.
void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }

// Reuses the LoadSequence fixture, so each row runs against the same fake socket and recorders.
class Deliveries : public LoadSequence, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Deliveries, OnlyAFrameTheCameraAcknowledgedCountsAsDelivered) {
  const DeliveryCase& c = GetParam();
  UseScript(c.script);
  std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(100));
  // The short stall timeout and poll interval keep the waiting rows fast; they matter only when
  // waitForAcknowledgement is true.
  const LoadOptions options{.waitForAcknowledgement = c.waitForAcknowledgement,
                            .stallTimeout = std::chrono::milliseconds(200),
                            .pollInterval = std::chrono::milliseconds(50)};

  LoadOutcome outcome = Run(Request("1", path), options);

  EXPECT_EQ(outcome.delivery.delivery, c.delivery);
  EXPECT_EQ(outcome.delivery.unacknowledgedBytes, c.unacknowledged);
  EXPECT_EQ(outcome.transfer, c.warned ? TransferResult::Failed : TransferResult::Complete);
  const std::vector<Message> warning{{MessageKind::Warning, "Network connection is closed."}};
  EXPECT_EQ(messages.messages, c.warned ? warning : std::vector<Message>());
  EXPECT_EQ(sleeper.pauses.size(), c.pauses);
  // However much polling happened, the 2000 ms end pause is the last sleep recorded.
  EXPECT_EQ(sleeper.pauses.back(), std::chrono::milliseconds(2000));  // the pause comes last
  if (c.pauses > 1) {
    EXPECT_EQ(sleeper.pauses.front(), std::chrono::milliseconds(1));  // looks again soon
  }
  EXPECT_EQ(progress.positions.back(), 0);
  EXPECT_FALSE(fake->open);
}

// In the waiting row, the first count is read without sleeping and the next three after 1, 2 and 4
// ms, so three polls plus the end pause make 4. In the stall row, nine sleeps plus the end pause
// make 10. A reset after everything was acknowledged stays Confirmed, but with 7 bytes outstanding
// it is Lost and warned. An unknown count leaves 0 unacknowledged and no warning.
INSTANTIATE_TEST_SUITE_P(
    Table, Deliveries,
    ::testing::Values(
        DeliveryCase{"AllAcknowledged", {}, false, Delivery::Confirmed, 0, false, 1},
        DeliveryCase{"ResetAfterAllAcknowledged",
                     {.failsAfterWriting = true},
                     false,
                     Delivery::Confirmed,
                     0,
                     false,
                     1},
        DeliveryCase{"ResetWithBytesUnacknowledged",
                     {.acknowledged = {100}, .failsAfterWriting = true},
                     false,
                     Delivery::Lost,
                     7,
                     true,
                     1},
        // The dialog's pause is all it waits: still up, not yet acknowledged, nothing to say.
        DeliveryCase{"DialogDoesNotWaitOn",
                     {.acknowledged = {100}},
                     false,
                     Delivery::Unconfirmed,
                     7,
                     false,
                     1},
        DeliveryCase{"CommandLineWaitsForTheLastAcknowledgement",
                     {.acknowledged = {50, 90, 100, 107}},
                     true,
                     Delivery::Confirmed,
                     0,
                     false,
                     4},
        // 200 ms without an acknowledgement, polled after 1, 2, 4 ... ms, then every 50 ms:
        // 100 arrives at 1 ms, then 2+4+8+16+32+50+50+50 ms pass in silence.
        DeliveryCase{"CommandLineGivesUpAfterTheStallTimeout",
                     {.acknowledged = {80, 100}},
                     true,
                     Delivery::Unconfirmed,
                     7,
                     false,
                     10},
        DeliveryCase{"SystemCannotTell",
                     {.unknownAcknowledged = true, .failsAfterWriting = true},
                     true,
                     Delivery::Unknown,
                     0,
                     false,
                     1}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessaro::engine
