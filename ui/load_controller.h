#pragma once

#include <functional>
#include <string>

#include "engine/load_sequence.h"
#include "engine/upload_link.h"
#include "platform/message_sink.h"
#include "platform/sleeper.h"

// What the upload dialog decides about a Load, on every toolkit: when one may start, which
// progress positions reach the bar, and what a close during a Load means. ui/qt/ and ui/win32/
// only show it and pass the operator's events in.

namespace tessaro::ui {

// What the controller asks of a toolkit's dialog.
class LoadPort {
 public:
  virtual ~LoadPort() = default;
  // The data exchange: the address, channel text and firmware path as the operator left them.
  virtual engine::LoadRequest ReadRequest() = 0;
  // From the Load's thread: shows a new position on the bar, posted, never waited for, in order
  // with the messages.
  virtual void PostPosition(int position) = 0;
  // From the Load's thread: a modal box over the dialog; returns once the operator dismissed it.
  virtual void ShowBlockingMessage(platform::MessageKind kind, const std::string& text) = 0;
  // Runs `work` on another thread while this one keeps painting and showing the messages; the
  // operator's input made meanwhile is handled after it, in order.
  virtual void RunWhilePumping(const std::function<void()>& work) = 0;
  // Ends the dialog as its close box would.
  virtual void EndDialog() = 0;
};

class LoadController {
 public:
  LoadController(LoadPort& port, engine::CUploadSocket& socket);

  // The Load button; `sleeper` makes the pause after the frame. Input is held during a Load, so a
  // second one only comes from a direct call, and is ignored.
  void OnLoad(platform::Sleeper& sleeper);
  // Esc, the close box, the system menu's Close: true when the dialog may end now. During a Load
  // it ends once the Load is over, since the Load still uses the dialog.
  bool RequestClose();
  bool IsRunning() const { return m_running; }

 private:
  LoadPort& m_port;
  engine::CUploadSocket& m_socket;
  bool m_running = false;
  bool m_closeRequested = false;
};

// The executable's file name without its folder and its last extension: every box's caption.
std::string ApplicationTitle(const std::string& executablePath);

// The help file's path, beside the executable and named like it, with the extension ".HLP".
std::string HelpFilePath(const std::string& executablePath);
// The topic F1 asks the help viewer for in the dialog of `templateId`.
unsigned long HelpTopic(int templateId);

}  // namespace tessaro::ui
