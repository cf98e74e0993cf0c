#include "ui/win32/dialog_init_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/utf16.h"

namespace tessaro::ui::win32 {

namespace {

constexpr WORD kDlgInitResourceType = 240;  // RT_DLGINIT
// The 16-bit values of the combo messages DLGINIT entries carry.
constexpr WORD kDlgInitAddString = 0x0403;
constexpr WORD kDlgInitInsertString = 0x040A;

}  // namespace

bool ApplyDialogInit(HINSTANCE instance, HWND dialog, int templateId) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId),
                                MAKEINTRESOURCEW(kDlgInitResourceType));
  if (found == nullptr) return false;
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, found)));
  const DWORD size = ::SizeofResource(instance, found);
  if (data == nullptr) return false;
  // Each entry: the control's id and the message as WORDs, the text's length as a DWORD, then
  // the text with its terminator, in the ANSI code page; a zero id ends the list.
  DWORD at = 0;
  while (at + sizeof(WORD) <= size) {
    WORD control = 0, message = 0;
    DWORD length = 0;
    std::memcpy(&control, data + at, sizeof control);
    if (control == 0 || at + 8 > size) break;
    std::memcpy(&message, data + at + 2, sizeof message);
    std::memcpy(&length, data + at + 4, sizeof length);
    at += 8;
    if (length > size - at) break;
    const std::string text(reinterpret_cast<const char*>(data + at),
                           strnlen(reinterpret_cast<const char*>(data + at), length));
    at += length;
    const UINT comboMessage = message == kDlgInitAddString      ? CB_ADDSTRING
                              : message == kDlgInitInsertString ? CB_INSERTSTRING
                                                                : 0;
    if (comboMessage == 0) continue;
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    ::SendDlgItemMessageW(dialog, control, comboMessage, comboMessage == CB_INSERTSTRING ? -1 : 0,
                          reinterpret_cast<LPARAM>(wide.c_str()));
  }
  return true;
}

std::wstring LoadResourceString(HINSTANCE instance, int id) {
  const wchar_t* text = nullptr;
  // A zero buffer size returns the string where it lies in the resource, not terminated.
  const int length =
      ::LoadStringW(instance, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text != nullptr ? std::wstring(text, static_cast<std::size_t>(length))
                                       : std::wstring();
}

void FitComboListToTemplate(HWND dialog, int comboId, int templateHeight) {
  HWND combo = ::GetDlgItem(dialog, comboId);
  RECT height{0, 0, 0, templateHeight};
  ::MapDialogRect(dialog, &height);
  RECT closed{};
  ::GetWindowRect(combo, &closed);
  const auto entry = static_cast<LONG>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  if (entry <= 0) return;
  // Below the closed box: the list's entries and its border, a pixel above and below.
  const LONG list = height.bottom - (closed.bottom - closed.top) - 2;
  const LONG rows = std::max<LONG>(1, list / entry);
  ::SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(rows), 0);
}

}  // namespace tessaro::ui::win32
