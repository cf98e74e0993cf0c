// The native windows' resources and looks, in this program's own copy of the generated
// resources: the dialogs as their templates ask, the channel list's height, the segmented bar,
// the fleet window's texts in English and Korean.

#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>  // DROPFILES
#include <uxtheme.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../support/camera_jobs.h"
#include "../support/settings_store.h"
#include "../support/temp_dir.h"
#include "platform/utf16.h"
#include "res/dialog_templates.h"
#include "res/fleet_texts.h"
#include "ui/fleet_session.h"
#include "ui/win32/dialog_init_win32.h"
#include "ui/win32/fleet_list_win32.h"
#include "ui/win32/fleet_texts_win32.h"
#include "ui/win32/fleet_toolbar_win32.h"
#include "ui/win32/fleet_window_win32.h"
#include "ui/win32/upload_dialog_win32.h"

namespace tessaro::ui::win32 {
namespace {

// ---- Reading a dialog resource back ----

struct ReadControl {
  int id;
  std::wstring className;  // the name, or "#N" for a predefined class's ordinal
  std::wstring text;       // the text, or "#N" for a resource ordinal
  res::DialogRect rect;
};

struct ReadDialog {
  bool extended;
  std::wstring caption, font;
  int pointSize;
  res::DialogRect size;
  std::vector<ReadControl> controls;
};

class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* data) : m_data(data) {}
  WORD Word() {
    WORD value;
    std::memcpy(&value, m_data + m_at, sizeof value);
    m_at += sizeof value;
    return value;
  }
  DWORD Dword() {
    const DWORD low = Word();
    return low | (DWORD{Word()} << 16);
  }
  std::wstring Text() {  // a string, or an ordinal after 0xFFFF
    std::wstring text;
    WORD first = Word();
    if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
    for (; first != 0; first = Word()) text.push_back(static_cast<wchar_t>(first));
    return text;
  }
  void AlignToDword() { m_at = (m_at + 3) & ~std::size_t{3}; }

 private:
  const BYTE* m_data;
  std::size_t m_at = 0;
};

ReadDialog ReadDialogResource(int id) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  EXPECT_NE(found, nullptr) << "no dialog " << id;
  if (found == nullptr) return {};
  TemplateReader in(static_cast<const BYTE*>(::LockResource(::LoadResource(module, found))));
  ReadDialog dialog{};
  const WORD version = in.Word(), signature = in.Word();
  dialog.extended = version == 1 && signature == 0xFFFF;
  if (dialog.extended) {
    in.Dword();  // help id
    in.Dword();  // extended style
    in.Dword();  // style
  } else {
    in.Dword();  // extended style: the first two words were the style
  }
  const WORD count = in.Word();
  dialog.size.x = static_cast<short>(in.Word());
  dialog.size.y = static_cast<short>(in.Word());
  dialog.size.width = in.Word();
  dialog.size.height = in.Word();
  in.Text();  // menu
  in.Text();  // class
  dialog.caption = in.Text();
  dialog.pointSize = in.Word();
  if (dialog.extended) {
    in.Word();  // weight
    in.Word();  // italic, character set
  }
  dialog.font = in.Text();
  for (WORD i = 0; i < count; ++i) {
    in.AlignToDword();
    ReadControl control{};
    if (dialog.extended) {
      in.Dword();  // help id
      in.Dword();  // extended style
      in.Dword();  // style
    } else {
      in.Dword();  // style
      in.Dword();  // extended style
    }
    control.rect.x = static_cast<short>(in.Word());
    control.rect.y = static_cast<short>(in.Word());
    control.rect.width = static_cast<short>(in.Word());
    control.rect.height = static_cast<short>(in.Word());
    control.id = dialog.extended ? static_cast<int>(in.Dword()) : static_cast<short>(in.Word());
    control.className = in.Text();
    control.text = in.Text();
    const WORD extra = in.Word();
    for (WORD skip = 0; skip < (extra + 1) / 2; ++skip) in.Word();
    dialog.controls.push_back(control);
  }
  return dialog;
}

