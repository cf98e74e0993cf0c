/*
 * Wraps every message box and file chooser of the fleet window so that tests can answer in
 * advance. A one-shot answer or file name is consumed by the next prompt through TakeNext…, which
 * clears it, and the prompt then returns that value without showing anything. The text or
 * suggested location is recorded first either way, so tests can inspect it. fleetFileDialog hands
 * out the single chooser of the process.
 */
#include "ui/qt/fleet_prompts.h"

#include <QAbstractButton>
#include <QFileDialog>

#include "ui/qt/message_box.h"

namespace tessaro::ui {

namespace {

// Shared by all FleetMessageBox calls. SetNextAnswer sets it, and the first prompt that reads it
// clears it.
std::optional<QMessageBox::StandardButton> nextAnswer;
QString lastText;

}  // namespace

// Reads and clears, so one prepared answer covers only the next prompt.
std::optional<QMessageBox::StandardButton> FleetMessageBox::TakeNextAnswer() {
  auto answer = nextAnswer;
  nextAnswer.reset();
  return answer;
}

void FleetMessageBox::SetNextAnswer(QMessageBox::StandardButton answer) { nextAnswer = answer; }

QString FleetMessageBox::LastText() { return lastText; }

void FleetMessageBox::Show(QWidget* parent, platform::MessageKind kind, const QString& text) {
  lastText = text;
  // Show ignores the value of a prepared answer; any answer only keeps the box from appearing.
  if (TakeNextAnswer()) return;
  ShowMessageBox(parent, kind, text);
}

bool FleetMessageBox::AskYesNo(QWidget* parent, const QString& text) {
  lastText = text;
  // A prepared answer other than Yes counts as No.
  if (auto answer = TakeNextAnswer()) return *answer == QMessageBox::Yes;
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("IDD_FLEET_QUESTION"));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  return box.exec() == QMessageBox::Yes;
}

QMessageBox::StandardButton FleetMessageBox::AskChoice(QWidget* parent, const QString& text,
                                                       const QString& yes, const QString& no,
                                                       const QString& cancel) {
  lastText = text;
  // The prepared button is returned as it is, so a test can pick Yes, No or Cancel.
  if (auto answer = TakeNextAnswer()) return *answer;
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setObjectName(QStringLiteral("IDD_FLEET_QUESTION"));
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(yes);
  box.button(QMessageBox::No)->setText(no);
  box.button(QMessageBox::Cancel)->setText(cancel);
  // Cancel is the default, so Enter alone takes none of the three ways.
  box.setDefaultButton(QMessageBox::Cancel);
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> FleetFileDialog::TakeNextFileName() {
  auto name = m_nextFileName;
  m_nextFileName.reset();
  return name;
}

void FleetFileDialog::SetNextFileName(const QString& fileName) { m_nextFileName = fileName; }

QString FleetFileDialog::OpenFileName(QWidget* parent, const QString& caption,
                                      const QString& filter, const QString& folder) {
  m_lastSuggested = folder;
  if (auto name = TakeNextFileName()) return *name;
  // The same chooser on every desktop (and headless), as the upload dialog's.
  return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

QString FleetFileDialog::SaveFileName(QWidget* parent, const QString& caption,
                                      const QString& filter, const QString& suffix,
                                      const QString& suggested) {
  m_lastSuggested = suggested;
  if (auto name = TakeNextFileName()) return *name;
  QFileDialog dialog(parent, caption, suggested, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A cancelled chooser, or one accepted with nothing selected, yields an empty string, the same
  // as a prepared empty name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// A function-local static, made on the first call and shared by every caller.
FleetFileDialog* fleetFileDialog() {
  static FleetFileDialog dialog;
  return &dialog;
}

}  // namespace tessaro::ui
