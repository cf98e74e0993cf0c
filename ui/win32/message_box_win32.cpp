#include "ui/win32/message_box_win32.h"

#include "platform/utf16.h"
#include "res/dialog_templates.h"
#include "ui/load_controller.h"

namespace tessaro::ui::win32 {

namespace {

// Windows paths end at 32767 characters: a buffer that large that is still "too small" is an
// answer not to wait on, and the title then goes without the program's name.
std::wstring ExecutablePath() {
  constexpr std::size_t kLongestPath = 32768;
  for (std::wstring path(MAX_PATH, L'\0'); path.size() <= kLongestPath;
       path.resize(path.size() * 2)) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
  }
  return {};
}

}  // namespace

std::wstring ApplicationTitle() {
  return platform::WidenUtf8(ui::ApplicationTitle(platform::NarrowToUtf8(ExecutablePath())));
}

void ShowMessageBox(HWND owner, platform::MessageKind kind, const std::string& text) {
  const UINT icon = kind == platform::MessageKind::Warning ? MB_ICONEXCLAMATION : MB_ICONERROR;
  ::MessageBoxW(owner, platform::WidenUtf8(text).c_str(), ApplicationTitle().c_str(), MB_OK | icon);
}

void ShowHelpTopic(HWND owner, int templateId) {
  // The help file sits beside the executable, named like it with the extension ".HLP". None is
  // supplied, and current Windows has no viewer for it.
  const std::wstring helpFile =
      platform::WidenUtf8(HelpFilePath(platform::NarrowToUtf8(ExecutablePath())));
  const bool started = ::GetFileAttributesW(helpFile.c_str()) != INVALID_FILE_ATTRIBUTES &&
                       ::WinHelpW(owner, helpFile.c_str(), HELP_CONTEXT, HelpTopic(templateId));
  if (!started) ShowMessageBox(owner, platform::MessageKind::Warning, res::STRING_HELP_FAILED);
}

}  // namespace tessaro::ui::win32