std::wstring ClassNameOf(res::ControlKind kind) {
  switch (kind) {
    case res::ControlKind::Static:
    case res::ControlKind::StaticIcon:
      return L"static";
    case res::ControlKind::Edit:
      return L"edit";
    case res::ControlKind::PushButton:
    case res::ControlKind::DefaultPushButton:
      return L"button";
    case res::ControlKind::ComboDropDown:
      return L"combobox";
    case res::ControlKind::Progress:
      return L"msctls_progress32";
    case res::ControlKind::IpAddress:
      return L"sysipaddress32";
  }
  return {};
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

TEST(DialogResources, EachDialogIsItsTemplateInItsOwnForm) {
  const struct {
    const res::DialogTemplate& table;
    bool extended;
  } dialogs[] = {{res::AboutDialogTemplate(), false},
                 {res::UploadDialogTemplate(), true},
                 {res::AddCameraDialogTemplate(), true}};
  for (const auto& expected : dialogs) {
    SCOPED_TRACE(expected.table.id);
    const ReadDialog dialog = ReadDialogResource(expected.table.id);
    EXPECT_EQ(dialog.extended, expected.extended);
    EXPECT_EQ(dialog.caption, platform::WidenUtf8(expected.table.caption));
    EXPECT_EQ(dialog.font, platform::WidenUtf8(expected.table.fontFace));
    EXPECT_EQ(dialog.pointSize, expected.table.fontPointSize);
    EXPECT_EQ(dialog.size.width, expected.table.width);
    EXPECT_EQ(dialog.size.height, expected.table.height);
    ASSERT_EQ(dialog.controls.size(), expected.table.controls.size());
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
      const res::ControlTemplate& want = expected.table.controls[i];
      const ReadControl& got = dialog.controls[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.id, want.id);
      EXPECT_EQ(Lower(got.className), ClassNameOf(want.kind));
      EXPECT_EQ(got.text, want.kind == res::ControlKind::StaticIcon
                              ? L"#" + std::to_wstring(res::IDI_APP_ICON)
                              : platform::WidenUtf8(want.text));
      EXPECT_EQ(got.rect.x, want.rect.x);
      EXPECT_EQ(got.rect.y, want.rect.y);
      EXPECT_EQ(got.rect.width, want.rect.width);
      EXPECT_EQ(got.rect.height, want.rect.height);
    }
  }
}

TEST(DialogResources, StringTableHoldsTheAboutEntry) {
  EXPECT_EQ(LoadResourceString(::GetModuleHandleW(nullptr), res::IDS_ABOUT_MENU_TEXT),
            platform::WidenUtf8(res::STRING_ABOUT_MENU_TEXT));
}

// ---- The upload dialog as it opens ----

struct OpenDialog {
  std::vector<std::wstring> channels;
  int comboTop = 0, listBottom = 0, templateBottom = 0, entryHeight = 0;
  bool barThemed = true, comboThemed = false;
  int barRuns = 0;  // separate runs of fill colour across the bar's middle
  std::wstring aboutEntry;
};

// Sets the bar to `position` and counts the runs of its fill colour along its middle row: one
// for a smooth fill, one per block for a segmented bar.
int FillRuns(HWND bar, int position) {
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  ::UpdateWindow(bar);
  RECT client{};
  ::GetClientRect(bar, &client);
  const int width = client.right, height = client.bottom;
  HDC screen = ::GetDC(bar);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
  ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(bar, screen);
  const DWORD* row = pixels.data() + static_cast<std::size_t>(height / 2) * width;
  const DWORD fill = row[width * position / 200];  // inside the filled part
  int runs = 0;
  for (int x = 0; x < width; ++x)
    if (row[x] == fill && (x == 0 || row[x - 1] != fill)) ++runs;
  return runs;
}

