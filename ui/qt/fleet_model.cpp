#include "ui/qt/fleet_model.h"

#include <QFileInfo>
#include <algorithm>

namespace tessaro::ui {

FleetTableModel::FleetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count;
}

QString FleetTableModel::StateText(RowState state) {
  switch (state) {
    case RowState::Queued:
      return tr("queued");
    case RowState::Connecting:
      return tr("connecting");
    case RowState::Sending:
      return tr("sending");
    case RowState::Pause:
      return tr("pause");
    case RowState::Delivered:
      return tr("delivered");
    case RowState::ConnectFailed:
      return tr("connect-failed");
    case RowState::RefusedFile:
      return tr("refused-file");
    case RowState::Lost:
      return tr("lost");
    case RowState::NotStarted:
      return tr("not-started");
    case RowState::Reachable:
      return tr("reachable");
  }
  return {};
}

QVariant FleetTableModel::DisplayText(const FleetRow& row, int column) const {
  switch (column) {
    case Ip:
      return QString::fromStdString(row.job.ip);
    case Channel:
      return QString::fromStdString(row.job.channelText);
    case File:
      return QFileInfo(QString::fromStdString(row.job.path)).fileName();
    case Model:
      return row.modelCode ? QStringLiteral("0x%1").arg(*row.modelCode, 2, 16, QLatin1Char('0'))
                           : QString();
    case Sha256:
      return QString::fromStdString(ShortSha256(row.fileSha256));
    case State:
      return StateText(row.state);
    case Progress:
      return QStringLiteral("%1%").arg(row.percent);
    case Rate:
      return row.rateMBps ? QString::number(*row.rateMBps, 'f', 1) : QString();
    case Attempts:
      return row.attempts > 0 ? QString::number(row.attempts) : QString();
    case Message:
      return QString::fromStdString(row.message);
  }
  return {};
}

QVariant FleetTableModel::ToolTip(const FleetRow& row, int column) const {
  switch (column) {
    case File:
      return QString::fromStdString(row.job.path);
    case Sha256:
      return row.fileSha256.empty() ? QVariant() : QString::fromStdString(row.fileSha256);
    case Message:
      if (row.record && !row.record->detail.empty())
        return QString::fromStdString(row.record->detail);
      return row.message.empty() ? QVariant() : QString::fromStdString(row.message);
  }
  return {};
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const FleetRow& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(row, index.column());
    case Qt::ToolTipRole:
      return ToolTip(row, index.column());
    case Qt::TextAlignmentRole:
      if (index.column() == Rate || index.column() == Attempts)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case PercentRole:
      return index.column() == Progress ? QVariant(row.percent) : QVariant();
    case StateNameRole:
      return QString::fromLatin1(RowStateName(row.state));
  }
  return {};
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case Ip:
      return tr("IP address");
    case Channel:
      return tr("Channel");
    case File:
      return tr("File");
    case Model:
      return tr("Model");
    case Sha256:
      return tr("SHA-256");
    case State:
      return tr("State");
    case Progress:
      return tr("Acknowledged");
    case Rate:
      return tr("MB/s");
    case Attempts:
      return tr("Attempts");
    case Message:
      return tr("Message");
  }
  return {};
}

void FleetTableModel::AppendRow(const fleet::CameraJob& job) {
  FleetRow row;
  row.job = job;
  m_rows.push_back(std::move(row));
}

std::vector<fleet::CameraJob> FleetTableModel::Jobs() const {
  std::vector<fleet::CameraJob> jobs;
  jobs.reserve(m_rows.size());
  for (const FleetRow& row : m_rows) jobs.push_back(row.job);
  return jobs;
}

void FleetTableModel::SetJobs(const std::vector<fleet::CameraJob>& jobs) {
  beginResetModel();
  m_rows.clear();
  for (const fleet::CameraJob& job : jobs) AppendRow(job);
  endResetModel();
}

void FleetTableModel::AppendJobs(const std::vector<fleet::CameraJob>& jobs) {
  if (jobs.empty()) return;
  const int first = static_cast<int>(m_rows.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(jobs.size()) - 1);
  for (const fleet::CameraJob& job : jobs) AppendRow(job);
  endInsertRows();
}

void FleetTableModel::RemoveRowsAt(std::vector<std::size_t> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the bottom up, so the indexes still to go stay right.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it >= m_rows.size()) continue;
    const int row = static_cast<int>(*it);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
  }
}

void FleetTableModel::UpdateRow(std::size_t row, const std::function<void(FleetRow&)>& change) {
  if (row >= m_rows.size()) return;
  change(m_rows[row]);
  const int at = static_cast<int>(row);
  emit dataChanged(index(at, 0), index(at, Count - 1));
}

}  // namespace tessaro::ui
