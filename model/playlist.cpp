/*
 * Keeps the ordered entries of a session together with two caches derived from them: the rows that
 * match the filter, and a lookup from URL to entry. Changes to the list drop both caches through
 * itemsChanged, except in addEntry, which keeps the lookup right by itself. An entry's URL can
 * change without the list being told, so both caches also remember the global URL change count and
 * are rebuilt once it has moved on. Const methods fill the caches without a lock, so two threads
 * must not query one playlist at once.
 */
#include "model/playlist.h"

#include "model/codepointorder.h"
#include "model/fileio.h"
#include "model/preferences.h"
#include "model/sessioncodec.h"
#include "model/textnoteset.h"
#include "model/titlefolding.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace listra {

namespace {

// Keys are computed once per entry rather than at every comparison; entries whose keys compare
// equal keep their order.
template <typename KeyOf, typename Less>
void stableSortByKey(QList<PlaylistEntryPtr> &items, KeyOf keyOf, Less less)
{
    using Key = std::invoke_result_t<KeyOf, const PlaylistEntry &>;
    QList<std::pair<Key, PlaylistEntryPtr>> keyed;
    keyed.reserve(items.size());
    for (const PlaylistEntryPtr &entry : std::as_const(items))
        keyed.append({keyOf(*entry), entry});
    // Only the keys are compared. Comparing whole pairs would settle equal keys by pointer, and
    // the order would then depend on memory addresses.
    std::stable_sort(keyed.begin(), keyed.end(), [&less](const auto &a, const auto &b) { return less(a.first, b.first); });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        items[i] = std::move(keyed[i].second);
}

} // namespace

QList<PlaylistEntryPtr> &Playlist::mutableItems()
{
    // The caches are dropped before the caller edits, since a plain reference cannot report a
    // change later. An edit through a reference kept past the next call of filteredItems() or a
    // URL lookup would go unnoticed by the cache that call filled.
    itemsChanged();
    return _items;
}

void Playlist::setItems(QList<PlaylistEntryPtr> items)
{
    _items = std::move(items);
    itemsChanged();
}

void Playlist::setFilterText(const QString &text)
{
    if (text == _filterText)
        return;
    _filterText = text;
    itemsChanged();
}

QString Playlist::directoryPrefix() const
{
    // The session's own prefix wins even when it is empty: the test is for presence, not for text.
    if (_directoryPrefix)
        return *_directoryPrefix;
    return Preferences::shared().directoryPrefix().value_or(QString());
}

const QList<PlaylistEntryPtr> &Playlist::filteredItems() const
{
    // Without a filter the live list is returned, not a copy, so a caller that changes entries
    // while walking the result is changing what it walks.
    if (_filterText.isEmpty())
        return _items;
    const quint64 urlChanges = PlaylistEntry::urlChangeCount();
    if (_filterValid && _filterUrlChanges == urlChanges)
        return _filtered;
    // The filter and the titles go through the same folding before the substring test; folding one
    // side alone would miss matches. Titles come from file names, which is why a changed URL makes
    // the result out of date.
    const QString f = foldedForMatching(_filterText);
    _filtered.clear();
    for (const PlaylistEntryPtr &entry : _items) {
        if (foldedForMatching(entry->title()).contains(f))
            _filtered.append(entry);
    }
    _filterValid = true;
    _filterUrlChanges = urlChanges;
    return _filtered;
}

double Playlist::checkmarkedDuration() const
{
    double sum = 0;
    for (const PlaylistEntryPtr &entry : std::as_const(_items)) {
        if (entry->isCheckmarked())
            sum += entry->knownDuration().value_or(0.0);
    }
    return sum;
}

Status Playlist::saveAlteredNotes()
{
    Status first;
    for (const PlaylistEntryPtr &entry : std::as_const(_items)) {
        // hasNoteSet() has to be asked first, because noteSet() creates a set at its first use and
        // would otherwise do so for every entry.
        if (!entry->hasNoteSet() || !entry->noteSet().isAltered())
            continue;
        if (Status saved = entry->noteSet().save(); !saved && first)
            first = saved;
    }
    return first;
}

bool Playlist::hasAlteredNotes() const
{
    return std::any_of(_items.cbegin(), _items.cend(),
                       [](const PlaylistEntryPtr &entry) { return entry->hasNoteSet() && entry->noteSet().isAltered(); });
}

