/*
 * Paints a cell in two layers: the style draws the item with its text removed, then a progress bar
 * goes on top, filled from the index's display data.
 */
#include "views/verticallycenteredprogressdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

namespace listra {

QRect VerticallyCenteredProgressDelegate::barRectInCell(const QRect &cell, int height)
{
    // The division drops the half: a 12 high bar in a 25 high cell starts 6 down and leaves 7
    // below.
    return {cell.x(), cell.y() + (cell.height() - height) / 2, cell.width(), height};
}

void VerticallyCenteredProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // Otherwise the number itself would be drawn beneath the bar.
    cell.text.clear();
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    const double value = index.data(Qt::DisplayRole).toDouble();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);

    QStyleOptionProgressBar bar;
    bar.initFrom(cell.widget);
    bar.state = (cell.state & QStyle::State_Enabled) | QStyle::State_Horizontal;
    // A row lower than barHeight shrinks the bar, which keeps it inside the cell.
    bar.rect = barRectInCell(area, std::min(barHeight, area.height()));
    bar.minimum = 0;
    bar.maximum = 100;
    // NaN and infinity give an empty bar; 49.5 rounds to 50, and 104 is held at 100.
    bar.progress = std::isfinite(value) ? std::clamp(int(std::lround(value)), 0, 100) : 0;
    bar.textVisible = false;
    bar.palette.setColor(QPalette::Highlight, tint);
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, cell.widget);
}

} // namespace listra
