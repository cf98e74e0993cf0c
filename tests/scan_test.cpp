// A scan short of sockets: every address ends up answered, not answered or not tried, and a scan
// that can have at least one socket at a time still tries them all.

#include "fleet/scan.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace tessaro::fleet {
namespace {

constexpr const char* kOutOfDescriptors = "Too many open files";

// The descriptors a fake system has for sockets: at most `atOnce` open at a time and `inAll` ever
// made. While at most `atOnce` can be open, the sockets that are wait in their connect until one
// has been refused, so that the scan meets the limit however its threads are scheduled.
class Descriptors {
 public:
  Descriptors(int atOnce, int inAll) : m_atOnce(atOnce), m_inAll(inAll) {}

  bool Take() {
    std::lock_guard lock(m_mutex);
    if (m_open == m_atOnce || m_made == m_inAll) {
      m_refused = true;
      m_changed.notify_all();
      return false;
    }
    ++m_open;
    ++m_made;
    return true;
  }
  void Give() {
    std::lock_guard lock(m_mutex);
    --m_open;
  }
  void WaitForARefusal() {
    if (m_atOnce == kUnlimited) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_refused; });
  }
  void Connected(const platform::Ipv4Address& address) {
    std::lock_guard lock(m_mutex);
    m_connects.push_back(address);
  }
  std::vector<platform::Ipv4Address> Connects() {
    std::lock_guard lock(m_mutex);
    return m_connects;
  }

  static constexpr int kUnlimited = -1;

 private:
  const int m_atOnce, m_inAll;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_open = 0, m_made = 0;
  bool m_refused = false;
  std::vector<platform::Ipv4Address> m_connects;
};

// A socket of that system; the addresses in `answering` take the connection.
class CountedSocket final : public platform::StreamSocket {
 public:
  CountedSocket(Descriptors& descriptors, const std::set<platform::Ipv4Address>& answering)
      : m_descriptors(descriptors), m_answering(answering) {}
  ~CountedSocket() override { Close(); }

  bool Create() override {
    Close();
    m_open = m_descriptors.Take();
    return m_open;
  }
  bool SetSendBufferSize(int) override { return true; }
  bool SetSendTimeout(std::chrono::milliseconds) override { return true; }
  bool SetReceiveTimeout(std::chrono::milliseconds) override { return true; }
  bool Connect(const platform::Ipv4Address& address, std::uint16_t,
               std::chrono::milliseconds) override {
    m_descriptors.WaitForARefusal();
    m_descriptors.Connected(address);
    return m_answering.contains(address);
  }
  long long Send(const std::uint8_t*, std::size_t) override { return -1; }
  std::optional<std::uint64_t> AcknowledgedBytes() const override { return std::nullopt; }
  bool HasFailed() const override { return false; }
  void Interrupt() override {}
  void Close() override {
    if (m_open) m_descriptors.Give();
    m_open = false;
  }
  bool IsOpen() const override { return m_open; }
  std::string LastError() const override { return kOutOfDescriptors; }

 private:
  Descriptors& m_descriptors;
  const std::set<platform::Ipv4Address>& m_answering;
  bool m_open = false;
};

struct ShortCase {
  const char* name;
  int atOnce;
  int inAll;
  std::size_t notTried;  // of the 100 addresses
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }

class ScanShortOfSockets : public ::testing::TestWithParam<ShortCase> {};

// 127.0.1.1-127.0.1.100, more addresses than the scan's workers; every third one answers.
TEST_P(ScanShortOfSockets, EveryAddressIsAnsweredNotAnsweredOrNotTried) {
  const ShortCase& c = GetParam();
  const auto range = *ParseAddressRange("127.0.1.1-127.0.1.100");
  std::set<platform::Ipv4Address> answering;
  for (std::size_t i = 0; i < range.Count(); i += 3) answering.insert(range.At(i));
  Descriptors descriptors(c.atOnce, c.inAll);
  const UploadSettings settings{
      .makeSocket = [&] { return std::make_unique<CountedSocket>(descriptors, answering); }};
  std::size_t lastDone = 0;

  const ScanResult scan = ScanAddresses(
      range, settings, [&](std::size_t done, std::size_t) { lastDone = std::max(lastDone, done); });

  const std::vector<platform::Ipv4Address> connects = descriptors.Connects();
  const std::set<platform::Ipv4Address> tried(connects.begin(), connects.end());
  EXPECT_EQ(tried.size(), connects.size()) << "an address was tried twice";
  ASSERT_EQ(scan.answers.size(), range.Count());
  for (std::size_t i = 0; i < range.Count(); ++i) {
    const platform::Ipv4Address address = range.At(i);
    const ScanAnswer expected = !tried.contains(address)      ? ScanAnswer::NotTried
                                : answering.contains(address) ? ScanAnswer::Answered
                                                              : ScanAnswer::NoAnswer;
    EXPECT_EQ(scan.answers[i], expected) << platform::FormatDottedQuad(address);
  }
  EXPECT_EQ(scan.Count(ScanAnswer::NotTried), c.notTried);
  EXPECT_EQ(scan.notTriedReason, c.notTried > 0 ? kOutOfDescriptors : "");
  EXPECT_EQ(lastDone, range.Count()) << "the progress did not reach the end";
}

