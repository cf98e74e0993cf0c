#include "ui/win32/fleet_toolbar_win32.h"

#include <commctrl.h>

#include <span>
#include <vector>

#include "engine/protocol.h"
#include "res/fleet_texts.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

constexpr int DEFAULT_JOBS = 4;
constexpr int MAX_JOBS = 256;

// Separators that keep room for the settings' boxes.
constexpr WORD kJobsPlaceholder = 1;
constexpr WORD kPortPlaceholder = 2;
constexpr WORD kRetriesPlaceholder = 3;
constexpr WORD kCanaryPlaceholder = 4;
constexpr WORD kMaxFailedPlaceholder = 5;
constexpr WORD kMaxRatePlaceholder = 6;
constexpr WORD kLastPlaceholder = kMaxRatePlaceholder;

// 0: a separator; 1 to kLastPlaceholder: room for a box and its label.
using ToolButton = ToolBarEntry;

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

std::wstring ToolBarText(std::wstring text) {
  if (const auto tab = text.find(L'\t'); tab != std::wstring::npos) text.erase(tab);
  if (const auto open = text.find(L"(&");
      open != std::wstring::npos && open + 3 < text.size() && text[open + 3] == L')')
    text.erase(open, 4);
  for (auto dots = text.find(L"..."); dots != std::wstring::npos; dots = text.find(L"..."))
    text.erase(dots, 3);
  for (auto amp = text.find(L'&'); amp != std::wstring::npos; amp = text.find(L'&'))
    text.erase(amp, 1);
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

HWND FleetToolBar::MakeBar(HWND parent, int id, std::span<const ToolBarEntry> buttons,
                           DWORD placement) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  HWND bar = ::CreateWindowExW(WS_EX_CONTROLPARENT, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | placement, 0,
                               0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               instance, nullptr);
  if (bar == nullptr) return nullptr;
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  ::SendMessageW(bar, TB_SETIMAGELIST, 0, 0);  // text only
  std::vector<std::wstring> texts;
  texts.reserve(buttons.size());
  for (const ToolButton& button : buttons) {
    texts.push_back(button.text ? ToolBarText(FleetText(button.text)) : std::wstring());
    TBBUTTON entry{};
    if (button.command <= kLastPlaceholder) {
      entry.fsStyle = BTNS_SEP;
      entry.idCommand = button.command;
      // A separator's image index is its width; the settings' labels are the longer ones.
      entry.iBitmap = button.command == 0                     ? 0
                      : button.command >= kRetriesPlaceholder ? Scaled(parent, 200)
                                                              : Scaled(parent, 150);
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

HWND FleetToolBar::Create(HWND parent, int id) {
  m_bar = MakeBar(parent, id, kButtons, CCS_TOP);
  m_settingsBar = MakeBar(parent, id + 1000, kSettings, CCS_NOPARENTALIGN | CCS_NORESIZE);
  if (m_bar == nullptr || m_settingsBar == nullptr) return nullptr;
  RECT client{};
  ::GetClientRect(parent, &client);
  Place(client.right);
  m_jobs = AddNumberBox(m_bar, kJobsPlaceholder, res::IDS_LABEL_JOBS, 1, MAX_JOBS);
  m_port = AddNumberBox(m_bar, kPortPlaceholder, res::IDS_LABEL_PORT, 1, 65535);
  m_retries = AddNumberBox(m_settingsBar, kRetriesPlaceholder, res::IDS_LABEL_RETRIES, 0, 99);
  m_canary = AddNumberBox(m_settingsBar, kCanaryPlaceholder, res::IDS_LABEL_CANARY, 0, 9999);
  m_maxFailed = AddTextBox(m_settingsBar, kMaxFailedPlaceholder, res::IDS_LABEL_MAX_FAILED);
  m_maxRate = AddTextBox(m_settingsBar, kMaxRatePlaceholder, res::IDS_LABEL_MAX_RATE);
  SetJobs(DEFAULT_JOBS);
  SetPort(engine::UPLOAD_PORT);
  ::SendMessageW(m_retries, UDM_SETPOS32, 0, 0);
  ::SendMessageW(m_canary, UDM_SETPOS32, 0, 0);
  return m_bar;
}

void FleetToolBar::Place(int width) {
  ::SendMessageW(m_bar, TB_AUTOSIZE, 0, 0);
  RECT first{};
  ::GetWindowRect(m_bar, &first);
  // As tall as the first row, whose buttons give the height the font needs.
  const int height = first.bottom - first.top;
  ::MoveWindow(m_settingsBar, 0, height, width, height, TRUE);
}

HWND FleetToolBar::AddTextBox(HWND bar, WORD placeholder, int label) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(bar, GWLP_HINSTANCE));
  RECT room{};
  ::SendMessageW(bar, TB_GETRECT, placeholder, reinterpret_cast<LPARAM>(&room));
  // The first row's buttons give the height: a row of boxes alone has none of its own.
  const int height = HIWORD(static_cast<DWORD>(::SendMessageW(m_bar, TB_GETBUTTONSIZE, 0, 0))) - 4;
  const int labelWidth = (room.right - room.left) * 3 / 5;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0));
  HWND text = ::CreateWindowExW(
      0, L"STATIC", FleetText(label).c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
      room.left, room.top + 2, labelWidth - 4, height, bar, nullptr, instance, nullptr);
  HWND box = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
      room.left + labelWidth, room.top + 2, room.right - room.left - labelWidth, height, bar,
      nullptr, instance, nullptr);
  for (HWND control : {text, box})
    if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return box;
}

