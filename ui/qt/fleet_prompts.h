#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

#include "platform/message_sink.h"

class QWidget;

namespace tessaro::ui {

// Every question and message box of the fleet window. A test answers the next one in advance
// instead of finding the modal box.
class FleetMessageBox {
 public:
  // Shows the message with one OK button.
  static void Show(QWidget* parent, platform::MessageKind kind, const QString& text);
  // Yes or No; No is the default, so a stray Enter changes nothing.
  static bool AskYesNo(QWidget* parent, const QString& text);
  // Three ways on, on buttons that say them: Yes, No or Cancel, as the buttons are read.
  static QMessageBox::StandardButton AskChoice(QWidget* parent, const QString& text,
                                               const QString& yes, const QString& no,
                                               const QString& cancel);

  // For tests only: the next box is not shown but answered so (Yes, No or Ok).
  static void SetNextAnswer(QMessageBox::StandardButton answer);
  // For tests only: the text of the last box, shown or answered in advance.
  static QString LastText();

 private:
  static std::optional<QMessageBox::StandardButton> TakeNextAnswer();
};

// The window's file choosers: Open CSV, Save CSV, Save report, and a firmware file.
class FleetFileDialog {
 public:
  // `folder`: where the chooser opens (empty: its own choice).
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& folder = QString());
  // `suggested`: the file the chooser opens on, its folder and name (empty: its own choice).
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suffix, const QString& suggested = QString());

  // For tests only: the next chooser is not shown but returns this (empty: cancelled).
  void SetNextFileName(const QString& fileName);
  // For tests only: the file or folder the last chooser was to open on.
  QString LastSuggested() const { return m_lastSuggested; }

 private:
  std::optional<QString> TakeNextFileName();

  std::optional<QString> m_nextFileName;
  QString m_lastSuggested;
};

// The one file chooser of the process.
FleetFileDialog* fleetFileDialog();

}  // namespace tessaro::ui
