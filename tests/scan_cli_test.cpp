// tessaro-cli --scan run as a script would run it, against stand-in cameras on 127.0.0.x: short of
// descriptors, and with a firmware file named relative to where it runs.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "cli/cli_app.h"
#include "fleet/camera_list.h"
#include "support/run_process.h"
#include "support/stand_in_fleet.h"
#include "support/temp_dir.h"

namespace tessaro {
namespace {

using testing::Absent;
using testing::ExpectingNothing;
using testing::Fleet;

// tessaro-cli started by a shell in `folder`, after `prologue` (shell commands) has run.
testing::ProcessResult RunCliIn(const std::string& folder, const std::string& prologue,
                                const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs{"-c", "cd \"$1\" && shift && " + prologue + " exec \"$@\"",
                                     "sh", folder, TESSARO_CLI_PATH};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return testing::RunProcess("/bin/sh", shellArgs);
}

// An address on `port` that never answers a connect: its accept queue (backlog 0) is held full by
// one connection nobody accepts, so the system drops every further handshake.
class SilentAddress {
 public:
  SilentAddress(const std::string& ip, unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    const auto* name = reinterpret_cast<const sockaddr*>(&address);
    if (::bind(m_listener.fd, name, sizeof address) != 0 || ::listen(m_listener.fd, 0) != 0 ||
        ::connect(m_filler.fd, name, sizeof address) != 0)
      throw std::runtime_error("cannot make " + ip + " silent");
  }

 private:
  struct Socket {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { ::close(fd); }
  };
  Socket m_listener, m_filler;
};

// With 8 descriptors (5 for sockets) the scan cannot have its 64 probes out at once: it goes on
// with those it can have, and every camera is still found. The shell first closes what the child
// would inherit from this test, so that below the limit it holds only its standard streams.
TEST(ScanCli, LowDescriptorLimitSlowsTheScanButFindsEveryCamera) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need descriptors this test leaves none of";
#endif
  constexpr std::size_t kAddresses = 64;
  const std::set<std::size_t> answering{0, 21, 42, 63};
  std::vector<testing::Camera> cameras;
  for (std::size_t i = 0; i < kAddresses; ++i)
    cameras.push_back(answering.contains(i) ? ExpectingNothing() : Absent());
  Fleet fleet(cameras);
  std::vector<std::unique_ptr<SilentAddress>> silent;
  for (std::size_t i = 0; i < kAddresses; ++i)
    if (!answering.contains(i))
      silent.push_back(std::make_unique<SilentAddress>(Fleet::Ip(i), fleet.PortNumber()));
  testing::TempDir dir;

  const auto result =
      RunCliIn(dir.Path().string(), "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 8 &&",
               {"--scan", Fleet::Ip(0) + "-" + Fleet::Ip(kAddresses - 1), "--port", fleet.Port(),
                "--connect-timeout", "0.3", "--channel", "1", "/site/R7Z42P_fw.bin"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string expected = "ip,channel,file,port\n";
  for (const std::size_t camera : answering)
    expected += Fleet::Ip(camera) + ",1,/site/R7Z42P_fw.bin," + fleet.Port() + "\n";
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "scanned 64 addresses on port " + fleet.Port() + ": 4 answered\n");
}

// With no descriptor left at all no address can be tried: the scan says how many and why, and its
// status is not the one of a range where nothing answered. Run in a child whose limit stops at the
// descriptors it already holds.
TEST(ScanCli, NoSocketAtAllLeavesEveryAddressNotTriedWithTheReason) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need descriptors this test leaves none of";
#endif
  auto scanWithoutDescriptors = [] {
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    if (lowestFree < 0 || ::setrlimit(RLIMIT_NOFILE, &none) != 0) std::_Exit(3);
    const char* argv[] = {"tessaro-cli", "--scan", "127.0.0.2-127.0.0.9",
                          "--port",      "9",      "/site/R7Z42P_fw.bin"};
    std::ostringstream out, err;
    const int status = cli::RunCli(6, argv, out, err, false);
    const bool told = out.str() == "ip,channel,file\n" &&
                      err.str() ==
                          "scanned 8 addresses on port 9: 0 answered; 8 could not be "
                          "tried: Too many open files\n";
    if (status != 7 || !told) std::fprintf(stderr, "status %d\n%s", status, err.str().c_str());
    std::_Exit(status == 7 && told ? 0 : 1);
  };
  EXPECT_EXIT(scanWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

// A batch takes a relative file from its own folder: the scan names the file whole, so the list
// saved anywhere names the file that was meant.
TEST(ScanCli, PrintedFileIsTheSameFileWhereverTheBatchIsSaved) {
  testing::TempDir dir;
  const std::string firmware = dir.Write("fw/R7Z42P_x.bin", {1, 2, 3});
  Fleet fleet({ExpectingNothing()});

  const auto result = RunCliIn(dir.Path().string(), "",
                               {"--scan", Fleet::Ip(0) + "-" + Fleet::Ip(0), "--port", fleet.Port(),
                                "--channel", "1", "fw/R7Z42P_x.bin"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string batch = dir.Write("lists/site.csv", {result.out.begin(), result.out.end()});
  const fleet::CameraList list = fleet::ReadBatchFile(batch);

  ASSERT_TRUE(list) << list.Why().text;
  const std::vector<fleet::CameraJob>* jobs = &*list;
  ASSERT_EQ(jobs->size(), 1u);
  EXPECT_TRUE(std::filesystem::path(jobs->front().path).is_absolute()) << jobs->front().path;
  EXPECT_TRUE(std::filesystem::equivalent(jobs->front().path, firmware)) << jobs->front().path;
}

// A file name the batch would refuse is refused before any address is probed.
TEST(ScanCli, FileWithAControlCharacterIsAUsageErrorBeforeScanning) {
  const std::pair<const char*, const char*> cases[] = {
      {"fw/a\tR7Z42P_.bin", "the file name holds the control character 0x09"},
      {"fw/a\nR7Z42P_.bin", "the file name holds the control character 0x0A"},
  };
  Fleet fleet({ExpectingNothing()});
  testing::TempDir dir;
  for (const auto& [file, says] : cases) {
    const auto result = RunCliIn(dir.Path().string(), "",
                                 {"--scan", Fleet::Ip(0) + "-" + Fleet::Ip(0), "--port",
                                  fleet.Port(), "--channel", "1", file});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(says), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fleet.Report(0)) << "the scan probed an address";
}

}  // namespace
}  // namespace tessaro