QString Playlist::ageText(const PlaylistEntry &entry) const
{
    return ageText(entry, ReferenceDate::now());
}

QString Playlist::ageText(const PlaylistEntry &entry, const ReferenceDate &now) const
{
    const std::optional<qint64> age = entry.ageSeconds(now);
    if (!age)
        return QString();
    // Single precision on purpose: ages are rounded to whole units, halves up.
    const float value = float(*age) / secondsPerUnit(ageUnits()) + 0.5f;
    // The cast drops the fraction, which together with the added half rounds to the nearest unit.
    // In weeks, 10 days are 1.43, become 1.93 and show as 1; 11 days are 1.57, become 2.07 and
    // show as 2.
    return QString::number(static_cast<qint64>(value));
}

PlaylistEntry *Playlist::entryWithUrl(const QUrl &url) const
{
    const quint64 urlChanges = PlaylistEntry::urlChangeCount();
    if (!_urlIndexValid || _urlIndexUrlChanges != urlChanges) {
        _urlIndex.clear();
        _urlIndex.reserve(_items.size());
        _urlIndexUnique = true;
        for (const PlaylistEntryPtr &entry : _items) {
            // Indexing puts in a null pointer for a URL not seen yet, so a slot that is already
            // set means a duplicate. The build can stop there, because the half-filled index is
            // not read while _urlIndexUnique is false.
            PlaylistEntry *&slot = _urlIndex[entry->url()];
            if (slot) {
                _urlIndexUnique = false;
                break;
            }
            // A raw pointer, good only while _items holds the entry, so whatever takes entries out
            // has to drop the index. addEntry may skip that, because it puts the same entry back.
            slot = entry.get();
        }
        _urlIndexValid = true;
        _urlIndexUrlChanges = urlChanges;
    }
    if (!_urlIndexUnique) {
        const qsizetype index = std::find_if(_items.cbegin(), _items.cend(),
                                             [&](const PlaylistEntryPtr &entry) { return entry->url() == url; })
                                - _items.cbegin();
        return index < _items.size() ? _items[index].get() : nullptr;
    }
    return _urlIndex.value(url, nullptr);
}

qsizetype Playlist::indexOfEntry(const PlaylistEntry *entry) const
{
    if (!entry)
        return -1;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (_items[i].get() == entry)
            return i;
    }
    return -1;
}

qsizetype Playlist::indexOfUrl(const QUrl &url) const
{
    // The index gives the entry, not its row, as rows shift with every insertion. Finding the row
    // then compares pointers only, which is far cheaper than comparing URLs.
    return indexOfEntry(entryWithUrl(url));
}

void Playlist::add(const QUrl &url, const PlaylistEntry *before)
{
    // Creating an entry probes the file, so this is skipped for a URL already in the session:
    // addEntry then moves the existing entry and needs no new one.
    addEntry(url, entryWithUrl(url) ? nullptr : PlaylistEntry::create(url), before);
}

void Playlist::addEntry(const QUrl &url, PlaylistEntryPtr probed, const PlaylistEntry *before)
{
    const qsizetype existing = indexOfUrl(url);
    PlaylistEntryPtr entry;
    if (existing >= 0) {
        entry = _items[existing];
        _items.removeAt(existing);
    } else {
        entry = std::move(probed);
        if (!entry)
            return;
    }
    qsizetype at = _items.size();
    if (before) {
        // Looked up after the removal above, because taking out an earlier row shifts the later
        // ones. Moving A before C in A B C finds C at 1 and gives B A C; its old index, 2, would
        // put A last. If the row is not found, the entry goes to the end.
        const qsizetype beforeIndex = indexOfUrl(before->url());
        if (beforeIndex >= 0)
            at = beforeIndex;
    }
    // The URL index stays right: a moved entry keeps its URL, and a new one is recorded unless
    // its URL is already taken, which leaves the first entry with it in charge.
    if (existing < 0 && _urlIndexValid && _urlIndexUnique) {
        PlaylistEntry *&slot = _urlIndex[entry->url()];
        if (slot)
            _urlIndexUnique = false;
        else
            slot = entry.get();
    }
    _items.insert(at, std::move(entry));
    // Only the filtered rows are dropped here. itemsChanged() would discard the URL index as well,
    // and adding many files would rebuild it for each one.
    _filterValid = false;
    _dirty = true;
}

