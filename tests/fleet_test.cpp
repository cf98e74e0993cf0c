// The fleet core in-process: files read once and shared, the runner's events and outcomes,
// probes and scans against stand-ins on loopback, and fake sockets where no stand-in can be.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "fleet/fleet_run.h"
#include "fleet/journal.h"
#include "fleet/json_text.h"
#include "fleet/report.h"
#include "fleet/run_progress.h"
#include "fleet/scan.h"
#include "fleet/send_rate.h"
#include "platform/sha256.h"
#include "support/camera_jobs.h"
#include "support/fakes.h"
#include "support/frames.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"

namespace tessaro::fleet {
namespace {

using testing::Fleet;
using testing::Sha256Of;

using testing::Job;

// Keeps what a run tells, in order, from whichever thread.
class RecordingObserver final : public FleetObserver {
 public:
  void Sending(std::size_t camera, std::uint64_t) override { Add(camera, "sending"); }
  void Pausing(std::size_t camera) override { Add(camera, "pause"); }
  // Add has released the lock before onFinished runs, so a hook may call Of without deadlocking.
  void Finished(std::size_t camera, const CameraRecord& record) override {
    Add(camera, OutcomeName(record.outcome));
    if (onFinished) onFinished(camera);
  }
  // The copy is taken under the lock, so it can be compared while run threads still add events. A
  // camera with no events yields an empty list, because operator[] inserts one.
  std::vector<std::string> Of(std::size_t camera) {
    std::lock_guard lock(m_mutex);
    return m_events[camera];
  }
  // It runs on whichever thread reported Finished, after that camera's outcome has been recorded.
  std::function<void(std::size_t)> onFinished;

