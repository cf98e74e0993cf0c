#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

namespace tessaro::ui::win32 {

// A menu text as a tool bar button shows it: without its key, its mnemonic (whether written
// "&Start" or, as in Korean, "시작(&S)") and the dots that promise a dialog.
std::wstring ToolBarText(std::wstring menuText);

// One place on a tool bar: a command's button, a separator (0), or room for a setting's box.
struct ToolBarEntry {
  WORD command;
  int text;
};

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

  // Lays the second row, the rollout's settings, out under the first, `width` wide.
  void Place(int width);

  int Jobs() const;
  unsigned Port() const;
  void SetJobs(int jobs);
  void SetPort(unsigned port);
  int Retries() const;
  std::size_t Canary() const;
  std::wstring MaxFailed() const { return TextOf(m_maxFailed); }
  std::wstring MaxRate() const { return TextOf(m_maxRate); }

 private:
  // A tool bar of these buttons; `placement`: where it sits (CCS_TOP or placed by Place).
  HWND MakeBar(HWND parent, int id, std::span<const ToolBarEntry> buttons, DWORD placement);
  // A label and a number box with arrows, over the separator `placeholder` keeps free for them.
  HWND AddNumberBox(HWND bar, WORD placeholder, int label, int lowest, int highest);
  // A label and a text box, the same way.
  HWND AddTextBox(HWND bar, WORD placeholder, int label);
  static std::wstring TextOf(HWND box);

  HWND m_bar = nullptr;
  HWND m_settingsBar = nullptr;
  HWND m_jobs = nullptr;  // the up-down controls, which hold the numbers
  HWND m_port = nullptr;
  HWND m_retries = nullptr;
  HWND m_canary = nullptr;
  HWND m_maxFailed = nullptr;  // text boxes
  HWND m_maxRate = nullptr;
};

}  // namespace tessaro::ui::win32
