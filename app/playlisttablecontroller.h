#pragma once

#include "app/recordeditor.h"
#include "model/playlistentry.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <utility>

class QMimeData;

namespace listra {

class DurationMeasurer;
class TagReader;
class Playlist;
class PlaylistTableModel;
class PlaylistTableView;
class TableHost;

// Runs the playlist table: its rows and refreshes, keeping the selection and the current entry in
// step, sorting by header clicks, and drag and drop. A row is always an index into the
// playlist's filtered list as it is at that moment.
class PlaylistTableController final : public QObject {
    Q_OBJECT
public:
    // The table's own changes of the record (sorts, dragged rows, checkmarks) go through
    // `edits`, and every change it reports is shown.
    PlaylistTableController(TableHost &host, PlaylistTableView &view, RecordEditor &edits, QObject *parent = nullptr);
    ~PlaylistTableController() override;

    [[nodiscard]] PlaylistTableModel &model() const { return *_model; }
    [[nodiscard]] PlaylistTableView &view() const { return _view; }
    // The total duration of the checkmarked entries; the main window places it.
    [[nodiscard]] QLabel *checkmarkedTimeField() const { return _checkmarkedTimeField.data(); }
    // Measures in the background the durations the table shows as "?".
    [[nodiscard]] DurationMeasurer &durationMeasurer() const { return *_durations; }
    [[nodiscard]] TagReader &tagReader() const { return *_tags; }

    void setUpTable();
    // Puts an entry into the session as Playlist::addEntry does, row by row in the table, so
    // that the user's selection stays with its entries while files are being added.
    void addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before);
    void refreshTable();
    // refreshTable, after which the rows selected before are selected again (the current entry
    // stays as it is): a command on several rows leaves them selected.
    void refreshTableKeepingSelection();
    void refreshTableSelecting(const QList<PlaylistEntryPtr> &entries);
    void reloadEntryRow(const PlaylistEntry &entry);
    void reloadPlayedCell(const PlaylistEntry &entry);
    // Scrolls the row into the vertical middle of the table unless it is already in view.
    void revealRow(qsizetype row);
    // The same for the current entry's row (the first row when it has none).
    void revealCurrentEntry();
    // The first row whose entry has the same file, or -1.
    [[nodiscard]] qsizetype rowOf(const PlaylistEntry &entry) const;
    // Makes a row the only selected one; the selection handling then makes it current.
    void selectRowAlone(qsizetype row);
    void clearSelection();
    // The selected rows that are rows of the filtered list, ascending.
    [[nodiscard]] QList<qsizetype> selectedRows() const;

    // What the table reports.
    void selectionDidChange();
    void doubleClicked(qsizetype row, const QList<qsizetype> &selectedRows);
    void headerClicked(int column);
    [[nodiscard]] Qt::DropAction validateDrop(const QMimeData &data, qsizetype row, bool onRow,
                                              bool fromThisTable) const;
    bool acceptDrop(const QMimeData &data, qsizetype row, bool fromThisTable);

    // Selects the row alone and makes its entry current.
    void selectRowAndEntry(qsizetype row);

signals:
    // A session file was dropped on the table, after the files in front of it were added to
    // the open session: that one is to be saved and the dropped one opened.
    void sessionFileDropped(const QUrl &url);

private:
    [[nodiscard]] Playlist &playlist() const;
    // Reloads every row, keeping the selected row numbers as they were unless told not to.
    void reloadTable(bool keepSelection = true);
    void setSelection(const QList<qsizetype> &rows);
    void callSelectEntry(qsizetype row);
    bool moveDraggedRows(const QList<qsizetype> &rows, qsizetype row);
    bool dropFromOutside(const QMimeData &data, qsizetype row);
    void updateCheckmarkedTimeField();
    // The header shows the column last sorted by while the list is still in that order.
    void showSortIndicator(int column);
    void checkSortIndicator();
    void durationMeasured(const PlaylistEntryPtr &entry);
    // A change of the record, its undo or its redo: the rows show it, and the entries selected
    // before stay selected while they are in the list.
    void recordChanged(const RecordEditor::Change &change);

    TableHost &_host;
    RecordEditor &_edits;
    PlaylistTableView &_view;
    PlaylistTableModel *_model;
    QPointer<QLabel> _checkmarkedTimeField;
    DurationMeasurer *_durations;
    TagReader *_tags;
    // Set while the table's selection is changed from here or while selectEntry runs on behalf
    // of the selection: selection changes then are not sent on again.
    bool _changingSelection = false;
    // The order the last sort gave, to tell when the list has left it.
    QList<const PlaylistEntry *> _sortedOrder;
    int _sortedColumn = -1;
    bool _inSelectEntry = false;
    // What was selected when the record editor last said it was about to change the session.
    QList<PlaylistEntryPtr> _selectedBeforeEdit;
};

} // namespace listra
