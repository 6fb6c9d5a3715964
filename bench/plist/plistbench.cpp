// Times decoding and encoding a session-shaped binary property list against its peers:
// reading the file's bytes (decode) and plistlib's dumps, measured by the run script (encode).
// Usage: listra-plistbench SESSION.plist PLISTLIB_DUMPS_SECONDS
// LISTRA_PLISTBENCH_DETAIL=1 adds decode-only figures; LISTRA_PLISTBENCH_PROFILE=N only decodes, N (or 200)
// times, for a profiler; LISTRA_PLISTBENCH_WRITE=FILE saves our encoding of the session.
#include "model/bplistreader.h"
#include "model/bplistwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace listra::plist;

namespace {

// Compared exactly, without a tolerance; the round trip in main relies on the doubles coming back
// unchanged.
struct Range {
    double start = 0, end = 0;
    bool operator==(const Range &) const = default;
};

// What the benchmark keeps of one playlist entry. A field added here joins the comparison by
// itself, so decode() and encode() must both handle it or the round trip in main fails.
struct Entry {
    QString url;
    std::vector<Range> ranges;
    std::vector<double> zeros;
    std::vector<double> playedDates;
    // Empty when the session has no duration, which is not the same as 0.
    std::optional<double> cachedDuration;
    bool isCheckmarked = false, inHistory = false, playedSinceHistory = false;
    bool operator==(const Entry &) const = default;
};

struct Session {
    std::vector<Entry> entries;
    // Also the value when the key is missing or holds no integer.
    qint64 currentItem = -1;
    double currentTime = 0;
    QString ageUnits;
    bool operator==(const Session &) const = default;
};

// The compiler supplies the length, so a key is never scanned for its end at run time.
QLatin1StringView operator""_l(const char *text, std::size_t size)
{
    return QLatin1StringView(text, qsizetype(size));
}

// Appends the numbers or dates of an array to the output. A missing key is fine and adds nothing;
// something other than an array, or one element of the wrong type, fails the call. Values read
// before the failure stay in the output, which is no matter here because the whole session is then
// dropped.
bool readReals(const BinaryPlistReader &r, std::optional<Ref> ref, std::vector<double> &out, bool dates)
{
    if (!ref)
        return true;
    const auto items = r.array(*ref);
    if (!items)
        return false;
    out.reserve(items->size());
    for (quint32 i = 0; i < items->size(); ++i) {
        const auto value = dates ? r.date(items->at(i)) : r.real(items->at(i));
        if (!value)
            return false;
        out.push_back(*value);
    }
    return true;
}

// A missing key succeeds and leaves the flag at its default. A value that is present but not a
// boolean sets it to false and fails.
bool readFlag(const BinaryPlistReader &r, const DictView &d, QLatin1StringView key, bool &out)
{
    const auto ref = d.find(key);
    if (!ref)
        return true;
    const auto value = r.boolean(*ref);
    out = value.value_or(false);
    return value.has_value();
}

// Decodes the way a session codec would: typed lookups by key, no generic tree.
std::optional<Session> decode(const QByteArray &bytes)
{
    auto parsed = BinaryPlistReader::parse(bytes);
    if (!parsed)
        return std::nullopt;
    const BinaryPlistReader &r = *parsed;
    const auto root = r.dict(r.root());
    if (!root)
        return std::nullopt;
    Session session;
    const auto playlist = root->find("playlist"_l);
    const auto time = root->find("currentTime"_l);
    // The playlist and the current time are required; the two keys read after them have fallbacks.
    if (!playlist || !time || !r.real(*time))
        return std::nullopt;
    // Can be dereferenced because the same read was tested just above.
    session.currentTime = *r.real(*time);
    if (const auto item = root->find("currentItem"_l))
        session.currentItem = r.integer(*item).value_or(-1);
    if (const auto units = root->find("ageUnits"_l))
        session.ageUnits = r.string(*units).value_or(QString());
    const auto items = r.array(*playlist);
    if (!items)
        return std::nullopt;
    // Sized once and filled in place, so the reference to an entry stays valid while it is read.
    session.entries.resize(items->size());
    for (quint32 i = 0; i < items->size(); ++i) {
        Entry &entry = session.entries[i];
        const auto d = r.dict(items->at(i));
        if (!d)
            return std::nullopt;
        const auto url = d->find("_url"_l);
        // Each step hands on an empty optional if the one before failed. The single test at the
        // end thus covers a missing key, a wrong type and a missing text alike.
        const auto urlDict = url ? r.dict(*url) : std::nullopt;
        const auto relative = urlDict ? urlDict->find("relative"_l) : std::nullopt;
        auto urlText = relative ? r.string(*relative) : std::nullopt;
        if (!urlText)
            return std::nullopt;
        entry.url = std::move(*urlText);
        // Required, unlike the zeros and played dates below: without the ranges array the session
        // is refused. An empty array is accepted and gives an entry with no ranges.
        const auto prev = d->find("prevTimeRangeSet"_l);
        const auto prevDict = prev ? r.dict(*prev) : std::nullopt;
        const auto rangesRef = prevDict ? prevDict->find("ranges"_l) : std::nullopt;
        const auto ranges = rangesRef ? r.array(*rangesRef) : std::nullopt;
        if (!ranges)
            return std::nullopt;
        entry.ranges.reserve(ranges->size());
        for (quint32 k = 0; k < ranges->size(); ++k) {
            const auto range = r.dict(ranges->at(k));
            const auto start = range ? range->find("start"_l) : std::nullopt;
            const auto end = range ? range->find("end"_l) : std::nullopt;
            const auto startValue = start ? r.real(*start) : std::nullopt;
            const auto endValue = end ? r.real(*end) : std::nullopt;
            // One range without a readable start or end drops the whole session, not just that
            // range.
            if (!startValue || !endValue)
                return std::nullopt;
            entry.ranges.push_back({*startValue, *endValue});
        }
        if (!readReals(r, d->find("zeros"_l), entry.zeros, false)
            || !readReals(r, d->find("playedDates"_l), entry.playedDates, true))
            return std::nullopt;
        // A duration that is not a real ends up empty, as if the key were missing, and does not
        // fail the session.
        if (const auto duration = d->find("_cachedDuration"_l))
            entry.cachedDuration = r.real(*duration);
        if (!readFlag(r, *d, "isCheckmarked"_l, entry.isCheckmarked) || !readFlag(r, *d, "inHistory"_l, entry.inHistory)
            || !readFlag(r, *d, "playedSinceHistory"_l, entry.playedSinceHistory))
            return std::nullopt;
    }
    // The fallbacks above can hide a read that went wrong, so the reader's own failure flag is
    // asked before the session is handed out.
    if (r.failed())
        return std::nullopt;
    return session;
}

// Builds the list from the inside out: a dictionary or array is made of refs the writer has
// already returned, so children are added before their parent and the root goes last, into
// finish().
QByteArray encode(const Session &session)
{
    BinaryPlistWriter w;
    // Both estimates grow with the number of entries: 1000 entries reserve 100,000 and 1,500,000.
    // They only spare the writer from growing its storage step by step.
    w.reserve(qsizetype(session.entries.size()) * 100, qsizetype(session.entries.size()) * 1500);
    std::vector<Ref> entries;
    entries.reserve(session.entries.size());
    // This and the pairs below are scratch lists, cleared and reused for each entry to keep their
    // memory. That works only because the writer is done with a list once addArray() or addDict()
    // returns.
    std::vector<Ref> refs;
    std::vector<std::pair<Ref, Ref>> pairs;
    for (const Entry &e : session.entries) {
        const std::pair<Ref, Ref> url[] = {{w.addString("relative"_l), w.addString(QStringView(e.url))}};
        const Ref urlRef = w.addDict(url);
        refs.clear();
        for (const Range &range : e.ranges) {
            const std::pair<Ref, Ref> fields[] = {{w.addString("start"_l), w.addReal(range.start)},
                                                  {w.addString("end"_l), w.addReal(range.end)}};
            refs.push_back(w.addDict(fields));
        }
        const std::pair<Ref, Ref> rangeSet[] = {{w.addString("ranges"_l), w.addArray(refs)}};
        const Ref prevRef = w.addDict(rangeSet);
        refs.clear();
        for (double zero : e.zeros)
            refs.push_back(w.addReal(zero));
        const Ref zerosRef = w.addArray(refs);
        refs.clear();
        for (double date : e.playedDates)
            refs.push_back(w.addDate(date));
        const Ref datesRef = w.addArray(refs);
        pairs.clear();
        pairs.emplace_back(w.addString("_url"_l), urlRef);
        pairs.emplace_back(w.addString("prevTimeRangeSet"_l), prevRef);
        pairs.emplace_back(w.addString("zeros"_l), zerosRef);
        pairs.emplace_back(w.addString("playedDates"_l), datesRef);
        // Left out when there is no duration, so that decoding gives an empty optional again and
        // not 0.
        if (e.cachedDuration)
            pairs.emplace_back(w.addString("_cachedDuration"_l), w.addReal(*e.cachedDuration));
        // Entry has no field for this key and decode() does not look at it, so an empty array is
        // written for each entry.
        pairs.emplace_back(w.addString("sideDocuments"_l), w.addArray({}));
        pairs.emplace_back(w.addString("isCheckmarked"_l), w.addBool(e.isCheckmarked));
        pairs.emplace_back(w.addString("inHistory"_l), w.addBool(e.inHistory));
        pairs.emplace_back(w.addString("playedSinceHistory"_l), w.addBool(e.playedSinceHistory));
        entries.push_back(w.addDict(pairs));
    }
    // The current item and the age units are written even when the input lacked them. They come
    // back as the same -1 and empty text, so the round trip still compares equal.
    const std::pair<Ref, Ref> root[] = {
        {w.addString("playlist"_l), w.addArray(entries)},
        {w.addString("currentItem"_l), w.addInteger(session.currentItem)},
        {w.addString("currentTime"_l), w.addReal(session.currentTime)},
        {w.addString("ageUnits"_l), w.addString(QStringView(session.ageUnits))},
    };
    return w.finish(w.addDict(root));
}

// Times each run on its own and returns the shortest in seconds. There must be at least one run.
template <typename F> double fastestSeconds(int runs, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times.front(); // the least disturbed run: the machine may be busy
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 1.5 becomes "1.50 s" and 0.0123 becomes "12.3 ms".
QString seconds(double s)
{
    return s >= 1 ? QStringLiteral("%1 s").arg(s, 0, 'f', 2) : QStringLiteral("%1 ms").arg(s * 1000, 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: listra-plistbench SESSION.plist PLISTLIB_DUMPS_SECONDS\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double plistlibDumps = std::atof(argv[2]);
    const int runs = 21;

    // Decoded once outside the timing. The timed runs below use the result of decode() without a
    // test, which rests on this one having succeeded for the same file.
    const auto session = decode(readAll(path));
    if (!session) {
        std::fprintf(stderr, "plist: could not decode %s\n", argv[1]);
        return 1;
    }
    const QByteArray encoded = encode(*session);
    // An encoding that does not decode at all gives an empty optional, which also differs from the
    // session. Checking before the timing keeps a fast but wrong encoder from printing figures.
    if (decode(encoded) != session) {
        std::fprintf(stderr, "plist: our encoding does not decode to the same session\n");
        return 1;
    }

    // A write that stores fewer bytes than were encoded ends the program with 1.
    if (const QString out = qEnvironmentVariable("LISTRA_PLISTBENCH_WRITE"); !out.isEmpty()) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size())
            return 1;
    }

    // Collects something from each timed run, so that the work has a result that is used.
    qsizetype sink = 0;
    if (qEnvironmentVariableIsSet("LISTRA_PLISTBENCH_PROFILE")) {
        // Read once before the loop, so that the profile shows decoding and not file access.
        const QByteArray bytes = readAll(path);
        const int times = qEnvironmentVariableIntValue("LISTRA_PLISTBENCH_PROFILE");
        // A value of 50 decodes 50 times; 0, 1 or a text that is no number gives 200.
        for (int i = 0; i < (times > 1 ? times : 200); ++i)
            sink += qsizetype(decode(bytes)->entries.size());
        return sink > 0 ? 0 : 1;
    }
    const double read = fastestSeconds(runs, [&] { sink += readAll(path).size(); });
    // Includes reading the file again, as the peer figure does, so the ratio counts the read plus
    // the decoding.
    const double load = fastestSeconds(runs, [&] { sink += qsizetype(decode(readAll(path))->entries.size()); });
    // Encodes to memory only and writes no file, like the dumps of plistlib it is set against.
    const double save = fastestSeconds(runs, [&] { sink += encode(*session).size(); });
    if (qEnvironmentVariableIsSet("LISTRA_PLISTBENCH_DETAIL")) {
        const QByteArray bytes = readAll(path);
        const double decodeOnly = fastestSeconds(runs, [&] { sink += qsizetype(decode(bytes)->entries.size()); });
        // Parses and then asks for the kind of each object without building a session, which gives
        // a lower mark to hold against the full decode.
        const double kinds = fastestSeconds(runs, [&] {
            auto r = BinaryPlistReader::parse(bytes);
            for (Ref ref = 0; ref < r->objectCount(); ++ref)
                sink += qsizetype(r->kind(ref));
        });
        std::printf("detail: decode only %s, kind() of every object %s\n", qPrintable(seconds(decodeOnly)),
                    qPrintable(seconds(kinds)));
    }
    const auto n = session->entries.size();
    // With 2 ms for reading and 12 ms for loading this prints 6.00x, within the goal.
    std::printf("plist: session load, %zu entries = %.2fx reading the file (ours %s, peer %s; goal <= 10x)\n", n,
                load / read, qPrintable(seconds(load)), qPrintable(seconds(read)));
    // With dumps at 1 s and our save at 30 ms this prints 0.030x.
    std::printf("plist: session save, %zu entries = %.3fx plistlib dumps (ours %s, peer %s; goal <= 0.05x)\n", n,
                save / plistlibDumps, qPrintable(seconds(save)), qPrintable(seconds(plistlibDumps)));
    // The goals are only printed; missing one does not change the exit status.
    return sink > 0 ? 0 : 1;
}
