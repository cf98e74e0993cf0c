// The Message column in the window's language: every sentence a record can say has a window text
// with the same English, each part of a message is looked up, and the values stay as they came.

#include "ui/fleet_messages.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/messages.h"
#include "fleet/report.h"
#include "res/fleet_texts.h"
#include "ui/fleet_rows.h"

namespace tessaro::ui {
namespace {

using fleet::CameraDetail;
using fleet::DetailKind;
using fleet::DetailText;

std::map<int, const res::FleetText*> TextsById() {
  std::map<int, const res::FleetText*> texts;
  for (const res::FleetText& text : res::FleetTexts()) texts[text.id] = &text;
  return texts;
}

std::string English(int id) { return TextsById().at(id)->english; }
std::string Korean(int id) { return TextsById().at(id)->korean; }

// The report writes the core's English; the windows' table must say the same sentence, or the
// Korean would translate another one.
TEST(FleetMessages, EverySentenceAndKindHasTheWindowTextOfTheSameEnglish) {
  for (const fleet::DetailSentence& sentence : fleet::DetailSentences()) {
    const CameraDetail detail{DetailKind::None, sentence.text, {}};
    const MessageParts parts = PartsOf(detail);
    ASSERT_NE(parts.text, 0) << sentence.english;
    EXPECT_EQ(English(parts.text), sentence.english);
  }
  for (DetailKind kind :
       {DetailKind::Delivered, DetailKind::Note, DetailKind::Error, DetailKind::Reachable,
        DetailKind::NotStarted, DetailKind::Lost, DetailKind::Aborted}) {
    const MessageParts parts = PartsOf({kind, DetailText::None, {}});
    ASSERT_NE(parts.kindText, 0) << fleet::DetailKindWord(kind);
    EXPECT_EQ(English(parts.kindText), fleet::DetailKindWord(kind));
  }
}

struct SayCase {
  const char* name;
  CameraDetail detail;
  std::string english, korean;
};

TEST(FleetMessages, ADetailIsSaidInTheWindowsLanguageWithItsValuesAsTheyCame) {
  const SayCase cases[] = {
      {"ConnectFailed",
       {DetailKind::Error, DetailText::CannotConnect, {"127.0.0.9:8399", "Connection refused"}},
       "error: cannot connect to 127.0.0.9:8399: Connection refused",
       "오류: 127.0.0.9:8399에 연결할 수 없습니다: Connection refused"},
      {"ValueHoldsAMarker",
       {DetailKind::Error, DetailText::CannotRead, {"/fw/50%2off/R7Z42P_a.bin", "gone"}},
       "error: cannot read /fw/50%2off/R7Z42P_a.bin: gone",
       "오류: /fw/50%2off/R7Z42P_a.bin 파일을 읽을 수 없습니다: gone"},
      {"CanaryOutcomeIsAWord",
       {DetailKind::NotStarted, DetailText::CanaryNotDelivered, {"127.0.0.2", "connect-failed"}},
       "not started: the canary 127.0.0.2 was not delivered (could not connect)",
       "시작 안 함: 먼저 보낸 카메라 127.0.0.2에 전달되지 않았습니다 (연결 실패)"},
      {"SaidAsItCame", fleet::Said(DetailKind::Error, "no memory"), "error: no memory",
       "오류: no memory"},
      {"NoKind",
       {DetailKind::None, DetailText::SecondStop, {}},
       "aborted by a second stop request",
       "두 번째 중지 요청으로 중단되었습니다"},
  };
  for (const SayCase& c : cases) {
    const MessageParts parts = PartsOf(c.detail);
    EXPECT_EQ(SayMessage(parts, English), c.english) << c.name;
    EXPECT_EQ(SayMessage(parts, Korean), c.korean) << c.name;
  }
  // The core's own line, which the report and the command line print, is the English one but
  // for the canary's outcome, which stays the report's identifier there.
  EXPECT_EQ(fleet::DetailLine(cases[0].detail), cases[0].english);
}

TEST(FleetMessages, ARowShowsTheDialogsMessageTranslatedElseItsDetail) {
  FleetRow row;
  row.detail = {DetailKind::Lost, DetailText::RunEndedWhileSending, {}};
  EXPECT_EQ(SayMessage(RowMessageParts(row), Korean),
            "연결 끊김: 프레임을 보내는 중에 실행이 끝났습니다");
  row.message = engine::MESSAGE_CONNECTION_CLOSED;
  EXPECT_EQ(SayMessage(RowMessageParts(row), Korean), "네트워크 연결이 끊어졌습니다.");
  row.message = std::string(engine::MESSAGE_CANNOT_OPEN) + "/fw/R7Z42P_a.bin";
  EXPECT_EQ(SayMessage(RowMessageParts(row), Korean), "/fw/R7Z42P_a.bin 파일을 열 수 없습니다");
  EXPECT_EQ(SayMessage(RowMessageParts(row), English), row.message);
}

// A run a window left comes back from its journal, whose details are lines: read back, they are
// sentences again, which the window says in its language.
TEST(FleetMessages, ADetailReadBackFromAJournalIsItsSentenceAgain) {
  const CameraDetail details[] = {
      {DetailKind::Error, DetailText::CannotConnect, {"127.0.0.9:8399", "Connection refused"}},
      {DetailKind::Error, DetailText::CannotRead, {"C:\\fw: 2\\R7Z42P_a.bin", "gone: quite"}},
      {DetailKind::Error, DetailText::NeverAcknowledged, {"7", "400007"}},
      {DetailKind::None, DetailText::SecondStop, {}},
      {DetailKind::NotStarted, DetailText::CanaryNotDelivered, {"127.0.0.2", "lost"}},
      fleet::Said(DetailKind::Error, "no memory"),
      fleet::Said(DetailKind::None, "something else"),
  };
  for (const CameraDetail& detail : details) {
    const CameraDetail read = fleet::DetailFromLine(fleet::DetailLine(detail));
    EXPECT_EQ(read.kind, detail.kind) << fleet::DetailLine(detail);
    EXPECT_EQ(read.text, detail.text) << fleet::DetailLine(detail);
    EXPECT_EQ(fleet::DetailLine(read), fleet::DetailLine(detail));
  }
  EXPECT_TRUE(fleet::DetailFromLine("").Empty());
}

// Both windows end a run with this line: the outcomes in the report's order, whatever order the
// cameras ended in, each word in the window's language, and why no record was kept.
TEST(FleetMessages, ARunsSummaryCountsEachOutcomeInTheReportsOrder) {
  std::vector<fleet::CameraRecord> records(4);
  records[0].outcome = fleet::CameraOutcome::Lost;
  records[1].outcome = fleet::CameraOutcome::Delivered;
  records[2].outcome = fleet::CameraOutcome::NotStarted;
  records[3].outcome = fleet::CameraOutcome::Delivered;
  EXPECT_EQ(SayRunSummary(records, "", English), "4 cameras: 2 delivered, 1 lost, 1 not started");
  EXPECT_EQ(SayRunSummary(records, "disk full", Korean),
            "카메라 4대: 전달됨 2대, 연결 끊김 1대, 시작 안 함 1대 \u2014 이 실행의 기록을 남기지 "
            "못했습니다: disk full");
  EXPECT_EQ(SayRunSummary({}, "", English), "0 cameras: ");
}

}  // namespace
}  // namespace tessaro::ui
