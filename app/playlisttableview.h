#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>

namespace listra {

// The playlist table: rows selected together, dragged to a place between two rows, and files,
// folders and URLs dropped from outside. What a drop does is decided by the handlers the
// controller sets; the view only finds the place and shows it. The view never removes rows
// after a drag: a move is carried out by the playlist, which then reloads the table.
class PlaylistTableView final : public QTableView {
    Q_OBJECT
public:
    // Where a drag is over the table: in front of `row` (the number of rows: after the last), or
    // onto the row itself when `onRow`.
    struct DropPlace {
        qsizetype row = 0;
        bool onRow = false;
    };
    // `fromThisTable`: the drag started in this table, so its row numbers are rows of this list.
    using ValidateDrop = std::function<Qt::DropAction(const QMimeData &data, DropPlace place, bool fromThisTable)>;
    using AcceptDrop = std::function<bool(const QMimeData &data, qsizetype row, bool fromThisTable)>;

    explicit PlaylistTableView(QWidget *parent = nullptr);

    [[nodiscard]] QSize minimumSizeHint() const override;

    void setDropHandlers(ValidateDrop validate, AcceptDrop accept);
    // Shown in the middle of the list while it has no rows (empty: nothing).
    void setPlaceholderText(const QString &text);
    [[nodiscard]] const QString &placeholderText() const { return _placeholderText; }
    [[nodiscard]] DropPlace dropPlaceAt(const QPoint &viewportPos) const;
    // The selected rows, ascending.
    [[nodiscard]] QList<qsizetype> selectedRowNumbers() const;
    // The frame shown while the list has the keyboard (null until it first had it).
    [[nodiscard]] QWidget *focusRing() const { return _focusRing; }

signals:
    // A double click at a row (-1 below the last row), with the rows that were selected when the
    // click began: the first click of a pair would otherwise narrow the selection to one row.
    void rowDoubleClicked(qsizetype row, const QList<qsizetype> &selectedRows);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] bool isFromThisTable(const QDropEvent &event) const;
    [[nodiscard]] Qt::DropAction validate(const QDropEvent &event, DropPlace place) const;
    void showDropLine(std::optional<int> y);
    void showFocusRing(bool shown);
    void scrollWhileDragging();
    void endDragOver();

    QString _placeholderText;
    QWidget *_focusRing = nullptr;
    ValidateDrop _validateDrop;
    AcceptDrop _acceptDrop;
    std::optional<int> _dropLineY;
    QPoint _dragPos;
    QTimer _dragScrollTimer;
    QList<qsizetype> _selectionAtClick;
    QElapsedTimer _sinceClick;
    int _clickRow = -1;
    int _widthBeforeResize = 0;
};

} // namespace listra
