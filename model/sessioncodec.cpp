#include "model/sessioncodec.h"

#include "model/bplistreader.h"
#include "model/bplistwriter.h"
#include "model/sessionkeys.h"

#include <array>

namespace listra {

using plist::ArrayView;
using plist::BinaryPlistReader;
using plist::DictView;
using plist::Kind;
using plist::Ref;

namespace {

// Reads the fixed dictionaries of the session and state files straight from the property
// list. The first failure is kept with the path of the key that caused it.
class Decoder {
public:
    explicit Decoder(const BinaryPlistReader &reader) : _r(reader) {}

    [[nodiscard]] bool failed() const { return !_error.isEmpty() || _r.failed(); }
    [[nodiscard]] QString error() const { return _error.isEmpty() ? _r.errorText() : _error; }

    bool fail(const QString &path, const char *what)
    {
        if (_error.isEmpty())
            _error = QStringLiteral("%1: %2").arg(path, QLatin1String(what));
        return false;
    }
    bool wrongKind(const QString &path, const char *expected)
    {
        if (_error.isEmpty())
            _error = QStringLiteral("%1: expected %2").arg(path, QLatin1String(expected));
        return false;
    }

    std::optional<DictView> dict(Ref ref, const QString &path)
    {
        std::optional<DictView> d = _r.dict(ref);
        if (!d)
            wrongKind(path, "a dictionary");
        return d;
    }
    std::optional<ArrayView> array(Ref ref, const QString &path)
    {
        std::optional<ArrayView> a = _r.array(ref);
        if (!a)
            wrongKind(path, "an array");
        return a;
    }

    bool real(Ref ref, const QString &path, double &out)
    {
        if (std::optional<double> v = _r.real(ref)) {
            out = *v;
            return true;
        }
        if (std::optional<qint64> v = _r.integer(ref)) {
            out = double(*v);
            return true;
        }
        return wrongKind(path, "a real number");
    }
    bool integer(Ref ref, const QString &path, qint64 &out)
    {
        if (std::optional<qint64> v = _r.integer(ref)) {
            out = *v;
            return true;
        }
        return wrongKind(path, "an integer");
    }
    bool boolean(Ref ref, const QString &path, bool &out)
    {
        if (std::optional<bool> v = _r.boolean(ref)) {
            out = *v;
            return true;
        }
        return wrongKind(path, "a boolean");
    }
    bool string(Ref ref, const QString &path, QString &out)
    {
        if (std::optional<QString> v = _r.string(ref)) {
            out = std::move(*v);
            return true;
        }
        return wrongKind(path, "a string");
    }
    bool date(Ref ref, const QString &path, ReferenceDate &out)
    {
        if (std::optional<double> v = _r.date(ref)) {
            out.secondsSince2001 = *v;
            return true;
        }
        return wrongKind(path, "a date");
    }
    bool data(Ref ref, const QString &path, QByteArray &out)
    {
        if (std::optional<QByteArray> v = _r.data(ref)) {
            out = std::move(*v);
            return true;
        }
        return wrongKind(path, "data");
    }

    bool url(Ref ref, const QString &path, QUrl &out, int depth = 0)
    {
        std::optional<DictView> d = dict(ref, path);
        if (!d)
            return false;
        const std::optional<Ref> relative = d->find(keys::relative);
        if (!relative)
            return fail(path + QLatin1String(".relative"), "missing");
        QString text;
        if (!string(*relative, path + QLatin1String(".relative"), text))
            return false;
        QUrl result(text);
        if (const std::optional<Ref> base = d->find(keys::base)) {
            if (depth > 16)
                return fail(path + QLatin1String(".base"), "nested too deeply");
            QUrl baseUrl;
            if (!url(*base, path + QLatin1String(".base"), baseUrl, depth + 1))
                return false;
            result = baseUrl.resolved(result);
        }
        if (!result.isValid())
            return fail(path + QLatin1String(".relative"), "not a valid URL");
        out = std::move(result);
        return true;
    }

    bool rangeSet(Ref ref, const QString &path, TimeRangeSet &out)
    {
        std::optional<DictView> d = dict(ref, path);
        if (!d)
            return false;
        const std::optional<Ref> rangesRef = d->find(keys::ranges);
        const QString rangesPath = path + QLatin1String(".ranges");
        if (!rangesRef)
            return fail(rangesPath, "missing");
        std::optional<ArrayView> ranges = array(*rangesRef, rangesPath);
        if (!ranges)
            return false;
        out.ranges.clear();
        out.ranges.reserve(ranges->size());
        for (quint32 i = 0; i < ranges->size(); ++i) {
            std::optional<DictView> range = _r.dict(ranges->at(i));
            if (!range)
                return wrongKind(indexPath(rangesPath, i), "a dictionary");
            TimeRange value;
            const std::optional<Ref> start = range->find(keys::start);
            const std::optional<Ref> end = range->find(keys::end);
            if (!start)
                return fail(indexPath(rangesPath, i) + QLatin1String(".start"), "missing");
            if (!end)
                return fail(indexPath(rangesPath, i) + QLatin1String(".end"), "missing");
            if (!real(*start, indexPath(rangesPath, i) + QLatin1String(".start"), value.start)
                || !real(*end, indexPath(rangesPath, i) + QLatin1String(".end"), value.end))
                return false;
            out.ranges.push_back(value);
        }
        return true;
    }

