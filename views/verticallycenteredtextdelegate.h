#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

namespace listra {

// A text cell whose one line of text sits in the vertical middle of the cell, one point higher
// than exact centring, so that it lines up with the progress bars beside it. A cut-off text
// shows in full as a tool tip.
class VerticallyCenteredTextDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where text of the given height goes in a cell: same x and width, centred, one point up.
    [[nodiscard]] static QRectF titleRectForBounds(const QRectF &bounds, qreal textHeight);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    [[nodiscard]] static QRect textArea(const QStyleOptionViewItem &option);
};

} // namespace listra
