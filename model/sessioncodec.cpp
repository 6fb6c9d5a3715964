/*
 * Turns sessions and the application state into binary property lists and back. For reading,
 * parseRoot checks that the root is a dictionary, then a Decoder walks it by key, filling local
 * values; the result is returned only when every read succeeded, otherwise the first error with
 * its path in the file. For writing, an Encoder adds children to the property-list writer first
 * and builds each array or dictionary from the references it got back, ending with the root. Both
 * directions use the same key constants, and keys the decoder requires are written
 * unconditionally.
 */
#include "model/sessioncodec.h"

#include "model/bplistreader.h"
#include "model/bplistwriter.h"
#include "model/sessionkeys.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace listra {

using plist::ArrayView;
using plist::BinaryPlistReader;
using plist::DictView;
using plist::Kind;
using plist::Ref;

namespace {

// Reads the fixed dictionaries of the session and state files straight from the property
// list. The path of the key being read is kept as a stack of cheap parts and turned into text
// only when something fails, so the first error names its key without costing the good files.
class Decoder {
public:
    explicit Decoder(const BinaryPlistReader &reader) : _r(reader) {}

    [[nodiscard]] bool failed() const { return !_error.isEmpty() || _r.failed(); }
    [[nodiscard]] QString error() const { return _error.isEmpty() ? _r.errorText() : _error; }

    // One step into the tree for as long as it lives.
    class Step {
    public:
        // An index of -1 marks a key part; the other constructor leaves the key empty for an array
        // index. Steps must end in the reverse order of their creation, which local variables do
        // by themselves, because the destructor pops whatever part is last.
        Step(Decoder &d, QLatin1StringView key) : _d(d) { _d._path.push_back({key, -1}); }
        Step(Decoder &d, qint64 index) : _d(d) { _d._path.push_back({{}, index}); }
        ~Step() { _d._path.pop_back(); }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        Decoder &_d;
    };

    bool fail(const char *what)
    {
        // The first failure is kept and later calls leave it alone. Its text is made at once,
        // while the steps leading to the value are still on the path.
        if (_error.isEmpty()) {
            // The reader's own failure (a damaged file) says more than the key it hit.
            _error = _r.failed() ? _r.errorText() : QStringLiteral("%1: %2").arg(pathText(), QLatin1String(what));
        }
        return false;
    }

    std::optional<DictView> dict(Ref ref)
    {
        std::optional<DictView> d = _r.dict(ref);
        if (!d)
            fail("expected a dictionary");
        return d;
    }
    std::optional<ArrayView> array(Ref ref)
    {
        std::optional<ArrayView> a = _r.array(ref);
        if (!a)
            fail("expected an array");
        return a;
    }
    // The value of a key that must be there.
    std::optional<Ref> required(const DictView &d, QLatin1StringView key)
    {
        std::optional<Ref> ref = d.find(key);
        if (!ref) {
            // The key goes on the path just for this message, so that the error names the absent
            // key and not only the dictionary lacking it.
            Step step(*this, key);
            fail("missing");
        }
        return ref;
    }

    [[gnu::always_inline]] bool real(Ref ref, double &out)
    {
        // Reals are the common case and inline into the loops over ranges; whole numbers take the
        // separate function below, which stays out of line.
        if (std::optional<double> v = _r.real(ref)) {
            out = *v;
            return true;
        }
        return integerAsReal(ref, out);
    }
    [[gnu::noinline]] bool integerAsReal(Ref ref, double &out)
    {
        // A number stored as an integer object is accepted too, 12 becoming 12.0; beyond 2^53 the
        // conversion may round.
        if (std::optional<qint64> v = _r.integer(ref)) {
            out = double(*v);
            return true;
        }
        return fail("expected a real number");
    }
    bool integer(Ref ref, qint64 &out)
    {
        if (std::optional<qint64> v = _r.integer(ref)) {
            out = *v;
            return true;
        }
        return fail("expected an integer");
    }
    bool boolean(Ref ref, bool &out)
    {
        if (std::optional<bool> v = _r.boolean(ref)) {
            out = *v;
            return true;
        }
        return fail("expected a boolean");
    }
    bool string(Ref ref, QString &out)
    {
        if (std::optional<QString> v = _r.string(ref)) {
            out = std::move(*v);
            return true;
        }
        return fail("expected a string");
    }
    bool date(Ref ref, ReferenceDate &out)
    {
        if (std::optional<double> v = _r.date(ref)) {
            out.secondsSince2001 = *v;
            return true;
        }
        return fail("expected a date");
    }
    bool data(Ref ref, QByteArray &out)
    {
        if (std::optional<QByteArray> v = _r.data(ref)) {
            out = std::move(*v);
            return true;
        }
        return fail("expected data");
    }

