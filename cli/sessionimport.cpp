/*
 * Builds a playlist from JSON text in the form the session dump writes. sessionFromJson() parses
 * the text and hands the root object to Importer, whose session() reads the top level and calls
 * entry() for each playlist element. The small readers below them take a value, its path in the
 * document and a place for the result, and return false after recording an error. The first error
 * stops the whole import, so the caller gets either a complete playlist or one message naming the
 * place.
 */
#include "cli/sessionimport.h"

#include "cli/storedforms.h"

#include "model/referencedate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <vector>

namespace listra::cli {

namespace {

class Importer {
public:
    // Empty until the first failure and never reset, so one Importer serves one document.
    QString error;

    // Returns false so that a reader can record the error and give up in one statement. Only the
    // first message is kept, which is the one closest to the cause.
    bool fail(const QString &path, const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1: %2").arg(path, what);
        return false;
    }

    // Refuses a misspelled key instead of dropping its value unnoticed: "zero" in the third entry
    // gives "playlist[2].zero: unknown key". A key newly read by a caller must also be added to
    // that caller's list, or it is refused here.
    bool onlyKnownKeys(const QJsonObject &object, const QString &path, std::initializer_list<const char *> known)
    {
        QSet<QString> names;
        for (const char *k : known)
            names.insert(QLatin1String(k));
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!names.contains(it.key()))
                return fail(join(path, it.key()), QStringLiteral("unknown key"));
        }
        return true;
    }

    // The root has an empty path, so its keys get no leading dot: "playlist" at the top,
    // "playlist[0].zeros" further down.
    static QString join(const QString &path, const QString &key)
    {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }
    static QString index(const QString &path, qsizetype i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

    // Checks presence only. A key with the value null counts as present and is then refused by the
    // reader for the expected type.
    bool need(const QJsonObject &object, const QString &path, const char *key, QJsonValue &out)
    {
        const auto it = object.find(QLatin1String(key));
        if (it == object.end())
            return fail(join(path, QLatin1String(key)), QStringLiteral("missing"));
        out = *it;
        return true;
    }

    bool real(const QJsonValue &v, const QString &path, double &out)
    {
        // Strings are tried first because JSON numbers cannot express values such as NaN. Any
        // string that realFromText() does not know falls through to the number check and fails
        // there.
        if (v.isString()) {
            if (const std::optional<double> value = realFromText(v.toString())) {
                out = *value;
                return true;
            }
        }
        if (!v.isDouble())
            return fail(path, QStringLiteral("expected a number (or one of \"NaN\", \"Infinity\", \"-Infinity\", \"-0\")"));
        out = v.toDouble();
        return true;
    }
    bool integer(const QJsonValue &v, const QString &path, qint64 &out)
    {
        // Integers of the JSON text are kept whole, all 64 bits of them.
        if (v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong) {
            out = v.toInteger();
            return true;
        }
        // Other numbers must be whole and at most 9.0e15 in size. That is below 2^53, about
        // 9.007e15, so the double holds the integer exactly and the cast cannot overflow; 2.5 is
        // refused. A value that is no number reads as 0 here, which is why isDouble() is tested as
        // well.
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return fail(path, QStringLiteral("expected an integer"));
        out = qint64(d);
        return true;
    }
    // Takes no substitutes: 0, 1, null and "true" are all refused.
    bool boolean(const QJsonValue &v, const QString &path, bool &out)
    {
        if (!v.isBool())
            return fail(path, QStringLiteral("expected true or false"));
        out = v.toBool();
        return true;
    }
    bool string(const QJsonValue &v, const QString &path, QString &out)
    {
        if (!v.isString())
            return fail(path, QStringLiteral("expected a string"));
        out = v.toString();
        return true;
    }
    // A URL is taken as a session file gives it: its text, read as a session file's is.
    bool url(const QJsonValue &v, const QString &path, QUrl &out)
    {
        // Used for side documents; an entry's own URL is read as a plain string in entry() and
        // never becomes a QUrl here.
        QString text;
        if (!string(v, path, text))
            return false;
        out = QUrl(text);
        return true;
    }
    // Accepts the forms the dump writes: ISO text, a number of seconds since 2001, or a text such
    // as "NaN". Texts known to realFromText() must skip the ISO branch, which would refuse them.
    // So 86400 means one day after the reference date. Qt reads ISO text without a zone as local
    // time.
    bool date(const QJsonValue &v, const QString &path, ReferenceDate &out)
    {
        if (v.isString() && !realFromText(v.toString())) {
            const QDateTime dateTime = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            if (!dateTime.isValid())
                return fail(path, QStringLiteral("expected an ISO 8601 date or seconds since 2001"));
            out = ReferenceDate::fromDateTime(dateTime);
            return true;
        }
        return real(v, path, out.secondsSince2001);
    }
    bool array(const QJsonValue &v, const QString &path, QJsonArray &out)
    {
        if (!v.isArray())
            return fail(path, QStringLiteral("expected an array"));
        out = v.toArray();
        return true;
    }
    bool object(const QJsonValue &v, const QString &path, QJsonObject &out)
    {
        if (!v.isObject())
            return fail(path, QStringLiteral("expected an object"));
        out = v.toObject();
        return true;
    }

    // Reads {"ranges": [{"start": 1, "end": 2.5}]}. Ranges are collected in array order, and `out`
    // is assigned only when all of them were read, so a failure leaves it unchanged.
    bool rangeSet(const QJsonValue &v, const QString &path, TimeRangeSet &out)
    {
        QJsonObject o;
        QJsonValue rangesValue;
        QJsonArray ranges;
        // The order of these conditions matters: each one fills the variable the next one reads,
        // and the first failure stops the chain.
        if (!object(v, path, o) || !onlyKnownKeys(o, path, {"ranges"}) || !need(o, path, "ranges", rangesValue)
            || !array(rangesValue, join(path, QStringLiteral("ranges")), ranges))
            return false;
        std::vector<TimeRange> read;
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            const QString at = index(join(path, QStringLiteral("ranges")), i);
            QJsonObject r;
            QJsonValue start, end;
            TimeRange range;
            if (!object(ranges[i], at, r) || !onlyKnownKeys(r, at, {"start", "end"}) || !need(r, at, "start", start)
                || !need(r, at, "end", end) || !real(start, join(at, QStringLiteral("start")), range.start)
                || !real(end, join(at, QStringLiteral("end")), range.end))
                return false;
            read.push_back(range);
        }
        out = TimeRangeSet(std::move(read));
        return true;
    }

