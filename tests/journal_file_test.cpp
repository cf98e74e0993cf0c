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
    Result<JournalFile> journal = JournalFile::Create(path);
    ASSERT_TRUE(journal) << journal.Why().text;
    const Done appended = journal->Append({"first", "second"});
    ASSERT_TRUE(appended) << appended.Why().text;
    EXPECT_EQ(JournalStateOf(path), JournalState::InUse);
    // Readable meanwhile: the lock keeps other runs out, not readers.
    EXPECT_NE(ReadWhole(path).find("second"), std::string::npos);
    // Nobody else creates it, even over the owner's lines.
    const Result<JournalFile> refused = JournalFile::Create(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Why().kind, ProblemKind::Unwritable);
    EXPECT_FALSE(refused.Why().text.empty());
    EXPECT_NE(ReadWhole(path).find("first"), std::string::npos);
  }
  // Its owner gone without removing it, as after a crash: the file stays, held by nobody.
  EXPECT_EQ(JournalStateOf(path), JournalState::Abandoned);
  EXPECT_FALSE(JournalFile::Create(path));
}

TEST(JournalFile, RemovedByItsOwnerItIsGone) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "report.json.journal").string();
  Result<JournalFile> journal = JournalFile::Create(path);
  ASSERT_TRUE(journal) << journal.Why().text;
  journal->Remove();
  EXPECT_EQ(JournalStateOf(path), JournalState::Absent);
  EXPECT_TRUE(JournalFile::Create(path));
}

}  // namespace
}  // namespace tessaro::platform
