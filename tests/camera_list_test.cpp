// Reading a batch file: what counts as a camera, and what refuses the whole batch.

#include "fleet/camera_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace tessaro::fleet {
namespace {

std::vector<CameraJob> Jobs(const std::string& text, const std::string& folder = "site") {
  auto read = ParseBatch(text, folder);
  if (!read) {
    ADD_FAILURE() << read.Why().text;
    return {};
  }
  return *read;
}

TEST(BatchFile, HeaderCommentsBlankLinesQuotesAndLineEndingsAreRead) {
  const auto jobs = Jobs(
      "\xEF\xBB\xBFip,channel,file\r\n"
      "# gate cameras\r\n"
      "\r\n"
      " 127.0.0.2 , 10 , R7Z42P_a.bin\r\n"
      "127.0.0.3,a,\"fw, \"\"new\"\"/R7Z42P_b.bin\"\n"
      "127.0.0.4,1,/abs/R7Z42P_c.bin\n");
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].ip, "127.0.0.2");
  EXPECT_EQ(jobs[0].address, (platform::Ipv4Address{127, 0, 0, 2}));
  EXPECT_EQ(jobs[0].channelText, "10");
  EXPECT_EQ(jobs[0].path, "site/R7Z42P_a.bin");  // relative to the batch file's folder
  EXPECT_EQ(jobs[0].line, 4);
  EXPECT_EQ(jobs[1].path, "site/fw, \"new\"/R7Z42P_b.bin");
  EXPECT_EQ(jobs[2].path, "/abs/R7Z42P_c.bin");
  EXPECT_EQ(Jobs("127.0.0.2,1,x.bin\n", "")[0].path, "x.bin");
}

TEST(BatchFile, EachFaultRefusesTheBatchWithItsLine) {
  const std::pair<std::string, const char*> cases[] = {
      {"127.0.0.2,1\n",
       "line 1: expected ip,channel,file or ip,channel,file,port but found 2 fields"},
      {"127.0.0.2,1,a.bin,8401,extra\n",
       "line 1: expected ip,channel,file or ip,channel,file,port but found 5 fields"},
      {"127.0.0.2,1,a.bin,0\n", "line 1: port \"0\" is not 1 to 65535"},
      {"127.0.0.2,1,a.bin,65536\n", "line 1: port \"65536\" is not 1 to 65535"},
      {"127.0.0.2,1,a.bin,84x1\n", "line 1: port \"84x1\" is not 1 to 65535"},
      {"127.0.0.2,1,a.bin,-1\n", "line 1: port \"-1\" is not 1 to 65535"},
      {"# ok\n127.0.0.256,1,a.bin\n", "line 2: \"127.0.0.256\" is not a camera's IPv4 address"},
      {"0.0.0.0,1,a.bin\n", "line 1: 0.0.0.0 is no camera's address"},
      {"127.0.0.2,1,a.bin\n255.255.255.255,1,a.bin\n",
       "line 2: 255.255.255.255 is the broadcast address"},
      {"224.0.0.1,1,a.bin\n", "line 1: 224.0.0.1 is a multicast address"},
      {"239.255.255.250,1,a.bin\n", "line 1: 239.255.255.250 is a multicast address"},
      // A NUL would end the path before the marker that was checked.
      {std::string("127.0.0.2,1,plain.bin\0R7Z42P_\n", 30),
       "line 1: the file name holds the control character 0x00"},
      {"127.0.0.2,1,a\tR7Z42P_.bin\n", "line 1: the file name holds the control character 0x09"},
      {"camera-1,1,a.bin\n", "line 1: \"camera-1\" is not a camera's IPv4 address"},
      {"127.0.0.2,zz,a.bin\n", "line 1: channel \"zz\" is not hexadecimal"},
      {"127.0.0.2,1,\n", "line 1: the file is missing"},
      {"127.0.0.2,1,\"a.bin\n", "line 1: a quote is not closed"},
      {"127.0.0.2,1,a.bin\n127.0.0.3,1,a.bin\n127.0.0.2,2,b.bin\n",
       "line 3: 127.0.0.2 is already on line 1"},
      // A camera is an address and a port; a row without a port is on the run's.
      {"127.0.0.2,1,a.bin,8401\n127.0.0.2,1,a.bin,8402\n127.0.0.2,1,b.bin,8401\n",
       "line 3: 127.0.0.2:8401 is already on line 1"},
      {"127.0.0.2,1,a.bin\n127.0.0.2,1,a.bin,8399\n", "line 2: 127.0.0.2 is already on line 1"},
      {"ip,channel,file\n# nothing\n", "no camera in the batch"},
      // A header counts only as the first row.
      {"127.0.0.2,1,a.bin\nip,channel,file\n", "line 2: \"ip\" is not a camera's IPv4 address"},
  };
  for (const auto& [text, says] : cases) {
    const CameraList read = ParseBatch(text, "");
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.Why().kind, platform::ProblemKind::Refused);
    EXPECT_EQ(read.Why().text.rfind(says, 0), 0u) << read.Why().text;
  }
}