    // Reads key of d into out with reader when the key is there; true when absent.
    template <typename T, typename Reader>
    bool optionalKey(const DictView &d, QLatin1StringView key, T &out, Reader reader)
    {
        // An absent key leaves out as the caller set it, so the caller's initial value is the
        // default.
        const std::optional<Ref> ref = d.find(key);
        if (!ref)
            return true;
        Step step(*this, key);
        return (this->*reader)(*ref, out);
    }
    template <typename T, typename Reader>
    bool requiredKey(const DictView &d, QLatin1StringView key, T &out, Reader reader)
    {
        const std::optional<Ref> ref = required(d, key);
        if (!ref)
            return false;
        Step step(*this, key);
        return (this->*reader)(*ref, out);
    }

    bool url(Ref ref, QUrl &out)
    {
        QString text;
        if (!urlText(ref, text))
            return false;
        out = QUrl(text);
        return true;
    }
    // The absolute text of a stored URL: "relative" alone, or resolved against "base".
    bool urlText(Ref ref, QString &out) { return nestedUrlText(ref, out, 0); }
    bool nestedUrlText(Ref ref, QString &out, int depth)
    {
        // Without a base, the relative text is passed on exactly as stored and is not parsed,
        // which keeps loading a large session cheap. With one, the base is worked out first,
        // recursively, since it is a URL dictionary itself.
        std::optional<DictView> d = dict(ref);
        if (!d)
            return false;
        if (!requiredKey(*d, keys::relative, out, &Decoder::string))
            return false;
        if (const std::optional<Ref> base = d->find(keys::base)) {
            Step step(*this, keys::base);
            // A damaged file can make a base refer back to its own dictionary; the limit ends such
            // a chain with an error. Depths 0 to 16 may each have a base, so up to 17 bases can be
            // followed.
            if (depth > 16)
                return fail("nested too deeply");
            QString baseText;
            if (!nestedUrlText(*base, baseText, depth + 1))
                return false;
            // Until here out holds the relative part. A base path /a/ with b.flac gives /a/b.flac,
            // whereas a base path /a without the final slash gives /b.flac, as URL resolution
            // replaces the last segment.
            const QUrl resolved = QUrl(baseText).resolved(QUrl(out));
            if (!resolved.isValid())
                return fail("not a valid URL");
            out = resolved.toString(QUrl::FullyEncoded);
        }
        return true;
    }

    [[gnu::always_inline]] bool range(Ref ref, TimeRange &out)
    {
        std::optional<DictView> d = dict(ref);
        if (!d)
            return false;
        // Ranges are most of a session. Writers store each key once, so after the first range
        // its two key objects are known and the rest are matched by reference alone.
        if (d->size() == 2 && _startKey != plist::invalidRef) {
            // Both key orders are tried because a dictionary's pairs may be stored either way
            // round. Any other references, as in a file that repeats its key strings, fall through
            // to the search by name below, so the shortcut affects speed and not which keys are
            // accepted.
            const Ref k0 = d->key(0);
            const Ref k1 = d->key(1);
            if (k0 == _startKey && k1 == _endKey)
                return real(d->value(0), out.start) && real(d->value(1), out.end);
            if (k0 == _endKey && k1 == _startKey)
                return real(d->value(1), out.start) && real(d->value(0), out.end);
        }
        if (!requiredKey(*d, keys::start, out.start, &Decoder::real)
            || !requiredKey(*d, keys::end, out.end, &Decoder::real))
            return false;
        // Both keys were found among exactly two, so whichever one is not start must be end. A
        // dictionary with further keys is not remembered, since positions 0 and 1 need not be the
        // wanted pair.
        if (d->size() == 2) {
            const bool startFirst = _r.stringEquals(d->key(0), keys::start);
            _startKey = d->key(startFirst ? 0 : 1);
            _endKey = d->key(startFirst ? 1 : 0);
        }
        return true;
    }

