/*
 * Paints a cell in two passes: the style draws the item with its text removed, then the text is
 * shortened and drawn on top. Painting and tool tips both measure against textArea, so the width
 * that decides on an ellipsis also decides on a tip. Nothing is kept between calls.
 */
#include "views/verticallycenteredtextdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace listra {

namespace {

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

QRectF VerticallyCenteredTextDelegate::titleRectForBounds(const QRectF &bounds, qreal textHeight)
{
    // A text 14 high in a cell at y 40 and 20 high starts at 39 + 3 = 42. A text taller than the
    // cell starts above it, as the halved difference turns negative.
    return {bounds.x(), (bounds.y() - 1.0) + (bounds.height() - textHeight) / 2.0, bounds.width(),
            textHeight};
}

QRect VerticallyCenteredTextDelegate::textArea(const QStyleOptionViewItem &option)
{
    // The inset Qt's common style gives item text, so the text stays where the style would put it
    // horizontally.
    const int margin = styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return option.rect.adjusted(margin, 0, -margin, 0);
}

void VerticallyCenteredTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The style draws the background, selection and focus; the text is placed here.
    opt.text.clear();
    styleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect area = textArea(opt);
    const QFontMetrics metrics(opt.font);
    const QRectF rect = titleRectForBounds(area, metrics.height());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());

    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // The vertical part of the cell's alignment is dropped: the rectangle is already centred, and
    // another vertical flag could undo that.
    const Qt::Alignment horizontal = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    painter->drawText(rect, int(horizontal | Qt::AlignTop) | Qt::TextSingleLine, shown);
    painter->restore();
}

bool VerticallyCenteredTextDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The model's own tool tip where it has one, else the cell's text where it is cut short.
    const QString told = index.data(Qt::ToolTipRole).toString();
    if (!told.isEmpty()) {
        QToolTip::showText(event->globalPos(), told, view->viewport(), option.rect);
        return true;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    if (!text.isEmpty() && metrics.horizontalAdvance(text) > textArea(option).width()) {
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        return true;
    }
    // Removes a tip still showing for another cell; returning true reports the event as handled
    // here.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace listra
