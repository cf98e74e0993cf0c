#pragma once

// The native fleet window's texts, in English and Korean: the string tables of
// tessaro-fleet.exe are generated from this table (res/make_dialog_rc.cpp), and the window loads
// them by these ids in the language of the user's interface.

#include <span>

namespace tessaro::res {

enum FleetTextId : int {
  IDS_FLEET_TITLE = 2000,
  IDS_FLEET_TITLE_RUNNING,
  IDS_MENU_FILE,
  IDS_MENU_CAMERAS,
  IDS_MENU_RUN,
  IDS_ACTION_OPEN_CSV,
  IDS_ACTION_SAVE_CSV,
  IDS_ACTION_SAVE_REPORT,
  IDS_ACTION_QUIT,
  IDS_ACTION_ADD_CAMERA,
  IDS_ACTION_REMOVE,
  IDS_ACTION_SCAN,
  IDS_ACTION_CHECK,
  IDS_ACTION_DRY_RUN,
  IDS_ACTION_START,
  IDS_ACTION_STOP,
  IDS_ACTION_RETRY,
  IDS_COLUMN_ADDRESS,
  IDS_COLUMN_CHANNEL,
  IDS_COLUMN_FILE,
  IDS_COLUMN_STATE,
  IDS_COLUMN_ACKNOWLEDGED,
  IDS_COLUMN_RATE,
  IDS_COLUMN_ATTEMPTS,
  IDS_COLUMN_MESSAGE,
  IDS_STATE_QUEUED,  // in the order of RowState
  IDS_STATE_CONNECTING,
  IDS_STATE_SENDING,
  IDS_STATE_PAUSE,
  IDS_STATE_DELIVERED,
  IDS_STATE_CONNECT_FAILED,
  IDS_STATE_REFUSED_FILE,
  IDS_STATE_LOST,
  IDS_STATE_NOT_STARTED,
  IDS_STATE_REACHABLE,
  IDS_FILTER_CSV,
  IDS_FILTER_REPORT,
  IDS_OPEN_CSV,
  IDS_SAVE_CSV,
  IDS_SAVE_REPORT,
  IDS_CANNOT_READ,   // %1 the file, %2 why
  IDS_CANNOT_WRITE,  // %1 the file, %2 why
  IDS_CAMERAS_FROM,  // %1 the file, %2 how many
  IDS_NO_CAMERA,
  IDS_RUNNING,  // %1 how many
  IDS_STOPPING,
  IDS_STOPPING_AGAIN,
  IDS_CLOSE_WHILE_RUNNING,
  IDS_CANNOT_ADD,  // %1 why
  IDS_ADD_CAMERA,
  IDS_LABEL_ADDRESS,
  IDS_LABEL_CHANNEL,
  IDS_LABEL_FILE,
  IDS_BROWSE,
  IDS_FIRMWARE_FILE,
  IDS_FILTER_ALL,
  IDS_OK,
  IDS_CANCEL,
  IDS_SCAN,
  IDS_LABEL_RANGE,
  IDS_SCANNING,    // %1 done, %2 of how many
  IDS_NO_SCAN,     // %1 why
  IDS_SCAN_ENDED,  // %1 how many answered
  IDS_LABEL_JOBS,
  IDS_LABEL_PORT,
  IDS_COLUMN_PORT,
  IDS_ASK_LOST,           // %1 the cameras
  IDS_ASK_UNSAVED,        // %1 the folder of the window's records
  IDS_LEFT_RUN,           // %1 the journal, %2 IDS_LEFT_RUN_COUNTS
  IDS_LEFT_RUN_COUNTS,    // %1 delivered, %2 not
  IDS_REPORT_WHEN_ENDED,  // %1 the report
  IDS_NO_RECORD,          // %1 why
  IDS_SETTINGS_REFUSED,   // %1 why
  IDS_STATE_FRAME_BUILT,  // a dry run's outcome
  IDS_SUMMARY,            // %1 how many cameras, %2 the IDS_SUMMARY_PART list
  IDS_SUMMARY_PART,       // %1 how many, %2 the outcome
  IDS_PROGRESS_CAMERAS,   // %1 done, %2 of how many
  IDS_PROGRESS_BYTES,     // %1 MB sent, %2 of how many
  IDS_PROGRESS_RATE,      // %1 MB/s
  IDS_PROGRESS_LEFT,      // %1 m:ss
  IDS_LABEL_RETRIES,
  IDS_LABEL_CANARY,
  IDS_LABEL_MAX_FAILED,
  IDS_LABEL_MAX_RATE,
  IDS_BAD_RATE,  // %1 the text
  IDS_LABEL_OWN_PORT,
  IDS_OWN_PORT_HINT,
  IDS_BAD_NUMBER,  // %1 the box's label, %2 its range
  IDS_NO_CONTROL,  // %1 the kind of control
  // What a camera's record says (its detail), and the messages operators know from the dialog
  IDS_KIND_NOTE,
  IDS_KIND_ERROR,
  IDS_KIND_ABORTED,
  IDS_DETAIL_CANNOT_READ,
  IDS_DETAIL_CANNOT_CONNECT,
  IDS_DETAIL_ACKNOWLEDGED,
  IDS_DETAIL_NEVER_ACKNOWLEDGED,
  IDS_DETAIL_WRITTEN_UNCONFIRMED,
  IDS_DETAIL_CONNECTED_IN,
  IDS_DETAIL_HASH_UNAVAILABLE,
  IDS_DETAIL_HASH_MISMATCH,
  IDS_DETAIL_CANARY,
  IDS_DETAIL_FAILURE_LIMIT_ONE,
  IDS_DETAIL_FAILURE_LIMIT,
  IDS_DETAIL_HELD_BACK,
  IDS_DETAIL_RUN_ENDED_FIRST,
  IDS_DETAIL_RUN_ENDED_BEFORE_TURN,
  IDS_DETAIL_RUN_ENDED_WHILE_SENDING,
  IDS_DETAIL_ACKNOWLEDGED_BEFORE_END,
  IDS_DETAIL_UPLOAD_STOPPED,
  IDS_DETAIL_SECOND_STOP,
  IDS_MESSAGE_NO_FIRMWARE_MARKER,
  IDS_MESSAGE_NO_CHANNEL,
  IDS_MESSAGE_CANNOT_OPEN,
  IDS_MESSAGE_CANNOT_READ,
  IDS_MESSAGE_TOO_LARGE,
  IDS_MESSAGE_CONNECTION_CLOSED,
  IDS_COLUMN_MODEL,
  IDS_COLUMN_SHA256,
  IDS_COPY_CSV_LINES,  // the list's right-click menu: the selected rows as lines of a camera list
  IDS_MENU_RECENT_LISTS,  // File > Recent lists, the lists opened or saved lately
};

struct FleetText {
  int id;
  const char* english;
  const char* korean;
};

std::span<const FleetText> FleetTexts();

}  // namespace tessaro::res
