/*
 * Presents the session's camera rows as a Qt table. FleetTableModel holds only a reference to the
 * session and reads Rows() on every call, so the session owns the data. The window must wrap
 * whole-list changes in ChangeList, which is a model reset, and report single-row updates through
 * RowChanged. data routes each role to DisplayText, ToolTip or the custom roles, and words for the
 * user come from the shared text table through WindowText.
 */
#include "ui/qt/fleet_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "res/fleet_texts.h"
#include "ui/fleet_messages.h"

namespace tessaro::ui {

// A linear search of the shared text table; an id missing from it gives an empty string. The
// English is translated under the FleetMessages context, and Qt returns it unchanged when no
// translation is loaded.
std::string WindowText(int id) {
  for (const res::FleetText& text : res::FleetTexts())
    if (text.id == id)
      return QCoreApplication::translate("tessaro::ui::FleetMessages", text.english).toStdString();
  return {};
}

FleetTableModel::FleetTableModel(const FleetSession& session, QObject* parent)
    : QAbstractTableModel(parent), m_session(session) {}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows().size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count;
}

// Relies on the state texts having consecutive ids in RowState order, starting at
// IDS_STATE_QUEUED: a state whose enum value is 2 reads id IDS_STATE_QUEUED + 2.
QString FleetTableModel::StateText(RowState state) {
  // The words both windows use, from their one table.
  return QString::fromStdString(WindowText(res::IDS_STATE_QUEUED + static_cast<int>(state)));
}

QString FleetTableModel::OutcomeText(fleet::CameraOutcome outcome) {
  return QString::fromStdString(WindowText(OutcomeTextId(outcome)));
}

QVariant FleetTableModel::DisplayText(const FleetRow& row, int column) const {
  switch (column) {
    case Ip:
      return QString::fromStdString(row.job.ip);
    case Port:
      // The run's port is passed as the fallback, so this column changes when the settings' port
      // does.
      return fleet::PortOf(row.job, m_session.Settings().port);
    case Channel:
      return QString::fromStdString(row.job.channelText);
    case File:
      return QFileInfo(QString::fromStdString(row.job.path)).fileName();
    case Model:
      return QString::fromStdString(ModelText(row.modelCode));
    case Sha256:
      return QString::fromStdString(ShortSha256(row.fileSha256));
    case State:
      return StateText(row.state);
    case Progress:
      // A percent of 37 shows as "37%", the text the bar delegate draws over the bar.
      return QStringLiteral("%1%").arg(row.percent);
    case Rate:
      return QString::fromStdString(RateText(row.rateMBps));
    case Attempts:
      // Zero attempts shows an empty cell rather than "0".
      return row.attempts > 0 ? QString::number(row.attempts) : QString();
    case Message:
      return QString::fromStdString(SayMessage(RowMessageParts(row), WindowText));
  }
  return {};
}

QVariant FleetTableModel::ToolTip(const FleetRow& row, int column) const {
  switch (column) {
    case File:
      return QString::fromStdString(row.job.path);
    case Sha256:
      return row.fileSha256.empty() ? QVariant() : QString::fromStdString(row.fileSha256);
    case Message: {
      // The whole detail, also when the column shows the dialog's message or is cut short.
      const MessageParts parts = row.record && !row.record->detail.Empty()
                                     ? PartsOf(row.record->detail)
                                     : RowMessageParts(row);
      return parts.Empty() ? QVariant() : QString::fromStdString(SayMessage(parts, WindowText));
    }
  }
  return {};
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
  // checkIndex turns away out-of-range rows or columns and any child index, so the unchecked
  // vector access below stays in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const FleetRow& row = Rows()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(row, index.column());
    case Qt::ToolTipRole:
      return ToolTip(row, index.column());
    case Qt::TextAlignmentRole:
      if (index.column() == Port || index.column() == Rate || index.column() == Attempts)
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
  // Row headers count from 1, so section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case Ip:
      return tr("IP address");
    case Port:
      return tr("Port");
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

// beginResetModel comes before the session changes and endResetModel after them, so views never
// read rows while their count is changing. The window re-sizes its columns on modelReset.
void FleetTableModel::ChangeList(const std::function<void()>& change) {
  beginResetModel();
  change();
  endResetModel();
}

// A row past the end is ignored instead of being emitted as an invalid range; first and last bound
// the columns that are repainted.
void FleetTableModel::RowChanged(std::size_t row, Column first, Column last) {
  if (row >= Rows().size()) return;
  const int at = static_cast<int>(row);
  emit dataChanged(index(at, first), index(at, last));
}

}  // namespace tessaro::ui
