/*
 * Keeps the whole text apart from the form that is painted, and makes the painted form anew
 * whenever text, width or font changes, so that painting measures nothing.
 */
#include "views/elidedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace listra {

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    elide();
    // The size hint follows the whole text, so the layout is told even when the cut form came out
    // the same.
    updateGeometry();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(_text), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")), metrics.height()};
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(_text, Qt::ElideRight, width());
    const bool changed = shown != _shown;
    _shown = shown;
    // Must come after _shown is set, because isElided() compares it with _text; an empty tip shows
    // nothing.
    setToolTip(isElided() ? _text : QString());
    if (changed)
        update();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), _alignment)), palette(),
                          isEnabled(), _shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes both the cut and the size hints, though neither text nor width has
    // changed.
    if (event->type() == QEvent::FontChange) {
        elide();
        updateGeometry();
    }
}

} // namespace listra
