/*
 * Turns what a fleet row shows into a line in the window's language, in two steps. PartsOf and
 * RowMessageParts build MessageParts: a kind word id, a sentence id and the values. SayMessage and
 * SayRunSummary then resolve those ids through the caller's `text` function and fill the
 * placeholders. The three tables map detail kinds, detail sentences and the dialog's English
 * messages to text ids, and Lookup searches them. A row's dialog message takes precedence over its
 * record detail.
 */
#include "ui/fleet_messages.h"

#include <utility>

#include "engine/messages.h"
#include "fleet/report.h"
#include "res/fleet_texts.h"
#include "ui/fleet_rows.h"

namespace tessaro::ui {

namespace {

using fleet::DetailKind;
using fleet::DetailText;

// A kind missing from this table gets id 0 from Lookup, so its message has no kind word before it.
constexpr std::pair<DetailKind, int> kKindTexts[] = {
    {DetailKind::Delivered, res::IDS_STATE_DELIVERED},
    {DetailKind::Note, res::IDS_KIND_NOTE},
    {DetailKind::Error, res::IDS_KIND_ERROR},
    {DetailKind::Reachable, res::IDS_STATE_REACHABLE},
    {DetailKind::NotStarted, res::IDS_STATE_NOT_STARTED},
    {DetailKind::Lost, res::IDS_STATE_LOST},
    {DetailKind::Aborted, res::IDS_KIND_ABORTED},
};

// A sentence missing from this table gets id 0, and SayMessage then shows the first value as it
// came in place of a sentence.
constexpr std::pair<DetailText, int> kSentenceTexts[] = {
    {DetailText::CannotRead, res::IDS_DETAIL_CANNOT_READ},
    {DetailText::CannotConnect, res::IDS_DETAIL_CANNOT_CONNECT},
    {DetailText::Acknowledged, res::IDS_DETAIL_ACKNOWLEDGED},
    {DetailText::NeverAcknowledged, res::IDS_DETAIL_NEVER_ACKNOWLEDGED},
    {DetailText::WrittenUnconfirmed, res::IDS_DETAIL_WRITTEN_UNCONFIRMED},
    {DetailText::ConnectedIn, res::IDS_DETAIL_CONNECTED_IN},
    {DetailText::HashUnavailable, res::IDS_DETAIL_HASH_UNAVAILABLE},
    {DetailText::HashMismatch, res::IDS_DETAIL_HASH_MISMATCH},
    {DetailText::CanaryNotDelivered, res::IDS_DETAIL_CANARY},
    {DetailText::FailureLimitOne, res::IDS_DETAIL_FAILURE_LIMIT_ONE},
    {DetailText::FailureLimit, res::IDS_DETAIL_FAILURE_LIMIT},
    {DetailText::HeldBack, res::IDS_DETAIL_HELD_BACK},
    {DetailText::RunEndedFirst, res::IDS_DETAIL_RUN_ENDED_FIRST},
    {DetailText::RunEndedBeforeTurn, res::IDS_DETAIL_RUN_ENDED_BEFORE_TURN},
    {DetailText::RunEndedWhileSending, res::IDS_DETAIL_RUN_ENDED_WHILE_SENDING},
    {DetailText::AcknowledgedBeforeRunEnded, res::IDS_DETAIL_ACKNOWLEDGED_BEFORE_END},
    {DetailText::UploadStopped, res::IDS_DETAIL_UPLOAD_STOPPED},
    {DetailText::SecondStop, res::IDS_DETAIL_SECOND_STOP},
};

// The dialog's messages; those that end in a space are followed by the file's path.
constexpr std::pair<const char*, int> kDialogMessages[] = {
    {engine::MESSAGE_NO_FIRMWARE_MARKER, res::IDS_MESSAGE_NO_FIRMWARE_MARKER},
    {engine::MESSAGE_NO_CHANNEL, res::IDS_MESSAGE_NO_CHANNEL},
    {engine::MESSAGE_CANNOT_OPEN, res::IDS_MESSAGE_CANNOT_OPEN},
    {engine::MESSAGE_CANNOT_READ, res::IDS_MESSAGE_CANNOT_READ},
    {engine::MESSAGE_TOO_LARGE, res::IDS_MESSAGE_TOO_LARGE},
    {engine::MESSAGE_CONNECTION_CLOSED, res::IDS_MESSAGE_CONNECTION_CLOSED},
};

// Linear search in which the first matching pair wins. The result 0 means "no text", which
// MessageParts and SayMessage treat as none.
template <typename Key, std::size_t N>
int Lookup(const std::pair<Key, int> (&table)[N], Key key) {
  for (const auto& [each, id] : table)
    if (each == key) return id;
  return 0;
}

// Matches the whole message, or only its start when the table's text ends with a space. On such a
// prefix match, the rest of the message becomes the single value, so MESSAGE_CANNOT_OPEN followed
// by a path gives that id with the path as %1. A message matching no entry comes back with text 0
// and the whole message as its one value, so SayMessage shows it unchanged.
MessageParts DialogMessage(const std::string& message) {
  for (const auto& [english, id] : kDialogMessages) {
    const std::string text = english;
    const bool withPath = text.ends_with(' ');
    if (withPath ? message.starts_with(text) : message == text)
      return {0, id,
              withPath ? std::vector<MessageValue>{{0, message.substr(text.size())}}
                       : std::vector<MessageValue>{}};
  }
  return {0, 0, {{0, message}}};
}

}  // namespace

// The state words are read as IDS_STATE_QUEUED plus the RowState number, so those ids must lie in
// the same order as RowState. A dry run maps to Queued in StateAfter, so it takes the frame-built
// word instead.
int OutcomeTextId(fleet::CameraOutcome outcome) {
  return outcome == fleet::CameraOutcome::DryRun
             ? res::IDS_STATE_FRAME_BUILT
             : res::IDS_STATE_QUEUED + static_cast<int>(StateAfter(outcome));
}

MessageParts PartsOf(const fleet::CameraDetail& detail) {
  MessageParts parts;
  parts.kindText = Lookup(kKindTexts, detail.kind);
  parts.text = Lookup(kSentenceTexts, detail.text);
  // Every value starts as plain text. For the canary sentence with exactly two values, the second
  // one is then swapped for the window's outcome word when OutcomeNamed knows the name; otherwise
  // it stays as written.
  for (const std::string& value : detail.values) parts.values.push_back({0, value});
  // The canary's outcome is a word the window has.
  if (detail.text == DetailText::CanaryNotDelivered && parts.values.size() == 2)
    if (const auto outcome = fleet::OutcomeNamed(parts.values[1].text))
      parts.values[1].textId = OutcomeTextId(*outcome);
  return parts;
}

// A non-empty dialog message replaces the record's detail entirely; the two are never combined.
MessageParts RowMessageParts(const FleetRow& row) {
  if (!row.message.empty()) return DialogMessage(row.message);
  return PartsOf(row.detail);
}

// All values are resolved first, so FillValues can fill every placeholder in one pass.
std::string SayMessage(const MessageParts& parts, const std::function<std::string(int)>& text) {
  std::vector<std::string> values;
  for (const MessageValue& value : parts.values)
    values.push_back(value.textId != 0 ? text(value.textId) : value.text);
  std::string said;
  // With no sentence id, the first value stands alone. With neither a sentence nor values, `said`
  // stays empty.
  if (parts.text != 0)
    said = fleet::FillValues(text(parts.text), values);
  else if (!values.empty())
    said = values[0];
  // With a kind but nothing said, the line is the kind word alone with no colon. For example, kind
  // "error" with no sentence and no values gives just "error".
  if (parts.kindText == 0) return said;
  std::string line = text(parts.kindText);
  if (!said.empty()) {
    line += ": ";
    line += said;
  }
  return line;
}

std::string SayRunSummary(const std::vector<fleet::CameraRecord>& records,
                          const std::string& recordError,
                          const std::function<std::string(int)>& text) {
  std::string parts;
  // Each outcome with its count fills IDS_SUMMARY_PART, and the parts are joined with ", " in the
  // order OutcomeCounts gives.
  for (const auto& [outcome, count] : OutcomeCounts(records)) {
    if (!parts.empty()) parts += ", ";
    parts += fleet::FillValues(text(res::IDS_SUMMARY_PART),
                               {std::to_string(count), text(OutcomeTextId(outcome))});
  }
  std::string line =
      fleet::FillValues(text(res::IDS_SUMMARY), {std::to_string(records.size()), parts});
  // The reason a record could not be kept is appended after an em dash, and only when one is
  // given.
  if (!recordError.empty())
    line += " \u2014 " + fleet::FillValues(text(res::IDS_NO_RECORD), {recordError});
  return line;
}

}  // namespace tessaro::ui
