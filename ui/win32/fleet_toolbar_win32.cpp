/*
 * Builds the fleet window's tool bar as two text-only tool bars: the first row holds the actions
 * and the jobs and port boxes, the second the rollout settings. Where a box belongs, a row has a
 * separator whose width, measured from its label and widest value, keeps room for it. A label, an
 * edit box and, for numbers, an up-down control are then laid over that separator's rectangle as
 * children of the bar. Every label and box goes into m_boxes, which enabling, validation and
 * mnemonic lookup walk in creation order. Create makes both bars before any box, because the boxes
 * take their height from the first row's buttons.
 */
#include "ui/win32/fleet_toolbar_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <span>
#include <vector>

#include "engine/protocol.h"
#include "fleet/fleet_run.h"
#include "res/fleet_texts.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

// Separators that keep room for the settings' boxes.
constexpr WORD kJobsPlaceholder = 1;
constexpr WORD kPortPlaceholder = 2;
constexpr WORD kRetriesPlaceholder = 3;
constexpr WORD kCanaryPlaceholder = 4;
constexpr WORD kMaxFailedPlaceholder = 5;
constexpr WORD kMaxRatePlaceholder = 6;
// Entries whose command is at most kLastPlaceholder become separators, so every command id on
// these bars must be greater than it.
constexpr WORD kLastPlaceholder = kMaxRatePlaceholder;

// 0: a separator; 1 to kLastPlaceholder: room for a box and its label.
using ToolButton = ToolBarEntry;

// What a placeholder holds: its label, and the widest text its box must show whole.
struct SettingBox {
  WORD placeholder;
  int label;
  const wchar_t* widest;
  bool number;  // with arrows beside it
};
// Each widest text sizes its box: 65535 matches the port box's range set in Create, and 99 and
// 9999 match those of retries and canary.
constexpr SettingBox kSettingBoxes[] = {
    {kJobsPlaceholder, res::IDS_LABEL_JOBS, L"256", true},
    {kPortPlaceholder, res::IDS_LABEL_PORT, L"65535", true},
    {kRetriesPlaceholder, res::IDS_LABEL_RETRIES, L"99", true},
    {kCanaryPlaceholder, res::IDS_LABEL_CANARY, L"9999", true},
    {kMaxFailedPlaceholder, res::IDS_LABEL_MAX_FAILED, L"100%", false},
    {kMaxRatePlaceholder, res::IDS_LABEL_MAX_RATE, L"1023.5M", false},
};

// Linear search; gives null for 0 or any id not in the table, which makes PlaceholderWidth return
// 0.
const SettingBox* SettingOf(WORD placeholder) {
  for (const SettingBox& setting : kSettingBoxes)
    if (setting.placeholder == placeholder) return &setting;
  return nullptr;
}

// Space around a label, as a dialog keeps between its controls.
constexpr int kLabelGap = 4;

// The tool bar's font, which its labels and boxes take too.
HFONT FontOf(HWND bar) {
  // WM_GETFONT gives null while a control draws with the system font, hence the fallback to the
  // default GUI font.
  auto font = reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The rollout's settings, on a second row: the first keeps the actions in reach.
constexpr ToolButton kSettings[] = {
    {kRetriesPlaceholder, res::IDS_LABEL_RETRIES},
    {kCanaryPlaceholder, res::IDS_LABEL_CANARY},
    {kMaxFailedPlaceholder, res::IDS_LABEL_MAX_FAILED},
    {kMaxRatePlaceholder, res::IDS_LABEL_MAX_RATE},
};

// The order of the Linux tool bar.
constexpr ToolButton kButtons[] = {
    {ID_OPEN_CSV, res::IDS_ACTION_OPEN_CSV},
    {ID_ADD_CAMERA, res::IDS_ACTION_ADD_CAMERA},
    {ID_REMOVE, res::IDS_ACTION_REMOVE},
    {ID_SCAN, res::IDS_ACTION_SCAN},
    {0, 0},
    {ID_CHECK, res::IDS_ACTION_CHECK},
    {ID_DRY_RUN, res::IDS_ACTION_DRY_RUN},
    {0, 0},
    {kJobsPlaceholder, res::IDS_LABEL_JOBS},
    {kPortPlaceholder, res::IDS_LABEL_PORT},
    {0, 0},
    {ID_START, res::IDS_ACTION_START},
    {ID_STOP, res::IDS_ACTION_STOP},
    {ID_RETRY, res::IDS_ACTION_RETRY},
};

}  // namespace

