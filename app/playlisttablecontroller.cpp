/*
 * Keeps the playlist table, its selection and the current entry in step with the playlist. A
 * selection made by the user goes through selectionDidChange to the host's selectEntry, while
 * selections the code merely restores are made with _changingSelection set, so that they leave the
 * current entry alone. Edits go through the RecordEditor, whose two signals save the selected
 * entries before a change and find their new rows after it. Row numbers refer to the filtered
 * list, so they must be worked out again from entries whenever the list may have changed.
 * setUpTable has to run before selections can be made.
 */
#include "app/playlisttablecontroller.h"

#include "app/droppedfiles.h"
#include "app/durationmeasurer.h"
#include "app/filterstatus.h"
#include "app/playlisttablemodel.h"
#include "app/playlisttableview.h"
#include "app/tablehost.h"
#include "app/tagreader.h"
#include "model/ageunits.h"
#include "model/formattime.h"
#include "model/playlist.h"
#include "model/textnoteset.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace listra {

PlaylistTableController::PlaylistTableController(TableHost &host, PlaylistTableView &view, RecordEditor &edits,
                                                 QObject *parent)
    : QObject(parent), _host(host), _edits(edits), _view(view), _model(new PlaylistTableModel(host, this)),
      _checkmarkedTimeField(new QLabel), _durations(new DurationMeasurer(this)), _tags(new TagReader(this))
{
    // The selection is saved as entries, not row numbers: after a sort or a removal the same
    // number may name another entry. recordChanged reads the list once the edit is done.
    connect(&_edits, &RecordEditor::aboutToChange, this, [this] {
        _selectedBeforeEdit.clear();
        for (qsizetype row : selectedRows())
            _selectedBeforeEdit.append(_model->entryAt(row));
    });
    connect(&_edits, &RecordEditor::changed, this, &PlaylistTableController::recordChanged);
    _checkmarkedTimeField->setObjectName(QStringLiteral("checkmarkedTimeField"));
    _checkmarkedTimeField->setToolTip(tr("The total length of the checkmarked files"));
    // The model asks for a duration through this callback and does not wait. The answer arrives
    // later in durationMeasured, which reloads the row; tags follow the same path.
    _model->setDurationWanted([this](const PlaylistEntryPtr &entry) { _durations->measure(entry); });
    connect(_durations, &DurationMeasurer::measured, this, &PlaylistTableController::durationMeasured);
    _model->setTagsWanted([this](const PlaylistEntryPtr &entry) { _tags->read(entry); });
    connect(_tags, &TagReader::tagsRead, this, [this](const PlaylistEntryPtr &entry) { reloadEntryRow(*entry); });
}

void PlaylistTableController::durationMeasured(const PlaylistEntryPtr &entry)
{
    reloadEntryRow(*entry);
    // The total counts checkmarked entries, so the duration of an unmarked one cannot change it.
    if (entry->isCheckmarked())
        updateCheckmarkedTimeField();
}

PlaylistTableController::~PlaylistTableController()
{
    // The label is usually in the window's layout by now; deleting it takes it out of there.
    delete _checkmarkedTimeField.data();
}

Playlist &PlaylistTableController::playlist() const
{
    return _host.playlist();
}

void PlaylistTableController::setUpTable()
{
    // The model goes in first, because setting it gives the view a new selection model, and the
    // connection below must be made to that one.
    _view.setModel(_model);
    _view.setDropHandlers(
        [this](const QMimeData &data, PlaylistTableView::DropPlace place, bool fromThisTable) {
            return validateDrop(data, place.row, place.onRow, fromThisTable);
        },
        [this](const QMimeData &data, qsizetype row, bool fromThisTable) {
            return acceptDrop(data, row, fromThisTable);
        });
    connect(_view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlaylistTableController::selectionDidChange);
    connect(&_view, &PlaylistTableView::rowDoubleClicked, this, &PlaylistTableController::doubleClicked);
    connect(_view.horizontalHeader(), &QHeaderView::sectionClicked, this, &PlaylistTableController::headerClicked);
    // A reset follows changes to the list from many sides, so this is where a sort arrow that no
    // longer fits is noticed.
    connect(_model, &QAbstractItemModel::modelReset, this, &PlaylistTableController::checkSortIndicator);

    // Comes after the connections, so that selecting the current entry's row here already reaches
    // selectionDidChange.
    refreshTable();
}

