#include "ui/win32/fleet_layout_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <vector>

#include "platform/utf16.h"

namespace tessaro::ui::win32 {

namespace {

struct Walk {
  HWND top;
  std::string lines;
};

std::string Line(const std::string& kind, const std::wstring& text, RECT box) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %ld %ld %ld %ld\n", static_cast<long>(box.left),
                static_cast<long>(box.top), static_cast<long>(box.right),
                static_cast<long>(box.bottom));
  std::string line = kind;
  line += " \"";
  line += platform::NarrowToUtf8(text);
  line += '"';
  line += numbers;
  return line;
}

BOOL CALLBACK AddControl(HWND control, LPARAM context) {
  auto* walk = reinterpret_cast<Walk*>(context);
  if (!::IsWindowVisible(control)) return TRUE;
  wchar_t kind[64]{};
  ::GetClassNameW(control, kind, static_cast<int>(std::size(kind)));
  wchar_t text[128]{};
  ::GetWindowTextW(control, text, static_cast<int>(std::size(text)));
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(HWND_DESKTOP, walk->top, reinterpret_cast<POINT*>(&box), 2);
  const std::string kindText = platform::NarrowToUtf8(kind);
  walk->lines += Line(kindText, text, box);
  if (std::wcscmp(kind, TOOLBARCLASSNAMEW) != 0) return TRUE;
  const auto count = static_cast<int>(::SendMessageW(control, TB_BUTTONCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    TBBUTTON button{};
    ::SendMessageW(control, TB_GETBUTTON, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&button));
    if ((button.fsStyle & BTNS_SEP) != 0 || (button.fsState & TBSTATE_HIDDEN) != 0) continue;
    RECT item{};
    ::SendMessageW(control, TB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
    ::MapWindowPoints(control, walk->top, reinterpret_cast<POINT*>(&item), 2);
    walk->lines += Line("button-of-" + kindText, std::to_wstring(button.idCommand), item);
  }
  return TRUE;
}

}  // namespace

std::string DescribeLayout(HWND window) {
  Walk walk{window, {}};
  RECT client{};
  ::GetClientRect(window, &client);
  walk.lines =
      "client " + std::to_string(client.right) + ' ' + std::to_string(client.bottom) + '\n';
  ::EnumChildWindows(window, AddControl, reinterpret_cast<LPARAM>(&walk));
  return walk.lines;
}

void WriteLayoutIfAsked(HWND window) {
  const wchar_t* path = _wgetenv(L"TESSARO_FLEET_LAYOUT");
  if (path == nullptr || *path == L'\0') return;
  // Written beside and renamed, so a test that waits for the file reads it whole.
  const std::wstring partial = std::wstring(path) + L".part";
  {
    std::ofstream out(partial.c_str(), std::ios::binary);
    out << DescribeLayout(window);
  }
  ::MoveFileExW(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace tessaro::ui::win32