// For example, "&Open CSV..." followed by a tab and its key becomes "Open CSV": the key is cut at
// the tab, then the dots and the ampersand go. "시작(&S)" loses its whole bracket and becomes "시작".
std::wstring ToolBarText(std::wstring text) {
  if (const auto tab = text.find(L'\t'); tab != std::wstring::npos) text.erase(tab);
  // The bracket goes only when its closing parenthesis follows the letter; the size check comes
  // first, so the index stays inside the string.
  if (const auto open = text.find(L"(&");
      open != std::wstring::npos && open + 3 < text.size() && text[open + 3] == L')')
    text.erase(open, 4);
  for (auto dots = text.find(L"..."); dots != std::wstring::npos; dots = text.find(L"..."))
    text.erase(dots, 3);
  // Removes every ampersand, so a doubled one, which a menu shows as a literal ampersand,
  // disappears too.
  for (auto amp = text.find(L'&'); amp != std::wstring::npos; amp = text.find(L'&'))
    text.erase(amp, 1);
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

HWND FleetToolBar::MakeBar(HWND parent, int id, std::span<const ToolBarEntry> buttons,
                           DWORD placement) {
  // The bar is made with the instance its parent was created with.
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  HWND bar = ::CreateWindowExW(WS_EX_CONTROLPARENT, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | placement, 0,
                               0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               instance, nullptr);
  if (bar == nullptr) return nullptr;
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  ::SendMessageW(bar, TB_SETIMAGELIST, 0, 0);  // text only
  // Reserved up front, so adding a text never moves the earlier ones, whose c_str pointers went
  // out in iString.
  std::vector<std::wstring> texts;
  texts.reserve(buttons.size());
  for (const ToolButton& button : buttons) {
    texts.push_back(button.text ? ToolBarText(FleetText(button.text)) : std::wstring());
    TBBUTTON entry{};
    // A command of 0 is a plain separator of the default width; 1 to kLastPlaceholder is a
    // separator widened to hold a setting's box.
    if (button.command <= kLastPlaceholder) {
      entry.fsStyle = BTNS_SEP;
      entry.idCommand = button.command;
      // A separator's image index is its width.
      entry.iBitmap = button.command == 0 ? 0 : PlaceholderWidth(bar, button.command);
    } else {
      entry.iBitmap = I_IMAGENONE;
      entry.idCommand = button.command;
      entry.fsState = TBSTATE_ENABLED;
      entry.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | BTNS_BUTTON;
      entry.iString = reinterpret_cast<INT_PTR>(texts.back().c_str());
    }
    ::SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&entry));
  }
  ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  return bar;
}