void PlaylistTableController::addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before)
{
    // Without a filter the model can insert the row itself and no reload is needed. The early
    // return also keeps probed from being moved from twice.
    if (playlist().filterText().isEmpty()) {
        _model->addEntry(url, std::move(probed), before);
        return;
    }
    // Which row of a filtered list the entry lands in is known only afterwards: the table is
    // reloaded, with the selection put back on its entries.
    QList<PlaylistEntryPtr> selected;
    for (qsizetype row : selectedRows())
        selected.append(_model->entryAt(row));
    playlist().addEntry(url, std::move(probed), before);
    reloadTable(false);
    QList<qsizetype> rows;
    for (const PlaylistEntryPtr &entry : std::as_const(selected)) {
        const qsizetype row = rowOf(*entry);
        if (row >= 0)
            rows.append(row);
    }
    // The same entries are selected as before, so the guard keeps this from making the first of
    // them current.
    QScopedValueRollback guard(_changingSelection, true);
    setSelection(rows);
}

// Refreshing

void PlaylistTableController::reloadTable(bool keepSelection)
{
    // A model reset forgets the selection; the table keeps its selected row numbers instead.
    const QList<qsizetype> selected = keepSelection ? _view.selectedRowNumbers() : QList<qsizetype>();
    _model->reloadHeader();
    _model->reloadAll();
    const QString &filter = playlist().filterText();
    _view.setPlaceholderText(filter.isEmpty() ? QString() : noTitlesMatchText(filter));
    QList<qsizetype> kept;
    const qsizetype count = _model->rowCount();
    // Numbers are kept as they are, whatever entry they now name. With rows 2 and 7 selected and 5
    // rows left after the reload, row 2 stays selected and 7 is dropped.
    for (qsizetype row : selected) {
        if (row < count)
            kept.append(row);
    }
    QScopedValueRollback guard(_changingSelection, true);
    setSelection(kept);
}

void PlaylistTableController::refreshTable()
{
    reloadTable();
    // This selection is not guarded: if it changes anything, selectionDidChange calls selectEntry
    // for the row. When a filter hides the current entry, the rows kept by reloadTable stay
    // selected.
    if (const PlaylistEntryPtr current = playlist().currentEntry()) {
        const qsizetype row = rowOf(*current);
        if (row >= 0)
            selectRowAlone(row);
    }
    updateCheckmarkedTimeField();
}

void PlaylistTableController::refreshTableKeepingSelection()
{
    // Taken before refreshTable, which may narrow the selection to the current entry. With nothing
    // selected beforehand, that narrower selection is left standing.
    const QList<qsizetype> rows = selectedRows();
    refreshTable();
    if (rows.isEmpty())
        return;
    QScopedValueRollback guard(_changingSelection, true);
    setSelection(rows);
}

void PlaylistTableController::refreshTableSelecting(const QList<PlaylistEntryPtr> &entries)
{
    // The old selection is not kept: were it already the new one, selecting would change
    // nothing, and the entries would not become current.
    reloadTable(false);
    QList<qsizetype> rows;
    for (const PlaylistEntryPtr &entry : entries) {
        const qsizetype row = entry ? rowOf(*entry) : -1;
        if (row >= 0)
            rows.append(row);
    }
    // Left unguarded on purpose: the change of selection is what makes the first of the entries
    // current. Null entries and those a filter hides were skipped above.
    setSelection(rows);
}

void PlaylistTableController::updateCheckmarkedTimeField()
{
    Playlist &list = playlist();
    // A flag is needed besides the total, since checkmarked files not yet measured can add up to
    // zero. The field is empty just when nothing is checkmarked.
    bool anyCheckmarked = false;
    for (const PlaylistEntryPtr &entry : list.items()) {
        if (!entry->isCheckmarked())
            continue;
        anyCheckmarked = true;
        // The total counts known durations; the others follow as they are measured.
        _durations->measure(entry);
    }
    _checkmarkedTimeField->setText(anyCheckmarked ? formatTime(list.checkmarkedDuration(), 0, 3) + QStringLiteral("\u2713")
                                                  : QString());
}

void PlaylistTableController::reloadEntryRow(const PlaylistEntry &entry)
{
    // An entry hidden by a filter gives row -1 here, so the model's reload methods must accept a
    // row that does not exist.
    _model->reloadRow(rowOf(entry));
}

void PlaylistTableController::reloadPlayedCell(const PlaylistEntry &entry)
{
    _model->reloadPlayedCell(rowOf(entry));
}