// A header may come from a spreadsheet or a hand: case, spaces and quotes do not matter, but one
// that names other columns would read every row wrongly.
TEST(BatchFile, FirstRowIsAHeaderOnlyWhenItNamesTheColumns) {
  enum Kind { Header, Camera, Refused };
  const struct {
    const char* firstRow;
    Kind kind;
  } cases[] = {
      {"ip,channel,file", Header},
      {"IP, Channel ,\"File\"", Header},
      {"\"ip\",\"channel\",\"file\"", Header},
      {" IP , CHANNEL , FILE ", Header},
      {"127.0.0.2,1,file", Camera},  // a firmware file may be named "file"
      {"host,channel,file", Refused},
      {"IP Address,Channel,Firmware", Refused},
      {"ip,channel", Refused},
      {"ip,file,channel", Refused},
      {"ip,channel,file,extra", Refused},
      {"ip,channel,file,port", Header},
      {"IP,Channel,File,Port", Header},
      {"ip,channel,port,file", Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstRow);
    const auto read = ParseBatch(std::string(c.firstRow) + "\n127.0.0.9,1,b.bin\n", "");
    if (c.kind == Refused) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.Why().text,
                "line 1: the header must be ip,channel,file or ip,channel,file,port");
      continue;
    }
    ASSERT_TRUE(read) << read.Why().text;
    EXPECT_EQ(read->size(), c.kind == Header ? 1u : 2u);
    EXPECT_EQ(read->back().ip, "127.0.0.9");
  }
}

// Cameras behind one router address, a port each: the same address twice is two cameras, and a
// row without a port is on the run's.
TEST(BatchFile, APortColumnNamesEachCamerasOwnPort) {
  const auto jobs = Jobs(
      "ip,channel,file,port\n"
      "127.0.0.2,1,a.bin,8401\n"
      "127.0.0.2,1,a.bin,8402\n"
      "127.0.0.3,1,a.bin,\n"
      "127.0.0.4,1,a.bin\n");
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0].port, 8401u);
  EXPECT_EQ(jobs[1].port, 8402u);
  EXPECT_EQ(jobs[2].port, std::nullopt);
  EXPECT_EQ(jobs[3].port, std::nullopt);
  EXPECT_EQ(PortOf(jobs[2], 18399), 18399u);
  EXPECT_EQ(CameraName(jobs[0], 18399), "127.0.0.2:8401");
  EXPECT_EQ(CameraName(jobs[0], 8401), "127.0.0.2");
  // Two cameras on 8401 once the run's port is 8401.
  const auto clash = ParseBatch("127.0.0.2,1,a.bin,8401\n127.0.0.2,1,a.bin\n", "", 8401);
  ASSERT_TRUE(!clash);
  EXPECT_EQ(clash.Why().text,
            "line 2: 127.0.0.2 is already on line 1; one upload "
            "per camera at a time");
}

// What FormatBatch writes, ParseBatch reads back: the port column only when a camera has a port.
TEST(BatchFile, FormattedListsReadBackWithTheirPorts) {
  const std::vector<CameraJob> plain = Jobs("127.0.0.2,1,a.bin\n127.0.0.3,b,\"x, y.bin\"\n", "");
  EXPECT_EQ(FormatBatch(plain), "ip,channel,file\n127.0.0.2,1,a.bin\n127.0.0.3,b,\"x, y.bin\"\n");
  std::vector<CameraJob> ported = plain;
  ported[0].port = 8401;
  const std::string text = FormatBatch(ported);
  EXPECT_EQ(text, "ip,channel,file,port\n127.0.0.2,1,a.bin,8401\n127.0.0.3,b,\"x, y.bin\",\n");
  const auto back = Jobs(text, "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].port, 8401u);
  EXPECT_EQ(back[1].port, std::nullopt);
  EXPECT_EQ(back[1].path, "x, y.bin");
}

// The read end of a pipe that holds `text`, as a shell's <(...) gives one.
class PipeHolding {
 public:
  explicit PipeHolding(const std::string& text) {
    if (::pipe(m_ends) != 0 ||
        ::write(m_ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot fill a pipe");
    ::close(m_ends[1]);
  }
  PipeHolding(const PipeHolding&) = delete;
  PipeHolding& operator=(const PipeHolding&) = delete;
  ~PipeHolding() { ::close(m_ends[0]); }
  std::string Path() const { return "/dev/fd/" + std::to_string(m_ends[0]); }

 private:
  int m_ends[2] = {-1, -1};
};

// A relative file is taken from the batch file's folder; a batch from a pipe has none, and takes
// it from the working folder, as the command line that named the pipe would.
TEST(BatchFile, RelativeFilesAreTakenFromTheBatchFilesFolderOrTheWorkingFolder) {
  testing::TempDir dir;
  const std::string text = "127.0.0.2,1,fw/R7Z42P_x.bin\n";
  PipeHolding pipe(text);
  const struct {
    const char* name;
    std::string batch;
    std::filesystem::path folder;
  } cases[] = {
      {"file", dir.Write("lists/site.csv", {text.begin(), text.end()}), dir.Path() / "lists"},
      {"pipe", pipe.Path(), std::filesystem::current_path()},
  };
  for (const auto& c : cases) {
    const CameraList read = ReadBatchFile(c.batch);
    ASSERT_TRUE(read) << c.name << ": " << read.Why().text;
    EXPECT_EQ(read->front().path, (c.folder / "fw/R7Z42P_x.bin").string()) << c.name;
  }
}

TEST(BatchFile, UnreadableBatchFileIsRefusedWithTheSystemsReason) {
  testing::TempDir dir;
  const std::string file = dir.Write("plain.csv", {'#'});
  const std::pair<std::string, const char*> cases[] = {
      {(dir.Path() / "missing.csv").string(),
       "cannot read the batch file: No such file or directory"},
      {file + "/inner.csv", "cannot read the batch file: Not a directory"},
  };
  for (const auto& [path, says] : cases) {
    const CameraList read = ReadBatchFile(path);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.Why().kind, platform::ProblemKind::Unreadable) << path;
    EXPECT_EQ(read.Why().text, says) << path;
  }
}

}  // namespace
}  // namespace tessaro::fleet