// What the dialog showed; filled in on the dialog's own thread once its modal loop runs.
OpenDialog g_seen;
HWND g_dialog = nullptr;

void Look(HWND dialog) {
  OpenDialog& seen = g_seen;
  HWND combo = ::GetDlgItem(dialog, res::IDC_CHANNEL_COMBO);
  const auto count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[16] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    seen.channels.push_back(text);
  }
  seen.entryHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ::GetComboBoxInfo(combo, &info);
  RECT box{}, list{};
  ::GetWindowRect(combo, &box);
  ::GetWindowRect(info.hwndList, &list);
  seen.comboTop = box.top;
  seen.listBottom = list.bottom;
  ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  RECT templateHeight{0, 0, 0, 129};
  ::MapDialogRect(dialog, &templateHeight);
  seen.templateBottom = box.top + templateHeight.bottom;
  seen.barThemed = ::GetWindowTheme(::GetDlgItem(dialog, res::IDC_UPLOAD_PROGRESS)) != nullptr;
  seen.comboThemed = ::GetWindowTheme(combo) != nullptr;
  seen.barRuns = FillRuns(::GetDlgItem(dialog, res::IDC_UPLOAD_PROGRESS), 60);
  wchar_t about[64] = {};
  ::GetMenuStringW(::GetSystemMenu(dialog, FALSE), res::ID_SYSMENU_ABOUT, about, 64, MF_BYCOMMAND);
  seen.aboutEntry = about;
}

void CALLBACK LookThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  Look(g_dialog);
  ::PostMessageW(g_dialog, WM_COMMAND, IDCANCEL, 0);
}

// After the dialog's WM_INITDIALOG: a timer that fires once its modal loop runs.
LRESULT CALLBACK AfterInit(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG && g_dialog == nullptr) {
    g_dialog = call->hwnd;
    ::SetTimer(nullptr, 0, 0, LookThenClose);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs the real dialog modally and looks at it from its own thread once it is up.
OpenDialog LookAtTheUploadDialog() {
  g_seen = {};
  g_dialog = nullptr;
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterInit, nullptr, ::GetCurrentThreadId());
  CUploadDialog dialog;
  const INT_PTR ended = dialog.DoModal(::GetModuleHandleW(nullptr));
  ::UnhookWindowsHookEx(hook);
  EXPECT_NE(ended, -1)
      << "the dialog could not open: this test needs a desktop (under wine, a display)";
  return g_seen;
}

TEST(UploadDialog, OpensFromItsResourcesWithTheTemplatesLooks) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_INTERNET_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  const OpenDialog seen = LookAtTheUploadDialog();
  ASSERT_EQ(seen.channels.size(), 32u);  // from the DLGINIT
  EXPECT_EQ(seen.channels.front(), L"1");
  EXPECT_EQ(seen.channels.back(), L"32");
  // The open list ends where the template's 129 dialog units end, within one entry.
  EXPECT_LE(seen.listBottom, seen.templateBottom);
  EXPECT_GT(seen.listBottom, seen.templateBottom - seen.entryHeight - 4);
  EXPECT_FALSE(seen.barThemed);
  EXPECT_GT(seen.barRuns, 5) << "the bar is not drawn segmented";
  EXPECT_EQ(seen.aboutEntry, platform::WidenUtf8(res::STRING_ABOUT_MENU_TEXT));
}

// ---- The fleet window's texts ----

TEST(FleetTexts, EveryTextInEnglishAndKorean) {
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const LANGID korean = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);
  for (const res::FleetText& text : res::FleetTexts()) {
    SCOPED_TRACE(text.english);
    EXPECT_EQ(FleetTextIn(english, text.id), platform::WidenUtf8(text.english));
    EXPECT_EQ(FleetTextIn(korean, text.id), platform::WidenUtf8(text.korean));
  }
  // A language with no table of its own reads English.
  EXPECT_EQ(FleetTextIn(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), res::IDS_ACTION_START),
            L"&Start\tF5");
}

