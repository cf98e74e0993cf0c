#pragma once

#include <windows.h>

#include <string>

namespace tessaro::ui::win32 {

// Fills the dialog's controls from the DLGINIT resource of its template, as resource editors
// write it: the combo's list entries. False when the executable holds none for `templateId`.
bool ApplyDialogInit(HINSTANCE instance, HWND dialog, int templateId);

// A string of the executable's string table; empty when it holds none with this id.
std::wstring LoadResourceString(HINSTANCE instance, int id);

// Makes the open list of the combo `comboId` as tall as its template asks (`templateHeight`
// dialog units, edit field included). Common Controls 6 sizes the list by a number of visible
// entries, 30 unless told, and not by the template.
void FitComboListToTemplate(HWND dialog, int comboId, int templateHeight);

}  // namespace tessaro::ui::win32
