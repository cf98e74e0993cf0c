/*
 * Turns a camera detail, made of a kind, a sentence id and its values, into one line of text and
 * back again. DetailLine writes the kind's word, ": " and the sentence from kSentences with each
 * %N replaced by a value. DetailFromLine strips a known kind word, then matches the rest against
 * each sentence in table order, and falls back to a Said detail that keeps the text as it is. Both
 * directions read the same two tables, so a line written by DetailLine parses back to its detail
 * only while ids and words stay paired here.
 */
#include "fleet/camera_detail.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tessaro::fleet {

namespace {

// DetailFromLine takes the first sentence in this order that matches a line, so the order decides
// a line that two sentences could both produce.
constexpr DetailSentence kSentences[] = {
    {DetailText::CannotRead, "cannot read %1: %2"},
    {DetailText::CannotConnect, "cannot connect to %1: %2"},
    {DetailText::Acknowledged, "%1 bytes acknowledged by the camera"},
    {DetailText::NeverAcknowledged, "%1 of %2 bytes were never acknowledged by the camera"},
    {DetailText::WrittenUnconfirmed,
     "%1 bytes written; this system cannot tell whether the camera acknowledged them"},
    {DetailText::ConnectedIn, "connected in %1 ms"},
    {DetailText::HashUnavailable, "the SHA-256 of %1 could not be computed on this system"},
    {DetailText::HashMismatch, "%1 has SHA-256 %2, not the expected %3"},
    {DetailText::CanaryNotDelivered, "the canary %1 was not delivered (%2)"},
    {DetailText::FailureLimitOne, "1 camera failed, the most --max-failed allows"},
    {DetailText::FailureLimit, "%1 cameras failed, the most --max-failed allows"},
    {DetailText::HeldBack, "the frame was held back"},
    {DetailText::RunEndedFirst, "the run ended first"},
    {DetailText::RunEndedBeforeTurn, "the run ended before its turn"},
    {DetailText::RunEndedWhileSending, "the run ended while the frame was going out"},
    {DetailText::AcknowledgedBeforeRunEnded, "every byte acknowledged before the run ended"},
    {DetailText::UploadStopped, "the upload was stopped"},
    {DetailText::SecondStop, "aborted by a second stop request"},
};

// Tried in this order with ": " appended; a kind not listed here has the empty word.
constexpr std::pair<DetailKind, const char*> kKindWords[] = {
    {DetailKind::Delivered, "delivered"}, {DetailKind::Note, "note"},
    {DetailKind::Error, "error"},         {DetailKind::Reachable, "reachable"},
    {DetailKind::NotStarted, "not started"}, {DetailKind::Lost, "lost"},
    {DetailKind::Aborted, "aborted"},
};

}  // namespace

// A % not followed by a value's number stays.
std::string FillValues(const std::string& sentence, const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    const char next = i + 1 < sentence.size() ? sentence[i + 1] : '\0';
    // For a character below '1' this wraps to a huge index, which the range test below rejects.
    const auto index = static_cast<std::size_t>(next - '1');
    // Only one digit is read, so "%10" is %1 followed by '0'. With two values, "%2" takes
    // values[1], while "%3" has no value and is copied as it stands.
    if (sentence[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      text += values[index];
      ++i;
    } else {
      text += sentence[i];
    }
  }
  return text;
}

// The text is the only value, and DetailTextOf returns it without substitution, so a % inside it
// survives.
CameraDetail Said(DetailKind kind, std::string text) {
  return {kind, DetailText::Said, {std::move(text)}};
}

std::span<const DetailSentence> DetailSentences() { return kSentences; }

const char* DetailKindWord(DetailKind kind) {
  for (const auto& [each, word] : kKindWords)
    if (each == kind) return word;
  return "";
}

std::string DetailTextOf(const CameraDetail& detail) {
  if (detail.text == DetailText::Said) return detail.values.empty() ? "" : detail.values[0];
  for (const DetailSentence& sentence : kSentences)
    if (sentence.text == detail.text) return FillValues(sentence.english, detail.values);
  return {};
}

std::string DetailLine(const CameraDetail& detail) {
  std::string line = DetailKindWord(detail.kind);
  const std::string text = DetailTextOf(detail);
  // The separator goes in only when both sides have words: kind None gives the bare text, and an
  // empty text gives the bare word.
  if (!line.empty() && !text.empty()) line += ": ";
  line += text;
  return line;
}

namespace {

// The values of `text` when it is `sentence` filled in, each %N matching the shortest text that
// lets the rest match; empty when it is not that sentence.
std::optional<std::vector<std::string>> ValuesOf(std::string_view sentence, std::string_view text) {
  // Each call consumes one marker. The prefix before it must match exactly, then value lengths are
  // tried from zero upward against the rest. For "cannot read %1: %2" and "cannot read a: b: c",
  // %1 becomes "a" and %2 becomes "b: c".
  const std::size_t marker = sentence.find('%');
  if (marker == std::string_view::npos || marker + 1 == sentence.size() ||
      sentence[marker + 1] < '1' || sentence[marker + 1] > '9')
    return sentence == text ? std::optional(std::vector<std::string>()) : std::nullopt;
  if (text.substr(0, marker) != sentence.substr(0, marker)) return std::nullopt;
  const std::string_view rest = sentence.substr(marker + 2);
  for (std::size_t length = 0; marker + length <= text.size(); ++length) {
    auto values = ValuesOf(rest, text.substr(marker + length));
    if (!values) continue;
    // The recursion returns the later values, so this marker's value goes in front.
    values->insert(values->begin(), std::string(text.substr(marker, length)));
    return values;
  }
  return std::nullopt;
}

}  // namespace

CameraDetail DetailFromLine(const std::string& line) {
  // An empty line gives the default detail.
  if (line.empty()) return {};
  DetailKind kind = DetailKind::None;
  std::string text = line;
  for (const auto& [each, word] : kKindWords) {
    const std::string prefix = std::string(word) + ": ";
    if (line.starts_with(prefix)) {
      kind = each;
      text = line.substr(prefix.size());
      break;
    }
  }
  for (const DetailSentence& sentence : kSentences)
    if (auto values = ValuesOf(sentence.english, text))
      return {kind, sentence.text, std::move(*values)};
  // Unmatched text keeps its kind, so DetailLine writes the same line again.
  return Said(kind, text);
}

}  // namespace tessaro::fleet