constexpr int kUnlimited = Descriptors::kUnlimited;

INSTANTIATE_TEST_SUITE_P(
    Table, ScanShortOfSockets,
    ::testing::Values(ShortCase{"Plenty", kUnlimited, kUnlimited, 0},
                      // Fewer sockets at once than workers: the scan narrows and tries them all.
                      ShortCase{"FiveAtOnce", 5, kUnlimited, 0},
                      ShortCase{"OneAtOnce", 1, kUnlimited, 0},
                      // No socket at all, or none after some: the rest are not tried.
                      ShortCase{"None", kUnlimited, 0, 100},
                      ShortCase{"RunOutAfterThirty", kUnlimited, 30, 70}),
    [](const auto& row) { return std::string(row.param.name); });

// Each scan thread takes a stack of address space; a child whose address space ends a few stacks
// from where it stands cannot have all 64. The scan goes on with the threads it has.
TEST(Scan, ThreadsTheSystemWillNotGiveAreWorkersFewer) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own memory leaves no address-space limit to set";
#endif
  auto scanWithFewThreads = [] {
    const auto range = *ParseAddressRange("127.0.1.1-127.0.1.100");
    Descriptors descriptors(Descriptors::kUnlimited, Descriptors::kUnlimited);
    const std::set<platform::Ipv4Address> answering{range.At(7)};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    const UploadSettings settings{.makeSocket = [&]() -> std::unique_ptr<platform::StreamSocket> {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      return std::make_unique<CountedSocket>(descriptors, answering);
    }};
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto room = static_cast<rlim_t>(
        pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (40u << 20));
    const rlimit addressSpace{room, room};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &addressSpace) != 0) std::_Exit(3);

    const ScanResult scan = ScanAddresses(range, settings);

    const bool whole = scan.Count(ScanAnswer::Answered) == 1 &&
                       scan.Count(ScanAnswer::NoAnswer) == range.Count() - 1 &&
                       descriptors.Connects().size() == range.Count();
    if (!whole || threads.size() >= SCAN_PARALLEL)
      std::fprintf(stderr, "%zu threads, %zu connects\n", threads.size(),
                   descriptors.Connects().size());
    std::_Exit(whole && threads.size() < SCAN_PARALLEL ? 0 : 1);
  };
  EXPECT_EXIT(scanWithFewThreads(), ::testing::ExitedWithCode(0), "");
}

TEST(Scan, ResultListsTheAddressesOfEachAnswer) {
  const auto range = *ParseAddressRange("127.0.2.1-127.0.2.4");
  const ScanResult scan{.range = range,
                        .answers = {ScanAnswer::NoAnswer, ScanAnswer::Answered,
                                    ScanAnswer::NotTried, ScanAnswer::Answered},
                        .notTriedReason = kOutOfDescriptors};

  EXPECT_EQ(scan.With(ScanAnswer::Answered),
            (std::vector<platform::Ipv4Address>{{127, 0, 2, 2}, {127, 0, 2, 4}}));
  EXPECT_EQ(scan.With(ScanAnswer::NotTried), (std::vector<platform::Ipv4Address>{{127, 0, 2, 3}}));
  EXPECT_EQ(scan.Count(ScanAnswer::Answered), 2u);
  EXPECT_EQ(scan.Count(ScanAnswer::Stopped), 0u);
}

}  // namespace
}  // namespace tessaro::fleet