void Playlist::moveRows(const QSet<qsizetype> &indexes, qsizetype to)
{
    // The target is a position in the list as it was before the move. In A B C D, moving rows 0
    // and 2 to 3 puts B before, A C in the middle and D after, giving B A C D. Moved rows keep
    // their list order, whatever order the set has, and indexes outside the list have no effect.
    QList<PlaylistEntryPtr> before, moved, after;
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (indexes.contains(i))
            moved.append(_items[i]);
        else if (i < to)
            before.append(_items[i]);
        else
            after.append(_items[i]);
    }
    _items = before + moved + after;
    itemsChanged();
}

void Playlist::sortByTitle()
{
    // The key is the full file name, extension included, not the title that title() gives.
    stableSortByKey(_items, [](const PlaylistEntry &entry) { return entry.url().fileName(); }, codePointLess);
    itemsChanged();
    _dirty = true;
}

void Playlist::sortByDirectory()
{
    // Taking the whole path rather than the folder alone also puts the files of one folder in
    // order by name.
    stableSortByKey(_items, [](const PlaylistEntry &entry) { return entry.url().toLocalFile(); }, codePointLess);
    itemsChanged();
    _dirty = true;
}

void Playlist::sortByDuration()
{
    // Shortest first; a length not measured yet (shown as "?") after every known one.
    stableSortByKey(
        _items, [](const PlaylistEntry &entry) { return entry.knownDuration(); },
        [](const std::optional<double> &a, const std::optional<double> &b) { return a && (!b || *a < *b); });
    itemsChanged();
    _dirty = true;
}

void Playlist::sortByPlayed()
{
    // What the Played column shows: the share of the file heard in this listening, least first.
    stableSortByKey(
        _items,
        [](const PlaylistEntry &entry) {
            // Works from the length already known, so sorting does not probe files; an entry not
            // measured yet counts as 0 and sorts with the unheard ones.
            const TimeRangeSetPtr &heard = entry.currentTimeRangeSet();
            return heard ? entry.knownPlayedFraction(*heard) : 0.0;
        },
        std::less<double>());
    itemsChanged();
    _dirty = true;
}

void Playlist::sortByAge()
{
    sortByAge(ReferenceDate::now());
}

void Playlist::sortByAge(const ReferenceDate &now)
{
    // Never played first, then the oldest play first.
    stableSortByKey(
        _items, [&now](const PlaylistEntry &entry) { return entry.ageSeconds(now); },
        [](const std::optional<qint64> &a, const std::optional<qint64> &b) {
            // Two entries without a play must compare as equal here, or the order would not be a
            // strict one, which the sort relies on.
            if (!a || !b)
                return !a && b;
            return *a > *b;
        });
    itemsChanged();
    _dirty = true;
}

void Playlist::sortCheckedFirst()
{
    // A partition, not a sort: the checked entries keep their order among themselves, and so do
    // the unchecked ones.
    std::stable_partition(_items.begin(), _items.end(),
                          [](const PlaylistEntryPtr &entry) { return entry->isCheckmarked(); });
    itemsChanged();
    _dirty = true;
}

void Playlist::clear()
{
    _items.clear();
    _currentEntry.reset();
    itemsChanged();
    _dirty = true;
}

bool Playlist::moveToHistoryIfCompleted(qsizetype index)
{
    if (!_automaticallyMoveToHistory.value_or(false))
        return false;
    const QList<PlaylistEntryPtr> &rows = filteredItems();
    if (index < 0 || index >= rows.size() || !rows[index]->hasBeenCompleted())
        return false;
    rows[index]->setCheckmarked(false);
    return true;
}

Result<PlaylistPtr> Playlist::load(const QString &path)
{
    Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return bytes.error();
    Result<PlaylistPtr> playlist = decodeSession(*bytes);
    if (!playlist)
        return playlist.error();
    // Every reading of a session starts a new listening.
    for (const PlaylistEntryPtr &entry : (*playlist)->items())
        entry->startNewListening();
    return playlist;
}

Status Playlist::save(const QString &path)
{
    _url = QUrl::fromLocalFile(path);
    // Worked out before encoding, so that the session carries the row the entry has now; sorting
    // or moving may have changed it since the entry was loaded.
    _currentItem = _currentEntry ? indexOfUrl(_currentEntry->url()) : -1;
    const QByteArray bytes = encodeSession(*this);
    Status written = writeWholeFileAtomically(path, bytes);
    if (!written)
        return written;
    _dirty = false;
    return {};
}

} // namespace listra
