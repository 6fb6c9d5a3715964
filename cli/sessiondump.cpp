/*
 * Prints a binary property list session as JSON, guided by tables that say which keys each
 * dictionary may hold and what shape each value has. The bytes are read twice: decoding them gives
 * the acceptance check and the playlist behind the derived texts, while the raw reader gives the
 * stored values and their order. Dumper then recurses from the root, with dict() and array()
 * calling value() and value() calling them back for nested shapes. The first mismatch stops the
 * walk, and the unfinished text is dropped in favour of the error.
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

#include <algorithm>
#include <functional>
#include <vector>

namespace listra::cli {

using plist::BinaryPlistReader;
using plist::Ref;

namespace {

// Tells value() how to read and print a stored value. The container shapes lead on to another
// field table or to an item shape, so the tables fix how deep the walk can go; only the chain of
// URL bases needs a limit of its own.
enum class Shape {
    Integer, Real, Bool, String, Date, Data, Url, RangeSet, Ranges, Reals, Dates, Entries, SideDocuments
};

struct Field {
    QLatin1StringView key;
    Shape shape;
    bool defaulted = false; // written with its default when absent
};

// A key that is not in its table is left out of the dump. The table order does not decide the
// order of stored keys, only that of the defaults added after them.
const std::vector<Field> sessionFields = {
    {keys::playlist, Shape::Entries},          {keys::currentItem, Shape::Integer},
    {keys::currentEntryIndex, Shape::Integer}, {keys::currentTime, Shape::Real},
    {keys::ageUnits, Shape::String},           {keys::automaticallyMoveToHistory, Shape::Bool},
    {keys::directoryPrefix, Shape::String},
};

// When absent, the flagged lists are written as [] and the flagged booleans as false; an absent
// key without the flag does not appear at all.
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

const std::vector<Field> rangeSetFields = {{keys::ranges, Shape::Ranges}};
const std::vector<Field> rangeFields = {{keys::start, Shape::Real}, {keys::end, Shape::Real}};
const std::vector<Field> sideDocumentFields = {{keys::docUrl, Shape::Url}, {keys::tag, Shape::String}};

// Walks the file the session decoder has just accepted, finding every key as the decoder does
// (DictView::find: a key stored twice counts once, with its last value), so the walk meets
// only values of the kinds the decoder checked. Every read is checked all the same: a value
// that is not what it should be ends the dump with an error instead of printing it.
class Dumper {
public:
    // Keeps references to the reader and the playlist, so both must outlive the dumper.
    Dumper(const BinaryPlistReader &reader, const Playlist &decoded, bool derived)
        : _r(reader), _decoded(decoded), _derived(derived)
    {
    }

    [[nodiscard]] const QString &error() const { return _error; }
    [[nodiscard]] const QByteArray &text() const { return _json.text(); }

    // Writes one dictionary: the stored keys, then the missing defaults, then whatever extra adds
    // before the brace closes. On false the JSON is left unclosed and must not be used.
    bool dict(Ref ref, const std::vector<Field> &fields, const std::function<bool()> &extra = {})
    {
        const std::optional<plist::DictView> d = _r.dict(ref);
        if (!d)
            return fail(QStringLiteral("a dictionary"));
        // The keys that count, in stored order.
        std::vector<std::pair<quint32, const Field *>> present;
        for (const Field &field : fields) {
            if (const std::optional<quint32> index = d->indexOf(field.key))
                present.emplace_back(*index, &field);
        }
        // Sorting by stored index turns table order into file order: keys found at indexes 4, 0
        // and 2 are written as 0, 2, 4.
        std::sort(present.begin(), present.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        _json.beginObject();
        for (const auto &[index, field] : present) {
            _json.key(field->key);
            // Set before the value is read, so that a failure names the key it happened under;
            // until the first key it says root.
            _where = field->key;
            if (!value(d->value(index), field->shape))
                return false;
        }
        for (const Field &field : fields) {
            if (!field.defaulted || d->indexOf(field.key))
                continue;
            _json.key(field.key);
            // The flagged shapes are booleans and lists only; a flagged field of another kind
            // would need its own branch here, or its default would be an empty array.
            if (field.shape == Shape::Bool)
                _json.boolean(false);
            else {
                _json.beginArray();
                _json.endArray();
            }
        }
        if (extra && !extra())
            return false;
        _json.endObject();
        return true;
    }

private:
    bool fail(const QString &expected)
    {
        // Callers up the recursion may fail again with a vaguer text, so the first message is
        // kept.
        if (_error.isEmpty())
            _error = QStringLiteral("%1: expected %2").arg(_where, expected);
        return false;
    }

    // Writes what was read, or fails saying what was expected.
    template <typename T, typename Write>
    bool show(const std::optional<T> &read, const char *expected, Write write)
    {
        // The reader's empty result stands for a value of the wrong kind, and nothing has been
        // written for it yet.
        if (!read)
            return fail(QString::fromLatin1(expected));
        write(*read);
        return true;
    }

    // The absolute text of a stored URL, as the decoder resolves it.
    bool url(Ref ref, QString &out, int depth = 0)
    {
        // A URL is a dictionary with a relative text and an optional base, which is again such a
        // dictionary. The steps are chained so that any missing part ends in an empty text and a
        // single check; past that check d is known to hold a value.
        const std::optional<plist::DictView> d = _r.dict(ref);
        const std::optional<Ref> relative = d ? d->find(keys::relative) : std::nullopt;
        const std::optional<QString> text = relative ? _r.string(*relative) : std::nullopt;
        if (!text)
            return fail(QStringLiteral("a URL"));
        out = *text;
        const std::optional<Ref> base = d->find(keys::base);
        if (!base)
            return true;
        QString baseText;
        // Ends a base chain that is too long or leads back to itself: 17 nested bases are
        // followed, an 18th fails.
        if (depth > 16 || !url(*base, baseText, depth + 1))
            return fail(QStringLiteral("a URL"));
        out = QUrl(baseText).resolved(QUrl(out)).toString(QUrl::FullyEncoded);
        return true;
    }

    // The special reals go out as strings here, before JsonWriter::number() could turn NaN or an
    // infinity into null and lose which it was.
    void real(double value)
    {
        if (const std::optional<QString> text = realWithoutNumber(value))
            _json.string(*text);
        else
            _json.number(value);
    }

    // A date finer than its text can hold is written as seconds instead: 0.0001 does not survive
    // milliseconds, so it stays a number.
    void date(double secondsSince2001)
    {
        if (const std::optional<QString> text = exactIsoDate(secondsSince2001))
            _json.string(*text);
        else
            real(secondsSince2001);
    }

    // The callback must write exactly one value for each item, since the commas depend on it. It
    // also gets the item's index, which the entries need to find their decoded counterpart.
    bool array(Ref ref, const std::function<bool(Ref, quint32)> &item)
    {
        const std::optional<plist::ArrayView> a = _r.array(ref);
        if (!a)
            return fail(QStringLiteral("an array"));
        _json.beginArray();
        for (quint32 i = 0; i < a->size(); ++i) {
            if (!item(a->at(i), i))
                return false;
        }
        _json.endArray();
        return true;
    }

    bool value(Ref ref, Shape shape)
    {
        switch (shape) {
        case Shape::Integer:
            return show(_r.integer(ref), "an integer", [this](qint64 i) { _json.integer(i); });
        case Shape::Real:
            // An integer where a real is stored reads as that real, as the decoder takes it.
            if (const std::optional<qint64> i = _r.integer(ref)) {
                // Integers beyond 2^53 are rounded to the nearest double by this conversion.
                real(double(*i));
                return true;
            }
            return show(_r.real(ref), "a real number", [this](double d) { real(d); });
        case Shape::Bool: return show(_r.boolean(ref), "a boolean", [this](bool b) { _json.boolean(b); });
        case Shape::String: return show(_r.string(ref), "a string", [this](const QString &text) { _json.string(text); });
        case Shape::Date: return show(_r.date(ref), "a date", [this](double seconds) { date(seconds); });
        case Shape::Data:
            return show(_r.data(ref), "data",
                        [this](const QByteArray &bytes) { _json.string(QString::fromLatin1(bytes.toBase64())); });
        case Shape::Url: {
            QString text;
            if (!url(ref, text))
                return false;
            _json.string(text);
            return true;
        }
        case Shape::RangeSet: return dict(ref, rangeSetFields);
        case Shape::Ranges: return array(ref, [this](Ref range, quint32) { return dict(range, rangeFields); });
        case Shape::Reals:
        case Shape::Dates: {
            // Each item goes back through value(), so a list of reals also accepts stored integers
            // and its dates get the same fallback as single ones.
            const Shape item = shape == Shape::Reals ? Shape::Real : Shape::Date;
            return array(ref, [this, item](Ref r, quint32) { return value(r, item); });
        }
        case Shape::Entries:
            return array(ref, [this](Ref entry, quint32 i) {
                // Left empty unless derived values are wanted, which dict() takes as nothing to
                // add.
                std::function<bool()> extra;
                if (_derived)
                    extra = [this, i] { return derivedValues(i); };
                return dict(entry, entryFields, extra);
            });
        case Shape::SideDocuments:
            return array(ref, [this](Ref document, quint32) { return dict(document, sideDocumentFields); });
        }
        // Each enumerator returns above, so only a value outside the enumeration gets here.
        return fail(QStringLiteral("a known value"));
    }

    // Adds the texts computed from the decoded playlist. It pairs entries by position, so it
    // relies on the decoder keeping one item per stored entry in stored order.
    bool derivedValues(quint32 index)
    {
        // Guards the access below should the playlist hold fewer items than the stored array.
        if (index >= quint64(_decoded.items().size()))
            return fail(QStringLiteral("an entry"));
        PlaylistEntry &entry = *_decoded.items()[qsizetype(index)];
        _json.key(QStringLiteral("title"));
        _json.string(entry.title());
        _json.key(QStringLiteral("directory"));
        _json.string(entry.directory(_decoded.directoryPrefix()));
        _json.key(QStringLiteral("ageText"));
        _json.string(_decoded.ageText(entry));
        _json.key(QStringLiteral("durationText"));
        const std::optional<double> duration = entry.duration();
        // An entry of unknown duration still gets the key, with a question mark as its text.
        _json.string(duration ? formatTime(*duration, 0, 2) : QStringLiteral("?"));
        return true;
    }

    JsonWriter _json;
    const BinaryPlistReader &_r;
    const Playlist &_decoded;
    bool _derived;
    QLatin1StringView _where = QLatin1StringView("root");
    QString _error;
};

} // namespace

Result<QByteArray> dumpSessionJson(const QByteArray &sessionBytes, bool derived)
{
    // Comes first because the walk counts on bytes the decoder has accepted; the playlist is
    // needed even without derived values, for this check.
    Result<PlaylistPtr> decoded = decodeSession(sessionBytes);
    if (!decoded)
        return decoded.error();
    Result<BinaryPlistReader> reader = BinaryPlistReader::parse(sessionBytes);
    if (!reader)
        return reader.error();
    Dumper dumper(*reader, **decoded, derived);
    // No extra is passed for the root: derived values belong to the entries alone.
    if (!dumper.dict(reader->root(), sessionFields))
        return Error{dumper.error()};
    QByteArray text = dumper.text();
    text += '\n';
    return text;
}

} // namespace listra::cli
