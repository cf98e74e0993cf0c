// A run's journal file on either system: created only where none is, held for as long as its
// owner lives, readable by whoever asks whether its run ended, and gone once removed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/output_file.h"
#include "support/temp_dir.h"

namespace tessaro::platform {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(JournalFile, HeldWhileItsOwnerLivesAbandonedAfterRemovedAtTheEnd) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "report.json.journal").string();
  ASSERT_EQ(JournalStateOf(path), JournalState::Absent);
  {
    std::string error;
    std::optional<JournalFile> journal = JournalFile::Create(path, error);
    ASSERT_TRUE(journal) << error;
    ASSERT_TRUE(journal->Append({"first", "second"}, error)) << error;
    EXPECT_EQ(JournalStateOf(path), JournalState::InUse);
    // Readable meanwhile: the lock keeps other runs out, not readers.
    EXPECT_NE(ReadWhole(path).find("second"), std::string::npos);
    // Nobody else creates it, even over the owner's lines.
    std::string refused;
    EXPECT_FALSE(JournalFile::Create(path, refused));
    EXPECT_FALSE(refused.empty());
    EXPECT_NE(ReadWhole(path).find("first"), std::string::npos);
  }
  // Its owner gone without removing it, as after a crash: the file stays, held by nobody.
  EXPECT_EQ(JournalStateOf(path), JournalState::Abandoned);
  std::string error;
  EXPECT_FALSE(JournalFile::Create(path, error));
}

TEST(JournalFile, RemovedByItsOwnerItIsGone) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "report.json.journal").string();
  std::string error;
  std::optional<JournalFile> journal = JournalFile::Create(path, error);
  ASSERT_TRUE(journal) << error;
  journal->Remove();
  EXPECT_EQ(JournalStateOf(path), JournalState::Absent);
  EXPECT_TRUE(JournalFile::Create(path, error)) << error;
}

}  // namespace
}  // namespace tessaro::platform
