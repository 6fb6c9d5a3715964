/*
 * Handles mouse, drag and drop, focus and painting for the playlist table, without changing the
 * order of the rows itself. While a drag is over it, the pointer position becomes a place among
 * the rows, the validating handler judges that place and a line shows it; the drop finds and
 * checks the place again before the accepting handler runs. A timer keeps scrolling while the
 * pointer rests near the top or bottom edge. Mouse presses record the selection, so that a double
 * click can report the rows chosen before its first click.
 */
#include "app/playlisttableview.h"

#include "app/playlisttablemodel.h"
#include "views/verticallycenteredprogressdelegate.h"
#include "views/verticallycenteredtextdelegate.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace listra {

namespace {

// The share of the width each column gets when the table first appears.
constexpr std::array<double, PlaylistTableModel::ColumnCount> initialColumnShares{0.28, 0.38, 0.09, 0.11, 0.08, 0.06};
// Both the header's own limit and the floor resizeEvent() applies when it scales columns; the two
// have to stay equal.
constexpr int minimumColumnWidth = 24;
constexpr int minimumRowsShown = 5;
// Twenty steps a second, each of half a row, scroll about ten rows a second while the pointer is
// still.
constexpr int dragScrollIntervalMs = 50;
// Thick enough to be seen at a glance, as a focused text field's frame is.
constexpr int focusFrameWidth = 2;

} // namespace

PlaylistTableView::PlaylistTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(SelectRows);
    // Rows are what is selected: Tab goes on to the next field instead of to the next cell.
    setTabKeyNavigation(false);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(false); // the line between rows is drawn here
    // Rows are brought into view by the controller, which centres them; the view must not
    // scroll on its own when the selection moves.
    setAutoScroll(false);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Header clicks are handled by the controller, which sorts the playlist. With sorting enabled
    // the view would call the model's sort(), which is not implemented there.
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // scrollWhileDragging() needs this mode: it adds pixels to the scroll bar's value, which would
    // be whole rows otherwise.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows share this fixed height, and minimumSizeHint() and scrollWhileDragging() take it as the
    // height of a row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(minimumColumnWidth);

    // A view does not take ownership of its delegates, so they are given the view as parent. The
    // progress delegate gets the percentage the model returns for the Played column.
    setItemDelegate(new VerticallyCenteredTextDelegate(this));
    setItemDelegateForColumn(PlaylistTableModel::PlayedColumn, new VerticallyCenteredProgressDelegate(this));

    _dragScrollTimer.setInterval(dragScrollIntervalMs);
    connect(&_dragScrollTimer, &QTimer::timeout, this, &PlaylistTableView::scrollWhileDragging);
}

// With a header of 24 pixels, rows of 25 and a frame of 1, the minimum height is 24 + 5 * 25 + 2 =
// 151.
QSize PlaylistTableView::minimumSizeHint() const
{
    // However small the window, the list shows a few rows.
    const int rows = horizontalHeader()->sizeHint().height() + minimumRowsShown * verticalHeader()->defaultSectionSize()
        + 2 * frameWidth();
    return {QTableView::minimumSizeHint().width(), rows};
}

void PlaylistTableView::setPlaceholderText(const QString &text)
{
    if (text == _placeholderText)
        return;
    _placeholderText = text;
    viewport()->update();
}

namespace {

// The frame in the highlight colour around the list while it has the keyboard, as a text field
// shows one: over the rows and the header, since the style's own frame is a single pixel, and
// shown only then, so that scrolling an unfocused list moves its rows by copying them.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget *parent) : QWidget(parent)
    {
        // The ring covers the whole table, so clicks have to pass through it to the rows and the
        // header.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight), focusFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // A pen is centred on its path, so a 2 pixel line reaches 1 pixel to either side. Moving
        // the rectangle in by 1 keeps the full width of the line inside the widget.
        const qreal inset = focusFrameWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

} // namespace

// The ring is created at the first call and belongs to the table as its child. It is raised each
// time because the header and the viewport are its siblings and could otherwise cover it.
void PlaylistTableView::showFocusRing(bool shown)
{
    if (!_focusRing)
        _focusRing = new FocusRing(this);
    _focusRing->setGeometry(rect());
    _focusRing->raise();
    _focusRing->setVisible(shown);
}

void PlaylistTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    showFocusRing(true);
}

void PlaylistTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    showFocusRing(false);
}

// Both handlers are needed for drops to work: without `validate` each place is refused, and
// without `accept` dropEvent() ignores the drop.
void PlaylistTableView::setDropHandlers(ValidateDrop validate, AcceptDrop accept)
{
    _validateDrop = std::move(validate);
    _acceptDrop = std::move(accept);
}

