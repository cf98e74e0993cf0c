#pragma once

// What the fleet windows' Message column says, in the window's language: a camera's record
// (its detail, a kind and a sentence) or one of the messages operators know from the dialog. The
// windows look their texts up by id; what the values are (addresses, files, the system's reason)
// stays as it came.

#include <functional>
#include <string>
#include <vector>

#include "fleet/camera_detail.h"
#include "fleet/report.h"

namespace tessaro::ui {

struct FleetRow;

// A value of a message: a text as it came, or one of the windows' texts (an outcome's word).
struct MessageValue {
  int textId = 0;
  std::string text;
};

struct MessageParts {
  int kindText = 0;  // the word before the text ("error"); 0: none
  int text = 0;      // a window's text with %1, %2, …; 0: the first value, as it came
  std::vector<MessageValue> values;

  bool Empty() const { return kindText == 0 && text == 0 && values.empty(); }
};

// The window's word for an outcome: its row's state, or "frame built" for a dry run's.
int OutcomeTextId(fleet::CameraOutcome outcome);

MessageParts PartsOf(const fleet::CameraDetail& detail);
// The dialog's message when the camera showed one, else its record's detail.
MessageParts RowMessageParts(const FleetRow& row);

// The message in the window's language: `text` gives a window's text by id, UTF-8. The kind goes
// first, as "kind: text"; %1, %2, … are filled all at once, so a value that holds "%2" stays as
// it is.
std::string SayMessage(const MessageParts& parts, const std::function<std::string(int)>& text);

// The status line at a run's end, in the window's language: how many cameras, then each outcome
// with its count in the report's order ("4 cameras: 2 delivered, 1 lost, 1 not started"), then,
// when the run kept no record of its own, why.
std::string SayRunSummary(const std::vector<fleet::CameraRecord>& records,
                          const std::string& recordError,
                          const std::function<std::string(int)>& text);

}  // namespace tessaro::ui
