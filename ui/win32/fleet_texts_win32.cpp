/*
 * Loads the fleet window's texts straight from the executable's string table resources in a given
 * language, finding one entry inside its 16-string block. FleetLanguage picks Korean for a Korean
 * interface and English otherwise. FleetTextIn falls back to English when an entry is missing or
 * empty, and FleetText then fills in the %1 and %2 markers.
 */
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kKorean = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);

// A string table block holds 16 strings, each a length and that many UTF-16 units.
std::wstring FromBlock(LANGID language, int id) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  // Ids 0 to 15 are in block 1, so id 35 is in block 3, at index 3.
  const auto block = static_cast<WORD>(id / 16 + 1);
  HRSRC found = ::FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block), language);
  if (found == nullptr) return {};
  const auto* units = static_cast<const WCHAR*>(::LockResource(::LoadResource(module, found)));
  const DWORD size = ::SizeofResource(module, found) / sizeof(WCHAR);
  if (units == nullptr) return {};
  DWORD at = 0;
  // Skips the entries before the wanted one, each its length unit plus that many units; both the
  // loop and the check below stop a walk past the block's end.
  for (int index = 0; index < id % 16 && at < size; ++index) at += 1 + units[at];
  if (at >= size || at + 1 + units[at] > size) return {};
  return std::wstring(units + at + 1, units[at]);
}

void ReplaceAll(std::wstring& text, const std::wstring& marker, const std::wstring& value) {
  // The next search starts after the inserted value, so a value holding the marker is not replaced
  // again and the loop ends.
  for (auto at = text.find(marker); at != std::wstring::npos;
       at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
}

}  // namespace

LANGID FleetLanguageFor(LANGID userInterfaceLanguage) {
  return PRIMARYLANGID(userInterfaceLanguage) == LANG_KOREAN ? kKorean : kEnglish;
}

LANGID FleetLanguage() { return FleetLanguageFor(::GetUserDefaultUILanguage()); }

std::wstring FleetTextIn(LANGID language, int id) {
  std::wstring text = FromBlock(language, id);
  return text.empty() && language != kEnglish ? FromBlock(kEnglish, id) : text;
}

std::wstring FleetText(int id, const std::wstring& first, const std::wstring& second) {
  std::wstring text = FleetTextIn(FleetLanguage(), id);
  ReplaceAll(text, L"%1", first);
  ReplaceAll(text, L"%2", second);
  return text;
}

}  // namespace tessaro::ui::win32