HWND FleetToolBar::AddNumberBox(HWND bar, WORD placeholder, int label, int lowest, int highest) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(bar, GWLP_HINSTANCE));
  RECT room{};
  ::SendMessageW(bar, TB_GETRECT, placeholder, reinterpret_cast<LPARAM>(&room));
  // The first row's buttons give the height: a row of boxes alone has none of its own.
  const int height = HIWORD(static_cast<DWORD>(::SendMessageW(m_bar, TB_GETBUTTONSIZE, 0, 0))) - 4;
  const int labelWidth = (room.right - room.left) * 3 / 5;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0));
  HWND text = ::CreateWindowExW(
      0, L"STATIC", FleetText(label).c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
      room.left, room.top + 2, labelWidth - 4, height, bar, nullptr, instance, nullptr);
  HWND box = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
      room.left + labelWidth, room.top + 2, room.right - room.left - labelWidth, height, bar,
      nullptr, instance, nullptr);
  HWND arrows = ::CreateWindowExW(
      0, UPDOWN_CLASSW, nullptr,
      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
      0, 0, 0, bar, nullptr, instance, nullptr);
  for (HWND control : {text, box})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
  ::SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(lowest), highest);
  return arrows;
}

int FleetToolBar::Height() const {
  RECT bar{}, settings{};
  ::GetWindowRect(m_bar, &bar);
  ::GetWindowRect(m_settingsBar, &settings);
  return bar.bottom - bar.top + settings.bottom - settings.top;
}

void FleetToolBar::Enable(WORD command, bool enabled) {
  ::SendMessageW(m_bar, TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void FleetToolBar::EnableSettings(bool enabled) {
  for (HWND arrows : {m_jobs, m_port, m_retries, m_canary}) {
    ::EnableWindow(arrows, enabled);
    ::EnableWindow(reinterpret_cast<HWND>(::SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), enabled);
  }
  for (HWND box : {m_maxFailed, m_maxRate}) ::EnableWindow(box, enabled);
}

int FleetToolBar::Retries() const {
  BOOL failed = FALSE;
  const auto retries = static_cast<int>(
      ::SendMessageW(m_retries, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  return failed ? 0 : retries;
}

std::size_t FleetToolBar::Canary() const {
  BOOL failed = FALSE;
  const auto canary = static_cast<std::size_t>(
      ::SendMessageW(m_canary, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  return failed ? 0 : canary;
}

std::wstring FleetToolBar::TextOf(HWND box) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  while (!text.empty() && text.back() == L' ') text.pop_back();
  while (!text.empty() && text.front() == L' ') text.erase(0, 1);
  return text;
}

int FleetToolBar::Jobs() const {
  BOOL failed = FALSE;
  const auto jobs =
      static_cast<int>(::SendMessageW(m_jobs, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  return failed ? DEFAULT_JOBS : jobs;
}

unsigned FleetToolBar::Port() const {
  BOOL failed = FALSE;
  const auto port = static_cast<unsigned>(
      ::SendMessageW(m_port, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  return failed ? engine::UPLOAD_PORT : port;
}

void FleetToolBar::SetJobs(int jobs) { ::SendMessageW(m_jobs, UDM_SETPOS32, 0, jobs); }

void FleetToolBar::SetPort(unsigned port) {
  ::SendMessageW(m_port, UDM_SETPOS32, 0, static_cast<LPARAM>(port));
}

}  // namespace tessaro::ui::win32
