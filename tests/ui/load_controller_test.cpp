// The upload dialog's Load logic, shared by the Qt and the Win32 dialog, against a fake port and
// a fake socket: no window, no toolkit.

#include "ui/load_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include "engine/messages.h"
#include "support/fakes.h"
#include "support/frames.h"
#include "support/load_request.h"
#include "support/temp_dir.h"

namespace tessaro::ui {
namespace {

using platform::MessageKind;

// A dialog as the controller sees it. The Load runs on a worker thread, as in both toolkits;
// `duringLoad` stands for the events the dialog's thread handles meanwhile.
class FakePort final : public LoadPort {
 public:
  // Counts reads so a test can tell whether a nested Load got as far as reading the dialog.
  engine::LoadRequest ReadRequest() override {
    ++requestsRead;
    return request;
  }
  // Called from the worker thread while duringLoad may run on the calling thread, hence the lock.
  void PostPosition(int position) override {
    std::lock_guard lock(m_guard);
    positions.push_back(position);
  }
  void ShowBlockingMessage(MessageKind kind, const std::string& text) override {
    std::lock_guard lock(m_guard);
    messages.push_back({kind, text});
  }
  // The work starts on its own thread and duringLoad runs on the calling thread at the same time.
  // The join means OnLoad returns only after the load has finished, so the tests can check results
  // straight after it.
  void RunWhilePumping(const std::function<void()>& work) override {
    std::thread worker(work);
    if (duringLoad) duringLoad();
    worker.join();
  }
  void EndDialog() override { ++dialogsEnded; }

  engine::LoadRequest request;
  std::function<void()> duringLoad;
  int requestsRead = 0;
  int dialogsEnded = 0;
  std::vector<int> positions;
  std::vector<testing::Message> messages;

 private:
  // Guards positions and messages, the two members the worker thread writes.
  std::mutex m_guard;
};

class LoadControllerTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before ownership of the fake moves into CUploadSocket, so tests can
  // still read what the camera received.
  LoadControllerTest() {
    auto fake = std::make_unique<testing::FakeStreamSocket>();
    camera = fake.get();
    socket = std::make_unique<engine::CUploadSocket>(std::move(fake));
    // The controller keeps port and socket. Both are declared before it, so they are destroyed
    // after it.
    controller = std::make_unique<LoadController>(port, *socket);
  }

