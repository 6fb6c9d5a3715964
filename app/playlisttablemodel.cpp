/*
 * Presents the host playlist's filtered list as table rows without keeping a copy: row count,
 * cells and header read the playlist again on request. A cell whose duration or tags are missing
 * shows what is known and hands its entry to a callback, and the reload methods later make the
 * views ask again. A change of the list has to be told to the views, through addEntry() for one
 * row or reloadAll() for the whole list. For drags, mimeData() writes row numbers as text and
 * draggedRows() reads them back.
 */
#include "app/playlisttablemodel.h"

#include "app/tablehost.h"
#include "model/ageunits.h"
#include "model/formattime.h"
#include "model/playlist.h"

#include <QMimeData>

#include <algorithm>

namespace listra {

QLatin1String PlaylistTableModel::identifier(int column)
{
    switch (column) {
    case DirectoryColumn: return directoryColumnId;
    case TitleColumn: return titleColumnId;
    case DurationColumn: return durationColumnId;
    case PlayedColumn: return playedColumnId;
    case AgeColumn: return ageColumnId;
    case CheckedColumn: return checkedColumnId;
    default: return QLatin1String();
    }
}

// Searches the ids that identifier() gives. An empty string yields -1 too, since the loop stops
// before ColumnCount and the real columns have non-empty ids.
int PlaylistTableModel::column(QStringView identifier)
{
    for (int c = 0; c < ColumnCount; ++c) {
        if (identifier == PlaylistTableModel::identifier(c))
            return c;
    }
    return -1;
}

// Lines that are no number or are negative are skipped, so "3\n7\n" gives 3 and 7. Order and
// duplicates stay as they are in the text, and there is no upper limit: the caller has to compare
// the numbers with the length of its list.
QList<qsizetype> PlaylistTableModel::draggedRows(const QMimeData &data)
{
    QList<qsizetype> rows;
    if (!data.hasFormat(rowsMimeType))
        return rows;
    const QList<QByteArray> lines = data.data(rowsMimeType).split('\n');
    for (const QByteArray &line : lines) {
        bool ok = false;
        const qlonglong row = line.trimmed().toLongLong(&ok, 10);
        if (ok && row >= 0)
            rows.append(qsizetype(row));
    }
    return rows;
}

PlaylistTableModel::PlaylistTableModel(TableHost &host, QObject *parent)
    : QAbstractTableModel(parent), _host(host)
{
}

Playlist &PlaylistTableModel::playlist() const
{
    return _host.playlist();
}

PlaylistEntryPtr PlaylistTableModel::entryAt(qsizetype row) const
{
    const QList<PlaylistEntryPtr> &rows = playlist().filteredItems();
    if (row < 0 || row >= rows.size())
        return nullptr;
    return rows[row];
}

int PlaylistTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a cell, which is what a valid parent would be, has no rows below it.
    if (parent.isValid())
        return 0;
    return int(playlist().filteredItems().size());
}

int PlaylistTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Builds up to four lines and leaves out the empty ones. Title "Intro", artist "Ann", no album,
// track "3" and date "1999" give "Intro", "Ann" and "track 3 · 1999".
QString PlaylistTableModel::tagsToolTip(const PlaylistEntry &entry)
{
    if (!entry.tags() || entry.tags()->isEmpty())
        return {};
    const media::TrackTags &tags = *entry.tags();
    QStringList lines;
    // Without a tag title the entry's own title heads the tip, so the first line is not mistaken
    // for the artist.
    lines.append(tags.title.isEmpty() ? entry.title() : tags.title);
    QStringList by;
    for (const QString &part : {tags.artist, tags.album}) {
        if (!part.isEmpty())
            by.append(part);
    }
    if (!by.isEmpty())
        lines.append(by.join(QStringLiteral(" — ")));
    QStringList more;
    if (!tags.track.isEmpty())
        more.append(tr("track %1").arg(tags.track));
    for (const QString &part : {tags.date, tags.genre}) {
        if (!part.isEmpty())
            more.append(part);
    }
    if (!more.isEmpty())
        lines.append(more.join(QStringLiteral(" · ")));
    if (!tags.comment.isEmpty())
        lines.append(tags.comment);
    return lines.join(u'\n');
}

