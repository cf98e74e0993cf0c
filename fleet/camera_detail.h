#pragma once

#include <span>
#include <string>
#include <vector>

namespace tessaro::fleet {

// What a camera's record says besides its outcome: a kind, which the command line prints as the
// word before the text ("error: …"), and a text. The text is one of a few sentences with its
// values, so that a window can say it in the user's language; the report and the command line
// write it in English. A text that comes from elsewhere (the system's reason, a caller's) is
// `Said` and travels as it came.
enum class DetailKind { None, Delivered, Note, Error, Reachable, NotStarted, Lost, Aborted };

enum class DetailText {
  None,                // nothing more to say
  Said,                // %1, as it came
  CannotRead,          // %1 the file, %2 why
  CannotConnect,       // %1 address:port, %2 why
  Acknowledged,        // %1 bytes
  NeverAcknowledged,   // %1 of %2 bytes
  WrittenUnconfirmed,  // %1 bytes
  ConnectedIn,         // %1 milliseconds
  HashUnavailable,     // %1 the file
  HashMismatch,        // %1 the file, %2 its SHA-256, %3 the one expected
  CanaryNotDelivered,  // %1 the camera, %2 its outcome
  FailureLimitOne,     // one camera failed
  FailureLimit,        // %1 how many cameras failed
  HeldBack,
  RunEndedFirst,
  RunEndedBeforeTurn,
  RunEndedWhileSending,
  AcknowledgedBeforeRunEnded,
  UploadStopped,
  SecondStop,
};

struct CameraDetail {
  DetailKind kind = DetailKind::None;
  DetailText text = DetailText::None;
  std::vector<std::string> values;

  bool Empty() const { return kind == DetailKind::None && text == DetailText::None; }
  bool operator==(const CameraDetail&) const = default;
};

// A detail of words that came from elsewhere.
CameraDetail Said(DetailKind kind, std::string text);

// Every sentence with its English; the windows translate these, the report writes them.
struct DetailSentence {
  DetailText text;
  const char* english;  // %1, %2, … stand for the values
};
std::span<const DetailSentence> DetailSentences();
const char* DetailKindWord(DetailKind kind);  // "error"; empty for None

// A sentence with %1, %2, … replaced by the values, all at once: a value that holds "%2" stays.
std::string FillValues(const std::string& sentence, const std::vector<std::string>& values);
std::string DetailTextOf(const CameraDetail& detail);  // the sentence with its values
std::string DetailLine(const CameraDetail& detail);    // "error: cannot connect to …"
// A detail read back from a report or a journal: the kind from its word, and the sentence with
// its values when it is one of the table's; else the rest as said.
CameraDetail DetailFromLine(const std::string& line);

}  // namespace tessaro::fleet
