// What the native fleet window remembers: the registry's values read back as they were written,
// and of the wrong kind not at all; a second window that opens where the first closed, with its
// jobs, port and recent lists, whose File menu opens one of them as Open CSV does.

#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/settings_store.h"
#include "../support/temp_dir.h"
#include "platform/utf16.h"
#include "ui/win32/fleet_commands_win32.h"
#include "ui/win32/fleet_window_win32.h"
#include "ui/win32/registry_store_win32.h"

namespace tessaro::ui::win32 {
namespace {

using Stored = std::map<std::string, testing::SettingsInMemory::Value, std::less<>>;

// A key of the test's own under HKEY_CURRENT_USER, gone afterwards.
struct TestKey {
  std::wstring path = L"Software\\Tessaro tests\\" + std::to_wstring(::GetCurrentProcessId());
  ~TestKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
};

void SetRaw(const TestKey& key, const wchar_t* name, DWORD type, const void* bytes, DWORD size) {
  HKEY opened = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(bytes), size);
  ::RegCloseKey(opened);
}

TEST(RegistryStore, ValuesReadBackAsWrittenAndOfAnotherKindNotAtAll) {
  TestKey key;
  {
    RegistryStore store(key.path);
    store.SetNumber("Port", 18399);
    store.SetText("LastFolder", "C:\\현장\\R&D");
    store.SetTexts("RecentLists", {"C:\\현장\\북쪽.csv", "D:\\south.csv"});
    store.SetTexts("Empty", {});
  }
  const wchar_t text[] = L"8";
  SetRaw(key, L"Jobs", REG_SZ, text, sizeof text);  // a number written as a text by hand
  const DWORD number = 7;
  SetRaw(key, L"Placement", REG_DWORD, &number, sizeof number);

  const RegistryStore store(key.path);
  EXPECT_EQ(store.Number("Port"), 18399);
  EXPECT_EQ(store.Text("LastFolder"), "C:\\현장\\R&D");
  EXPECT_EQ(store.Texts("RecentLists"),
            (std::vector<std::string>{"C:\\현장\\북쪽.csv", "D:\\south.csv"}));
  EXPECT_TRUE(store.Texts("Empty").empty());
  EXPECT_EQ(store.Number("Jobs"), std::nullopt);
  EXPECT_EQ(store.Text("Placement"), std::nullopt);
  EXPECT_EQ(store.Number("Missing"), std::nullopt);
  EXPECT_EQ(store.Text("Missing"), std::nullopt);
  EXPECT_EQ(store.Text("RecentLists"), std::nullopt);
  EXPECT_TRUE(store.Texts("LastFolder").empty());
}

TEST(RegistryStore, TheFleetWindowsKeyIsTheOneQSettingsWouldTake) {
  EXPECT_EQ(FleetSettingsKey(), L"Software\\Tessaro\\tessaro-fleet");
}

// The tool bar's first boxes, in the order it makes them: Jobs, then Port.
HWND Box(HWND window, int index) {
  HWND box = ::FindWindowExW(::GetDlgItem(window, 102), nullptr, L"Edit", nullptr);
  for (int i = 0; i < index && box != nullptr; ++i)
    box = ::FindWindowExW(::GetDlgItem(window, 102), box, L"Edit", nullptr);
  return box;
}

std::wstring TextOf(HWND box) {
  wchar_t text[64]{};
  ::GetWindowTextW(box, text, static_cast<int>(std::size(text)));
  return text;
}

std::vector<std::wstring> RecentListTexts(HWND window) {
  HMENU file = ::GetSubMenu(::GetMenu(window), 0);
  std::vector<std::wstring> texts;
  for (int position = 0; position < ::GetMenuItemCount(file); ++position) {
    HMENU recent = ::GetSubMenu(file, position);
    if (recent == nullptr) continue;
    for (int item = 0; item < ::GetMenuItemCount(recent); ++item) {
      wchar_t text[MAX_PATH * 2]{};
      ::GetMenuStringW(recent, static_cast<UINT>(item), text, static_cast<int>(std::size(text)),
                       MF_BYPOSITION);
      texts.emplace_back(text);
    }
  }
  return texts;
}

// A window ends its program when destroyed; this one goes on with the other tests.
void ForgetQuit() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

TEST(FleetWindowMemory, ASecondWindowOpensWhereTheFirstClosed) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  testing::TempDir dir;
  const std::string one = "127.0.0.2,1,a.bin\r\n",
                    two = "127.0.0.3,1,a.bin\r\n127.0.0.4,1,a.bin\r\n";
  const std::wstring north =
      platform::WidenUtf8(dir.Write("현장/north.csv", {one.begin(), one.end()}));
  const std::wstring south = platform::WidenUtf8(dir.Write("south.csv", {two.begin(), two.end()}));
  Stored stored;
  RECT closedAt{};
  {
    FleetWindow first(::GetModuleHandleW(nullptr),
                      std::make_unique<testing::SettingsInMemory>(stored));
    ASSERT_TRUE(first.Create(SW_HIDE));
    ASSERT_TRUE(first.OpenCsv(north));
    ASSERT_TRUE(first.OpenCsv(south));
    // As the operator types them.
    ::SetWindowTextW(Box(first.Handle(), 0), L"7");
    ::SetWindowTextW(Box(first.Handle(), 1), L"18399");
    ::SetWindowPos(first.Handle(), nullptr, 30, 40, 1300, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(first.Handle(), &closedAt);
    ::SendMessageW(first.Handle(), WM_CLOSE, 0, 0);  // no run, no report: it closes at once
    EXPECT_FALSE(::IsWindow(first.Handle()));
  }
  ForgetQuit();
  EXPECT_EQ(std::get<std::int64_t>(stored[JOBS_KEY]), 7);
  EXPECT_EQ(std::get<std::int64_t>(stored[PORT_KEY]), 18399);

  FleetWindow second(::GetModuleHandleW(nullptr),
                     std::make_unique<testing::SettingsInMemory>(stored));
  ASSERT_TRUE(second.Create(SW_HIDE));
  RECT openedAt{};
  ::GetWindowRect(second.Handle(), &openedAt);
  EXPECT_TRUE(::EqualRect(&openedAt, &closedAt))
      << openedAt.left << ',' << openedAt.top << ' ' << openedAt.right << ',' << openedAt.bottom;
  EXPECT_EQ(TextOf(Box(second.Handle(), 0)), L"7");
  EXPECT_EQ(TextOf(Box(second.Handle(), 1)), L"18399");
  EXPECT_EQ(RecentListTexts(second.Handle()),
            (std::vector<std::wstring>{L"&1 " + south, L"&2 " + north}));
  // The second recent list, chosen, opens as Open CSV opens it and goes first.
  ::SendMessageW(second.Handle(), WM_COMMAND, ID_RECENT_LIST_FIRST + 1, 0);
  EXPECT_EQ(ListView_GetItemCount(::GetDlgItem(second.Handle(), 100)), 1);
  EXPECT_EQ(RecentListTexts(second.Handle()),
            (std::vector<std::wstring>{L"&1 " + north, L"&2 " + south}));
  ::DestroyWindow(second.Handle());
  ForgetQuit();
}

}  // namespace
}  // namespace tessaro::ui::win32
