#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "engine/upload_link.h"
#include "ui/load_controller.h"

namespace tessaro::ui::win32 {

// The tool's working window on Windows, the native dialog of resource 102: camera address,
// channel, firmware path, Load and the progress bar, with the About entry in its system menu.
class CUploadDialog : private LoadPort {
 public:
  CUploadDialog();

  // Runs the dialog modally; returns IDOK or IDCANCEL.
  INT_PTR DoModal(HINSTANCE instance);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnInitDialog();
  void OnLoadButton();
  void OnBrowseButton();
  void OnSysCommand(WPARAM id);

  // The Load controller's port.
  engine::LoadRequest ReadRequest() override;
  void PostPosition(int position) override;
  void ShowBlockingMessage(platform::MessageKind kind, const std::string& text) override;
  // The Load runs on a worker thread while this thread handles only paint, posted and sent
  // messages: input stays queued and is handled after the Load.
  void RunWhilePumping(const std::function<void()>& work) override;
  void EndDialog() override { ::EndDialog(m_window, IDCANCEL); }

  HINSTANCE m_instance = nullptr;
  HWND m_window = nullptr;
  HICON m_hAppIcon = nullptr;
  HICON m_hSmallIcon = nullptr;
  engine::CUploadSocket m_socket;
  std::string m_strChannel = "1";
  LoadController m_load{*this, m_socket};
};

// The product name and version, dialog resource 100.
INT_PTR ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace tessaro::ui::win32
