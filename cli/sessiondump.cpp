/*
 * Turns a binary property list session into JSON by reading the same bytes twice. decodeSession()
 * first accepts or refuses them and yields the decoded playlist; then Dumper walks the raw
 * property list, which still has the stored key order, guided by the field tables. The walk
 * dereferences its lookups without testing them, so it must run only after the decoding has
 * succeeded. The decoded playlist is used only for the derived values.
 */
#include "cli/sessiondump.h"

#include "cli/jsonwriter.h"
#include "cli/storedforms.h"
#include "model/bplistreader.h"
#include "model/formattime.h"
#include "model/referencedate.h"
#include "model/sessioncodec.h"
#include "model/sessionkeys.h"

#include <QUrl>

#include <functional>
#include <vector>

namespace listra::cli {

using plist::BinaryPlistReader;
using plist::Ref;

namespace {

// Selects how value() formats a property list object. Reals, Dates, Entries and SideDocuments are
// arrays whose elements are formatted in turn.
enum class Shape { Integer, Real, Bool, String, Date, Data, Url, RangeSet, Reals, Dates, Entries, SideDocuments };

struct Field {
    QLatin1StringView key;
    Shape shape;
    // Only for Bool and array shapes: dict() writes false for Bool and an empty array for any
    // other shape.
    bool defaulted = false; // written with its default when absent
};

// A stored key that is in none of these tables is left out of the JSON. Table order matters only
// for absent defaulted keys, since stored keys come out in stored order.
const std::vector<Field> sessionFields = {
    {keys::playlist, Shape::Entries},          {keys::currentItem, Shape::Integer},
    {keys::currentEntryIndex, Shape::Integer}, {keys::currentTime, Shape::Real},
    {keys::ageUnits, Shape::String},           {keys::automaticallyMoveToHistory, Shape::Bool},
    {keys::directoryPrefix, Shape::String},
};

const std::vector<Field> entryFields = {
    {keys::url, Shape::Url},
    {keys::prevTimeRangeSet, Shape::RangeSet},
    {keys::currentTimeRangeSet, Shape::RangeSet},
    {keys::zeros, Shape::Reals, true},
    {keys::playedDates, Shape::Dates, true},
    {keys::storedBookmark, Shape::Data},
    {keys::cachedDuration, Shape::Real},
    {keys::sideDocuments, Shape::SideDocuments, true},
    {keys::isCheckmarked, Shape::Bool, true},
    {keys::inHistory, Shape::Bool, true},
    {keys::playedSinceHistory, Shape::Bool, true},
};

const std::vector<Field> sideDocumentFields = {{keys::docUrl, Shape::Url}, {keys::tag, Shape::String}};

// The decoder has already checked every kind, so the walk only formats.
class Dumper {
public:
    Dumper(const BinaryPlistReader &reader, const Playlist &decoded, bool derived)
        : _r(reader), _decoded(decoded), _derived(derived)
    {
    }

    // Matches each stored key against the table and writes it with the shape found there. For an
    // entry that stores "zeros" before "_url", "zeros" comes first too; an absent "inHistory" then
    // follows as false. `extra` runs last but before the object is closed, so its keys land in the
    // same object.
    void dict(Ref ref, const std::vector<Field> &fields, const std::function<void()> &extra = {})
    {
        const plist::DictView d = *_r.dict(ref);
        _json.beginObject();
        std::vector<bool> seen(fields.size(), false);
        for (quint32 i = 0; i < d.size(); ++i) {
            for (std::size_t f = 0; f < fields.size(); ++f) {
                // Once a field is seen, a repeat of its key is skipped, so the first one counts
                // and the JSON has no duplicate keys.
                if (!seen[f] && _r.stringEquals(d.key(i), fields[f].key)) {
                    seen[f] = true;
                    _json.key(fields[f].key);
                    value(d.value(i), fields[f].shape);
                    break;
                }
            }
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (seen[f] || !fields[f].defaulted)
                continue;
            _json.key(fields[f].key);
            if (fields[f].shape == Shape::Bool)
                _json.boolean(false);
            else {
                _json.beginArray();
                _json.endArray();
            }
        }
        if (extra)
            extra();
        _json.endObject();
    }

    QString url(Ref ref)
    {
        const plist::DictView d = *_r.dict(ref);
        const QString relative = *_r.string(*d.find(keys::relative));
        const std::optional<Ref> base = d.find(keys::base);
        if (!base)
            return relative;
        return QUrl(url(*base)).resolved(QUrl(relative)).toString(QUrl::FullyEncoded);
    }

    // Values that realWithoutNumber() has a text for are written as strings; JsonWriter::number()
    // would turn NaN and the infinities into null.
    void real(double value)
    {
        if (const std::optional<QString> text = realWithoutNumber(value))
            _json.string(*text);
        else
            _json.number(value);
    }

