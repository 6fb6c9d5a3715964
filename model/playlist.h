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
#include <utility>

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

    // Play position of the current entry, set before saving.
    [[nodiscard]] double currentTime() const { return _currentTime; }
    void setCurrentTime(double seconds) { _currentTime = seconds; }
    // Index in items() of the current entry as of the last save (-1: none), read back to
    // reselect it.
    [[nodiscard]] std::optional<qint64> currentItem() const { return _currentItem; }
    void setCurrentItem(std::optional<qint64> index) { _currentItem = index; }
    // Carried through the session file unchanged.
    [[nodiscard]] std::optional<qint64> currentEntryIndex() const { return _currentEntryIndex; }
    void setCurrentEntryIndex(std::optional<qint64> index) { _currentEntryIndex = index; }
    // The entry loaded in the player.
    [[nodiscard]] const PlaylistEntryPtr &currentEntry() const { return _currentEntry; }
    void setCurrentEntry(PlaylistEntryPtr entry) { _currentEntry = std::move(entry); }
    // Changes not saved yet: the operations below that change the session set it, and so must
    // a caller that changes an entry or a setting itself (markChanged).
    [[nodiscard]] bool isDirty() const { return _dirty; }
    void setDirty(bool value) { _dirty = value; }
    void markChanged() { _dirty = true; }
    // Where the session was last saved.
    [[nodiscard]] const std::optional<QUrl> &url() const { return _url; }
    // The session's own settings; none gives way to the defaults of ageUnits() and
    // directoryPrefix().
    [[nodiscard]] const std::optional<AgeUnits> &ownAgeUnits() const { return _ageUnits; }
    void setOwnAgeUnits(std::optional<AgeUnits> units) { _ageUnits = units; }
    [[nodiscard]] const std::optional<QString> &ownDirectoryPrefix() const { return _directoryPrefix; }
    void setOwnDirectoryPrefix(std::optional<QString> prefix) { _directoryPrefix = std::move(prefix); }
    // The history rule applies only when this is present and true.
    [[nodiscard]] std::optional<bool> automaticallyMoveToHistory() const { return _automaticallyMoveToHistory; }
    void setAutomaticallyMoveToHistory(std::optional<bool> value) { _automaticallyMoveToHistory = value; }

    [[nodiscard]] const QString &filterText() const { return _filterText; }
    void setFilterText(const QString &text);

    // Derived values.
    [[nodiscard]] AgeUnits ageUnits() const { return _ageUnits.value_or(AgeUnits::weeks); }
    [[nodiscard]] QString directoryPrefix() const;
    [[nodiscard]] const QList<PlaylistEntryPtr> &filteredItems() const;
    // Over the known durations: an entry still being measured adds nothing yet.
    [[nodiscard]] double checkmarkedDuration() const;
    // Writes the notes of every entry whose notes changed since they were written (a save that
    // failed is tried again here); the first failure is the answer, the others are tried too.
    Status saveAlteredNotes();
    [[nodiscard]] bool hasAlteredNotes() const;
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
    void sortByDuration();
    void sortByPlayed();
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
    double _currentTime = 0;
    std::optional<qint64> _currentItem;
    std::optional<qint64> _currentEntryIndex;
    PlaylistEntryPtr _currentEntry;
    bool _dirty = false;
    std::optional<QUrl> _url;
    std::optional<AgeUnits> _ageUnits;
    std::optional<bool> _automaticallyMoveToHistory;
    std::optional<QString> _directoryPrefix;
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