TEST(FleetTexts, KoreanForAKoreanInterfaceEnglishForEveryOther) {
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const LANGID korean = MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN);
  const struct {
    LANGID user, shown;
  } rows[] = {
      {korean, korean},
      {MAKELANGID(LANG_KOREAN, SUBLANG_NEUTRAL), korean},
      {english, english},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), english},
      {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), english},
      {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), english},
  };
  for (const auto& row : rows) EXPECT_EQ(FleetLanguageFor(row.user), row.shown) << row.user;
}

TEST(FleetToolBar, ButtonsShowTheMenuTextsWithoutKeyMnemonicOrDots) {
  const struct {
    const wchar_t* menu;
    const wchar_t* button;
  } rows[] = {
      {L"&Start\tF5", L"Start"},
      {L"Save &report...\tCtrl+S", L"Save report"},
      {L"S&can...", L"Scan"},
      {L"시작(&S)\tF5", L"시작"},
      {L"CSV 열기(&O)...\tCtrl+O", L"CSV 열기"},
      {L"Retry &failed", L"Retry failed"},
  };
  for (const auto& row : rows) EXPECT_EQ(ToolBarText(row.menu), row.button);
}

// A tool bar on a window of its own; Type() sends each character as the keyboard would.
class ToolBarOnAWindow {
 public:
  ToolBarOnAWindow() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&controls);
    m_parent = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0,
                                 900, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    created = m_parent != nullptr && bar.Create(m_parent, 100) != nullptr;
  }
  ~ToolBarOnAWindow() {
    if (m_parent) ::DestroyWindow(m_parent);
  }
  void Type(wchar_t mnemonic, const std::wstring& text) {
    HWND box = bar.BoxForMnemonic(mnemonic);
    ASSERT_NE(box, nullptr) << "no box for Alt+" << static_cast<char>(mnemonic);
    ::SetWindowTextW(box, L"");
    for (const wchar_t c : text) ::SendMessageW(box, WM_CHAR, c, 1);
    shown.resize(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1);
    shown.resize(static_cast<std::size_t>(
        ::GetWindowTextW(box, shown.data(), static_cast<int>(shown.size()))));
  }

  FleetToolBar bar;
  bool created = false;
  std::wstring shown;  // the box's text after typing

 private:
  HWND m_parent = nullptr;
};