    // A real may be stored as a property list integer, so that kind is tried first and widened to
    // double.
    void number(Ref ref)
    {
        if (std::optional<qint64> i = _r.integer(ref))
            real(double(*i));
        else
            real(*_r.real(ref));
    }

    // A date without an exact ISO text falls back to its seconds since 2001, so no precision is
    // lost to rounding.
    void date(double secondsSince2001)
    {
        if (const std::optional<QString> text = exactIsoDate(secondsSince2001))
            _json.string(*text);
        else
            real(secondsSince2001);
    }

    void value(Ref ref, Shape shape)
    {
        switch (shape) {
        case Shape::Integer: _json.integer(*_r.integer(ref)); break;
        case Shape::Real: number(ref); break;
        case Shape::Bool: _json.boolean(*_r.boolean(ref)); break;
        case Shape::String: _json.string(*_r.string(ref)); break;
        case Shape::Date: date(*_r.date(ref)); break;
        case Shape::Data: _json.string(QString::fromLatin1(_r.data(ref)->toBase64())); break;
        case Shape::Url: _json.string(url(ref)); break;
        case Shape::RangeSet: {
            const plist::DictView d = *_r.dict(ref);
            _json.beginObject();
            _json.key(keys::ranges);
            const plist::ArrayView ranges = *_r.array(*d.find(keys::ranges));
            _json.beginArray();
            for (quint32 i = 0; i < ranges.size(); ++i) {
                const plist::DictView range = *_r.dict(ranges.at(i));
                _json.beginObject();
                // Stored order of "start" and "end".
                for (quint32 k = 0; k < range.size(); ++k) {
                    // Keys other than these two are skipped, and the range keeps the order it was
                    // stored in.
                    for (QLatin1StringView name : {keys::start, keys::end}) {
                        if (_r.stringEquals(range.key(k), name)) {
                            _json.key(name);
                            number(range.value(k));
                        }
                    }
                }
                _json.endObject();
            }
            _json.endArray();
            _json.endObject();
            break;
        }
        case Shape::Reals:
        case Shape::Dates: {
            const plist::ArrayView a = *_r.array(ref);
            _json.beginArray();
            for (quint32 i = 0; i < a.size(); ++i)
                value(a.at(i), shape == Shape::Reals ? Shape::Real : Shape::Date);
            _json.endArray();
            break;
        }
        case Shape::Entries: {
            const plist::ArrayView a = *_r.array(ref);
            _json.beginArray();
            for (quint32 i = 0; i < a.size(); ++i) {
                std::function<void()> extra;
                // Entry i of the raw array is paired with item i of the decoded playlist, so both
                // must have the same length and order. Without derived values `extra` stays empty
                // and dict() skips it.
                if (_derived)
                    extra = [this, i] { derivedValues(*_decoded.items()[qsizetype(i)]); };
                dict(a.at(i), entryFields, extra);
            }
            _json.endArray();
            break;
        }
        case Shape::SideDocuments: {
            const plist::ArrayView a = *_r.array(ref);
            _json.beginArray();
            for (quint32 i = 0; i < a.size(); ++i)
                dict(a.at(i), sideDocumentFields);
            _json.endArray();
            break;
        }
        }
    }

    // The importer accepts these four keys and ignores them, so a key added here must be added to
    // its list of known entry keys as well.
    void derivedValues(PlaylistEntry &entry)
    {
        _json.key(QStringLiteral("title"));
        _json.string(entry.title());
        _json.key(QStringLiteral("directory"));
        _json.string(entry.directory(_decoded.directoryPrefix()));
        _json.key(QStringLiteral("ageText"));
        _json.string(_decoded.ageText(entry));
        _json.key(QStringLiteral("durationText"));
        const std::optional<double> duration = entry.duration();
        // An unknown duration is written as "?", so the key is present for each entry.
        _json.string(duration ? formatTime(*duration, 0, 2) : QStringLiteral("?"));
    }

    JsonWriter _json;

private:
    // Both are references: the reader and the playlist must outlive the Dumper, as the locals in
    // dumpSessionJson() do.
    const BinaryPlistReader &_r;
    const Playlist &_decoded;
    bool _derived;
};

} // namespace

Result<QByteArray> dumpSessionJson(const QByteArray &sessionBytes, bool derived)
{
    Result<PlaylistPtr> decoded = decodeSession(sessionBytes);
    if (!decoded)
        return decoded.error();
    Result<BinaryPlistReader> reader = BinaryPlistReader::parse(sessionBytes);
    if (!reader)
        return reader.error();
    Dumper dumper(*reader, **decoded, derived);
    dumper.dict(reader->root(), sessionFields);
    QByteArray text = dumper._json.text();
    text += '\n';
    return text;
}

} // namespace listra::cli
