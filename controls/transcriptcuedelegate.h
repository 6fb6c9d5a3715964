#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace listra {

// A cue of the transcript pane: its time in a column of its own, dimmed, and its text wrapped
// beside it; the cue being heard stands out in the accent colour.
class TranscriptCueDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The view whose width the text is wrapped to.
    explicit TranscriptCueDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    [[nodiscard]] int timeColumnWidth(const QFontMetrics &metrics) const;
    [[nodiscard]] int textWidth(const QFontMetrics &metrics) const;

    QAbstractItemView *_view;
};

} // namespace listra