    bool rangeSet(Ref ref, TimeRangeSet &out)
    {
        std::optional<DictView> d = dict(ref);
        if (!d)
            return false;
        const std::optional<Ref> rangesRef = required(*d, keys::ranges);
        if (!rangesRef)
            return false;
        Step step(*this, keys::ranges);
        std::vector<TimeRange> ranges;
        if (!list<&Decoder::range>(*rangesRef, ranges))
            return false;
        out = TimeRangeSet(std::move(ranges));
        return true;
    }
    bool rangeSetPtr(Ref ref, TimeRangeSetPtr &out)
    {
        // The pointer is set before reading and so is non-null even when the read fails; callers
        // drop it then. For an absent key this is not called and the pointer stays null, which
        // keeps none and an empty set distinct.
        out = std::make_shared<TimeRangeSet>();
        return rangeSet(ref, *out);
    }

    // Read is a template argument so that the per-element call inlines.
    template <auto Read, typename List>
    bool list(Ref ref, List &out)
    {
        std::optional<ArrayView> a = array(ref);
        if (!a)
            return false;
        out.clear();
        out.reserve(a->size());
        // One path slot for the whole list, its index moved along.
        const std::size_t slot = _path.size();
        Step step(*this, qint64(0));
        for (quint32 i = 0; i < a->size(); ++i) {
            // Found by position each time: the element readers push steps of their own, which may
            // reallocate the vector and would leave a kept reference dangling. They have popped
            // them again by the next turn, so the slot still belongs to this list.
            _path[slot].index = qint64(i);
            typename List::value_type value{};
            if (!(this->*Read)(a->at(i), value))
                return false;
            out.push_back(std::move(value));
        }
        return true;
    }
    bool reals(Ref ref, QList<double> &out) { return list<&Decoder::real>(ref, out); }
    bool dates(Ref ref, QList<ReferenceDate> &out) { return list<&Decoder::date>(ref, out); }
    // Reads with Read into an optional field, which stays untouched on failure.
    template <typename T, bool (Decoder::*Read)(Ref, T &)>
    bool present(Ref ref, std::optional<T> &out)
    {
        // The optional field tells an absent key from a stored zero, false or empty value, because
        // optionalKey does not call this for an absent one.
        T value{};
        if (!(this->*Read)(ref, value))
            return false;
        out = std::move(value);
        return true;
    }

    bool ageUnits(Ref ref, std::optional<AgeUnits> &out)
    {
        QString text;
        if (!string(ref, text))
            return false;
        out = ageUnitsFromRawText(text);
        return out || fail("not one of months, weeks, days, hours");
    }

    bool sideDocument(Ref ref, SideDocument &out)
    {
        std::optional<DictView> d = dict(ref);
        return d && requiredKey(*d, keys::docUrl, out.url, &Decoder::url)
               && requiredKey(*d, keys::tag, out.tag, &Decoder::string);
    }

    // The fields of an entry dictionary, in the order they are written.
    enum EntryField : int {
        // These values index both entryKeys and the values array in entry(), so the enumerators
        // and entryKeys must keep the same order. EntryFieldCount stays last, being the size of
        // both arrays. A new field also needs its read in entry() and its pair in Encoder::entry.
        UrlField, PrevField, CurrentField, ZerosField, DatesField, BookmarkField, DurationField,
        DocumentsField, CheckmarkedField, InHistoryField, PlayedSinceField, EntryFieldCount
    };
    static constexpr QLatin1StringView entryKeys[EntryFieldCount] = {
        keys::url, keys::prevTimeRangeSet, keys::currentTimeRangeSet, keys::zeros, keys::playedDates,
        keys::storedBookmark, keys::cachedDuration, keys::sideDocuments, keys::isCheckmarked,
        keys::inHistory, keys::playedSinceHistory};

