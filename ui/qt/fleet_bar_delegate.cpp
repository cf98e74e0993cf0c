/*
 * Draws the Progress column's cells as progress bars. paint asks the model for PercentRole; when
 * it holds a value, it fills a QStyleOptionProgressBar from the view's option, and the current
 * style draws it with the cell's display text centred on it. Any cell without a percentage is
 * painted the ordinary way.
 */
#include "ui/qt/fleet_bar_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include "ui/qt/fleet_model.h"

namespace tessaro::ui {

FleetBarDelegate::FleetBarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void FleetBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QVariant percent = index.data(FleetTableModel::PercentRole);
  // An invalid variant means the cell is not a progress cell, which holds for every column except
  // Progress.
  if (!percent.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionProgressBar bar;
  bar.initFrom(option.widget);
  // A little air around the bar, so rows stay apart.
  bar.rect = option.rect.adjusted(2, 2, -2, -2);
  bar.state = option.state | QStyle::State_Horizontal;
  bar.minimum = 0;
  bar.maximum = 100;
  // The bar runs from 0 to 100, so a percent of 37 fills about a third of it.
  bar.progress = percent.toInt();
  bar.text = index.data(Qt::DisplayRole).toString();
  bar.textVisible = true;
  bar.textAlignment = Qt::AlignCenter;
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
}

}  // namespace tessaro::ui
