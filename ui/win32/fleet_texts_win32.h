#pragma once

#include <windows.h>

#include <string>

namespace tessaro::ui::win32 {

// The user's interface language decides: Korean texts for a Korean one, English for any other.
LANGID FleetLanguage();
LANGID FleetLanguageFor(LANGID userInterfaceLanguage);

// A text of the fleet window's string tables (res/fleet_texts.h) in `language`, English where
// that language has none. "%1" and "%2" are replaced by the arguments.
std::wstring FleetText(int id, const std::wstring& first = {}, const std::wstring& second = {});
std::wstring FleetTextIn(LANGID language, int id);

}  // namespace tessaro::ui::win32
