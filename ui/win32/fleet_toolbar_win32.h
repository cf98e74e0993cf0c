#pragma once

#include <windows.h>

#include <string>

namespace tessaro::ui::win32 {

// A menu text as a tool bar button shows it: without its key, its mnemonic (whether written
// "&Start" or, as in Korean, "시작(&S)") and the dots that promise a dialog.
std::wstring ToolBarText(std::wstring menuText);

// The fleet window's tool bar: the actions as text buttons, and how many cameras are sent to at
// once and on which port, as on Linux.
class FleetToolBar {
 public:
  HWND Create(HWND parent, int id);
  HWND Handle() const { return m_bar; }
  int Height() const;
  void Enable(WORD command, bool enabled);
  // The number boxes: they take no input while a run uses their numbers.
  void EnableSettings(bool enabled);

  int Jobs() const;
  unsigned Port() const;
  void SetJobs(int jobs);
  void SetPort(unsigned port);

 private:
  // A label and a number box with arrows, over the separator `placeholder` keeps free for them.
  HWND AddNumberBox(HWND parent, WORD placeholder, int label, int lowest, int highest);

  HWND m_bar = nullptr;
  HWND m_jobs = nullptr;  // the up-down controls, which hold the numbers
  HWND m_port = nullptr;
};

}  // namespace tessaro::ui::win32