void PlaylistTableController::revealRow(qsizetype row)
{
    if (row < 0 || row >= _model->rowCount())
        return;
    // Rows added since the last layout must have their places before the scroll is computed.
    _view.doItemsLayout();
    const QModelIndex index = _model->index(int(row), 0);
    const QRect rect = _view.visualRect(index);
    // Tests a strip one pixel wide at the left edge, so a table scrolled sideways does not count
    // as hiding the row. The whole height must fit: in a viewport 200 pixels high, a row 20 high
    // at y 190 is cut off and gets centred.
    if (_view.viewport()->rect().contains(QRect(0, rect.y(), 1, rect.height())))
        return;
    _view.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

qsizetype PlaylistTableController::rowOf(const PlaylistEntry &entry) const
{
    // Compares entries by value with their own equality and returns the first match in the
    // filtered list. The result is -1 for an entry that is hidden or not in the playlist.
    const QList<PlaylistEntryPtr> &rows = playlist().filteredItems();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (*rows[row] == entry)
            return row;
    }
    return -1;
}

// Selection

void PlaylistTableController::setSelection(const QList<qsizetype> &rows)
{
    QItemSelectionModel *selection = _view.selectionModel();
    // The view has no selection model until setUpTable has given it a model.
    if (!selection)
        return;
    QItemSelection wanted;
    const int last = PlaylistTableModel::ColumnCount - 1;
    for (qsizetype row : rows) {
        if (row >= 0 && row < _model->rowCount())
            wanted.select(_model->index(int(row), 0), _model->index(int(row), last));
    }
    // Moves the keyboard position to the first wanted row without touching the selection, so that
    // arrow keys continue from there.
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < _model->rowCount())
        selection->setCurrentIndex(_model->index(int(rows.first()), 0), QItemSelectionModel::NoUpdate);
    // Everything is selected in one step, so the selection does not pass through half-finished
    // states that would each start selectionDidChange. An empty list clears the selection.
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
}

void PlaylistTableController::selectRowAlone(qsizetype row)
{
    setSelection({row});
}

void PlaylistTableController::revealCurrentEntry()
{
    const PlaylistEntryPtr current = playlist().currentEntry();
    const qsizetype row = current ? rowOf(*current) : 0;
    // Row 0 stands in when the current entry is hidden or there is none; in an empty table
    // revealRow then returns at once.
    revealRow(row < 0 ? 0 : row);
}

void PlaylistTableController::clearSelection()
{
    // Needs no guard: selectionDidChange ignores an empty selection, so the current entry stays
    // current.
    if (QItemSelectionModel *selection = _view.selectionModel())
        selection->clearSelection();
}

QList<qsizetype> PlaylistTableController::selectedRows() const
{
    QList<qsizetype> rows = _view.selectedRowNumbers();
    const qsizetype count = playlist().filteredItems().size();
    // The view may still hold numbers from before the list shrank, until the table is reloaded.
    // Callers index the filtered list with the result and rely on this check.
    rows.removeIf([count](qsizetype row) { return row < 0 || row >= count; });
    return rows;
}

void PlaylistTableController::callSelectEntry(qsizetype row)
{
    // The rollback restores the earlier value instead of setting false, so a nested call does not
    // lift the guard of the outer one.
    QScopedValueRollback guard(_inSelectEntry, true);
    _host.selectEntry(row);
}

void PlaylistTableController::selectRowAndEntry(qsizetype row)
{
    {
        // The row is selected under the guard and the host is told separately below. Leaving it to
        // the signal would do nothing when the row is already the selected one, and the entry
        // would not become current.
        QScopedValueRollback guard(_changingSelection, true);
        if (row >= 0 && row < _model->rowCount())
            selectRowAlone(row);
    }
    callSelectEntry(row);
}

void PlaylistTableController::selectionDidChange()
{
    // selectEntry reveals the row and may refresh the table, which selects the same row again;
    // that second change must not start another selectEntry.
    if (_changingSelection || _inSelectEntry)
        return;
    const QList<qsizetype> rows = _view.selectedRowNumbers();
    if (rows.isEmpty())
        return;
    // Of several selected rows, the first one the view reports becomes current.
    callSelectEntry(rows.first());
}

void PlaylistTableController::doubleClicked(qsizetype row, const QList<qsizetype> &selectedRows)
{
    const QList<PlaylistEntryPtr> rows = playlist().filteredItems();
    if (row < 0 || row >= rows.size())
        return;
    // The double-clicked row decides for the whole selection. If it is unmarked and two other
    // selected rows are marked, all three end up marked, instead of each being flipped.
    const bool value = !rows[row]->isCheckmarked();
    QList<PlaylistEntryPtr> entries;
    for (qsizetype selected : selectedRows) {
        if (selected >= 0 && selected < rows.size())
            entries.append(rows[selected]);
    }
    _edits.setCheckmarks(entries, value);
    selectRowAndEntry(row);
}

