#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
  // Null when Windows could not make one of its controls.
  HWND Create(HWND parent, int id);
  HWND Handle() const { return m_bar; }
  int Height() const;
  // The width both rows need to show every control.
  int Width() const;
  void Enable(WORD command, bool enabled);
  // The number boxes: they take no input while a run uses their numbers.
  void EnableSettings(bool enabled);

  // Lays the second row, the rollout's settings, out under the first, `width` wide.
  void Place(int width);

  // A number box's number; empty while its text is no whole number in the box's range.
  std::optional<int> Jobs() const { return NumberOf(m_jobs); }
  std::optional<int> Port() const { return NumberOf(m_port); }
  std::optional<int> Retries() const { return NumberOf(m_retries); }
  std::optional<int> Canary() const { return NumberOf(m_canary); }
  void SetJobs(int jobs);
  void SetPort(unsigned port);
  // The first number box whose text is out of its range, with a sentence saying so; focuses it.
  std::optional<std::wstring> RefuseBadNumber() const;
  // The box whose label has `key` as its mnemonic (Alt+J: Jobs), or null.
  HWND BoxForMnemonic(wchar_t key) const;
  std::wstring MaxFailed() const { return TextOf(m_maxFailed); }
  std::wstring MaxRate() const { return TextOf(m_maxRate); }

 private:
  // A tool bar of these buttons; `placement`: where it sits (CCS_TOP or placed by Place).
  HWND MakeBar(HWND parent, int id, std::span<const ToolBarEntry> buttons, DWORD placement);
  // A label and a number box with arrows, over the separator `placeholder` keeps free for them.
  // Null, with the boxes made so far kept, when Windows cannot make one of its controls.
  HWND AddNumberBox(HWND bar, WORD placeholder, int label, int lowest, int highest);
  // A label and a text box, the same way.
  HWND AddTextBox(HWND bar, WORD placeholder, int label);
  // The label and the edit box of either.
  HWND AddLabelAndBox(HWND bar, WORD placeholder, int label, DWORD boxStyle, HWND& madeLabel);
  static std::wstring TextOf(HWND box);
  std::optional<int> NumberOf(HWND arrows) const;
  // The room a placeholder keeps: its label and a box for its widest value, in the bar's font.
  int PlaceholderWidth(HWND bar, WORD placeholder) const;

  struct Labelled {
    HWND label;
    HWND box;     // the edit box
    HWND arrows;  // its up-down control, or null for a text box
    int lowest, highest;
  };
  std::vector<Labelled> m_boxes;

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
