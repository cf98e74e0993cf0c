/*
 * Checks how a model code is picked from a marker in a firmware path, and how a firmware image is
 * built from a channel and a file. FindModelCode is driven by a parameterized table. The
 * BuildImage fixture passes its recorded messages and its FirmwareImage to BuildFirmwareImage,
 * then compares the image bytes and the messages. Each refusal must leave the buffer null and give
 * one message naming the path. ReadFirmwareFile is run with hooks that change the file once it is
 * opened; StopChangingFiles ends those hooks after each case and in TearDown.
 */
#include "engine/firmware_image.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/messages.h"
#include "support/fakes.h"
#include "support/file_changes.h"
#include "support/temp_dir.h"

namespace tessaro::engine {
namespace {

using platform::MessageKind;
using testing::Message;

// One table row. name becomes the instantiated test's suffix, and a code of nullopt means no
// marker may be found.
struct MarkerCase {
  const char* name;
  const char* path;
  std::optional<ModelCode> code;
};

// gtest finds this PrintTo by argument lookup, so a failing row is printed by its name rather than
// as raw struct bytes.
void PrintTo(const MarkerCase& c, std::ostream* out) { *out << c.name; }

class MarkerTable : public ::testing::TestWithParam<MarkerCase> {};

// A marker counts only with its trailing underscore, so "R7Z42WRS_" does not match the WR marker
// and "R7Z42PS_" does not match the P marker. When a path holds two markers, the table's order
// decides: "/R7Z42WR_/R7Z42P_x.bin" gives 1, although WR_ comes first in the path.
TEST_P(MarkerTable, PicksTheFirstMarkerInTableOrder) {
  EXPECT_EQ(FindModelCode(GetParam().path), GetParam().code) << GetParam().path;
}

// The name generator turns each row's name into the test name, so every name must be unique and
// usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkerTable,
    ::testing::Values(MarkerCase{"P", "D:\\fw\\R7Z42P_1.bin", 1},
                      MarkerCase{"WR", "D:\\fw\\R7Z42WR_1.bin", 2},
                      MarkerCase{"WrsIsThreeNotTwo", "D:\\fw\\R7Z42WRS_1.4.bin", 3},
                      MarkerCase{"LkSharesThree", "/fw/R7Z42LK_2.bin", 3},
                      MarkerCase{"PsIsFourNotOne", "/fw/R7Z42PS_2.bin", 4},
                      MarkerCase{"TableOrderBeatsPathOrder", "/R7Z42WR_/R7Z42P_x.bin", 1},
                      MarkerCase{"DirectoryMarker", "D:\\R7Z42PS_\\image.bin", 4},
                      MarkerCase{"LowerCaseRefused", "/fw/r7z42p_1.bin", std::nullopt},
                      MarkerCase{"NeedsTheUnderscore", "/fw/R7Z42P1.bin", std::nullopt},
                      MarkerCase{"Empty", "", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// A 5000-character directory puts the marker far past any short fixed-size prefix, so the whole
// path must be searched.
TEST(MarkerSearch, CoversPathsOfAnyLength) {
  std::string path = "/" + std::string(5000, 'd') + "/R7Z42LK_.bin";
  EXPECT_EQ(FindModelCode(path), 3);
}

class BuildImage : public ::testing::Test {
 protected:
  BuildResult Build(std::int32_t channel, const std::string& path) {
    return BuildFirmwareImage(channel, path, messages, image);
  }
  // The built image is read as exactly length bytes starting at buffer.
  std::vector<std::uint8_t> ImageBytes() const {
    return {image.buffer.get(), image.buffer.get() + image.length};
  }
  // This stops any ChangeWhenOpened hook left by a test, so it cannot fire on a later test's
  // files.
  void TearDown() override { testing::StopChangingFiles(); }
  testing::TempDir dir;
  testing::RecordingMessages messages;
  FirmwareImage image;
};

TEST_F(BuildImage, PacksChannelLowByteModelCodeAndTheWholeFile) {
  auto file = testing::PatternBytes(100);
  std::string path = dir.Write("R7Z42WRS_fw.bin", file);

  ASSERT_EQ(Build(0x110, path), BuildResult::Built);

  // The channel 0x110 keeps only its low byte, 0x10, and the WRS marker gives code 3; these two
  // bytes come before the 100 file bytes, for a 102-byte image.
  std::vector<std::uint8_t> expected{0x10, 3};
  expected.insert(expected.end(), file.begin(), file.end());
  EXPECT_EQ(ImageBytes(), expected);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BuildImage, EmptyFileGivesTwoByteImage) {
  // Channel -1 has the low byte 0xFF, and the P marker gives 1. An empty file still yields the two
  // prefix bytes.
  ASSERT_EQ(Build(-1, dir.Write("R7Z42P_empty.bin", {})), BuildResult::Built);
  EXPECT_EQ(ImageBytes(), (std::vector<std::uint8_t>{0xFF, 1}));
}

TEST_F(BuildImage, PathWithoutMarkerIsAWarningAndTheFileIsNotOpened) {
  std::string path = dir.Write("firmware.bin", testing::PatternBytes(10));
  ::chmod(path.c_str(), 0);  // would be an open error if the file were opened

  // The marker is checked before any open. Here the result is a Warning and not an Error about
  // opening, which shows that the unreadable file was never touched.
  EXPECT_EQ(Build(1, path), BuildResult::Refused);
  EXPECT_EQ(messages.messages,
            (std::vector<Message>{{MessageKind::Warning, "Please select Camera Firmware!!"}}));
  EXPECT_EQ(image.buffer, nullptr);
  EXPECT_EQ(image.length, 0u);
}

TEST_F(BuildImage, UnopenablePathsAreAnErrorNamingThePath) {
  // The folder's name carries a marker, so the build gets past the marker check and fails only
  // when it opens the path.
  std::string folder = (dir.Path() / "R7Z42PS_").string();
  std::filesystem::create_directories(folder);
  const std::vector<std::string> paths = {
      (dir.Path() / "R7Z42P_missing.bin").string(),
      folder,  // opens on POSIX but is no file
  };
  for (const std::string& path : paths) {
    messages.messages.clear();
    SCOPED_TRACE(path);
    EXPECT_EQ(Build(1, path), BuildResult::Refused);
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{{MessageKind::Error, "Can't Open  " + path}}));
    EXPECT_EQ(image.buffer, nullptr);
  }
}

// Root reads any file, so the build runs in a child that has given up root for nobody.
TEST_F(BuildImage, UnreadableFileIsAnOpenError) {
  std::string path = dir.Write("R7Z42P_locked.bin", testing::PatternBytes(10));
  ::chmod(path.c_str(), 0);
  ::chmod(dir.Path().c_str(), 0755);
  const std::vector<Message> expected{{MessageKind::Error, "Can't Open  " + path}};
  auto buildAsNobody = [&] {
    constexpr uid_t kNobody = 65534;
    // setgroups and setgid must come before setuid, because once root is given up they would be
    // refused. Exit code 3 keeps a failure to drop root apart from a failed check, which exits
    // with 1.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      std::_Exit(3);
    const bool refused = Build(1, path) == BuildResult::Refused;
    // The death-test child reports only through its exit code, so the refusal and the exact
    // message are folded into 0 or 1.
    std::_Exit(refused && messages.messages == expected ? 0 : 1);
  };
  EXPECT_EXIT(buildAsNobody(), ::testing::ExitedWithCode(0), "");
}

TEST_F(BuildImage, FileTooLongForTheLengthFieldIsRefusedBeforeReading) {
  // Sparse: no disk is used. One byte over what a 32-bit length can carry with the 2-byte prefix.
  std::string path = dir.Write("R7Z42WR_huge.bin", {});
  ASSERT_EQ(::truncate(path.c_str(), 0xFFFFFFFEll), 0);

  // The message is MESSAGE_TOO_LARGE joined directly to the path, with no separator.
  EXPECT_EQ(Build(1, path), BuildResult::Refused);
  EXPECT_EQ(messages.messages,
            (std::vector<Message>{{MessageKind::Error, std::string(MESSAGE_TOO_LARGE) + path}}));
  EXPECT_EQ(image.buffer, nullptr);
}

TEST_F(BuildImage, FileThatCannotBeReadWholeIsAReadError) {
  // /proc files report length 0 but have content: the length measured is not what is read.
  const std::string procPath = "/proc/self/status";
  std::string path = (dir.Path() / "R7Z42P_link").string();
  // The link's name carries the marker, so the build reaches the read of the proc file it points
  // to.
  std::filesystem::create_symlink(procPath, path);

  EXPECT_EQ(Build(1, path), BuildResult::Refused);
  EXPECT_EQ(messages.messages, (std::vector<Message>{{MessageKind::Error, "Can't Read  " + path}}));
  EXPECT_EQ(image.buffer, nullptr);
}

// A file rewritten in place keeps its length: only its times tell that the bytes read may be
// half one version and half the other. Each change comes between the open and the end of the read.
TEST_F(BuildImage, FileChangedBetweenOpenAndEndOfReadIsAReadError) {
  const auto original = testing::PatternBytes(4000);
  // other has the same size as the original, so a rewrite keeps the length and only the file times
  // can reveal it.
  const std::vector<std::uint8_t> other(original.size(), 0x5A);
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;  // empty: none
  } cases[] = {
      {"rewritten with other bytes",
       [&](const auto& path) { testing::RewriteInPlace(path, other); }},
      // The same bytes cannot be told from others without reading the file again.
      {"rewritten with the same bytes",
       [&](const auto& path) { testing::RewriteInPlace(path, original); }},
      {"only its write time set", [](const auto& path) { testing::DateBack(path); }},
      {"untouched", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.messages.clear();
    const std::string path = dir.Write(std::string("R7Z42P_") + c.name + ".bin", original);
    // The file is dated back before the hook is set, so the file seen at open is the settled
    // version and any change is made after the open.
    testing::DateBack(path);
    // The hook captures path by value and the case by reference. The case outlives the hook,
    // because StopChangingFiles runs in the same iteration.
    if (c.change) testing::ChangeWhenOpened(path, [&c, path] { c.change(path); });
    std::string reason;

    const std::optional<FirmwareFile> read = ReadFirmwareFile(path, messages, 0, &reason);
    // The hook is stopped right after the read, so it cannot act on the next case's file.
    testing::StopChangingFiles();

    // Only the untouched case may succeed, with its bytes intact and no message.
    if (!c.change) {
      ASSERT_TRUE(read.has_value()) << reason;
      EXPECT_TRUE(std::equal(original.begin(), original.end(), read->Bytes()));
      EXPECT_TRUE(messages.messages.empty());
      continue;
    }
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{{MessageKind::Error, "Can't Read  " + path}}));
    EXPECT_EQ(reason, "the file changed while it was read");
  }
}

}  // namespace
}  // namespace tessaro::engine