 private:
  void Add(std::size_t camera, const std::string& event) {
    std::lock_guard lock(m_mutex);
    m_events[camera].push_back(event);
  }
  std::mutex m_mutex;
  std::map<std::size_t, std::vector<std::string>> m_events;
};

TEST(ImageStore, FileIsReadOnceSharedAndLetGoAfterItsLastCamera) {
  testing::TempDir dir;
  const auto bytes = testing::PatternBytes(100'000);
  const std::string path = dir.Write("R7Z42WR_fw.bin", bytes);
  // Three jobs name the same path, so the store holds the image until three Release calls have
  // been made.
  ImageStore images({Job("127.0.0.2", path), Job("127.0.0.3", path), Job("127.0.0.4", path)});
  testing::RecordingMessages messages;

  auto first = images.Acquire(path, messages);
  ASSERT_NE(first, nullptr);
  std::filesystem::remove(path);  // a second read would fail now
  // The file was removed after the first Acquire, so this pointer can only come from memory.
  auto second = images.Acquire(path, messages);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(first->Sha256(), Sha256Of(bytes));
  const auto payload = first->Payload(0x1F);
  // The prefix is the channel byte followed by 2 from the WR marker, and the payload length counts
  // those two bytes plus the 100 000 file bytes.
  EXPECT_EQ(payload.prefix, (std::array<std::uint8_t, 2>{0x1F, 2}));
  EXPECT_EQ(payload.length, bytes.size() + 2);

  // Once the test's own pointers are dropped, only the store keeps the image alive. It survives
  // two Releases and is freed at the third, one for each job.
  std::weak_ptr<const FileImage> held = first;
  first.reset();
  second.reset();
  images.Release(path);
  images.Release(path);
  EXPECT_FALSE(held.expired()) << "one camera still needs the file";
  images.Release(path);
  EXPECT_TRUE(held.expired());
}

TEST(ImageStore, RefusedFileTellsEveryCameraWhy) {
  testing::TempDir dir;
  const std::string missing = (dir.Path() / "R7Z42P_gone.bin").string();
  ImageStore images({Job("127.0.0.2", missing), Job("127.0.0.3", missing)});
  // Each camera that asks gets its own single Error naming the path, not only the first one.
  for (int camera = 0; camera < 2; ++camera) {
    testing::RecordingMessages messages;
    EXPECT_EQ(images.Acquire(missing, messages), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::Error);
    EXPECT_NE(messages.messages[0].text.find(missing), std::string::npos);
  }
}

// A file rewritten while the batch runs cannot reach two cameras in two versions: every camera
// gets the frame of the one read.
TEST(FleetRun, EveryCameraOfOneFileGetsTheSameFrameEvenIfTheFileChanges) {
  testing::TempDir dir;
  const auto bytes = testing::PatternBytes(200'000);
  const std::string path = dir.Write("R7Z42PS_fw.bin", bytes);
  Fleet fleet({testing::Serving(), testing::Serving(), testing::Serving()});
  std::vector<CameraJob> jobs;
  for (std::size_t i = 0; i < 3; ++i) jobs.push_back(Job(Fleet::Ip(i), path, "a"));
  UploadSettings settings{.port = static_cast<unsigned>(std::stoul(fleet.Port()))};
  RecordingObserver observer;
  // The run goes one camera at a time, and the file is rewritten to three bytes after each camera
  // finishes. The later cameras still receive the frame of the first read.
  observer.onFinished = [&](std::size_t) { dir.Write("R7Z42PS_fw.bin", {1, 2, 3}); };
  std::atomic<int> stops{0};

  const auto records = RunFleet(jobs, settings, FleetTask::Upload, 1, observer, stops);

  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(Fleet::Ip(i));
    // Channel text "a" gives byte 0x0A, and the PS marker gives model code 4.
    EXPECT_EQ(fleet.Report(i)->bytes, testing::ExpectedFrame(0x0A, 4, bytes));
    EXPECT_EQ(records[i].outcome, CameraOutcome::Delivered);
    EXPECT_EQ(records[i].fileSha256, Sha256Of(bytes));
    EXPECT_EQ(observer.Of(i), (std::vector<std::string>{"sending", "pause", "delivered"}));
  }
}

// Through the socket seam: cameras that never answer are told apart from a refused file, nothing
// is said to be sending to them, and no pause is spent on them.
TEST(FleetRun, FailedConnectsSendNothingAndRetryAsAsked) {
  testing::TempDir dir;
  const std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  std::atomic<int> sockets{0};
  UploadSettings settings{
      .retries = 2, .retryDelay = std::chrono::milliseconds(0), .makeSocket = [&] {
        ++sockets;
        return std::make_unique<testing::FakeStreamSocket>(
            testing::FakeSocketScript{.connectFails = true});
      }};
  const std::vector<CameraJob> jobs{Job("10.1.2.3", path), Job("10.1.2.4", path),
                                    Job("10.1.2.5", dir.Write("plain.bin", {1}))};
  RecordingObserver observer;
  std::atomic<int> stops{0};

  const auto records = RunFleet(jobs, settings, FleetTask::Upload, 2, observer, stops);

  EXPECT_EQ(records[0].outcome, CameraOutcome::ConnectFailed);
  EXPECT_EQ(records[0].attempts, 3);
  EXPECT_EQ(records[1].outcome, CameraOutcome::ConnectFailed);
  EXPECT_EQ(records[2].outcome, CameraOutcome::RefusedFile);
  EXPECT_EQ(records[2].attempts, 0);
  // A failed connect leaves only the outcome event, with no sending and no pause.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(observer.Of(i), (std::vector<std::string>{"connect-failed"}));
}

TEST(FleetRun, ProbeConnectsAndSendsNothing) {
  Fleet fleet({testing::ExpectingNothing(), testing::Absent()});
  // The probe never reads the file, so a path that does not exist still leads to Reachable.
  const std::vector<CameraJob> jobs{Job(Fleet::Ip(0), "R7Z42P_never-read.bin"),
                                    Job(Fleet::Ip(1), "R7Z42P_never-read.bin")};
  UploadSettings settings{.port = static_cast<unsigned>(std::stoul(fleet.Port()))};
  RecordingObserver observer;
  std::atomic<int> stops{0};

  const auto records = RunFleet(jobs, settings, FleetTask::Probe, 2, observer, stops);

  EXPECT_EQ(records[0].outcome, CameraOutcome::Reachable);
  ASSERT_TRUE(records[0].connectMilliseconds);
  EXPECT_GE(*records[0].connectMilliseconds, 0.0);
  EXPECT_EQ(records[1].outcome, CameraOutcome::ConnectFailed);
  const auto connection = fleet.Report(0);
  ASSERT_TRUE(connection) << "the probe never connected";
  EXPECT_TRUE(connection->bytes.empty());
}

TEST(FleetRun, DryRunBuildsEveryFrameAndConnectsToNothing) {
  testing::TempDir dir;
  const auto bytes = testing::PatternBytes(5000);
  const std::string path = dir.Write("R7Z42WRS_fw.bin", bytes);
  Fleet fleet({testing::ExpectingNothing(), testing::ExpectingNothing()});
  const UploadSettings settings{.port = static_cast<unsigned>(std::stoul(fleet.Port()))};
  // Channel text "20" gives byte 0x20, and the WRS marker gives code 3.
  const std::vector<CameraJob> jobs{Job("127.0.0.2", path, "20"),
                                    Job("127.0.0.3", dir.Write("plain.bin", {1}))};
  RecordingObserver observer;
  std::atomic<int> stops{0};

  const auto records = RunFleet(jobs, settings, FleetTask::DryRun, 2, observer, stops);

  EXPECT_EQ(records[0].outcome, CameraOutcome::DryRun);
  EXPECT_EQ(records[0].modelCode, 3u);
  EXPECT_EQ(records[0].channelByte, 0x20u);
  EXPECT_EQ(records[0].fileSha256, Sha256Of(bytes));
  // The frame is 7 bytes longer than the file.
  EXPECT_EQ(records[0].frameBytes, bytes.size() + 7);
  EXPECT_EQ(records[1].outcome, CameraOutcome::RefusedFile);
  EXPECT_FALSE(fleet.Report(0)) << "a dry run connected";
  EXPECT_FALSE(fleet.Report(1)) << "a dry run connected";
}

TEST(Scan, FindsExactlyTheListeningStandIns) {
  // Cameras on .3 and .6 of 127.0.0.2-127.0.0.9; nothing on the rest.
  Fleet fleet({testing::Absent(), testing::ExpectingNothing(), testing::Absent(), testing::Absent(),
               testing::ExpectingNothing()});
  const auto range = *ParseAddressRange("127.0.0.2-127.0.0.9");
  const UploadSettings settings{.port = static_cast<unsigned>(std::stoul(fleet.Port())),
                                .connectTimeout = SCAN_CONNECT_TIMEOUT};
  std::size_t reported = 0;

  // The callback keeps the last count reported. Eight addresses, .2 through .9, give a final count
  // of 8.
  const auto found =
      ScanRange(range, settings, [&](std::size_t done, std::size_t) { reported = done; });

  EXPECT_EQ(found, (std::vector<platform::Ipv4Address>{{127, 0, 0, 3}, {127, 0, 0, 6}}));
  EXPECT_EQ(reported, 8u);
}

TEST(Scan, RangeIsCheckedBeforeAnyConnect) {
  const std::pair<const char*, const char*> refused[] = {
      {"127.0.0.9-127.0.0.2", "the first address comes after the last"},
      {"127.0.0.0-127.0.16.0", "a scan takes at most 4096 addresses, not 4097"},
      {"223.255.255.250-224.0.0.3", "the range holds 224.0.0.0 is a multicast address"},
      {"0.0.0.0-0.0.0.9", "the range holds 0.0.0.0"},
      {"127.0.0.1", "expected FIRST-LAST"},
      {"127.0.0.1-127.0.0", "expected FIRST-LAST"},
  };
  for (const auto& [text, says] : refused) {
    const auto parsed = ParseAddressRange(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.Why().kind, platform::ProblemKind::Refused);
    // rfind with position 0 tests only for a prefix, so each reason must start with the quoted
    // text.
    EXPECT_EQ(parsed.Why().text.rfind(says, 0), 0u) << parsed.Why().text;
  }
  const auto whole = ParseAddressRange("127.0.0.0-127.0.15.255");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Count(), 4096u);
}

TEST(CameraList, FormattedBatchReadsBackAsTheSameList) {
  // The paths hold a comma, quotes and a leading space, which the batch format must carry through
  // unchanged.
  const std::vector<CameraJob> jobs{Job("127.0.0.2", "/site/R7Z42P_a.bin", "10"),
                                    Job("127.0.0.3", "/site/fw, \"new\"/R7Z42P_b.bin", "a"),
                                    Job("127.0.0.4", " /lead/space R7Z42P_.bin", "1")};
  const auto read = ParseBatch(FormatBatch(jobs), "");
  ASSERT_TRUE(read) << read.Why().text;
  const std::vector<CameraJob>* list = &*read;
  ASSERT_EQ(list->size(), jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ((*list)[i].ip, jobs[i].ip);
    EXPECT_EQ((*list)[i].channelText, jobs[i].channelText);
    EXPECT_EQ((*list)[i].path, jobs[i].path);
  }
}

// One camera's upload through sockets that refuse every connect, with recording sinks.
struct RefusedUpload {
  // settings is taken by value, so replacing makeSocket affects only this run. The store holds
  // just this one job.
  CameraRecord Run(const std::string& path, UploadSettings settings, const UploadEvents& events) {
    settings.makeSocket = [] {
      return std::make_unique<testing::FakeStreamSocket>(
          testing::FakeSocketScript{.connectFails = true});
    };
    engine::CUploadSocket socket(settings.makeSocket(), SocketOptionsFor(settings));
    ImageStore images({Job("10.1.2.3", path)});
    return UploadCamera(Job("10.1.2.3", path), settings, images, socket, progress, messages,
                        sleeper, events);
  }
  testing::RecordingProgress progress;
  testing::RecordingMessages messages;
  testing::RecordingSleeper sleeper;
};

// A further connect comes only after a wait that doubles, from --retry-delay up to 30 s, and a
// stop request ends the wait: a camera that is restarting is given time, and nothing is sent.
TEST(FleetRun, RetriesWaitLongerEachTimeAndAStopEndsTheWait) {
  testing::TempDir dir;
  const std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  const struct {
    const char* name;
    int retries;
    std::chrono::milliseconds first;
    std::vector<long long> waits;  // milliseconds before each further connect
  } cases[] = {
      {"one second, doubling", 3, std::chrono::milliseconds(1000), {1000, 2000, 4000}},
      {"capped at thirty seconds", 3, std::chrono::milliseconds(20000), {20000, 30000, 30000}},
      {"no wait asked", 2, std::chrono::milliseconds(0), {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefusedUpload upload;
    std::vector<long long> waits;
    // Attempt 1 has no wait before it. For each later attempt, the sleeper's pauses since the
    // previous attempt are summed and cleared, so a wait split into short steps counts as one
    // entry.
    const UploadEvents events{.connecting = [&](int attempt) {
      if (attempt == 1) return;
      long long waited = 0;
      for (const auto pause : upload.sleeper.pauses) waited += pause.count();
      upload.sleeper.pauses.clear();
      waits.push_back(waited);
    }};

    const CameraRecord record =
        upload.Run(path, {.retries = c.retries, .retryDelay = c.first}, events);

    EXPECT_EQ(record.outcome, CameraOutcome::ConnectFailed);
    EXPECT_EQ(record.attempts, c.retries + 1);
    EXPECT_EQ(waits, c.waits);
    // After the last failed connect nothing is left to wait for, so no pause is recorded.
    EXPECT_TRUE(upload.sleeper.pauses.empty()) << "no pause after the last failed connect";
  }

  // Stopped during the first wait: no further connect.
  RefusedUpload upload;
  bool stopped = false;
  // The first short pause marks the run stopped, and mayRetry then refuses, so one attempt and one
  // pause are all that remain.
  upload.sleeper.onSleep = [&] { stopped = true; };
  const CameraRecord record =
      upload.Run(path, {.retries = 5}, {.mayRetry = [&] { return !stopped; }});
  EXPECT_EQ(record.attempts, 1);
  EXPECT_EQ(upload.sleeper.pauses.size(), 1u) << "the wait goes in short steps and ends at a stop";
  EXPECT_EQ(record.detail.text, DetailText::CannotConnect) << DetailLine(record.detail);
}

// A canary that fails, or too many failures, halts the run: nobody after it is connected to, and
// the record says why.
TEST(FleetRun, ACanaryOrTheFailureLimitHaltsTheRun) {
  testing::TempDir dir;
  const std::string path = dir.Write("R7Z42P_fw.bin", testing::PatternBytes(1000));
  const struct {
    const char* name;
    std::vector<testing::Camera> cameras;
    RunRules rules;
    int parallel;
    std::vector<CameraOutcome> outcomes;
    const char* reason;
  } cases[] = {
      {"dead canary",
       {testing::Absent(), testing::ExpectingNothing(), testing::ExpectingNothing()},
       {.canary = 1},
       3,
       {CameraOutcome::ConnectFailed, CameraOutcome::NotStarted, CameraOutcome::NotStarted},
       "the canary 127.0.0.2 was not delivered (connect-failed)"},
      {"second failure",
       {testing::Absent(), testing::Absent(), testing::ExpectingNothing(),
        testing::ExpectingNothing()},
       {.maxFailed = 2},
       1,
       {CameraOutcome::ConnectFailed, CameraOutcome::ConnectFailed, CameraOutcome::NotStarted,
        CameraOutcome::NotStarted},
       "2 cameras failed, the most --max-failed allows"},
      {"canaries delivered",
       {testing::Serving(), testing::Serving()},
       {.canary = 1, .maxFailed = 1},
       2,
       {CameraOutcome::Delivered, CameraOutcome::Delivered},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fleet fleet(c.cameras);
    std::vector<CameraJob> jobs;
    for (std::size_t i = 0; i < c.cameras.size(); ++i) jobs.push_back(Job(Fleet::Ip(i), path));
    UploadSettings settings{.port = fleet.PortNumber()};
    RecordingObserver observer;
    // Journaled as the command line and the windows journal a batch.
    const std::string report = (dir.Path() / (std::string(c.name) + ".json")).string();
    auto begun = Journal::Begin(report, jobs);
    ASSERT_TRUE(begun) << begun.Why().text;
    const std::unique_ptr<Journal> journal = std::move(*begun);
    // The journaling observer passes each event to observer and also writes it to the journal.
    JournalingObserver journaling(observer, *journal);
    std::atomic<int> stops{0};
    std::optional<RunHalt> halted;

    const auto records = RunFleet(jobs, settings, FleetTask::Upload, c.parallel, journaling, stops,
                                  c.rules, &halted);
    // The journal is flushed before its file is read back, so every line written is on disk.
    ASSERT_TRUE(journal->Flush());
    std::vector<std::string> journaledHalts;
    std::ifstream lines(journal->Path());
    for (std::string line; std::getline(lines, line);) {
      // The non-throwing parse gives a non-object for a line that is not JSON, and is_object then
      // skips it.
      const Json event = Json::parse(line, nullptr, false);
      if (event.is_object() && event.value("event", "") == "halted")
        journaledHalts.push_back(event.value("reason", ""));
    }
    EXPECT_EQ(journaledHalts,
              c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});

    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(Fleet::Ip(i));
      EXPECT_EQ(records[i].outcome, c.outcomes[i]);
      if (c.cameras[i].role == testing::Camera::ExpectsNothing) {
        EXPECT_FALSE(fleet.Report(i));
      }
      if (c.outcomes[i] == CameraOutcome::NotStarted) {
        // A camera that never started carries the halt reason after "not started: ".
        EXPECT_EQ(DetailLine(records[i].detail), std::string("not started: ") + c.reason);
      }
    }
    ASSERT_EQ(halted.has_value(), c.reason != nullptr);
    if (halted) {
      EXPECT_EQ(halted->reason, c.reason);
    }
  }
}

TEST(FleetRun, FailureLimitsReadAsCountsOrPercentages) {
  const struct {
    const char* text;
    std::size_t total;
    std::optional<std::size_t> limit;
  } cases[] = {
      {"2", 10, 2},
      {"10%", 40, 4},
      {"10%", 5, 1},
      {"100%", 7, 7},
      {"1%", 1000, 10},
      {"0", 10, std::nullopt},
      {"0%", 10, std::nullopt},
      {"101%", 10, std::nullopt},
      {"-1", 10, std::nullopt},
      {"x", 10, std::nullopt},
      {"", 10, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseFailureLimit(c.text, c.total), c.limit) << c.text << " of " << c.total;
}

// The report is written entry by entry, straight to text: it must read as the JSON library
// would print the same document, whatever the text holds.
TEST(Report, TextIsExactlyWhatTheJsonLibraryPrints) {
  CameraRecord odd;
  // The path holds a quote, a backslash, a tab, a control byte and a byte that is not UTF-8, and
  // the detail holds a broken UTF-8 pair and a newline. The text must still match the library's
  // own dump.
  odd.job = Job("10.1.2.3", "/fw/\"quoted\"\\back\tslash\x01\xff_R7Z42P.bin", "1\x7f");
  odd.outcome = CameraOutcome::Lost;
  odd.detail = Said(DetailKind::Error, "\xc3\x28 line\nbreak");
  odd.message = "Network connection is closed.";
  odd.attempts = 2;
  odd.throughputMBps = 12.3456789;
  odd.bytesAcknowledged = 393221;
  odd.frameBytes = 400007;
  CameraRecord probe;
  probe.job = Job("10.1.2.4", "");
  probe.outcome = CameraOutcome::Reachable;
  probe.connectMilliseconds = 0.25;
  probe.attempts = 1;
  CameraRecord never;
  never.job = Job("10.1.2.5", "/fw/R7Z42P.bin");
  const auto now = std::chrono::system_clock::now();

  for (const auto& records :
       {std::vector<CameraRecord>{odd, probe, never}, std::vector<CameraRecord>{}}) {
    // The same check runs on the full list and on an empty one, with the optional trailing fields
    // filled in.
    const std::string text = ReportJson(records, now, now, "/r/\xfe.json", "halted", now);
    const Json parsed = Json::parse(text);
    EXPECT_EQ(parsed.dump(2) + "\n", text);
    EXPECT_EQ(parsed["cameras"].size(), records.size());
  }
  const Json entry = Json::parse(ReportJson({odd}, now, now)).at("cameras").at(0);
  // The file field gives back the exact bytes of the path, even those that are not UTF-8.
  EXPECT_EQ(GetText(entry, "file"), odd.job.path) << "the exact bytes come back";
  // Throughput is kept to three decimals: 12.3456789 becomes 12.346.
  EXPECT_EQ(entry["throughputMBps"], 12.346);
}

// The cap holds over a run whatever the writers ask for: on a clock of its own, 2 000 bytes at
// 1 000 bytes a second take 1.9 s (the bucket starts with one quantum), and a writer that waited
// leaves no credit behind for a burst.
TEST(SendRate, WritesWaitForTheirShareOfTheCap) {
  SendRate::Clock::time_point now{};
  std::vector<double> waits;
  // Time is simulated: the sleeper moves now forward by each wait, so no real time passes.
  SendRate rate(
      1000, [&] { return now; },
      [&](SendRate::Clock::duration wait) {
        waits.push_back(std::chrono::duration<double>(wait).count());
        now += wait;
      });
  // At 1000 bytes a second the quantum is 100 bytes, a tenth of a second's worth.
  EXPECT_EQ(rate.Quantum(), 100u);
  // The first 100 bytes go at once and the other 19 writes each wait 0.1 s, so the total comes to
  // 1.9 s.
  for (int i = 0; i < 20; ++i) rate.Take(100);
  EXPECT_NEAR(std::chrono::duration<double>(now.time_since_epoch()).count(), 1.9, 1e-6);
  // Idle for a minute: still only one quantum may go without waiting.
  now += std::chrono::minutes(1);
  waits.clear();
  rate.Take(100);
  rate.Take(100);
  // Credit after an idle spell stays capped at one quantum: the first write goes at once, and the
  // second waits 0.1 s.
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_NEAR(waits[0], 0.1, 1e-6);
}

TEST(SendRate, RatesReadAsBytesWithPowersOf1024) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {{"1000", 1000},        {"500k", 512000},      {"2M", 2097152},
               {"1.5M", 1572864},     {"1G", 1073741824ull}, {"0", std::nullopt},
               {"-5k", std::nullopt}, {"5x", std::nullopt},  {"", std::nullopt},
               {"nan", std::nullopt}, {"inf", std::nullopt}, {"k", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseRate(c.text), c.bytes) << c.text;
}

// Where a run stands: cameras done, bytes out of the frames known (and of those to come, at the
// same size), the rate since the first frame and the time left at that rate.
TEST(RunProgress, CountsCamerasBytesRateAndTimeLeft) {
  RunProgress progress(4);
  const RunProgress::Clock::time_point start{};
  EXPECT_EQ(ProgressLine(progress.At(start)), "0/4 cameras done, 0.0 of 0.0 MB");
  progress.Sending(0, 2'000'000, start);
  // Positions are shares out of 100 of the frame: 100 on camera 0 counts its full 2 000 000 bytes,
  // and 50 on camera 1 counts 1 000 000.
  progress.Position(0, 100);
  progress.Finished(0);
  progress.Sending(1, 2'000'000, start + std::chrono::seconds(1));
  progress.Position(1, 50);
  progress.Position(1, 0);  // the bar's end after the pause: no step back
  // Camera 2 counts as done but adds no frame. Camera 3 has not started, so it is the one still to
  // come.
  progress.Finished(2);     // never sent: a refused connect

  const auto snapshot = progress.At(start + std::chrono::seconds(2));

  EXPECT_EQ(snapshot.done, 2u);
  EXPECT_EQ(snapshot.bytesSent, 3'000'000u);
  // The two known frames make 4 000 000 bytes. Camera 3 is assumed to be the same size, which adds
  // 2 000 000 for a total of 6 000 000.
  EXPECT_EQ(snapshot.bytesTotal, 6'000'000u) << "two frames known, one to come at their size";
  ASSERT_TRUE(snapshot.bytesPerSecond);
  // 3 000 000 bytes in the 2 s since the first frame gives 1 500 000 bytes a second, and the 3 000
  // 000 bytes left then take 2 s.
  EXPECT_DOUBLE_EQ(*snapshot.bytesPerSecond, 1'500'000.0);
  EXPECT_EQ(snapshot.left, std::chrono::seconds(2));
  EXPECT_EQ(ProgressLine(snapshot), "2/4 cameras done, 3.0 of 6.0 MB, 1.5 MB/s, about 0:02 left");
}

}  // namespace
}  // namespace tessaro::fleet