void PlaylistTableController::headerClicked(int column)
{
    QString name;
    void (Playlist::*sort)() = nullptr;
    switch (column) {
    case PlaylistTableModel::TitleColumn: name = tr("Sort by Title"); sort = &Playlist::sortByTitle; break;
    case PlaylistTableModel::DirectoryColumn: name = tr("Sort by Folder"); sort = &Playlist::sortByDirectory; break;
    case PlaylistTableModel::DurationColumn: name = tr("Sort by Time"); sort = &Playlist::sortByDuration; break;
    case PlaylistTableModel::PlayedColumn: name = tr("Sort by Played"); sort = &Playlist::sortByPlayed; break;
    case PlaylistTableModel::AgeColumn: name = tr("Sort by Age"); sort = &Playlist::sortByAge; break;
    case PlaylistTableModel::CheckedColumn: name = tr("Sort by Checkmark"); sort = &Playlist::sortCheckedFirst; break;
    default: return;
    }
    // The sort is handed over as a function, so that the RecordEditor carries it out and can
    // report it as a change under this name.
    _edits.reorder(name, [sort](Playlist &list) { (list.*sort)(); });
    // Must follow the sort, because it remembers the order the list has now. Remembered earlier,
    // the old order would differ at the next model reset and the arrow would disappear.
    showSortIndicator(column);
    refreshTable();
}

void PlaylistTableController::recordChanged(const RecordEditor::Change &change)
{
    using Part = RecordEditor::Part;
    // Marks and documents show outside the table.
    if (!(change.parts & (Part::rows | Part::record | Part::location | Part::settings)))
        return;
    // Entries an edit brought back take precedence over the earlier selection, so the user sees
    // what returned.
    QList<PlaylistEntryPtr> kept = change.restored.isEmpty() ? _selectedBeforeEdit : change.restored;
    reloadTable(false);
    QList<qsizetype> rows;
    for (const PlaylistEntryPtr &entry : std::as_const(kept)) {
        const qsizetype row = rowOf(*entry);
        if (row >= 0)
            rows.append(row);
    }
    updateCheckmarkedTimeField();
    if (rows.isEmpty()) {
        // None of the wanted entries is shown any more, for example after the selected rows were
        // removed. The current entry's row is selected instead, if it is visible.
        if (const PlaylistEntryPtr current = playlist().currentEntry(); current && rowOf(*current) >= 0)
            rows.append(rowOf(*current));
    } else if (!playlist().currentEntry()) {
        // Entries put back while none is current: the first of them becomes current, as a
        // click on it would make it.
        setSelection(rows);
        return;
    }
    // The current entry is already settled at this point; the rows are selected without starting
    // selectEntry.
    QScopedValueRollback guard(_changingSelection, true);
    setSelection(rows);
}

namespace {
// Plain pointers suffice because the order is just compared, not read through, and keeping it does
// not prolong the life of an entry.
QList<const PlaylistEntry *> orderOf(const QList<PlaylistEntryPtr> &items)
{
    QList<const PlaylistEntry *> order;
    order.reserve(items.size());
    for (const PlaylistEntryPtr &entry : items)
        order.append(entry.get());
    return order;
}
} // namespace

