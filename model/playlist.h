#pragma once

#include "common/result.h"
#include "model/ageunits.h"
#include "model/playlistentry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace listra {

// The session: the ordered entries, the settings that belong to one session, and the window's
// transient state that is saved with it. A reference type (PlaylistPtr).
//
// Every table row in the application is an index into filteredItems(). The list is cached; any
// change of the entries, the filter text or an entry's URL makes the next call recompute it.
class Playlist final {
public:
    Playlist() = default;

    // The session file: none when it cannot be read or decoded (the reason in the error).
    static Result<std::shared_ptr<Playlist>> load(const QString &path);
    // Writes the session atomically. A failure keeps the previous file whole, leaves dirty set
    // and says why.
    Status save(const QString &path);

    [[nodiscard]] const QList<PlaylistEntryPtr> &items() const { return _items; }
    // For changes the operations below do not cover; the filtered list follows.
    QList<PlaylistEntryPtr> &mutableItems();
    void setItems(QList<PlaylistEntryPtr> items);

    double currentTime = 0;
    std::optional<qint64> _currentItem;
    std::optional<qint64> currentEntryIndex; // carried through the session file unchanged
    PlaylistEntryPtr currentEntry;
    bool dirty = false;
    std::optional<QUrl> url;
    std::optional<AgeUnits> _ageUnits;
    std::optional<bool> automaticallyMoveToHistory;
    std::optional<QString> _directoryPrefix;

    [[nodiscard]] const QString &filterText() const { return _filterText; }
    void setFilterText(const QString &text);

    // Derived values.
    [[nodiscard]] AgeUnits ageUnits() const { return _ageUnits.value_or(AgeUnits::weeks); }
    [[nodiscard]] QString directoryPrefix() const;
    [[nodiscard]] const QList<PlaylistEntryPtr> &filteredItems() const;
    [[nodiscard]] double checkmarkedDuration();
    [[nodiscard]] QString ageText(const PlaylistEntry &entry) const;
    [[nodiscard]] QString ageText(const PlaylistEntry &entry, const ReferenceDate &now) const;
    // Index in items() of the first entry with the URL, or -1.
    [[nodiscard]] qsizetype indexOfUrl(const QUrl &url) const;

    // Changing the list.
    void add(const QUrl &url, const PlaylistEntry *before = nullptr);
    // add() for a file whose entry was made elsewhere (probed off the main thread): when url is
    // already in the session, that entry is moved and `probed` is discarded; otherwise a null
    // `probed` (not playable) changes nothing.
    void addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before = nullptr);
    void moveRows(const QSet<qsizetype> &indexes, qsizetype to);
    void sortByTitle();
    void sortByDirectory();
    void sortByAge();
    void sortByAge(const ReferenceDate &now);
    void sortCheckedFirst();
    void clear();
    // The history rule for the entry at a row of filteredItems().
    // Answers true when it cleared a checkmark (the table then needs a refresh).
    bool moveToHistoryIfCompleted(qsizetype index);

private:
    void itemsChanged()
    {
        _filterValid = false;
        _urlIndexValid = false;
    }
    // The entry with the URL through the index below; null when there is none.
    [[nodiscard]] PlaylistEntry *entryWithUrl(const QUrl &url) const;
    [[nodiscard]] qsizetype indexOfEntry(const PlaylistEntry *entry) const;

    QList<PlaylistEntryPtr> _items;
    QString _filterText;

    mutable QList<PlaylistEntryPtr> _filtered;
    mutable bool _filterValid = false;
    mutable quint64 _filterUrlChanges = 0;

    // URL -> entry, so that adding a folder to a long session does not compare every URL of
    // the session for every file. Rebuilt after any change it was not told about; not used
    // when two entries share a URL (then the first one counts, which the scan finds).
    mutable QHash<QUrl, PlaylistEntry *> _urlIndex;
    mutable bool _urlIndexValid = false;
    mutable bool _urlIndexUnique = false;
    mutable quint64 _urlIndexUrlChanges = 0;
};

using PlaylistPtr = std::shared_ptr<Playlist>;

} // namespace listra