  testing::TempDir dir;
  FakePort port;
  testing::FakeStreamSocket* camera = nullptr;
  std::unique_ptr<engine::CUploadSocket> socket;
  std::unique_ptr<LoadController> controller;
  testing::RecordingSleeper sleeper;
};

TEST_F(LoadControllerTest, LoadSendsTheFrameAndPostsEachPositionOnce) {
  std::vector<std::uint8_t> file(300'000);
  // i * 7 wraps modulo 256. This gives a pattern in which shifted or reordered bytes would show.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
  port.request = testing::LoadRequestFor(dir.Write("R7Z42WRS_fw.bin", file), "10");

  controller->OnLoad(sleeper);

  // The channel text "10" must reach the frame as 0x10.
  EXPECT_EQ(camera->written, testing::ExpectedFrame(0x10, 3, file));
  ASSERT_FALSE(port.positions.empty());
  EXPECT_EQ(port.positions.front(), 0);
  EXPECT_EQ(port.positions.back(), 0);  // the bar empties after the pause
  EXPECT_NE(std::find(port.positions.begin(), port.positions.end(), 100), port.positions.end());
  // Neighbouring positions must differ, so no position is posted twice in a row.
  for (std::size_t i = 1; i < port.positions.size(); ++i)
    EXPECT_NE(port.positions[i], port.positions[i - 1]) << "position " << i << " repeated";
  // The sleeper only records pauses: exactly one pause of 2000 ms, with no real waiting.
  EXPECT_EQ(sleeper.pauses, std::vector{std::chrono::milliseconds(2000)});
  EXPECT_TRUE(port.messages.empty());
  EXPECT_FALSE(controller->IsRunning());
}

struct RefusedLoad {
  const char* name;
  const char* fileName;  // written only when `exists`
  bool exists;
  const char* channel;
  testing::Message shown;  // `{path}` stands for the file's path
};

TEST_F(LoadControllerTest, RefusedLoadsShowOneBlockingMessage) {
  const RefusedLoad rows[] = {
      {"no marker",
       "firmware.bin",
       true,
       "1",
       {MessageKind::Warning, engine::MESSAGE_NO_FIRMWARE_MARKER}},
      {"no channel",
       "R7Z42P_fw.bin",
       true,
       "xyz",
       {MessageKind::Warning, engine::MESSAGE_NO_CHANNEL}},
      {"missing file", "R7Z42P_gone.bin", false, "1", {MessageKind::Error, "{path}"}},
  };
  // One fixture serves every row. The messages are cleared so each row sees exactly the one
  // message its own Load showed.
  for (const RefusedLoad& row : rows) {
    SCOPED_TRACE(row.name);
    port.messages.clear();
    const std::string path =
        row.exists ? dir.Write(row.fileName, {1, 2, 3}) : (dir.Path() / row.fileName).string();
    port.request = testing::LoadRequestFor(path, row.channel);
    controller->OnLoad(sleeper);
    testing::Message expected = row.shown;
    // The path is only known at run time, so the expected error text is put together here.
    if (expected.text == "{path}") expected.text = std::string(engine::MESSAGE_CANNOT_OPEN) + path;
    EXPECT_EQ(port.messages, std::vector{expected});
    EXPECT_FALSE(controller->IsRunning());
  }
}

TEST_F(LoadControllerTest, CloseDuringALoadEndsTheDialogOnceTheLoadIsOver) {
  port.request = testing::LoadRequestFor(dir.Write("R7Z42P_fw.bin", {1, 2, 3}));
  bool closedAtOnce = true;
  int endedDuringLoad = -1;
  port.duringLoad = [&] {
    // The load is still running here, so RequestClose returns false and must not end the dialog
    // yet.
    closedAtOnce = controller->RequestClose();
    endedDuringLoad = port.dialogsEnded;
  };

  controller->OnLoad(sleeper);

  EXPECT_FALSE(closedAtOnce);
  EXPECT_EQ(endedDuringLoad, 0);
  // The deferred close ends the dialog once, after the worker has finished.
  EXPECT_EQ(port.dialogsEnded, 1);
  // The close was used up: the next Load ends nothing.
  port.duringLoad = nullptr;
  controller->OnLoad(sleeper);
  EXPECT_EQ(port.dialogsEnded, 1);
}

TEST_F(LoadControllerTest, CloseWithoutALoadIsLeftToTheDialog) {
  // With no load running, RequestClose returns true and leaves ending the dialog to the caller.
  EXPECT_TRUE(controller->RequestClose());
  EXPECT_EQ(port.dialogsEnded, 0);
}

TEST_F(LoadControllerTest, ALoadAskedForDuringALoadIsIgnored) {
  port.request = testing::LoadRequestFor(dir.Write("R7Z42P_fw.bin", {1, 2, 3}));
  bool runningMeanwhile = false;
  port.duringLoad = [&] {
    runningMeanwhile = controller->IsRunning();
    // This nested OnLoad must return without reading the request or creating a connection:
    // requestsRead and creates both stay at 1.
    controller->OnLoad(sleeper);
  };

  controller->OnLoad(sleeper);

  EXPECT_TRUE(runningMeanwhile);
  EXPECT_EQ(port.requestsRead, 1);
  EXPECT_EQ(camera->creates, 1);
}

TEST(DialogTexts, TitleAndHelpFileFollowTheExecutable) {
  struct Row {
    const char* path;
    const char* title;
    const char* helpFile;
  };
  // The title is the file name without its last extension, and the help path swaps that extension
  // for ".HLP". Dots in the folder ("v1.2") are not extensions, so the extensionless last row gets
  // "tessaro.HLP".
  const Row rows[] = {
      {R"(C:\Program Files\Tessaro\tessaro.exe)", "tessaro",
       R"(C:\Program Files\Tessaro\tessaro.HLP)"},
      {"/usr/bin/tessaro", "tessaro", "/usr/bin/tessaro.HLP"},
      {R"(D:\v1.2\Tessaro.v2.EXE)", "Tessaro.v2", R"(D:\v1.2\Tessaro.v2.HLP)"},
      {R"(D:\v1.2\tessaro)", "tessaro", R"(D:\v1.2\tessaro.HLP)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ApplicationTitle(row.path), row.title);
    EXPECT_EQ(HelpFilePath(row.path), row.helpFile);
  }
  // The context number is added to 0x20000: 102 is 0x66, giving 0x20066.
  EXPECT_EQ(HelpTopic(102), 0x20066u);
  EXPECT_EQ(HelpTopic(100), 0x20064u);
}

}  // namespace
}  // namespace tessaro::ui