    bool reals(Ref ref, const QString &path, QList<double> &out)
    {
        std::optional<ArrayView> a = array(ref, path);
        if (!a)
            return false;
        out.clear();
        out.reserve(a->size());
        for (quint32 i = 0; i < a->size(); ++i) {
            double v = 0;
            if (!real(a->at(i), indexPath(path, i), v))
                return false;
            out.append(v);
        }
        return true;
    }

    PlaylistEntryPtr entry(Ref ref, const QString &path)
    {
        std::optional<DictView> d = dict(ref, path);
        if (!d)
            return nullptr;
        const auto key = [&](QLatin1StringView name) { return path + QLatin1Char('.') + name; };

        const std::optional<Ref> urlRef = d->find(keys::url);
        if (!urlRef) {
            fail(key(keys::url), "missing");
            return nullptr;
        }
        QUrl fileUrl;
        if (!url(*urlRef, key(keys::url), fileUrl))
            return nullptr;
        auto e = std::make_shared<PlaylistEntry>(fileUrl);

        const std::optional<Ref> prev = d->find(keys::prevTimeRangeSet);
        if (!prev) {
            fail(key(keys::prevTimeRangeSet), "missing");
            return nullptr;
        }
        if (!rangeSet(*prev, key(keys::prevTimeRangeSet), *e->prevTimeRangeSet))
            return nullptr;
        if (const std::optional<Ref> current = d->find(keys::currentTimeRangeSet)) {
            e->currentTimeRangeSet = std::make_shared<TimeRangeSet>();
            if (!rangeSet(*current, key(keys::currentTimeRangeSet), *e->currentTimeRangeSet))
                return nullptr;
        }
        if (const std::optional<Ref> zeros = d->find(keys::zeros)) {
            if (!reals(*zeros, key(keys::zeros), e->_zeros))
                return nullptr;
        }
        if (const std::optional<Ref> dates = d->find(keys::playedDates)) {
            std::optional<ArrayView> a = array(*dates, key(keys::playedDates));
            if (!a)
                return nullptr;
            e->_playedDates.reserve(a->size());
            for (quint32 i = 0; i < a->size(); ++i) {
                ReferenceDate date;
                if (!this->date(a->at(i), indexPath(key(keys::playedDates), i), date))
                    return nullptr;
                e->_playedDates.append(date);
            }
        }
        if (const std::optional<Ref> bookmark = d->find(keys::storedBookmark)) {
            QByteArray bytes;
            if (!data(*bookmark, key(keys::storedBookmark), bytes))
                return nullptr;
            e->storedBookmark = std::move(bytes);
        }
        if (const std::optional<Ref> duration = d->find(keys::cachedDuration)) {
            double seconds = 0;
            if (!real(*duration, key(keys::cachedDuration), seconds))
                return nullptr;
            e->_cachedDuration = seconds;
        }
        if (const std::optional<Ref> documents = d->find(keys::sideDocuments)) {
            std::optional<ArrayView> a = array(*documents, key(keys::sideDocuments));
            if (!a)
                return nullptr;
            for (quint32 i = 0; i < a->size(); ++i) {
                const QString docPath = indexPath(key(keys::sideDocuments), i);
                std::optional<DictView> doc = dict(a->at(i), docPath);
                if (!doc)
                    return nullptr;
                SideDocument document;
                const std::optional<Ref> docUrl = doc->find(keys::docUrl);
                const std::optional<Ref> tag = doc->find(keys::tag);
                if (!docUrl) {
                    fail(docPath + QLatin1String(".url"), "missing");
                    return nullptr;
                }
                if (!tag) {
                    fail(docPath + QLatin1String(".tag"), "missing");
                    return nullptr;
                }
                if (!url(*docUrl, docPath + QLatin1String(".url"), document.url)
                    || !string(*tag, docPath + QLatin1String(".tag"), document.tag))
                    return nullptr;
                e->_sideDocuments.append(std::move(document));
            }
        }
        const std::array<std::pair<QLatin1StringView, bool *>, 3> flags{{
            {keys::isCheckmarked, &e->_isCheckmarked},
            {keys::inHistory, &e->_inHistory},
            {keys::playedSinceHistory, &e->_playedSinceHistory},
        }};
        for (const auto &[name, field] : flags) {
            if (const std::optional<Ref> flag = d->find(name)) {
                if (!boolean(*flag, key(name), *field))
                    return nullptr;
            }
        }
        return e;
    }