    // Which entry field a key object names, or -1; key objects seen before are matched by
    // reference, so a session's thousands of entries cost no string comparisons.
    int entryFieldOf(Ref key)
    {
        for (const auto &[ref, field] : _entryKeyRefs) {
            if (ref == key)
                return field;
        }
        int field = -1;
        for (int f = 0; f < EntryFieldCount; ++f) {
            if (_r.stringEquals(key, entryKeys[f])) {
                field = f;
                break;
            }
        }
        // Unknown keys are remembered too, as -1, so that they are not compared with the names
        // again. The cap keeps the linear search short when a file stores its keys anew for every
        // entry; a key object past the first 64 is still recognised, through string comparison.
        if (_entryKeyRefs.size() < 64)
            _entryKeyRefs.push_back({key, field});
        return field;
    }

    bool entry(Ref ref, PlaylistEntryPtr &out)
    {
        std::optional<DictView> d = dict(ref);
        if (!d)
            return false;
        // One pass over the stored keys; a key stored twice counts with its last value, as
        // DictView::find takes it.
        Ref values[EntryFieldCount];
        std::fill(std::begin(values), std::end(values), plist::invalidRef);
        for (quint32 i = 0; i < d->size(); ++i) {
            const int field = entryFieldOf(d->key(i));
            if (field >= 0)
                values[field] = d->value(i);
        }
        // Only the URL and the earlier listenings are required; both are checked before any value
        // is read, so a missing one is reported ahead of a malformed value elsewhere in the entry.
        for (int f : {UrlField, PrevField}) {
            if (values[f] == plist::invalidRef) {
                Step step(*this, entryKeys[f]);
                return fail("missing");
            }
        }
        // Reads one field with its name on the path; an absent field counts as success and leaves
        // the local variable at its initial value.
        const auto read = [&](EntryField f, auto &field, auto reader) {
            if (values[f] == plist::invalidRef)
                return true;
            Step step(*this, entryKeys[f]);
            return (this->*reader)(values[f], field);
        };
        QString fileUrl;
        if (!read(UrlField, fileUrl, &Decoder::urlText))
            return false;
        // Everything is collected in locals first, so a failed read leaves no half-filled entry
        // behind. These initial values are what a file without the key gives: no current
        // listening, empty lists, false flags.
        TimeRangeSet prev;
        TimeRangeSetPtr current;
        QList<double> zeros;
        QList<ReferenceDate> playedDates;
        std::optional<QByteArray> bookmark;
        std::optional<double> duration;
        QList<SideDocument> documents;
        bool checkmarked = false;
        bool inHistory = false;
        bool playedSinceHistory = false;
        const bool ok = read(PrevField, prev, &Decoder::rangeSet)
                        && read(CurrentField, current, &Decoder::rangeSetPtr)
                        && read(ZerosField, zeros, &Decoder::reals)
                        && read(DatesField, playedDates, &Decoder::dates)
                        && read(BookmarkField, bookmark, &Decoder::present<QByteArray, &Decoder::data>)
                        && read(DurationField, duration, &Decoder::present<double, &Decoder::real>)
                        && read(DocumentsField, documents, &Decoder::sideDocuments)
                        && read(CheckmarkedField, checkmarked, &Decoder::boolean)
                        && read(InHistoryField, inHistory, &Decoder::boolean)
                        && read(PlayedSinceField, playedSinceHistory, &Decoder::boolean);
        if (!ok)
            return false;
        PlaylistEntryPtr e = PlaylistEntry::withStoredUrlText(std::move(fileUrl));
        e->setPrevTimeRangeSet(std::move(prev));
        e->setCurrentTimeRangeSet(std::move(current));
        e->setZeros(std::move(zeros));
        e->setPlayedDates(std::move(playedDates));
        e->setStoredBookmark(std::move(bookmark));
        e->setCachedDuration(duration);
        e->setSideDocuments(std::move(documents));
        // The checkmark before the flag that checkmarking clears.
        e->setCheckmarked(checkmarked);
        e->setInHistory(inHistory);
        e->setPlayedSinceHistory(playedSinceHistory);
        out = std::move(e);
        return true;
    }
    bool sideDocuments(Ref ref, QList<SideDocument> &out) { return list<&Decoder::sideDocument>(ref, out); }
    bool entries(Ref ref, QList<PlaylistEntryPtr> &out) { return list<&Decoder::entry>(ref, out); }

private:
    // Either a key or, when index is 0 or more, a place in an array. The view does not own its
    // text.
    struct PathPart {
        QLatin1StringView key;
        qint64 index;
    };