    // Appends to `out` without clearing it, so the caller passes an empty list. After a failure
    // the list may hold the elements read so far.
    bool reals(const QJsonValue &v, const QString &path, QList<double> &out)
    {
        QJsonArray a;
        if (!array(v, path, a))
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            double d = 0;
            if (!real(a[i], index(path, i), d))
                return false;
            out.append(d);
        }
        return true;
    }

    // Only "_url" and "prevTimeRangeSet" are required. For most other keys the setter is called
    // only if the key is present, so an absent one leaves the new entry as it was created. Returns
    // null after an error has been recorded.
    PlaylistEntryPtr entry(const QJsonValue &v, const QString &path)
    {
        QJsonObject o;
        // "title", "directory", "ageText" and "durationText" are allowed but never read, so a dump
        // made with derived values can be imported; edits to them have no effect.
        if (!object(v, path, o)
            || !onlyKnownKeys(o, path,
                              {"_url", "prevTimeRangeSet", "currentTimeRangeSet", "zeros", "playedDates",
                               "storedBookmark", "_cachedDuration", "sideDocuments", "isCheckmarked",
                               "inHistory", "playedSinceHistory", "title", "directory", "ageText",
                               "durationText"}))
            return nullptr;
        QJsonValue value;
        QString fileUrl;
        if (!need(o, path, "_url", value) || !string(value, join(path, QStringLiteral("_url")), fileUrl))
            return nullptr;
        // Kept as its very text, as the session decoder keeps it.
        auto e = PlaylistEntry::withStoredUrlText(std::move(fileUrl));
        TimeRangeSet prev;
        if (!need(o, path, "prevTimeRangeSet", value)
            || !rangeSet(value, join(path, QStringLiteral("prevTimeRangeSet")), prev))
            return nullptr;
        e->setPrevTimeRangeSet(std::move(prev));
        // Presence counts, not content: {"ranges": []} sets an empty range set, while a missing
        // key sets none.
        if (o.contains(QLatin1String("currentTimeRangeSet"))) {
            auto current = std::make_shared<TimeRangeSet>();
            if (!rangeSet(o.value(QLatin1String("currentTimeRangeSet")), join(path, QStringLiteral("currentTimeRangeSet")),
                          *current))
                return nullptr;
            e->setCurrentTimeRangeSet(std::move(current));
        }
        if (o.contains(QLatin1String("zeros"))) {
            QList<double> zeros;
            if (!reals(o.value(QLatin1String("zeros")), join(path, QStringLiteral("zeros")), zeros))
                return nullptr;
            e->setZeros(std::move(zeros));
        }
        // Each date is read under its own index, so an error names the element, as in
        // "playlist[0].playedDates[3]".
        if (o.contains(QLatin1String("playedDates"))) {
            QJsonArray a;
            const QString at = join(path, QStringLiteral("playedDates"));
            if (!array(o.value(QLatin1String("playedDates")), at, a))
                return nullptr;
            QList<ReferenceDate> dates;
            for (qsizetype i = 0; i < a.size(); ++i) {
                ReferenceDate d;
                if (!date(a[i], index(at, i), d))
                    return nullptr;
                dates.append(d);
            }
            e->setPlayedDates(std::move(dates));
        }
        if (o.contains(QLatin1String("storedBookmark"))) {
            QString text;
            const QString at = join(path, QStringLiteral("storedBookmark"));
            if (!string(o.value(QLatin1String("storedBookmark")), at, text))
                return nullptr;
            // The strict option makes a stray character an error instead of skipping it.
            // Characters outside Latin-1 become "?" in toLatin1(), which is not base64 either, so
            // they are refused too.
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                fail(at, QStringLiteral("expected base64 text"));
                return nullptr;
            }
            e->setStoredBookmark(*decoded);
        }
        // Goes through real(), so the texts for NaN and the infinities are accepted here as well.
        if (o.contains(QLatin1String("_cachedDuration"))) {
            double d = 0;
            if (!real(o.value(QLatin1String("_cachedDuration")), join(path, QStringLiteral("_cachedDuration")), d))
                return nullptr;
            e->setCachedDuration(d);
        }
        if (o.contains(QLatin1String("sideDocuments"))) {
            QJsonArray a;
            const QString at = join(path, QStringLiteral("sideDocuments"));
            if (!array(o.value(QLatin1String("sideDocuments")), at, a))
                return nullptr;
            QList<SideDocument> documents;
            for (qsizetype i = 0; i < a.size(); ++i) {
                // Declared inside the loop so that each side document starts out blank. Both "url"
                // and "tag" are required, unlike the list itself, which may be missing.
                QJsonObject doc;
                QJsonValue docUrl, tag;
                SideDocument document;
                const QString docPath = index(at, i);
                if (!object(a[i], docPath, doc) || !onlyKnownKeys(doc, docPath, {"url", "tag"})
                    || !need(doc, docPath, "url", docUrl) || !need(doc, docPath, "tag", tag)
                    || !url(docUrl, join(docPath, QStringLiteral("url")), document.url)
                    || !string(tag, join(docPath, QStringLiteral("tag")), document.tag))
                    return nullptr;
                documents.append(document);
            }
            e->setSideDocuments(std::move(documents));
        }
        // These flags are false when absent, which matches the defaults the dump writes, and their
        // setters are called in either case.
        bool checkmarked = false;
        bool inHistory = false;
        bool playedSinceHistory = false;
        // Pairs each key with the local it fills, so that one loop reads all three. The setters
        // wait until after the loop because they have to run in a fixed order.
        const std::pair<const char *, bool *> flags[] = {{"isCheckmarked", &checkmarked},
                                                         {"inHistory", &inHistory},
                                                         {"playedSinceHistory", &playedSinceHistory}};
        for (const auto &[name, field] : flags) {
            if (o.contains(QLatin1String(name))
                && !boolean(o.value(QLatin1String(name)), join(path, QLatin1String(name)), *field))
                return nullptr;
        }
        // The checkmark before the flag that checkmarking clears.
        e->setCheckmarked(checkmarked);
        e->setInHistory(inHistory);
        e->setPlayedSinceHistory(playedSinceHistory);
        return e;
    }

    // Only "playlist" and "currentTime" are required. The playlist is filled step by step, but a
    // failure returns null and drops it, so a half-read session never reaches the caller.
    PlaylistPtr session(const QJsonObject &root)
    {
        if (!onlyKnownKeys(root, QString(),
                           {"playlist", "currentItem", "currentEntryIndex", "currentTime", "ageUnits",
                            "automaticallyMoveToHistory", "directoryPrefix"}))
            return nullptr;
        auto p = std::make_shared<Playlist>();
        QJsonValue value;
        QJsonArray entries;
        if (!need(root, QString(), "playlist", value) || !array(value, QStringLiteral("playlist"), entries))
            return nullptr;
        QList<PlaylistEntryPtr> items;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // One bad entry fails the whole import; entries are not skipped, which would shift the
            // positions of those after it.
            PlaylistEntryPtr e = entry(entries[i], index(QStringLiteral("playlist"), i));
            if (!e)
                return nullptr;
            items.append(e);
        }
        p->setItems(items);
        // Shared by the two index fields below; each use is preceded by an integer() call that
        // succeeded and so overwrote it.
        qint64 n = 0;
        if (root.contains(QLatin1String("currentItem"))) {
            if (!integer(root.value(QLatin1String("currentItem")), QStringLiteral("currentItem"), n))
                return nullptr;
            p->setCurrentItem(n);
        }
        if (root.contains(QLatin1String("currentEntryIndex"))) {
            if (!integer(root.value(QLatin1String("currentEntryIndex")), QStringLiteral("currentEntryIndex"), n))
                return nullptr;
            p->setCurrentEntryIndex(n);
        }
        // Unlike the optional fields around it, this one goes through need(), so leaving it out is
        // an error.
        double currentTime = 0;
        if (!need(root, QString(), "currentTime", value) || !real(value, QStringLiteral("currentTime"), currentTime))
            return nullptr;
        p->setCurrentTime(currentTime);
        if (root.contains(QLatin1String("ageUnits"))) {
            QString text;
            if (!string(root.value(QLatin1String("ageUnits")), QStringLiteral("ageUnits"), text))
                return nullptr;
            // An unknown unit is an error, not a reason to fall back. Without the key, the
            // playlist's own units are not set at all.
            const std::optional<AgeUnits> units = ageUnitsFromRawText(text);
            if (!units) {
                fail(QStringLiteral("ageUnits"), QStringLiteral("not one of months, weeks, days, hours"));
                return nullptr;
            }
            p->setOwnAgeUnits(units);
        }
        if (root.contains(QLatin1String("automaticallyMoveToHistory"))) {
            bool b = false;
            if (!boolean(root.value(QLatin1String("automaticallyMoveToHistory")),
                         QStringLiteral("automaticallyMoveToHistory"), b))
                return nullptr;
            p->setAutomaticallyMoveToHistory(b);
        }
        // An empty string is still passed on as the playlist's own prefix; only a missing key
        // leaves the prefix unset.
        if (root.contains(QLatin1String("directoryPrefix"))) {
            QString text;
            if (!string(root.value(QLatin1String("directoryPrefix")), QStringLiteral("directoryPrefix"), text))
                return nullptr;
            p->setOwnDirectoryPrefix(text);
        }
        return p;
    }
};

} // namespace

// Reports syntax errors with their offset in the text; errors of content carry a path instead. An
// array at the top level is valid JSON but is refused before the import starts.
Result<PlaylistPtr> sessionFromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error{QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString())};
    if (!document.isObject())
        return Error{QStringLiteral("the JSON text is not an object")};
    Importer importer;
    PlaylistPtr playlist = importer.session(document.object());
    // Each null result follows a recorded failure, so the message is not empty here. A new early
    // return in session() or entry() must call fail() first to keep this true.
    if (!playlist)
        return Error{importer.error};
    return playlist;
}

} // namespace listra::cli
