/*
 * Paints translucent boxes over a search match, on a widget laid over the view's viewport. The
 * page's place is computed again here from the view's document, zoom, margins, spacing and scroll
 * bars, so these sums have to follow the view's own layout. show stores a page and its rectangles
 * and asks for a repaint; scrolling and zooming ask for one too. paintEvent works the geometry out
 * afresh each time, so no position is kept that could go stale.
 */
#include "pdfviewer/searchhighlight.h"

#include <QEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>

#include <algorithm>

namespace listra {

SearchHighlight::SearchHighlight(QPdfView &view) : QWidget(view.viewport()), _view(view)
{
    // Clicks and drags go through to the viewport below, which this widget covers entirely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view.viewport()->installEventFilter(this);
    resize(view.viewport()->size());
    for (QScrollBar *bar : {view.verticalScrollBar(), view.horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&view, &QPdfView::zoomFactorChanged, this, qOverload<>(&QWidget::update));
    connect(&view, &QPdfView::zoomModeChanged, this, qOverload<>(&QWidget::update));
}

// This hides QWidget::show(), so a call without arguments does not compile on this type.
void SearchHighlight::show(int page, const QList<QRectF> &rectangles)
{
    _page = page;
    _rectangles = rectangles;
    update();
}

bool SearchHighlight::eventFilter(QObject *watched, QEvent *event)
{
    // A child widget does not follow its parent's size by itself. The event is only observed and
    // still reaches the viewport.
    if (watched == _view.viewport() && event->type() == QEvent::Resize)
        resize(_view.viewport()->size());
    return QWidget::eventFilter(watched, event);
}

QSize SearchHighlight::pageSize(int page) const
{
    const QPdfDocument *document = _view.document();
    // A point is 1/72 inch: at 96 dpi a page 595 points wide takes 595 * 96 / 72, rounded to 793
    // pixels, at zoom 1.
    const qreal pixelsPerPoint = _view.logicalDpiY() / 72.0;
    const QSizeF points = document->pagePointSize(page);
    const QMargins margins = _view.documentMargins();
    switch (_view.zoomMode()) {
    case QPdfView::ZoomMode::Custom: return (points * pixelsPerPoint * _view.zoomFactor()).toSize();
    case QPdfView::ZoomMode::FitToWidth: {
        const QSize natural = (points * pixelsPerPoint).toSize();
        if (natural.width() <= 0)
            return {};
        // The factor comes from the size already rounded to pixels: with 808 pixels free and a
        // natural size of 793 x 1123, it is about 1.019 and the page becomes 808 x 1144.
        const qreal factor = qreal(_view.viewport()->width() - margins.left() - margins.right()) / natural.width();
        return (QSizeF(natural) * factor).toSize();
    }
    case QPdfView::ZoomMode::FitInView: {
        const QSize room = _view.viewport()->size() - QSize(margins.left() + margins.right(), _view.pageSpacing());
        return (points * pixelsPerPoint).toSize().scaled(room, Qt::KeepAspectRatio);
    }
    }
    return {};
}

QRect SearchHighlight::pageGeometry(int page) const
{
    const QPdfDocument *document = _view.document();
    if (!document || page < 0 || page >= document->pageCount())
        return {};
    const QMargins margins = _view.documentMargins();
    int widest = 0;
    // The widest page of the whole document sets the width in which each page is centred, so a
    // wide page elsewhere shifts this one too.
    for (int p = 0; p < document->pageCount(); ++p)
        widest = std::max(widest, pageSize(p).width());
    const int totalWidth = std::max(widest + margins.left() + margins.right(), _view.viewport()->width());
    int y = margins.top();
    for (int p = 0; p < page; ++p)
        y += pageSize(p).height() + _view.pageSpacing();
    const QSize size = pageSize(page);
    // Subtracting the scroll values turns a place in the whole layout into one in the viewport; it
    // is negative for a page scrolled past the top.
    return QRect(QPoint((totalWidth - size.width()) / 2, y), size)
        .translated(-_view.horizontalScrollBar()->value(), -_view.verticalScrollBar()->value());
}

void SearchHighlight::paintEvent(QPaintEvent *)
{
    if (_page < 0 || _rectangles.isEmpty() || !_view.document())
        return;
    const QRect page = pageGeometry(_page);
    const QSizeF points = _view.document()->pagePointSize(_page);
    if (page.isEmpty() || points.isEmpty())
        return;
    // Taken from the laid-out width, the scale already holds both dpi and zoom, and it serves both
    // axes.
    const qreal scale = page.width() / points.width();
    QPainter painter(this);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(90);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.setBrush(fill);
    for (const QRectF &rectangle : _rectangles) {
        const QRectF shown(page.topLeft() + rectangle.topLeft() * scale, rectangle.size() * scale);
        // Grown by one pixel on each side, the box keeps its 1.5 pixel outline, 0.75 to either
        // side of the edge, off the match itself.
        painter.drawRect(shown.adjusted(-1, -1, 1, 1));
    }
}

} // namespace listra