// The upper and lower quarter of a row, held between 2 and 12 pixels, count as the gaps beside it,
// the rest as the row itself. In row 3 with a height of 24 the margin is 6: offsets 0 to 5 mean in
// front of row 3, 6 to 17 onto it, and 18 to 23 in front of row 4.
PlaylistTableView::DropPlace PlaylistTableView::dropPlaceAt(const QPoint &viewportPos) const
{
    const int count = model() ? model()->rowCount() : 0;
    const int row = rowAt(viewportPos.y());
    // No row lies at this height: above the viewport means in front of the first row, otherwise
    // after the last, which is 0 in an empty table.
    if (row < 0)
        return {viewportPos.y() < 0 ? 0 : count, false};
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    const int margin = std::clamp(height / 4, 2, 12);
    if (viewportPos.y() - top < margin)
        return {row, false};
    if (top + height - 1 - viewportPos.y() < margin)
        return {row + 1, false};
    return {row, true};
}

QList<qsizetype> PlaylistTableView::selectedRowNumbers() const
{
    QList<qsizetype> rows;
    if (!selectionModel())
        return rows;
    // The selection lists one index per cell, so a selected row turns up once for each column
    // until the duplicates are removed.
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void PlaylistTableView::startDrag(Qt::DropActions)
{
    const QList<qsizetype> rows = selectedRowNumbers();
    if (rows.isEmpty() || !model())
        return;
    QModelIndexList indexes;
    // Becomes the smallest rectangle around the visible parts of the dragged rows; rows scrolled
    // out of view add nothing. With rows 2 and 5 selected, the picture also shows rows 3 and 4
    // between them.
    QRect shown;
    for (qsizetype row : rows) {
        indexes.append(model()->index(int(row), 0));
        const QRect rect(0, rowViewportPosition(int(row)), viewport()->width(), rowHeight(int(row)));
        shown |= rect.intersected(viewport()->rect());
    }
    QMimeData *mime = model()->mimeData(indexes);
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(mime);
    if (!shown.isEmpty()) {
        drag->setPixmap(viewport()->grab(shown));
        // The pointer's offset within the picture, so that the picture stays where the rows were
        // under the pointer.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - shown.topLeft());
    }
    // Unlike QAbstractItemView, nothing is removed after a move: the drop has already moved
    // the entries inside the playlist and reloaded the table.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool PlaylistTableView::isFromThisTable(const QDropEvent &event) const
{
    // The source is the widget passed to QDrag in startDrag(), and null for a drag from another
    // application.
    return event.source() == this;
}

Qt::DropAction PlaylistTableView::validate(const QDropEvent &event, DropPlace place) const
{
    if (!_validateDrop || !event.mimeData())
        return Qt::IgnoreAction;
    return _validateDrop(*event.mimeData(), place, isFromThisTable(event));
}

void PlaylistTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the kind of data is judged here, the place at each move; without acceptance here, Qt
    // would send no move events. Row numbers count only from this table, since those of another
    // one would point into a different list.
    const QMimeData *mime = event->mimeData();
    const bool ours = isFromThisTable(*event) && mime && mime->hasFormat(PlaylistTableModel::rowsMimeType);
    if (ours || (mime && mime->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PlaylistTableView::dragMoveEvent(QDragMoveEvent *event)
{
    _dragPos = event->position().toPoint();
    const DropPlace place = dropPlaceAt(_dragPos);
    const Qt::DropAction action = validate(*event, place);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        showDropLine(std::nullopt);
    } else {
        event->setDropAction(action);
        event->accept();
        const int count = model() ? model()->rowCount() : 0;
        // The line lies on the top edge of the row the drop goes in front of, or on the bottom
        // edge of the last row. An accepted place on a row shows the same line, and dropEvent()
        // passes on just the row number.
        int y = 0;
        if (place.row < count)
            y = rowViewportPosition(int(place.row));
        else if (count > 0)
            y = rowViewportPosition(count - 1) + rowHeight(count - 1);
        showDropLine(y);
    }
    // Scrolling goes on even where a drop is refused, so that the user can reach rows further
    // away.
    scrollWhileDragging();
}

void PlaylistTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    endDragOver();
    event->accept();
}

void PlaylistTableView::dropEvent(QDropEvent *event)
{
    endDragOver();
    // Worked out afresh because the rows may have scrolled under the pointer since the last move
    // event.
    const DropPlace place = dropPlaceAt(event->position().toPoint());
    const Qt::DropAction action = validate(*event, place);
    if (action == Qt::IgnoreAction || !_acceptDrop || !event->mimeData()) {
        event->ignore();
        return;
    }
    if (_acceptDrop(*event->mimeData(), place.row, isFromThisTable(*event))) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
    // The base class's dropEvent(), which would end its dragging state, is not called, so that is
    // done here.
    setState(NoState);
}

void PlaylistTableView::mousePressEvent(QMouseEvent *event)
{
    // The context menu acts on the selection. As in every list view, a right click outside it
    // first selects the row under the pointer, as a click would; inside it, it keeps it whole.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && selectionModel() && !selectionModel()->isRowSelected(index.row(), QModelIndex()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The base class does not see the right click, as its own selection handling could narrow
        // a selection of several rows.
        event->accept();
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    // A quick second press on the same row must not overwrite the record, because the first click
    // may already have narrowed the selection.
    const bool secondOfPair = _sinceClick.isValid() && row == _clickRow
        && _sinceClick.elapsed() <= QApplication::doubleClickInterval();
    if (!secondOfPair) {
        // Has to come before the base class handles the press and changes the selection.
        _selectionAtClick = selectedRowNumbers();
        _clickRow = row;
        _sinceClick.start();
    }
    QTableView::mousePressEvent(event);
}

void PlaylistTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    QList<qsizetype> rows = selectedRowNumbers();
    // With rows 2, 3 and 4 selected, a double click on 3 reports all three although the first
    // click left only row 3. A double click on 7 finds no 7 in the record and reports the
    // selection as it is now.
    if (row >= 0 && row == _clickRow && _selectionAtClick.contains(row))
        rows = _selectionAtClick;
    // A third quick click then starts a new pair and records the selection again.
    _sinceClick.invalidate();
    event->accept();
    emit rowDoubleClicked(row, rows);
}

void PlaylistTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!_placeholderText.isEmpty() && model() && model()->rowCount() == 0) {
        // This painter ends with its block, before the one for the drop line opens: a widget can
        // have only one active painter at a time.
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        const QRect room = viewport()->rect().adjusted(12, 12, -12, -12);
        painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, _placeholderText);
    }
    if (!_dropLineY)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, *_dropLineY, viewport()->width(), *_dropLineY);
}

void PlaylistTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (_focusRing)
        _focusRing->setGeometry(rect());
    // All columns share a change of width in proportion to their own widths.
    const int width = viewport()->width();
    // A change of height alone leaves the column widths as the user set them.
    if (width <= 0 || width == _widthBeforeResize)
        return;
    QHeaderView *header = horizontalHeader();
    // Returns without storing the width, so the initial shares are still applied at the first
    // resize after the model has brought its columns.
    if (header->count() != PlaylistTableModel::ColumnCount)
        return;
    // A first width of 1000 gives columns of 280, 380, 90, 110, 80 and 60. At 300 the last one
    // would get 18 and is raised to 24.
    if (_widthBeforeResize <= 0) {
        for (int c = 0; c < header->count(); ++c)
            header->resizeSection(c, std::max(minimumColumnWidth, int(std::lround(width * initialColumnShares[static_cast<std::size_t>(c)]))));
    } else {
        // From 800 to 1000 the factor is 1.25, and a column of 200 becomes 250. Columns are
        // rounded and limited one by one, so their sum can differ from the viewport's width.
        const double factor = double(width) / _widthBeforeResize;
        for (int c = 0; c < header->count(); ++c)
            header->resizeSection(c, std::max(minimumColumnWidth, int(std::lround(header->sectionSize(c) * factor))));
    }
    _widthBeforeResize = width;
}

void PlaylistTableView::showDropLine(std::optional<int> y)
{
    // Move events come in quick succession, and most leave the line in place; only a real change
    // repaints.
    if (_dropLineY == y)
        return;
    _dropLineY = y;
    viewport()->update();
}

// Called by each drag move and by the timer, which reuses the last pointer position. With rows of
// 24 in a viewport 300 high, a y below 24 scrolls up by 12 pixels and one above 276 scrolls down
// by 12. Away from the edges, or once the bar is at its end, the timer stops.
void PlaylistTableView::scrollWhileDragging()
{
    const int margin = std::max(8, verticalHeader()->defaultSectionSize());
    const int y = _dragPos.y();
    QScrollBar *bar = verticalScrollBar();
    const int step = std::max(1, verticalHeader()->defaultSectionSize() / 2);
    if (y < margin && bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - step);
        _dragScrollTimer.start();
    } else if (y > viewport()->height() - margin && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + step);
        _dragScrollTimer.start();
    } else {
        _dragScrollTimer.stop();
    }
}

// Needed when a drag leaves and when it drops; otherwise the timer would go on scrolling and the
// line would stay.
void PlaylistTableView::endDragOver()
{
    _dragScrollTimer.stop();
    showDropLine(std::nullopt);
}

} // namespace listra
