#pragma once

// Small things both native windows, the dialog and the fleet window, ask of Windows.

#include <windows.h>

#include <string>

#include "platform/utf16.h"
#include "res/dialog_templates.h"

namespace tessaro::ui::win32 {

// A control's text, UTF-8.
inline std::string ControlText(HWND window, int id) {
  HWND control = ::GetDlgItem(window, id);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return platform::NarrowToUtf8(text);
}

// Pixels at 96 DPI as this screen's pixels, read from a device context, which every Windows
// version answers.
inline int Scaled(HWND window, int pixels) {
  HDC dc = ::GetDC(window);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(window, dc);
  return ::MulDiv(pixels, dpi, 96);
}

// The program's icon at the size the system asks for: SM_CXICON and SM_CYICON for the large
// one, SM_CXSMICON and SM_CYSMICON for the small one.
inline HICON LoadAppIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(res::IDI_APP_ICON), IMAGE_ICON,
                                         ::GetSystemMetrics(widthMetric),
                                         ::GetSystemMetrics(heightMetric), 0));
}

}  // namespace tessaro::ui::win32