QVariant PlaylistTableModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the list as it is now, so an index left over from a longer list
    // gives an empty value.
    const PlaylistEntryPtr entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == DurationColumn || index.column() == AgeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == CheckedColumn)
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() == TitleColumn)
        return tagsToolTip(*entry);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DirectoryColumn:
        return entry->directory(playlist().directoryPrefix());
    case TitleColumn:
        // Runs at each display request while the tags are missing, so the callback can be handed
        // the same entry many times.
        if (!entry->tags() && _tagsWanted)
            _tagsWanted(entry);
        return entry->title();
    case DurationColumn: {
        const std::optional<double> duration = entry->knownDuration();
        // An entry without a duration that needs no measuring keeps its "?" and is not handed on.
        if (!duration && entry->durationNeedsMeasuring() && _durationWanted)
            _durationWanted(entry);
        return duration ? formatTime(*duration, 0, 2) : QStringLiteral("?");
    }
    case PlayedColumn:
        // The played share depends on the duration, so this cell asks for it as well and does not
        // rely on the Time cell having been shown.
        if (!entry->knownDuration() && entry->durationNeedsMeasuring() && _durationWanted)
            _durationWanted(entry);
        // The delegate of this column gets a percentage: a fraction of 0.25 becomes 25.0.
        return entry->knownPlayedFraction(entry->ensureCurrentTimeRangeSet()) * 100.0;
    case AgeColumn:
        return playlist().ageText(*entry);
    case CheckedColumn:
        return entry->isCheckmarked() ? QStringLiteral("\u2713") : QStringLiteral(" ");
    default:
        return {};
    }
}

QVariant PlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case DirectoryColumn: return tr("Folder");
    case TitleColumn: return tr("Title");
    case DurationColumn: return tr("Time");
    case PlayedColumn: return tr("Played");
    // This heading follows the playlist's age units, so reloadHeader() has to be called when they
    // change.
    case AgeColumn: return displayName(playlist().ageUnits());
    case CheckedColumn: return QStringLiteral("\u2713");
    default: return {};
    }
}

Qt::ItemFlags PlaylistTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The checkmark is plain text, so cells are neither checkable nor editable. Rows carry no drop
    // flag because the view handles drops in its own event handlers.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList PlaylistTableModel::mimeTypes() const
{
    return {rowsMimeType, QStringLiteral("text/uri-list")};
}

// Indexes at rows 4, 2 and 4 give the text "2\n4": a row counts once however many of its cells are
// passed. The caller owns the returned object, which is never null, even for an empty list of
// indexes.
QMimeData *PlaylistTableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray text;
    for (int row : std::as_const(rows)) {
        if (!text.isEmpty())
            text += '\n';
        text += QByteArray::number(row);
    }
    auto *data = new QMimeData;
    data->setData(rowsMimeType, text);
    return data;
}

Qt::DropActions PlaylistTableModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

// The views must hear of an insertion or move before the list changes, so this works out
// beforehand where Playlist::addEntry will put the entry. The two have to agree: a change to the
// placing there needs the same change here.
void PlaylistTableModel::addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before)
{
    Playlist &list = playlist();
    const qsizetype existing = list.indexOfUrl(url);
    if (existing < 0 && !probed)
        return; // nothing to add
    const qsizetype count = list.items().size();
    // A null `before`, or one whose URL is not in the list, gives -1 and so means the end.
    const qsizetype beforeIndex = before ? list.indexOfUrl(before->url()) : -1;
    if (existing < 0) {
        const qsizetype at = beforeIndex >= 0 ? beforeIndex : count;
        beginInsertRows(QModelIndex(), int(at), int(at));
        list.addEntry(url, std::move(probed), before);
        endInsertRows();
        return;
    }
    // The entry already there moves in front of `before`, or to the end.
    const qsizetype destination = beforeIndex >= 0 && beforeIndex != existing ? beforeIndex : count;
    // Qt counts a move's destination in rows as they are before the move and refuses the entry's
    // own row and the one after it. With five entries and the existing one at row 1, destination 4
    // puts it at row 3, while destination 2 leaves it where it is and must not be announced.
    const bool moves = destination != existing && destination != existing + 1;
    if (moves)
        beginMoveRows(QModelIndex(), int(existing), int(existing), QModelIndex(), int(destination));
    // Called even when no row moves, so that the playlist still receives `probed`.
    list.addEntry(url, std::move(probed), before);
    if (moves)
        endMoveRows();
}

// The list has already changed when this is called, so nothing stands between begin and end. A
// reset makes the views drop their selection and current row; whoever wants them kept has to
// restore them afterwards.
void PlaylistTableModel::reloadAll()
{
    beginResetModel();
    endResetModel();
}

// A row outside the list is ignored, so the -1 of an entry that is not shown can be passed on
// unchecked.
void PlaylistTableModel::reloadRow(qsizetype row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
}

// Announces a single cell, which spares the other columns a repaint when just the playing position
// has moved.
void PlaylistTableModel::reloadPlayedCell(qsizetype row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex cell = index(int(row), PlayedColumn);
    emit dataChanged(cell, cell);
}

void PlaylistTableModel::reloadHeader()
{
    emit headerDataChanged(Qt::Horizontal, AgeColumn, AgeColumn);
}

} // namespace listra
