#include "ui/win32/fleet_toolbar_win32.h"

#include <commctrl.h>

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

// Separators that keep room for the number boxes.
constexpr WORD kJobsPlaceholder = 1;
constexpr WORD kPortPlaceholder = 2;

struct ToolButton {
  WORD command;  // 0: a separator; kJobsPlaceholder, kPortPlaceholder: room for a number box
  int text;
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

HWND FleetToolBar::Create(HWND parent, int id) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  m_bar = ::CreateWindowExW(WS_EX_CONTROLPARENT, TOOLBARCLASSNAMEW, nullptr,
                            WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_TOP, 0, 0, 0,
                            0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                            nullptr);
  ::SendMessageW(m_bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(m_bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  ::SendMessageW(m_bar, TB_SETIMAGELIST, 0, 0);  // text only
  std::vector<std::wstring> texts;
  texts.reserve(std::size(kButtons));
  for (const ToolButton& button : kButtons) {
    texts.push_back(button.text ? ToolBarText(FleetText(button.text)) : std::wstring());
    TBBUTTON entry{};
    if (button.command == 0 || button.command == kJobsPlaceholder ||
        button.command == kPortPlaceholder) {
      entry.fsStyle = BTNS_SEP;
      entry.idCommand = button.command;
      // A separator's image index is its width.
      entry.iBitmap = button.command == 0 ? 0 : Scaled(parent, 150);
    } else {
      entry.iBitmap = I_IMAGENONE;
      entry.idCommand = button.command;
      entry.fsState = TBSTATE_ENABLED;
      entry.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | BTNS_BUTTON;
      entry.iString = reinterpret_cast<INT_PTR>(texts.back().c_str());
    }
    ::SendMessageW(m_bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&entry));
  }
  ::SendMessageW(m_bar, TB_AUTOSIZE, 0, 0);
  m_jobs = AddNumberBox(parent, kJobsPlaceholder, res::IDS_LABEL_JOBS, 1, MAX_JOBS);
  m_port = AddNumberBox(parent, kPortPlaceholder, res::IDS_LABEL_PORT, 1, 65535);
  SetJobs(DEFAULT_JOBS);
  SetPort(engine::UPLOAD_PORT);
  return m_bar;
}

HWND FleetToolBar::AddNumberBox(HWND parent, WORD placeholder, int label, int lowest, int highest) {
  auto* instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  RECT room{};
  ::SendMessageW(m_bar, TB_GETRECT, placeholder, reinterpret_cast<LPARAM>(&room));
  const int height = room.bottom - room.top - 4;
  const int labelWidth = (room.right - room.left) * 3 / 5;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_bar, WM_GETFONT, 0, 0));
  HWND text = ::CreateWindowExW(
      0, L"STATIC", FleetText(label).c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
      room.left, room.top + 2, labelWidth - 4, height, m_bar, nullptr, instance, nullptr);
  HWND box = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
      room.left + labelWidth, room.top + 2, room.right - room.left - labelWidth, height, m_bar,
      nullptr, instance, nullptr);
  HWND arrows = ::CreateWindowExW(
      0, UPDOWN_CLASSW, nullptr,
      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
      0, 0, 0, m_bar, nullptr, instance, nullptr);
  for (HWND control : {text, box})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
  ::SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(lowest), highest);
  return arrows;
}

int FleetToolBar::Height() const {
  RECT bar{};
  ::GetWindowRect(m_bar, &bar);
  return bar.bottom - bar.top;
}

void FleetToolBar::Enable(WORD command, bool enabled) {
  ::SendMessageW(m_bar, TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void FleetToolBar::EnableSettings(bool enabled) {
  for (HWND arrows : {m_jobs, m_port}) {
    ::EnableWindow(arrows, enabled);
    ::EnableWindow(reinterpret_cast<HWND>(::SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), enabled);
  }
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