    static QString indexPath(const QString &path, quint32 index)
    {
        return QStringLiteral("%1[%2]").arg(path).arg(index);
    }

private:
    const BinaryPlistReader &_r;
    QString _error;
};

Result<BinaryPlistReader> parseRoot(const QByteArray &bytes)
{
    Result<BinaryPlistReader> reader = BinaryPlistReader::parse(bytes);
    if (!reader)
        return reader.error();
    if (reader->kind(reader->root()) != Kind::Dict)
        return Error{QStringLiteral("the root object is not a dictionary")};
    return reader;
}

// Writes the dictionaries with their keys in the documented order; optional fields that are
// none produce no key.
class Encoder {
public:
    plist::BinaryPlistWriter w;

    Ref url(const QUrl &value)
    {
        const Ref key = w.addString(keys::relative);
        const Ref text = w.addString(value.toString(QUrl::FullyEncoded));
        const std::pair<Ref, Ref> pairs[] = {{key, text}};
        return w.addDict(pairs);
    }

    Ref rangeSet(const TimeRangeSet &set)
    {
        const Ref startKey = w.addString(keys::start);
        const Ref endKey = w.addString(keys::end);
        _refs.clear();
        _refs.reserve(set.ranges.size());
        for (const TimeRange &range : set.ranges) {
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
        pairs.reserve(11);
        pairs.emplace_back(w.addString(keys::url), url(e.url()));
        pairs.emplace_back(w.addString(keys::prevTimeRangeSet), rangeSet(*e.prevTimeRangeSet));
        if (e.currentTimeRangeSet)
            pairs.emplace_back(w.addString(keys::currentTimeRangeSet), rangeSet(*e.currentTimeRangeSet));
        pairs.emplace_back(w.addString(keys::zeros), reals(e._zeros));
        std::vector<Ref> dates;
        dates.reserve(size_t(e._playedDates.size()));
        for (const ReferenceDate &date : e._playedDates)
            dates.push_back(w.addDate(date.secondsSince2001));
        pairs.emplace_back(w.addString(keys::playedDates), w.addArray(dates));
        if (e.storedBookmark)
            pairs.emplace_back(w.addString(keys::storedBookmark), w.addData(*e.storedBookmark));
        if (e._cachedDuration)
            pairs.emplace_back(w.addString(keys::cachedDuration), w.addReal(*e._cachedDuration));
        std::vector<Ref> documents;
        for (const SideDocument &document : e._sideDocuments) {
            const std::pair<Ref, Ref> doc[] = {{w.addString(keys::docUrl), url(document.url)},
                                               {w.addString(keys::tag), w.addString(document.tag)}};
            documents.push_back(w.addDict(doc));
        }
        pairs.emplace_back(w.addString(keys::sideDocuments), w.addArray(documents));
        pairs.emplace_back(w.addString(keys::isCheckmarked), w.addBool(e._isCheckmarked));
        pairs.emplace_back(w.addString(keys::inHistory), w.addBool(e._inHistory));
        pairs.emplace_back(w.addString(keys::playedSinceHistory), w.addBool(e._playedSinceHistory));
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
    const BinaryPlistReader &r = *reader;
    Decoder decoder(r);
    const DictView root = *r.dict(r.root());
    auto playlist = std::make_shared<Playlist>();
    const auto failure = [&]() -> Result<PlaylistPtr> { return Error{decoder.error()}; };

    const std::optional<Ref> entries = root.find(keys::playlist);
    if (!entries) {
        decoder.fail(QStringLiteral("playlist"), "missing");
        return failure();
    }
    std::optional<ArrayView> array = decoder.array(*entries, QStringLiteral("playlist"));
    if (!array)
        return failure();
    QList<PlaylistEntryPtr> items;
    items.reserve(array->size());
    for (quint32 i = 0; i < array->size(); ++i) {
        PlaylistEntryPtr e = decoder.entry(array->at(i), Decoder::indexPath(QStringLiteral("playlist"), i));
        if (!e)
            return failure();
        items.append(std::move(e));
    }
    playlist->setItems(std::move(items));

    if (const std::optional<Ref> ref = root.find(keys::currentItem)) {
        qint64 v = 0;
        if (!decoder.integer(*ref, QStringLiteral("currentItem"), v))
            return failure();
        playlist->_currentItem = v;
    }
    if (const std::optional<Ref> ref = root.find(keys::currentEntryIndex)) {
        qint64 v = 0;
        if (!decoder.integer(*ref, QStringLiteral("currentEntryIndex"), v))
            return failure();
        playlist->currentEntryIndex = v;
    }
    const std::optional<Ref> time = root.find(keys::currentTime);
    if (!time) {
        decoder.fail(QStringLiteral("currentTime"), "missing");
        return failure();
    }
    if (!decoder.real(*time, QStringLiteral("currentTime"), playlist->currentTime))
        return failure();
    if (const std::optional<Ref> ref = root.find(keys::ageUnits)) {
        QString text;
        if (!decoder.string(*ref, QStringLiteral("ageUnits"), text))
            return failure();
        const std::optional<AgeUnits> units = ageUnitsFromRawText(text);
        if (!units) {
            decoder.fail(QStringLiteral("ageUnits"), "not one of months, weeks, days, hours");
            return failure();
        }
        playlist->_ageUnits = units;
    }
    if (const std::optional<Ref> ref = root.find(keys::automaticallyMoveToHistory)) {
        bool v = false;
        if (!decoder.boolean(*ref, QStringLiteral("automaticallyMoveToHistory"), v))
            return failure();
        playlist->automaticallyMoveToHistory = v;
    }
    if (const std::optional<Ref> ref = root.find(keys::directoryPrefix)) {
        QString text;
        if (!decoder.string(*ref, QStringLiteral("directoryPrefix"), text))
            return failure();
        playlist->_directoryPrefix = std::move(text);
    }
    if (decoder.failed())
        return failure();
    return playlist;
}

QByteArray encodeSession(const Playlist &playlist)
{
    Encoder e;
    std::vector<Ref> entries;
    entries.reserve(size_t(playlist.items().size()));
    for (const PlaylistEntryPtr &entry : playlist.items())
        entries.push_back(e.entry(*entry));
    std::vector<std::pair<Ref, Ref>> root;
    root.emplace_back(e.w.addString(keys::playlist), e.w.addArray(entries));
    if (playlist._currentItem)
        root.emplace_back(e.w.addString(keys::currentItem), e.w.addInteger(*playlist._currentItem));
    if (playlist.currentEntryIndex)
        root.emplace_back(e.w.addString(keys::currentEntryIndex), e.w.addInteger(*playlist.currentEntryIndex));
    root.emplace_back(e.w.addString(keys::currentTime), e.w.addReal(playlist.currentTime));
    if (playlist._ageUnits)
        root.emplace_back(e.w.addString(keys::ageUnits), e.w.addString(rawText(*playlist._ageUnits)));
    if (playlist.automaticallyMoveToHistory)
        root.emplace_back(e.w.addString(keys::automaticallyMoveToHistory),
                          e.w.addBool(*playlist.automaticallyMoveToHistory));
    if (playlist._directoryPrefix)
        root.emplace_back(e.w.addString(keys::directoryPrefix), e.w.addString(*playlist._directoryPrefix));
    return e.w.finish(e.w.addDict(root));
}

Result<AppState> decodeAppState(const QByteArray &bytes)
{
    Result<BinaryPlistReader> reader = parseRoot(bytes);
    if (!reader)
        return reader.error();
    const BinaryPlistReader &r = *reader;
    Decoder decoder(r);
    const DictView root = *r.dict(r.root());
    AppState state;
    const auto failure = [&]() -> Result<AppState> { return Error{decoder.error()}; };

    if (const std::optional<Ref> ref = root.find(keys::playlistURL)) {
        QUrl url;
        if (!decoder.url(*ref, QStringLiteral("playlistURL"), url))
            return failure();
        state.playlistURL = std::move(url);
    }
    const std::optional<Ref> time = root.find(keys::currentTime);
    if (!time) {
        decoder.fail(QStringLiteral("currentTime"), "missing");
        return failure();
    }
    if (!decoder.real(*time, QStringLiteral("currentTime"), state.currentTime))
        return failure();
    if (const std::optional<Ref> ref = root.find(keys::currentEntryIndex)) {
        qint64 v = 0;
        if (!decoder.integer(*ref, QStringLiteral("currentEntryIndex"), v))
            return failure();
        state.currentEntryIndex = v;
    }
    if (const std::optional<Ref> ref = root.find(keys::currentTimeRangeSet)) {
        state.currentTimeRangeSet = std::make_shared<TimeRangeSet>();
        if (!decoder.rangeSet(*ref, QStringLiteral("currentTimeRangeSet"), *state.currentTimeRangeSet))
            return failure();
    }
    if (const std::optional<Ref> ref = root.find(keys::zeros)) {
        QList<double> zeros;
        if (!decoder.reals(*ref, QStringLiteral("zeros"), zeros))
            return failure();
        state.zeros = std::move(zeros);
    }
    if (decoder.failed())
        return failure();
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
    return e.w.finish(e.w.addDict(root));
}

} // namespace listra