TEST(FleetToolBar, NumberBoxesTakeTheirWidestValueAndRefuseWhatIsOutOfRange) {
  const struct {
    const char* name;
    wchar_t mnemonic;  // J: Jobs, P: Port
    const wchar_t* typed;
    std::optional<int> read;
  } rows[] = {
      {"five-digit port", L'P', L"12345", 12345},      {"highest port", L'P', L"65535", 65535},
      {"port too high", L'P', L"99999", std::nullopt}, {"port 0", L'P', L"0", std::nullopt},
      {"empty port", L'P', L"", std::nullopt},         {"most jobs", L'J', L"256", 256},
      {"too many jobs", L'J', L"257", std::nullopt},   {"one job", L'J', L"1", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ToolBarOnAWindow window;
    ASSERT_TRUE(window.created);
    window.Type(row.mnemonic, row.typed);
    // Every digit typed stays in the box: a box too narrow for it used to drop the last one.
    EXPECT_EQ(window.shown, row.typed);
    const auto read = row.mnemonic == L'P' ? window.bar.Port() : window.bar.Jobs();
    EXPECT_EQ(read, row.read);
    const auto refusal = window.bar.RefuseBadNumber();
    EXPECT_EQ(refusal.has_value(), !row.read.has_value());
    if (refusal) {
      const std::wstring range = row.mnemonic == L'P' ? L"1\u201365535" : L"1\u2013256";
      EXPECT_NE(refusal->find(range), std::wstring::npos) << platform::NarrowToUtf8(*refusal);
    }
  }
}

// ---- The fleet list ----

// A list on a window of its own that passes the list's notifications to it, as the fleet
// window does: its owner-data cells are read through the list view, as the operator sees them.
class ListOnAWindow {
 public:
  explicit ListOnAWindow(const FleetSession& session) : list(session) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TessaroListTest";
    ::RegisterClassW(&windowClass);
    m_parent = ::CreateWindowExW(0, L"TessaroListTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 300,
                                 nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (m_parent == nullptr) return;
    ::SetWindowLongPtrW(m_parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    created = list.Create(m_parent, 100) != nullptr;
    if (created) list.Reset();
  }
  ~ListOnAWindow() {
    if (m_parent) ::DestroyWindow(m_parent);
  }
  // The text of `row` under the column titled `title`; "no column" when none is.
  std::wstring Cell(int row, int title) {
    const std::wstring wanted = FleetText(title);
    HWND header = ListView_GetHeader(list.Handle());
    for (int column = 0; column < Header_GetItemCount(header); ++column) {
      wchar_t text[128] = L"";
      LVCOLUMNW entry{};
      entry.mask = LVCF_TEXT;
      entry.pszText = text;
      entry.cchTextMax = static_cast<int>(std::size(text));
      ListView_GetColumn(list.Handle(), column, &entry);
      if (wanted != text) continue;
      wchar_t cell[512] = L"";
      ListView_GetItemText(list.Handle(), row, column, cell, static_cast<int>(std::size(cell)));
      return cell;
    }
    return L"no column";
  }

  FleetList list;
  bool created = false;

 private:
  // A named CALLBACK: the 32-bit build's window procedures are stdcall, which a lambda is not.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ListOnAWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NOTIFY && self != nullptr)
      return self->list.OnNotify(reinterpret_cast<NMHDR*>(lParam));
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  HWND m_parent = nullptr;
};

// A dry run fills the Model and SHA-256 columns of the rows it built a frame for.
TEST(FleetList, ADryRunShowsEachFilesModelAndSha256) {
  FleetSession session;
  ASSERT_TRUE(session.TakeCameras({testing::Job("127.0.0.2", "C:\\fw\\R7Z42P_a.bin"),
                                   testing::Job("127.0.0.3", "C:\\fw\\R7Z42P_a.bin")}));
  ListOnAWindow window(session);
  ASSERT_TRUE(window.created);
  EXPECT_EQ(window.Cell(0, res::IDS_COLUMN_MODEL), L"");
  EXPECT_EQ(window.Cell(0, res::IDS_COLUMN_SHA256), L"");

  ASSERT_TRUE(session.BeginRun(FleetAction::DryRun, {0, 1}));
  fleet::CameraRecord built;
  built.job = session.Rows()[0].job;
  built.outcome = fleet::CameraOutcome::DryRun;
  built.modelCode = 0x2a;
  built.fileSha256 = std::string(16, 'a') + std::string(48, '0');
  session.Starting(0);
  session.Finished(0, built);
  fleet::CameraRecord notStarted;
  notStarted.job = session.Rows()[1].job;
  session.Ended({built, notStarted});

  const struct {
    const char* name;
    int row, column;
    std::wstring shown;
  } cells[] = {
      {"model, two hex digits", 0, res::IDS_COLUMN_MODEL, L"0x2a"},
      {"the hash's first twelve digits", 0, res::IDS_COLUMN_SHA256,
       platform::WidenUtf8(ShortSha256(built.fileSha256))},
      {"the file's name only", 0, res::IDS_COLUMN_FILE, L"R7Z42P_a.bin"},
      {"a row the run did not build: no model", 1, res::IDS_COLUMN_MODEL, L""},
      {"a row the run did not build: no hash", 1, res::IDS_COLUMN_SHA256, L""},
  };
  for (const auto& cell : cells)
    EXPECT_EQ(window.Cell(cell.row, cell.column), cell.shown) << cell.name;
  EXPECT_EQ(ShortSha256(built.fileSha256).size(), 12u);
}

// A row's info tip names its whole file, which the File column shows by name only: after the
// list's own text when that is cut off, alone when the list asks for it unfolded, and never past
// the list's buffer.
TEST(FleetList, ARowsInfoTipNamesItsWholeFile) {
  FleetSession session;
  ASSERT_TRUE(session.TakeCameras({testing::Job("127.0.0.2", "C:\\펌웨어\\R7Z42P_a.bin"),
                                   testing::Job("127.0.0.3", "R7Z42P_a.bin")}));
  ListOnAWindow window(session);
  ASSERT_TRUE(window.created);
  const std::wstring file = FleetText(res::IDS_COLUMN_FILE) + L": C:\\펌웨어\\R7Z42P_a.bin";

  struct Case {
    const char* name;
    int row;
    DWORD flags;
    std::wstring shown;  // what the list put in the buffer
    int room;
    std::wstring tip;
  };
  const Case cases[] = {
      {"CutOff", 0, 0, L"127.0.0.2", 256, L"127.0.0.2\r\n" + file},
      {"Unfolded", 0, LVGIT_UNFOLDED, L"127.0.0.2", 256, file},
      {"NoFolderNoTip", 1, LVGIT_UNFOLDED, L"127.0.0.3", 256, L"127.0.0.3"},
      {"BufferKept", 0, 0, L"127.0.0.2", 8, L"127.0.0"},
      {"NoSuchRow", 5, 0, L"", 256, L""},
  };
  for (const Case& c : cases) {
    // The list's text as it hands it over, cut to the room; '#' past the room shows an overrun.
    const auto room = static_cast<std::size_t>(c.room);
    std::wstring buffer(room + 1, L'#');
    const std::wstring given = c.shown.substr(0, room - 1);
    std::copy(given.begin(), given.end(), buffer.begin());
    buffer[given.size()] = L'\0';
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = window.list.Handle();
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.dwFlags = c.flags;
    tip.pszText = buffer.data();
    tip.cchTextMax = c.room;
    tip.iItem = c.row;
    window.list.OnNotify(&tip.hdr);
    EXPECT_EQ(std::wstring(buffer.c_str()), c.tip) << c.name;
    EXPECT_EQ(buffer[room], L'#') << c.name;
  }
}

// ---- The fleet window ----

using Stored = std::map<std::string, tessaro::testing::SettingsInMemory::Value, std::less<>>;

// A CSV file dropped on the fleet window (from Explorer, as WM_DROPFILES) opens as its list.
TEST(FleetWindow, ACsvDroppedOnTheWindowOpensAsItsList) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  tessaro::testing::TempDir dir;
  dir.Write("현장/R7Z42P_a.bin", tessaro::testing::PatternBytes(100));
  const std::string text =
      "ip,channel,file\r\n127.0.0.2,1,R7Z42P_a.bin\r\n127.0.0.3,1,R7Z42P_a.bin\r\n";
  const std::wstring path =
      platform::WidenUtf8(dir.Write("현장/fleet.csv", {text.begin(), text.end()}));
  {
    Stored stored;  // nothing of the prefix's own settings
    FleetWindow window(::GetModuleHandleW(nullptr),
                       std::make_unique<tessaro::testing::SettingsInMemory>(stored));
    ASSERT_TRUE(window.Create(SW_HIDE));
    HWND list = ::GetDlgItem(window.Handle(), 100);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    // What Explorer hands over: DROPFILES, then each path and its NUL, then one NUL more.
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL drop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    ASSERT_NE(drop, nullptr);
    auto* files = static_cast<DROPFILES*>(::GlobalLock(drop));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(files + 1));
    ::GlobalUnlock(drop);
    // The window takes the handle and frees it (DragFinish).
    ::SendMessageW(window.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(ListView_GetItemCount(list), 2);
    ::DestroyWindow(window.Handle());
  }
  // The window ends its program when destroyed; this one goes on with the other tests.
  MSG message;
  while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
}  // namespace tessaro::ui::win32
