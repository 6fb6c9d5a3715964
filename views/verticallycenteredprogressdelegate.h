#pragma once

#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>

namespace listra {

// The played column's cell: a blue progress bar from 0 to 100, as thin as a small indicator
// and placed in the vertical middle of its row whatever the row's height. The value is the
// cell's display data.
class VerticallyCenteredProgressDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int barHeight = 12;
    static inline const QColor tint{0x2a, 0x6f, 0xdb};

    // The bar's rectangle in a cell: the cell's x and width, the bar's height, centred.
    [[nodiscard]] static QRect barRectInCell(const QRect &cell, int height);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace listra
