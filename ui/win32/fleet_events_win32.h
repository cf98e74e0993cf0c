#pragma once

#include <string>

namespace tessaro::ui::win32 {

// What the fleet window tells a script that drives it, when TESSARO_FLEET_EVENTS names a file:
// one line per event, appended as it happens, so that the script waits for what it needs instead
// of sleeping. A wine desktop draws the window's dialogs inside its own X window, where a script
// cannot see them open.
//   dialog TITLE   a dialog (a file chooser, Add camera, a question) took the keyboard
//   list-opened    a camera list became the window's list
//   run-started    a run (Check, Dry run, Start, Retry failed) began
//   run-ended      a run ended, every row with its outcome and the report asked for written
//   scan-ended     a scan ended and its cameras were taken
// Nothing is written, and no hook installed, when the variable is not set.
void NoteEvent(const std::string& line);

// From now on, this thread's dialogs are noted as they take the keyboard.
void NoteDialogsIfAsked();

}  // namespace tessaro::ui::win32
