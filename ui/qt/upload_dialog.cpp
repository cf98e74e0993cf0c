#include "ui/qt/upload_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "ui/qt/about_dialog.h"
#include "ui/qt/input_hold.h"
#include "ui/qt/ip_address_control.h"
#include "ui/qt/message_box.h"

namespace tessaro::ui {

QString BrowseForFirmware(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("IDD_FIRMWARE_CHOOSER"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);  // only an existing file can be chosen
  // Every file: camera images often have no extension, and "*.*" here means "has a dot".
  dialog.setNameFilter(QStringLiteral("All Files (*)"));
  // The same chooser on every desktop (and headless), rather than whatever a theme plugin offers.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.last();
}

CUploadDialog::CUploadDialog(QWidget* parent)
    : CTemplateDialog(res::UploadDialogTemplate(), parent),
      m_port(engine::UPLOAD_PORT),
      m_sleeper(std::make_unique<platform::SystemSleeper>()),
      m_inputHold(new CInputHold(this)) {
  setObjectName(QStringLiteral("IDD_UPLOAD_DIALOG"));
  m_progress = Control<QProgressBar>("IDC_UPLOAD_PROGRESS");
  m_editFirmwarePath = Control<QLineEdit>("IDC_FIRMWARE_PATH");
  m_ipCamera = Control<CIpAddressControl>("IDC_CAMERA_ADDRESS");
  m_channelCombo = Control<QComboBox>("IDC_CHANNEL_COMBO");

  for (const char* item : res::ChannelComboItems())
    m_channelCombo->addItem(QString::fromLatin1(item));
  m_channelCombo->setCurrentIndex(-1);
  CUploadDialog::UpdateData(false);  // the combo shows "1" with no list entry selected

  connect(Control<QPushButton>("IDC_BROWSE_FIRMWARE"), &QPushButton::clicked, this,
          &CUploadDialog::OnBrowseButton);
  connect(Control<QPushButton>("IDC_LOAD_FIRMWARE"), &QPushButton::clicked, this,
          &CUploadDialog::OnLoadButton);
  m_editFirmwarePath->setFocus(Qt::OtherFocusReason);  // the first tab stop
}

CUploadDialog::~CUploadDialog() = default;

bool CUploadDialog::UpdateData(bool saveAndValidate) {
  if (saveAndValidate)
    m_strChannel = m_channelCombo->currentText();
  else
    m_channelCombo->setEditText(m_strChannel);
  return true;
}

void CUploadDialog::OnLoadButton() { m_load.OnLoad(*m_sleeper); }

engine::LoadRequest CUploadDialog::ReadRequest() {
  UpdateData(true);
  engine::LoadRequest request;
  request.address = m_ipCamera->GetAddress();
  request.channelText = m_strChannel.toStdString();
  request.firmwarePath = m_editFirmwarePath->text().toStdString();
  request.port = m_port;
  return request;
}

void CUploadDialog::PostPosition(int position) {
  // The bar lives on the dialog's thread. Posted events keep their order, also against the
  // blocking message boxes.
  QProgressBar* bar = m_progress;
  QMetaObject::invokeMethod(
      bar, [bar, position] { bar->setValue(position); }, Qt::QueuedConnection);
}

void CUploadDialog::ShowBlockingMessage(platform::MessageKind kind, const std::string& text) {
  const QString message = QString::fromStdString(text);
  QMetaObject::invokeMethod(
      this, [this, kind, message] { ShowMessageBox(this, kind, message); },
      Qt::BlockingQueuedConnection);
}

void CUploadDialog::RunWhilePumping(const std::function<void()>& work) { m_inputHold->Run(work); }

bool CUploadDialog::IsLoadRunning() const { return m_load.IsRunning(); }

void CUploadDialog::closeEvent(QCloseEvent* event) {
  // The Load sequence still uses this dialog; the close follows once it has ended.
  if (!m_load.RequestClose()) {
    event->ignore();
    return;
  }
  CTemplateDialog::closeEvent(event);
}

void CUploadDialog::OnBrowseButton() {
  const QString chosen = m_chooser(this);
  if (!chosen.isEmpty()) m_editFirmwarePath->setText(chosen);
}

void CUploadDialog::OnSysCommand(int id) {
  if ((id & 0xFFF0) == res::ID_SYSMENU_ABOUT) {
    CAboutDialog about(this);
    about.exec();
  }
}

void CUploadDialog::ShowAboutMenu(const QPoint& globalPosition) {
  const QString text = QString::fromUtf8(res::STRING_ABOUT_MENU_TEXT);
  if (text.isEmpty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("IDM_SYSTEM_MENU"));
  menu.addSeparator();
  connect(menu.addAction(text), &QAction::triggered, this,
          [this] { OnSysCommand(res::ID_SYSMENU_ABOUT); });
  menu.exec(globalPosition);
}

void CUploadDialog::contextMenuEvent(QContextMenuEvent* event) {
  // A program cannot add to the window manager's menu here, so the About entry lives in the
  // dialog's own context menu.
  ShowAboutMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                            : mapToGlobal(QPoint(0, 0)));
}

void CUploadDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    ShowAboutMenu(mapToGlobal(QPoint(0, 0)));
    return;
  }
  CTemplateDialog::keyPressEvent(event);
}

}  // namespace tessaro::ui
