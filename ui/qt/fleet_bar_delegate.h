#pragma once

#include <QStyledItemDelegate>

namespace tessaro::ui {

// Paints a cell that carries a percentage (FleetTableModel::PercentRole) as the style's own
// progress bar; other cells as usual.
class FleetBarDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit FleetBarDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tessaro::ui