    [[nodiscard]] QString pathText() const
    {
        QString text;
        // Indexes attach directly and keys after a dot: the parts a, 2, b read a[2].b. An empty
        // path means the root itself.
        for (const PathPart &part : _path) {
            if (part.index >= 0)
                text += QStringLiteral("[%1]").arg(part.index);
            else {
                if (!text.isEmpty())
                    text += QLatin1Char('.');
                text += part.key;
            }
        }
        return text.isEmpty() ? QStringLiteral("root") : text;
    }

    // Not owned: the reader must outlive the decoder and stay where it is.
    const BinaryPlistReader &_r;
    QString _error;
    std::vector<PathPart> _path;
    std::vector<std::pair<Ref, int>> _entryKeyRefs;
    // Key objects of the latest two-key range looked up by name. Both are set together, so testing
    // _startKey alone is enough.
    Ref _startKey = plist::invalidRef;
    Ref _endKey = plist::invalidRef;
};

Result<BinaryPlistReader> parseRoot(const QByteArray &bytes)
{
    Result<BinaryPlistReader> reader = BinaryPlistReader::parse(bytes);
    if (!reader)
        return reader.error();
    // Callers rely on this check when they dereference dict(root) without testing it.
    if (reader->kind(reader->root()) != Kind::Dict)
        return Error{QStringLiteral("the root object is not a dictionary")};
    return reader;
}

// Writes the dictionaries with their keys in the documented order; optional fields that are
// none produce no key.
class Encoder {
public:
    plist::BinaryPlistWriter w;

    Ref url(const QUrl &value) { return url(value.toString(QUrl::FullyEncoded)); }
    Ref url(const QString &absoluteText)
    {
        // Only the relative key is written, holding the whole text: a URL that was read with a
        // base comes back without one.
        const Ref key = w.addString(keys::relative);
        const Ref text = w.addString(absoluteText);
        const std::pair<Ref, Ref> pairs[] = {{key, text}};
        return w.addDict(pairs);
    }

    Ref rangeSet(const TimeRangeSet &set)
    {
        // The two keys are added once per set and shared by its ranges, which lets Decoder::range
        // match them by reference.
        const Ref startKey = w.addString(keys::start);
        const Ref endKey = w.addString(keys::end);
        // A member, so that the buffer's capacity is reused from set to set. It holds the
        // references of a single call: nothing inside the loop may call rangeSet again.
        _refs.clear();
        _refs.reserve(set.ranges().size());
        for (const TimeRange &range : set.ranges()) {
            const std::pair<Ref, Ref> pairs[] = {{startKey, w.addReal(range.start)},
                                                 {endKey, w.addReal(range.end)}};
            _refs.push_back(w.addDict(pairs));
        }
        const Ref ranges = w.addArray(_refs);
        const std::pair<Ref, Ref> pairs[] = {{w.addString(keys::ranges), ranges}};
        return w.addDict(pairs);
    }

    Ref reals(const QList<double> &values)
    {
        std::vector<Ref> refs;
        refs.reserve(size_t(values.size()));
        for (double v : values)
            refs.push_back(w.addReal(v));
        return w.addArray(refs);
    }

