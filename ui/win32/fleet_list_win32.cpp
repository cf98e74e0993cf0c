#include "ui/win32/fleet_list_win32.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "platform/utf16.h"
#include "res/fleet_texts.h"
#include "ui/fleet_messages.h"
#include "ui/win32/controls_win32.h"
#include "ui/win32/fleet_texts_win32.h"

namespace tessaro::ui::win32 {

namespace {

enum Column {
  Address,
  Port,
  Channel,
  File,
  Model,
  Sha256,
  State,
  Acknowledged,
  Rate,
  Attempts,
  Message,
  ColumnCount
};

struct ColumnLayout {
  int title;
  int width;   // pixels at 96 DPI, at least; never narrower than the title
  int format;  // numbers right-aligned
};
constexpr ColumnLayout kColumns[ColumnCount] = {
    {res::IDS_COLUMN_ADDRESS, 100, LVCFMT_LEFT}, {res::IDS_COLUMN_PORT, 50, LVCFMT_RIGHT},
    {res::IDS_COLUMN_CHANNEL, 60, LVCFMT_LEFT},  {res::IDS_COLUMN_FILE, 140, LVCFMT_LEFT},
    {res::IDS_COLUMN_MODEL, 50, LVCFMT_LEFT},    {res::IDS_COLUMN_SHA256, 100, LVCFMT_LEFT},
    {res::IDS_COLUMN_STATE, 100, LVCFMT_LEFT},   {res::IDS_COLUMN_ACKNOWLEDGED, 130, LVCFMT_LEFT},
    {res::IDS_COLUMN_RATE, 60, LVCFMT_RIGHT},    {res::IDS_COLUMN_ATTEMPTS, 60, LVCFMT_RIGHT},
    {res::IDS_COLUMN_MESSAGE, 260, LVCFMT_LEFT},
};
// The Message column takes what the others leave, but never less than this (96 DPI).
constexpr int kLeastMessageWidth = 160;

std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

HWND FleetList::Create(HWND parent, int id) {
  m_list = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (m_list == nullptr) return nullptr;
  // Info tips: the file's folder over its row, and text a column cuts short.
  ListView_SetExtendedListViewStyle(
      m_list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
  ::SetWindowTheme(m_list, L"Explorer", nullptr);
  for (int column = 0; column < ColumnCount; ++column) {
    std::wstring title = FleetText(kColumns[column].title);
    LVCOLUMNW entry{};
    entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    entry.fmt = kColumns[column].format;
    entry.pszText = title.data();
    // The header's own margins and its sort arrow's room beside the title.
    const int titleWidth = ListView_GetStringWidth(m_list, title.c_str()) + Scaled(parent, 24);
    entry.cx = std::max(Scaled(parent, kColumns[column].width), titleWidth);
    entry.iSubItem = column;
    ListView_InsertColumn(m_list, column, &entry);
  }
  return m_list;
}

void FleetList::FitMessageColumn() {
  RECT client{};
  ::GetClientRect(m_list, &client);
  int others = 0;
  for (int column = 0; column < ColumnCount; ++column)
    if (column != Message) others += ListView_GetColumnWidth(m_list, column);
  // Room for the vertical scroll bar, whether or not it is shown yet: a list that grows a row
  // too many would otherwise grow a horizontal one too.
  const int room = client.right - others - ::GetSystemMetrics(SM_CXVSCROLL);
  ListView_SetColumnWidth(m_list, Message, std::max(room, Scaled(m_list, kLeastMessageWidth)));
}

void FleetList::Reset() {
  ListView_SetItemCountEx(m_list, static_cast<int>(m_session.Rows().size()), 0);
  ::InvalidateRect(m_list, nullptr, TRUE);
}

void FleetList::RefreshRow(std::size_t row) {
  ListView_RedrawItems(m_list, static_cast<int>(row), static_cast<int>(row));
}

std::vector<std::size_t> FleetList::SelectedRows() const {
  std::vector<std::size_t> rows;
  if (m_list == nullptr) return rows;
  // Each next item lies further down; a list that answers otherwise ends the walk.
  for (int item = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
       item >= 0 && (rows.empty() || static_cast<std::size_t>(item) > rows.back());
       item = ListView_GetNextItem(m_list, item, LVNI_SELECTED))
    rows.push_back(static_cast<std::size_t>(item));
  return rows;
}

LRESULT FleetList::OnNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW:
      GetText(reinterpret_cast<NMLVDISPINFOW*>(header));
      return 0;
    case NM_CUSTOMDRAW:
      return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case LVN_GETINFOTIPW:
      GetInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(header));
      return 0;
    default:
      return 0;
  }
}

