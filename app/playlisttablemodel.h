#pragma once

#include "model/playlistentry.h"

#include <QAbstractTableModel>
#include <QLatin1String>
#include <QList>

#include <functional>

class QMimeData;

namespace listra {

class Playlist;
class TableHost;

// The rows of the playlist table: one per entry of the session's filtered list, read from the
// host's playlist at every request (opening a session replaces the playlist object).
class PlaylistTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DirectoryColumn, TitleColumn, DurationColumn, PlayedColumn, AgeColumn, CheckedColumn, ColumnCount };

    static constexpr QLatin1String directoryColumnId{"DirectoryColumn"};
    static constexpr QLatin1String titleColumnId{"TitleColumn"};
    static constexpr QLatin1String durationColumnId{"DurationColumn"};
    static constexpr QLatin1String playedColumnId{"PlayedColumn"};
    static constexpr QLatin1String ageColumnId{"AgeColumn"};
    static constexpr QLatin1String checkedColumnId{"CheckedColumn"};
    // Rows dragged inside the table: each row's number as decimal text, one per line.
    static constexpr QLatin1String rowsMimeType{"application/x-listra-rows"};

    [[nodiscard]] static QLatin1String identifier(int column);
    // The column of an identifier, or -1.
    [[nodiscard]] static int column(QStringView identifier);
    // What a Title cell's tool tip says of the file's tags: the tag title, "artist — album",
    // track, date and genre, the comment; empty while none are known.
    [[nodiscard]] static QString tagsToolTip(const PlaylistEntry &entry);
    // The row numbers a drag of this table carries; empty when it carries none.
    [[nodiscard]] static QList<qsizetype> draggedRows(const QMimeData &data);

    explicit PlaylistTableModel(TableHost &host, QObject *parent = nullptr);

    // Cells never open audio files: an entry whose duration is not known shows "?" (and a
    // played share of 0) and is handed here to be measured elsewhere.
    void setDurationWanted(std::function<void(const PlaylistEntryPtr &)> wanted) { _durationWanted = std::move(wanted); }
    // Called for a Title cell shown whose file's tags are not known yet.
    void setTagsWanted(std::function<void(const PlaylistEntryPtr &)> wanted) { _tagsWanted = std::move(wanted); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData *mimeData(const QModelIndexList &indexes) const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override;

    // The entry at a row of the filtered list, or null.
    [[nodiscard]] PlaylistEntryPtr entryAt(qsizetype row) const;

    // Playlist::addEntry, told to the views as the row it inserts or moves, so that their
    // selection and current row stay with the entries. Only for an unfiltered list, whose rows
    // are the items.
    void addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before);

    void reloadAll();
    void reloadRow(qsizetype row);
    void reloadPlayedCell(qsizetype row);
    void reloadHeader();

private:
    [[nodiscard]] Playlist &playlist() const;

    TableHost &_host;
    std::function<void(const PlaylistEntryPtr &)> _durationWanted;
    std::function<void(const PlaylistEntryPtr &)> _tagsWanted;
};

} // namespace listra
