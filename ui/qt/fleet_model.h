#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "ui/fleet_rows.h"

namespace tessaro::ui {

// The window's cameras as a table: one row a camera, the columns below. Views and the bar
// delegate read it through roles only.
class FleetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Ip, Channel, File, Model, Sha256, State, Progress, Rate, Attempts, Message, Count };
  enum Role {
    PercentRole = Qt::UserRole + 1,  // int 0..100 in the Progress column
    StateNameRole,                   // the state as the report names it, in every language
  };

  explicit FleetTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  const std::vector<FleetRow>& Rows() const { return m_rows; }
  std::vector<fleet::CameraJob> Jobs() const;
  void SetJobs(const std::vector<fleet::CameraJob>& jobs);
  void AppendJobs(const std::vector<fleet::CameraJob>& jobs);
  // Rows by index, in any order.
  void RemoveRowsAt(std::vector<std::size_t> rows);
  // Changes one row and tells the views.
  void UpdateRow(std::size_t row, const std::function<void(FleetRow&)>& change);

  // The text the state column shows, in the operator's language.
  static QString StateText(RowState state);

 private:
  void AppendRow(const fleet::CameraJob& job);
  QVariant DisplayText(const FleetRow& row, int column) const;
  QVariant ToolTip(const FleetRow& row, int column) const;

  std::vector<FleetRow> m_rows;
};

}  // namespace tessaro::ui
