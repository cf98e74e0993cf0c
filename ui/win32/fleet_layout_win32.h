#pragma once

#include <windows.h>

#include <string>

namespace tessaro::ui::win32 {

// Where a window's controls are, one line each, in its client coordinates, for tests that check
// every control is inside the client area at a given DPI:
//   client WIDTH HEIGHT
//   CLASS "TEXT" LEFT TOP RIGHT BOTTOM
// Tool bar buttons, which are no windows of their own, are listed as class "button-of-TOOLBAR".
std::string DescribeLayout(HWND window);

// Writes DescribeLayout to `path` when TESSARO_FLEET_LAYOUT names one, once the window is shown.
void WriteLayoutIfAsked(HWND window);

}  // namespace tessaro::ui::win32