    Ref entry(const PlaylistEntry &e)
    {
        std::vector<std::pair<Ref, Ref>> pairs;
        // Eleven is the number of pairs when all three optional ones are present.
        pairs.reserve(11);
        pairs.emplace_back(w.addString(keys::url), url(e.urlText()));
        pairs.emplace_back(w.addString(keys::prevTimeRangeSet), rangeSet(e.prevTimeRangeSet()));
        // Tests the pointer, not the content: a listening with no ranges yet is written as an
        // empty set, and reads back as one rather than as null.
        if (e.currentTimeRangeSet())
            pairs.emplace_back(w.addString(keys::currentTimeRangeSet), rangeSet(*e.currentTimeRangeSet()));
        // Lists and flags are written even when empty or false, unlike the optional fields; the
        // decoder would accept their absence.
        pairs.emplace_back(w.addString(keys::zeros), reals(e.zeros()));
        std::vector<Ref> dates;
        dates.reserve(size_t(e.playedDates().size()));
        for (const ReferenceDate &date : e.playedDates())
            dates.push_back(w.addDate(date.secondsSince2001));
        pairs.emplace_back(w.addString(keys::playedDates), w.addArray(dates));
        if (e.storedBookmark())
            pairs.emplace_back(w.addString(keys::storedBookmark), w.addData(*e.storedBookmark()));
        if (e.cachedDuration())
            pairs.emplace_back(w.addString(keys::cachedDuration), w.addReal(*e.cachedDuration()));
        std::vector<Ref> documents;
        for (const SideDocument &document : e.sideDocuments()) {
            const std::pair<Ref, Ref> doc[] = {{w.addString(keys::docUrl), url(document.url)},
                                               {w.addString(keys::tag), w.addString(document.tag)}};
            documents.push_back(w.addDict(doc));
        }
        pairs.emplace_back(w.addString(keys::sideDocuments), w.addArray(documents));
        pairs.emplace_back(w.addString(keys::isCheckmarked), w.addBool(e.isCheckmarked()));
        pairs.emplace_back(w.addString(keys::inHistory), w.addBool(e.inHistory()));
        pairs.emplace_back(w.addString(keys::playedSinceHistory), w.addBool(e.playedSinceHistory()));
        return w.addDict(pairs);
    }

private:
    std::vector<Ref> _refs;
};

} // namespace

Result<PlaylistPtr> decodeSession(const QByteArray &bytes)
{
    Result<BinaryPlistReader> reader = parseRoot(bytes);
    if (!reader)
        return reader.error();
    Decoder decoder(*reader);
    const DictView root = *reader->dict(reader->root());
    QList<PlaylistEntryPtr> items;
    // Optional, so that a key the file lacks is left out again when the session is written,
    // instead of turning into a default.
    std::optional<qint64> currentItem;
    std::optional<qint64> currentEntryIndex;
    double currentTime = 0;
    std::optional<AgeUnits> ageUnits;
    std::optional<bool> automaticallyMoveToHistory;
    std::optional<QString> directoryPrefix;
    // Only the entries and the current time are required. The entries come first, so when several
    // values are bad, theirs is the error reported.
    const bool ok = decoder.requiredKey(root, keys::playlist, items, &Decoder::entries)
                    && decoder.optionalKey(root, keys::currentItem, currentItem, &Decoder::present<qint64, &Decoder::integer>)
                    && decoder.optionalKey(root, keys::currentEntryIndex, currentEntryIndex,
                                           &Decoder::present<qint64, &Decoder::integer>)
                    && decoder.requiredKey(root, keys::currentTime, currentTime, &Decoder::real)
                    && decoder.optionalKey(root, keys::ageUnits, ageUnits, &Decoder::ageUnits)
                    && decoder.optionalKey(root, keys::automaticallyMoveToHistory, automaticallyMoveToHistory,
                                           &Decoder::present<bool, &Decoder::boolean>)
                    && decoder.optionalKey(root, keys::directoryPrefix, directoryPrefix, &Decoder::present<QString, &Decoder::string>);
    // The reader keeps an error state of its own, which failed() asks as well, so damage recorded
    // there rejects the file even if every read returned true.
    if (!ok || decoder.failed())
        return Error{decoder.error()};
    auto p = std::make_shared<Playlist>();
    p->setItems(std::move(items));
    p->setCurrentItem(currentItem);
    p->setCurrentEntryIndex(currentEntryIndex);
    p->setCurrentTime(currentTime);
    p->setOwnAgeUnits(ageUnits);
    p->setAutomaticallyMoveToHistory(automaticallyMoveToHistory);
    p->setOwnDirectoryPrefix(std::move(directoryPrefix));
    return p;
}

