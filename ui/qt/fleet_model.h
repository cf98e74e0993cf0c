#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "ui/fleet_session.h"

namespace tessaro::ui {

// A text of the shared table by id, in the user's language: its English, translated, UTF-8.
std::string WindowText(int id);

// The window's cameras as a table: one row a camera, the columns below. Views and the bar
// delegate read it through roles only.
class FleetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    Ip,
    Port,
    Channel,
    File,
    Model,
    Sha256,
    State,
    Progress,
    Rate,
    Attempts,
    Message,
    Count
  };
  enum Role {
    PercentRole = Qt::UserRole + 1,  // int 0..100 in the Progress column
    StateNameRole,                   // the state as the report names it, in every language
  };

  // Shows the session's rows; the session changes them, and the window tells the model.
  explicit FleetTableModel(const FleetSession& session, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  const std::vector<FleetRow>& Rows() const { return m_session.Rows(); }
  // The list changes as a whole (opened, added to, removed from) inside `change`.
  void ChangeList(const std::function<void()>& change);
  // These columns of one row changed.
  void RowChanged(std::size_t row, Column first = Ip, Column last = Message);

  // The text the state column shows, in the operator's language.
  static QString StateText(RowState state);
  // What became of a camera, in the same words.
  static QString OutcomeText(fleet::CameraOutcome outcome);

 private:
  QVariant DisplayText(const FleetRow& row, int column) const;
  QVariant ToolTip(const FleetRow& row, int column) const;

  const FleetSession& m_session;
};

}  // namespace tessaro::ui