// Adds the label and the box the way AddLabelAndBox lays them out: gap, label, gap, box, gap. For
// example, with a 40-pixel label, a 30-pixel widest value, 14 pixels for "00", 2-pixel edges and
// 17-pixel arrows, the box is 30 + 14 + 8 + 17 = 69 and the room is 4 + 40 + 4 + 69 + 4 = 121.
int FleetToolBar::PlaceholderWidth(HWND bar, WORD placeholder) const {
  const SettingBox* setting = SettingOf(placeholder);
  if (setting == nullptr) return 0;
  // Measured with the bar's own font selected, so the widths match what the label and box will
  // show; the old object is put back before the DC is released.
  HDC dc = ::GetDC(bar);
  HGDIOBJ before = ::SelectObject(dc, FontOf(bar));
  const std::wstring label = FleetText(setting->label);
  RECT labelRoom{};
  ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &labelRoom,
              DT_CALCRECT | DT_SINGLELINE);
  SIZE widest{}, margin{};
  ::GetTextExtentPoint32W(dc, setting->widest, static_cast<int>(std::wcslen(setting->widest)),
                          &widest);
  ::GetTextExtentPoint32W(dc, L"00", 2, &margin);  // the edit box's margins and its caret
  ::SelectObject(dc, before);
  ::ReleaseDC(bar, dc);
  int box = widest.cx + margin.cx + 4 * ::GetSystemMetrics(SM_CXEDGE);
  if (setting->number) box += ::GetSystemMetrics(SM_CXVSCROLL);  // the arrows beside it
  return kLabelGap + labelRoom.right + kLabelGap + box + kLabelGap;
}

// Both bars come first, then Place sizes the second row, then the boxes are made, reading the
// first row's button height. On any failure it returns null and leaves the controls already made
// in place.
HWND FleetToolBar::Create(HWND parent, int id) {
  m_bar = MakeBar(parent, id, kButtons, CCS_TOP);
  // It has its own id and neither parent alignment nor resizing, so only Place decides where the
  // second row sits.
  m_settingsBar = MakeBar(parent, id + 1000, kSettings, CCS_NOPARENTALIGN | CCS_NORESIZE);
  if (m_bar == nullptr || m_settingsBar == nullptr) return nullptr;
  RECT client{};
  ::GetClientRect(parent, &client);
  Place(client.right);
  // The number fields keep the up-down control that AddNumberBox returns; the text fields keep the
  // edit box.
  m_jobs = AddNumberBox(m_bar, kJobsPlaceholder, res::IDS_LABEL_JOBS, 1, fleet::MAX_JOBS);
  m_port = AddNumberBox(m_bar, kPortPlaceholder, res::IDS_LABEL_PORT, 1, 65535);
  m_retries = AddNumberBox(m_settingsBar, kRetriesPlaceholder, res::IDS_LABEL_RETRIES, 0, 99);
  m_canary = AddNumberBox(m_settingsBar, kCanaryPlaceholder, res::IDS_LABEL_CANARY, 0, 9999);
  m_maxFailed = AddTextBox(m_settingsBar, kMaxFailedPlaceholder, res::IDS_LABEL_MAX_FAILED);
  m_maxRate = AddTextBox(m_settingsBar, kMaxRatePlaceholder, res::IDS_LABEL_MAX_RATE);
  for (HWND made : {m_jobs, m_port, m_retries, m_canary, m_maxFailed, m_maxRate})
    if (made == nullptr) return nullptr;
  // UDM_SETPOS32 on an up-down with UDS_SETBUDDYINT also writes the number into its edit box,
  // which is where NumberOf reads it.
  SetJobs(fleet::DEFAULT_JOBS);
  SetPort(engine::UPLOAD_PORT);
  ::SendMessageW(m_retries, UDM_SETPOS32, 0, 0);
  ::SendMessageW(m_canary, UDM_SETPOS32, 0, 0);
  return m_bar;
}

// TB_AUTOSIZE runs first, so the first row's rectangle is current when its height is taken.
void FleetToolBar::Place(int width) {
  ::SendMessageW(m_bar, TB_AUTOSIZE, 0, 0);
  RECT first{};
  ::GetWindowRect(m_bar, &first);
  // As tall as the first row, whose buttons give the height the font needs.
  const int height = first.bottom - first.top;
  ::MoveWindow(m_settingsBar, 0, height, width, height, TRUE);
}

// TB_GETMAXSIZE gives the extent of all of a bar's visible buttons and separators, so the wider
// row decides.
int FleetToolBar::Width() const {
  SIZE first{}, second{};
  ::SendMessageW(m_bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&first));
  ::SendMessageW(m_settingsBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&second));
  return std::max(first.cx, second.cx);
}

