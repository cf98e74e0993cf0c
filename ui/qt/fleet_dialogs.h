#pragma once

#include <QDialog>
#include <QString>

#include "fleet/camera_list.h"

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace tessaro::ui {

class CIpAddressControl;

// The channel and the firmware file, with the upload dialog's own controls: a channel combo of
// 1..32 that takes typed text, and a path box with a Browse button.
class FleetTargetFields : public QObject {
  Q_OBJECT

 public:
  FleetTargetFields(QWidget* dialog, QFormLayout* form);
  std::string ChannelText() const;
  std::string FilePath() const;

 private:
  void Browse();

  QWidget* m_dialog;
  QComboBox* m_channel;
  QLineEdit* m_path;
};

// Add camera: one address, its channel and its file. Nothing is checked here; the window passes
// the camera through the one check every list takes.
class AddCameraDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddCameraDialog(QWidget* parent = nullptr);
  fleet::CameraJob Job() const;

 private:
  CIpAddressControl* m_address;
  FleetTargetFields* m_target;
  QLineEdit* m_port;  // the camera's own port; empty: the run's
};

// Scan: a range of addresses "FIRST-LAST", and the channel and file the cameras found will get.
class ScanDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ScanDialog(QWidget* parent = nullptr);
  std::string RangeText() const;
  std::string ChannelText() const { return m_target->ChannelText(); }
  std::string FilePath() const { return m_target->FilePath(); }

 private:
  QLineEdit* m_range;
  FleetTargetFields* m_target;
};

}  // namespace tessaro::ui
