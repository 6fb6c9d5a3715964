#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

class QPdfView;

namespace listra {

// Marks the search match shown over the pages of a view. QPdfView (Qt 6.4) draws no search
// results, so this lies over its viewport and places the match as the view lays out its pages:
// one below the other, each centred, at the zoom or as wide as the viewport.
class SearchHighlight final : public QWidget {
    Q_OBJECT
public:
    explicit SearchHighlight(QPdfView &view);

    // The match's rectangles on the page, in points from the page's top left; none clears it.
    void show(int page, const QList<QRectF> &rectangles);

    // Where the page lies in the viewport, as the view draws it.
    [[nodiscard]] QRect pageGeometry(int page) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QSize pageSize(int page) const;

    QPdfView &_view;
    int _page = -1;
    QList<QRectF> _rectangles;
};

} // namespace listra