HWND FleetToolBar::AddLabelAndBox(HWND bar, WORD placeholder, int label, DWORD boxStyle,
                                  HWND& madeLabel) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(bar, GWLP_HINSTANCE));
  RECT room{};
  ::SendMessageW(bar, TB_GETRECT, placeholder, reinterpret_cast<LPARAM>(&room));
  // The first row's buttons give the height: a row of boxes alone has none of its own.
  const int height = HIWORD(static_cast<DWORD>(::SendMessageW(m_bar, TB_GETBUTTONSIZE, 0, 0))) - 4;
  HFONT font = FontOf(bar);
  const std::wstring text = FleetText(label);
  HDC dc = ::GetDC(bar);
  HGDIOBJ before = ::SelectObject(dc, font);
  RECT labelRoom{};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &labelRoom,
              DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, before);
  ::ReleaseDC(bar, dc);
  // The label's width with a gap on either side. The label window drops the first gap from its
  // width and right-aligns its text, so the text ends one gap before its box.
  const int labelWidth = kLabelGap + labelRoom.right + kLabelGap;
  // Both controls start 2 pixels below the separator's top and are 4 pixels shorter than a
  // first-row button, so they sit centred in the row.
  madeLabel = ::CreateWindowExW(
      0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, room.left,
      room.top + 2, labelWidth - kLabelGap, height, bar, nullptr, instance, nullptr);
  HWND box = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | boxStyle,
                               room.left + labelWidth, room.top + 2,
                               room.right - room.left - labelWidth - kLabelGap, height, bar,
                               nullptr, instance, nullptr);
  // If either control failed, the one that was made stays a child of the bar and goes with it when
  // the bar is destroyed; it is not recorded in m_boxes.
  if (madeLabel == nullptr || box == nullptr) return nullptr;
  // Controls made with CreateWindowEx start in the system font, so both are given the bar's font.
  for (HWND control : {madeLabel, box})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return box;
}

HWND FleetToolBar::AddTextBox(HWND bar, WORD placeholder, int label) {
  HWND madeLabel = nullptr;
  HWND box = AddLabelAndBox(bar, placeholder, label, 0, madeLabel);
  // A text box has no arrows and a 0 to 0 range; NumberOf and RefuseBadNumber skip it, because
  // they only look at entries with arrows.
  if (box != nullptr) m_boxes.push_back({madeLabel, box, nullptr, 0, 0});
  return box;
}

HWND FleetToolBar::AddNumberBox(HWND bar, WORD placeholder, int label, int lowest, int highest) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(bar, GWLP_HINSTANCE));
  HWND madeLabel = nullptr;
  // ES_NUMBER lets only digits be typed, but pasted text can still hold other characters, which
  // NumberOf checks for.
  HWND box = AddLabelAndBox(bar, placeholder, label, ES_NUMBER | ES_RIGHT, madeLabel);
  if (box == nullptr) return nullptr;
  // Made with no size: once its buddy is set, UDS_ALIGNRIGHT places the arrows against the box's
  // right edge and narrows the box to make room.
  HWND arrows = ::CreateWindowExW(
      0, UPDOWN_CLASSW, nullptr,
      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
      0, 0, 0, bar, nullptr, instance, nullptr);
  if (arrows == nullptr) return nullptr;
  ::SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
  ::SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(lowest), highest);
  m_boxes.push_back({madeLabel, box, arrows, lowest, highest});
  // Returns the arrows, not the edit box: the jobs, port, retries and canary members hold this
  // handle, and NumberOf finds the entry by it.
  return arrows;
}

int FleetToolBar::Height() const {
  RECT bar{}, settings{};
  ::GetWindowRect(m_bar, &bar);
  ::GetWindowRect(m_settingsBar, &settings);
  // Both rows stacked, as Place lays them out.
  return bar.bottom - bar.top + settings.bottom - settings.top;
}