void FleetList::GetText(NMLVDISPINFOW* info) {
  if (!(info->item.mask & LVIF_TEXT)) return;
  const auto index = static_cast<std::size_t>(info->item.iItem);
  if (index >= m_session.Rows().size()) return;
  const FleetRow& row = m_session.Rows()[index];
  std::string text;
  switch (info->item.iSubItem) {
    case Address:
      text = row.job.ip;
      break;
    case Port:
      text = std::to_string(fleet::PortOf(row.job, m_session.Settings().port));
      break;
    case Channel:
      text = row.job.channelText;
      break;
    case File:
      text = FileName(row.job.path);
      break;
    case Model:
      text = ModelText(row.modelCode);
      break;
    case Sha256:
      text = ShortSha256(row.fileSha256);
      break;
    case State:
      m_text = FleetText(res::IDS_STATE_QUEUED + static_cast<int>(row.state));
      break;
    case Acknowledged:
      text = std::to_string(row.percent) + "%";
      break;
    case Rate:
      text = RateText(row.rateMBps);
      break;
    case Attempts:
      if (row.attempts > 0) text = std::to_string(row.attempts);
      break;
    case Message:
      text = SayMessage(RowMessageParts(row), [](int id) {
        return platform::NarrowToUtf8(FleetTextIn(FleetLanguage(), id));
      });
      break;
    default:
      break;
  }
  if (info->item.iSubItem != State) m_text = platform::WidenUtf8(text);
  info->item.pszText = m_text.data();
}

void FleetList::GetInfoTip(NMLVGETINFOTIPW* tip) const {
  const auto index = static_cast<std::size_t>(tip->iItem);
  if (index >= m_session.Rows().size() || tip->pszText == nullptr || tip->cchTextMax <= 0) return;
  // The whole path: the File column shows only the file's name.
  const std::wstring folder = platform::WidenUtf8(Folder(m_session.Rows()[index].job.path));
  if (folder.empty()) return;
  std::wstring text = FleetText(res::IDS_COLUMN_FILE) + L": " +
                      platform::WidenUtf8(m_session.Rows()[index].job.path);
  text.resize(std::min(text.size(), static_cast<std::size_t>(tip->cchTextMax - 1)));
  // Without LVGIT_UNFOLDED the list already holds the item's own text: the tip follows it.
  std::wstring shown =
      (tip->dwFlags & LVGIT_UNFOLDED) ? std::wstring() : std::wstring(tip->pszText);
  if (!shown.empty()) shown += L"\r\n";
  shown += text;
  shown.resize(std::min(shown.size(), static_cast<std::size_t>(tip->cchTextMax - 1)));
  std::copy(shown.begin(), shown.end(), tip->pszText);
  tip->pszText[shown.size()] = L'\0';
}

LRESULT FleetList::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      CloseBarTheme();
      m_barTheme = ::OpenThemeData(m_list, L"PROGRESS");
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT:
      CloseBarTheme();
      return CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
      // The list paints the row, its selection across every cell included; the bar goes on top.
      return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: {
      const auto index = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
      if (index >= m_session.Rows().size()) return CDRF_DODEFAULT;
      RECT cell{};
      ListView_GetSubItemRect(m_list, static_cast<int>(index), Acknowledged, LVIR_BOUNDS, &cell);
      DrawBar(draw->nmcd.hdc, cell, m_session.Rows()[index].percent);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void FleetList::DrawBar(HDC dc, RECT cell, int percent) {
  // The cell's own background, the selection's when the row is selected, shows around the bar.
  ::InflateRect(&cell, -2, -2);
  RECT fill = cell;
  const std::wstring label = std::to_wstring(percent) + L"%";
  if (m_barTheme != nullptr) {
    ::DrawThemeBackground(m_barTheme, dc, PP_BAR, 0, &cell, nullptr);
    ::GetThemeBackgroundContentRect(m_barTheme, dc, PP_BAR, 0, &cell, &fill);
    fill.right = fill.left + (fill.right - fill.left) * percent / 100;
    if (percent > 0) ::DrawThemeBackground(m_barTheme, dc, PP_FILL, PBFS_NORMAL, &fill, nullptr);
  } else {
    ::DrawEdge(dc, &cell, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_WINDOW));  // over the list's own text
    fill = cell;
    fill.right = fill.left + (fill.right - fill.left) * percent / 100;
    ::FillRect(dc, &fill, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &cell,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void FleetList::CloseBarTheme() {
  if (m_barTheme != nullptr) ::CloseThemeData(m_barTheme);
  m_barTheme = nullptr;
}

}  // namespace tessaro::ui::win32
