#pragma once

#include <windows.h>
// After windows.h, which declares what it uses.
#include <commctrl.h>
#include <uxtheme.h>

#include <string>
#include <vector>

#include "ui/fleet_session.h"

namespace tessaro::ui::win32 {

// The fleet window's list: a SysListView32 in report view over the window's rows, one camera
// each, with a progress bar per row drawn in custom draw with the theme's progress parts.
class FleetList {
 public:
  explicit FleetList(const FleetSession& session) : m_session(session) {}
  FleetList(const FleetList&) = delete;
  FleetList& operator=(const FleetList&) = delete;
  ~FleetList() { CloseBarTheme(); }

  HWND Create(HWND parent, int id);
  HWND Handle() const { return m_list; }
  // The number of rows changed: the list asks for them again.
  void Reset();
  void RefreshRow(std::size_t row);
  // The Message column takes the width the other columns leave, after the list is resized.
  void FitMessageColumn();
  std::vector<std::size_t> SelectedRows() const;

  // The list's notifications, passed on by the window; returns what the notification wants.
  LRESULT OnNotify(NMHDR* header);

 private:
  void GetText(NMLVDISPINFOW* info);
  void GetInfoTip(NMLVGETINFOTIPW* tip) const;
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
  void DrawBar(HDC dc, RECT cell, int percent);
  void CloseBarTheme();

  const FleetSession& m_session;
  HWND m_list = nullptr;
  std::wstring m_text;  // the text last handed to the list, which keeps only a pointer
  // The progress bar's theme, open from the start of a paint to its end: every bar of a paint
  // draws with it, and a theme changed between paints is the one the next paint opens.
  HTHEME m_barTheme = nullptr;
};

}  // namespace tessaro::ui::win32