// Only the first row has command buttons; the settings row holds separators and boxes.
void FleetToolBar::Enable(WORD command, bool enabled) {
  ::SendMessageW(m_bar, TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

// Labels stay enabled; only the boxes and their arrows follow the flag.
void FleetToolBar::EnableSettings(bool enabled) {
  for (const Labelled& setting : m_boxes) {
    ::EnableWindow(setting.box, enabled);
    if (setting.arrows) ::EnableWindow(setting.arrows, enabled);
  }
}

std::wstring FleetToolBar::TextOf(HWND box) {
  // Asks for one unit more than the length to hold the terminating NUL, then cuts to the count
  // GetWindowTextW copied; only spaces, not tabs, are trimmed from either end.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  while (!text.empty() && text.back() == L' ') text.pop_back();
  while (!text.empty() && text.front() == L' ') text.erase(0, 1);
  return text;
}

// Read from the box's own text: the arrows' position would be the nearest number in range,
// a number cut to fit.
std::optional<int> FleetToolBar::NumberOf(HWND arrows) const {
  // Finds the entry by its arrows; a null handle never matches, so a text box or a control Create
  // failed to make gives empty.
  for (const Labelled& setting : m_boxes) {
    if (setting.arrows != arrows || arrows == nullptr) continue;
    const std::wstring text = TextOf(setting.box);
    // Digits only, so "-1", "+5" and "1,000" are refused; allowing at most 9 of them keeps
    // std::stoi within int, since 999999999 is below 2147483647.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of(L"0123456789") != std::wstring::npos)
      return std::nullopt;
    const int value = std::stoi(text);
    // Leading zeros pass, so "070" reads as 70; the port box refuses "0" because its lowest is 1.
    if (value < setting.lowest || value > setting.highest) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// Walks the boxes in the order Create made them (jobs, port, retries, canary), so the first bad
// one is the one named. Its label loses its mnemonic and trailing colon, and the box gets focus
// with all its text selected for retyping. The range goes into the message as, for example,
// "1–65535".
std::optional<std::wstring> FleetToolBar::RefuseBadNumber() const {
  for (const Labelled& setting : m_boxes) {
    if (setting.arrows == nullptr || NumberOf(setting.arrows)) continue;
    std::wstring label = ToolBarText(TextOf(setting.label));
    while (!label.empty() && (label.back() == L':' || label.back() == L' ')) label.pop_back();
    ::SetFocus(setting.box);
    ::SendMessageW(setting.box, EM_SETSEL, 0, -1);
    return FleetText(
        res::IDS_BAD_NUMBER, label,
        std::to_wstring(setting.lowest) + L"\u2013" + std::to_wstring(setting.highest));
  }
  return std::nullopt;
}

HWND FleetToolBar::BoxForMnemonic(wchar_t key) const {
  const auto upper = [](wchar_t c) {
    // CharUpperW given a pointer whose high word is zero upper-cases that single character and
    // returns it in the low word.
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
        ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
  };
  for (const Labelled& setting : m_boxes) {
    // Labels keep their mnemonic, since AddLabelAndBox sets the raw text. The character after the
    // first ampersand is compared, which works for both "&Jobs" and a bracketed "(&J)".
    const std::wstring text = TextOf(setting.label);
    const auto amp = text.find(L'&');
    // A box that is disabled during a run gives null, so the key does nothing then.
    if (amp != std::wstring::npos && amp + 1 < text.size() && upper(text[amp + 1]) == upper(key))
      return ::IsWindowEnabled(setting.box) ? setting.box : nullptr;
  }
  return nullptr;
}

// With UDS_SETBUDDYINT this also writes the number into the jobs box.
void FleetToolBar::SetJobs(int jobs) { ::SendMessageW(m_jobs, UDM_SETPOS32, 0, jobs); }

void FleetToolBar::SetPort(unsigned port) {
  ::SendMessageW(m_port, UDM_SETPOS32, 0, static_cast<LPARAM>(port));
}

}  // namespace tessaro::ui::win32
