/*
 * Measures and paints a cue's row as two columns: the time, right-aligned in a fixed width, and
 * the text wrapped in what is left. sizeHint() and paint() both build on timeColumnWidth() and the
 * same padding, so the height measured fits the lines drawn later. A change to the geometry of one
 * has to be made in the other too, or texts are cut off or leave gaps.
 */
#include "controls/transcriptcuedelegate.h"

#include "controls/transcriptcuemodel.h"
#include "views/accentcolor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace listra {

namespace {

constexpr int padding = 4;

} // namespace

TranscriptCueDelegate::TranscriptCueDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), _view(view) {}

int TranscriptCueDelegate::timeColumnWidth(const QFontMetrics &metrics) const
{
    // Room for "888:88", so that the texts of a long recording line up too.
    return metrics.horizontalAdvance(QStringLiteral("888:88")) + 2 * padding;
}

int TranscriptCueDelegate::textWidth(const QFontMetrics &metrics) const
{
    // With a viewport 300 wide and a time column of 50 this gives 300 - 50 - 8 = 242, the width
    // paint() leaves for the text in a row that wide. The floor of 40 keeps the width positive in
    // a very narrow pane.
    return std::max(_view->viewport()->width() - timeColumnWidth(metrics) - 2 * padding, 40);
}

QSize TranscriptCueDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth(metrics), 1 << 20), Qt::TextWordWrap, text);
    // An empty text still gets one line of height, which its time needs.
    return {_view->viewport()->width(), std::max(bounds.height(), metrics.height()) + 2 * padding};
}

void TranscriptCueDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool heard = index.data(TranscriptCueModel::heardRole).toBool();
    const bool selected = item.state & QStyle::State_Selected;
    painter->save();
    // The row's background, selection and focus as the style draws them, without its text.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QPalette &palette = option.palette;
    const QRect area = option.rect.adjusted(padding, padding, -padding, -padding);
    // A selected row gets no band, so its HighlightedText stands on the selection as the style
    // draws it.
    if (heard && !selected) {
        QColor band = accentColor(palette);
        band.setAlpha(48);
        painter->fillRect(option.rect, band);
        painter->fillRect(QRect(option.rect.topLeft(), QSize(3, option.rect.height())), accentColor(palette));
    }
    const QFontMetrics metrics(option.font);
    const QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor timeColour = textColour;
    if (!selected)
        timeColour = heard ? accentColor(palette) : palette.color(QPalette::PlaceholderText);
    painter->setPen(timeColour);
    const int timeWidth = timeColumnWidth(metrics);
    // The 2 * padding taken off here is the gap between the time and the text.
    painter->drawText(QRect(area.left(), area.top(), timeWidth - 2 * padding, metrics.height()),
                      Qt::AlignRight | Qt::AlignTop, index.data(TranscriptCueModel::timeTextRole).toString());
    painter->setPen(textColour);
    painter->drawText(QRect(area.left() + timeWidth, area.top(), area.width() - timeWidth, area.height()),
                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace listra
