/*
 * Runs the upload dialog's Load through a LoadPort: OnLoad reads the request and runs the load
 * sequence on the port's worker thread while the dialog keeps pumping. Progress reaches the bar
 * only when the position changes, and each message blocks the Load until dismissed. A close asked
 * for during the Load is only recorded and carried out when the Load returns. It also derives the
 * caption, help file path and help topic from the executable.
 */
#include "ui/load_controller.h"

#include "res/dialog_templates.h"

namespace tessaro::ui {

namespace {

// Only new positions reach the bar: a Load sets the same one after each chunk.
class NewPositionSink final : public platform::ProgressSink {
 public:
  explicit NewPositionSink(LoadPort& port) : m_port(port) {}
  void SetPosition(int position) override {
    if (position == m_last) return;
    m_last = position;
    m_port.PostPosition(position);
  }

 private:
  LoadPort& m_port;
  // Starting at -1 means a first position of 0 is still posted.
  int m_last = -1;
};

class BlockingMessageSink final : public platform::MessageSink {
 public:
  explicit BlockingMessageSink(LoadPort& port) : m_port(port) {}
  void ShowMessage(platform::MessageKind kind, const std::string& text) override {
    m_port.ShowBlockingMessage(kind, text);
  }

 private:
  LoadPort& m_port;
};

std::size_t FileNameStart(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

LoadController::LoadController(LoadPort& port, engine::CUploadSocket& socket)
    : m_port(port), m_socket(socket) {}

void LoadController::OnLoad(platform::Sleeper& sleeper) {
  if (m_running) return;
  const engine::LoadRequest request = m_port.ReadRequest();
  NewPositionSink progress(m_port);
  BlockingMessageSink messages(m_port);
  m_running = true;
  m_port.RunWhilePumping(
      [&] { engine::RunLoadSequence(request, m_socket, progress, messages, sleeper); });
  m_running = false;
  // The close waits until now because the Load used the dialog until RunWhilePumping returned.
  if (m_closeRequested) {
    m_closeRequested = false;
    m_port.EndDialog();
  }
}

bool LoadController::RequestClose() {
  if (!m_running) return true;
  m_closeRequested = true;
  return false;
}

std::string ApplicationTitle(const std::string& executablePath) {
  std::string name = executablePath.substr(FileNameStart(executablePath));
  const auto dot = name.find_last_of('.');
  // dot > 0 keeps a name that starts with a dot whole, while "Tool.exe" gives "Tool".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string HelpFilePath(const std::string& executablePath) {
  std::string path = executablePath;
  const auto dot = path.find_last_of('.');
  // A dot only in a folder is kept: "C:\v1.2\Tool" gives "C:\v1.2\Tool.HLP".
  if (dot != std::string::npos && dot >= FileNameStart(path)) path.erase(dot);
  return path + ".HLP";
}

unsigned long HelpTopic(int templateId) {
  return static_cast<unsigned long>(res::HELP_TOPIC_BASE) + static_cast<unsigned long>(templateId);
}

}  // namespace tessaro::ui