QByteArray encodeSession(const Playlist &playlist)
{
    // One Encoder serves the whole file, as references from one writer mean nothing in another.
    Encoder e;
    std::vector<Ref> entries;
    entries.reserve(size_t(playlist.items().size()));
    for (const PlaylistEntryPtr &entry : playlist.items())
        entries.push_back(e.entry(*entry));
    std::vector<std::pair<Ref, Ref>> root;
    root.emplace_back(e.w.addString(keys::playlist), e.w.addArray(entries));
    if (playlist.currentItem())
        root.emplace_back(e.w.addString(keys::currentItem), e.w.addInteger(*playlist.currentItem()));
    if (playlist.currentEntryIndex())
        root.emplace_back(e.w.addString(keys::currentEntryIndex), e.w.addInteger(*playlist.currentEntryIndex()));
    // Written unconditionally, since decodeSession fails without it; the optional keys around it
    // appear only when set.
    root.emplace_back(e.w.addString(keys::currentTime), e.w.addReal(playlist.currentTime()));
    if (playlist.ownAgeUnits())
        root.emplace_back(e.w.addString(keys::ageUnits), e.w.addString(rawText(*playlist.ownAgeUnits())));
    if (playlist.automaticallyMoveToHistory())
        root.emplace_back(e.w.addString(keys::automaticallyMoveToHistory),
                          e.w.addBool(*playlist.automaticallyMoveToHistory()));
    if (playlist.ownDirectoryPrefix())
        root.emplace_back(e.w.addString(keys::directoryPrefix), e.w.addString(*playlist.ownDirectoryPrefix()));
    // The root goes in last, once the references of all its values exist, and finish() gets it as
    // the top object.
    return e.w.finish(e.w.addDict(root));
}

Result<AppState> decodeAppState(const QByteArray &bytes)
{
    Result<BinaryPlistReader> reader = parseRoot(bytes);
    if (!reader)
        return reader.error();
    Decoder decoder(*reader);
    const DictView root = *reader->dict(reader->root());
    AppState state;
    // Only the current time is required here. The range set needs no present<> wrapper because a
    // null pointer already says none, while zeros needs it to tell no list from an empty one.
    const bool ok = decoder.optionalKey(root, keys::playlistURL, state.playlistURL, &Decoder::present<QUrl, &Decoder::url>)
                    && decoder.requiredKey(root, keys::currentTime, state.currentTime, &Decoder::real)
                    && decoder.optionalKey(root, keys::currentEntryIndex, state.currentEntryIndex,
                                           &Decoder::present<qint64, &Decoder::integer>)
                    && decoder.optionalKey(root, keys::currentTimeRangeSet, state.currentTimeRangeSet,
                                           &Decoder::rangeSetPtr)
                    && decoder.optionalKey(root, keys::zeros, state.zeros, &Decoder::present<QList<double>, &Decoder::reals>)
                    && decoder.optionalKey(root, keys::currentListeningCounted, state.currentListeningCounted,
                                           &Decoder::boolean);
    if (!ok || decoder.failed())
        return Error{decoder.error()};
    return state;
}

QByteArray encodeAppState(const AppState &state)
{
    Encoder e;
    std::vector<std::pair<Ref, Ref>> root;
    if (state.playlistURL)
        root.emplace_back(e.w.addString(keys::playlistURL), e.url(*state.playlistURL));
    root.emplace_back(e.w.addString(keys::currentTime), e.w.addReal(state.currentTime));
    if (state.currentEntryIndex)
        root.emplace_back(e.w.addString(keys::currentEntryIndex), e.w.addInteger(*state.currentEntryIndex));
    if (state.currentTimeRangeSet)
        root.emplace_back(e.w.addString(keys::currentTimeRangeSet), e.rangeSet(*state.currentTimeRangeSet));
    if (state.zeros)
        root.emplace_back(e.w.addString(keys::zeros), e.reals(*state.zeros));
    // Written only when true; for an absent key the decoder leaves the flag at AppState's initial
    // value.
    if (state.currentListeningCounted)
        root.emplace_back(e.w.addString(keys::currentListeningCounted), e.w.addBool(true));
    return e.w.finish(e.w.addDict(root));
}

} // namespace listra
