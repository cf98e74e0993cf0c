/*
 * Converts text between the UTF-8 used inside Tessaro and the UTF-16 of Windows' W functions, and
 * turns a system error code into UTF-8 text. Each conversion calls the Win32 function twice: once
 * with no buffer to learn the length, then again to fill a string of exactly that length.
 */
#include <windows.h>

#include "platform/utf16.h"

namespace tessaro::platform {

std::wstring WidenUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The length is passed explicitly, so no terminating NUL is counted and the result holds only
  // the converted characters.
  const int wide =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, result.data(), wide);
  return result;
}

std::string NarrowToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int narrow =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return {};
  std::string result(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), narrow, nullptr, nullptr);
  return result;
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = text ? text : L"";
  if (text) ::LocalFree(text);
  // Trims what the system appends: a message ending in ".\r\n" loses those three characters.
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.'))
    reason.pop_back();
  // No text was found for the code, so the number itself is returned, as "error 5" for code 5.
  if (reason.empty()) return "error " + std::to_string(code);
  return NarrowToUtf8(reason);
}

}  // namespace tessaro::platform
