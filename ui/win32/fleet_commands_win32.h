#pragma once

#include <windows.h>

namespace tessaro::ui::win32 {

// The fleet window's commands, shared by its menu, its tool bar and its keys.
enum FleetCommand : WORD {
  ID_OPEN_CSV = 40001,
  ID_SAVE_CSV,
  ID_SAVE_REPORT,
  ID_QUIT,
  ID_ADD_CAMERA,
  ID_REMOVE,
  ID_SCAN,
  ID_CHECK,
  ID_DRY_RUN,
  ID_START,
  ID_STOP,
  ID_RETRY,
  // The list's right-click menu: the selected rows only.
  ID_ROWS_START = 40101,
  ID_ROWS_RETRY,
  ID_ROWS_COPY,
  // File > Recent lists: the first, then one more for each up to MAX_RECENT_LISTS.
  ID_RECENT_LIST_FIRST = 40201,
};

}  // namespace tessaro::ui::win32