void PlaylistTableController::showSortIndicator(int column)
{
    // The order of the whole list is remembered, not of the filtered rows, so setting or clearing
    // a filter does not take the arrow away.
    _sortedOrder = orderOf(playlist().items());
    _sortedColumn = column;
    QHeaderView *header = _view.horizontalHeader();
    header->setSortIndicator(column, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
}

void PlaylistTableController::checkSortIndicator()
{
    QHeaderView *header = _view.horizontalHeader();
    if (_sortedColumn < 0 || orderOf(playlist().items()) == _sortedOrder)
        return;
    // Added, moved or another session: the list is no longer in the order the column gave.
    header->setSortIndicatorShown(false);
    _sortedOrder.clear();
    _sortedColumn = -1;
}

// Drag and drop

Qt::DropAction PlaylistTableController::validateDrop(const QMimeData &data, qsizetype, bool onRow,
                                                     bool fromThisTable) const
{
    // Drops are accepted between rows, not onto one, since a drop names a place in the order.
    if (onRow)
        return Qt::IgnoreAction;
    const QList<QUrl> urls = data.urls();
    if (!urls.isEmpty())
        return Qt::CopyAction;
    // Row numbers only mean something to the table they were dragged from.
    if (fromThisTable && !PlaylistTableModel::draggedRows(data).isEmpty())
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

bool PlaylistTableController::acceptDrop(const QMimeData &data, qsizetype row, bool fromThisTable)
{
    // Row numbers from another table are treated as no rows at all, which sends the drop on to be
    // searched for URLs.
    const QList<qsizetype> rows = fromThisTable ? PlaylistTableModel::draggedRows(data) : QList<qsizetype>();
    if (!rows.isEmpty())
        return moveDraggedRows(rows, row);
    return dropFromOutside(data, row);
}

bool PlaylistTableController::moveDraggedRows(const QList<qsizetype> &rows, qsizetype row)
{
    Playlist &list = playlist();
    // The rows are rows of the filtered list; the move works on positions in the whole list,
    // so that entries hidden by a filter keep their order around the moved ones.
    const QList<PlaylistEntryPtr> shown = list.filteredItems();
    const QList<PlaylistEntryPtr> &items = list.items();
    row = std::clamp<qsizetype>(row, 0, shown.size());
    QSet<qsizetype> indexes;
    qsizetype movedBefore = 0;
    // The set removes duplicates, so a row named twice is counted once in movedBefore.
    for (qsizetype r : QSet<qsizetype>(rows.cbegin(), rows.cend())) {
        if (r < 0 || r >= shown.size())
            continue;
        indexes.insert(items.indexOf(shown[r]));
        if (r < row)
            ++movedBefore;
    }
    if (indexes.isEmpty())
        return false;
    // The target is a position in the whole list as it stands before the move. With A, b, C, d in
    // the list and b and d filtered out, a drop below C gives 3, right after C, so the hidden d
    // stays behind the moved rows.
    qsizetype to = items.size();
    if (row < shown.size())
        to = items.indexOf(shown[row]);
    else if (!shown.isEmpty())
        to = items.indexOf(shown.last()) + 1;
    _edits.reorder(tr("Move Rows"), [indexes, to](Playlist &reordered) { reordered.moveRows(indexes, to); });
    refreshTable();
    {
        // The old numbers now name other entries. They are cleared under the guard before the
        // moved rows' new place is selected.
        QScopedValueRollback guard(_changingSelection, true);
        _view.clearSelection();
    }
    // Moved rows that lay above the drop close up behind it. Rows 1 and 3 dropped before row 5
    // give 5 - 2 = 3, the row where the first of them lands.
    selectRowAndEntry(row - movedBefore);
    return true;
}

bool PlaylistTableController::dropFromOutside(const QMimeData &data, qsizetype row)
{
    // Looked up before anything is added, because adding an entry can shift the rows while the
    // entry itself still marks the place.
    const PlaylistEntryPtr target = _model->entryAt(row);
    const QList<QUrl> urls = data.urls();

    // A URL that is not a local file: added only when it opens as audio.
    const auto remote = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl &url) { return !url.isLocalFile(); });
    if (remote != urls.cend() && remote->isValid() && PlaylistEntry::create(*remote)) {
        playlist().add(*remote, target.get());
        reloadTable();
        selectRowAndEntry(row);
    }

    const DroppedFiles dropped = droppedFiles(urls);
    if (dropped.isEmpty())
        return false;

    // The host may call back after this controller is gone, so both callbacks check the guarded
    // pointer first.
    QPointer<PlaylistTableController> self(this);
    std::function<void(const std::optional<QUrl> &)> then;
    // With a session file in the drop, the signal is sent once the other files are placed, and no
    // row is selected here. The session is copied into the callback because dropped ends with this
    // method.
    if (dropped.session) {
        then = [self, session = *dropped.session](const std::optional<QUrl> &) {
            if (self)
                emit self->sessionFileDropped(session);
        };
    } else {
        // The first file dropped becomes current where it landed: files already in the session
        // move to the drop, and a row number taken before the drop may name another entry by now.
        then = [self](const std::optional<QUrl> &firstPlaced) {
            if (!self)
                return;
            // Reloaded before the search, so that the row found is a row of the table as shown. An
            // entry hidden by a filter is not found, and the selection then stays as the reload
            // left it.
            self->reloadTable();
            if (!firstPlaced)
                return;
            const QList<PlaylistEntryPtr> &rows = self->playlist().filteredItems();
            for (qsizetype at = 0; at < rows.size(); ++at) {
                if (rows[at]->url() == *firstPlaced) {
                    self->selectRowAndEntry(at);
                    return;
                }
            }
        };
    }
    // Without files there is nothing for the host to add, so the callback runs at once; this is
    // the case of a session file dropped alone.
    if (dropped.files.isEmpty())
        then(std::nullopt);
    else
        _host.addURLs(dropped.files, target, std::move(then));
    return true;
}

} // namespace listra
