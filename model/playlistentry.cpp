/*
 * Holds what is known about one audio file: its URL and title, its length, the parts heard, the
 * marked times, the play dates and the attached documents. While it plays, beginRange and record
 * grow the ranges of the current listening; finishListening adds them to the earlier ones and
 * counts a play once more than half the length was heard, and startNewListening begins an empty
 * set. The length is probed on demand and remembered, a failure included. Changes of URL feed a
 * counter shared by all entries, which tells playlists that results built on URLs are out of date.
 */
#include "model/playlistentry.h"

#include "media/audioformats.h"
#include "media/audioprobe.h"
#include "model/preferences.h"
#include "model/textnoteset.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace listra {

namespace {
// One count for all entries lets a playlist learn with a single comparison whether a URL has
// changed anywhere, without visiting its entries. Being atomic, it loses no change when several
// threads count at once.
std::atomic<quint64> urlChanges{0};

constexpr double zeroSpacingSeconds = 3.0;
constexpr qint64 recentPlaySeconds = 4 * 3600;
} // namespace

QString titleForFileName(const QString &fileName)
{
    // Views into the table's list, which lives as long as the program.
    static const QSet<QStringView> extensions = [] {
        QSet<QStringView> all;
        for (const QString &extension : media::audioFileExtensions())
            all.insert(QStringView(extension));
        return all;
    }();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in first place starts a hidden file's name, not an extension, so ".mp3" stays whole.
    // Other endings stay as well: "talk.v2" is kept, and "talk.v2.mp3" loses only its last part.
    if (dot <= 0 || !extensions.contains(QStringView(fileName).sliced(dot + 1)))
        return fileName;
    return fileName.left(dot);
}

std::shared_ptr<PlaylistEntry> PlaylistEntry::create(const QUrl &url)
{
    Result<std::shared_ptr<PlaylistEntry>> probed = probe(url);
    // The reason for a failure is dropped here; a caller that needs it uses probe().
    return probed ? std::move(probed).value() : nullptr;
}

Result<std::shared_ptr<PlaylistEntry>> PlaylistEntry::probe(const QUrl &url)
{
    const Result<double> duration = media::probeDurationSeconds(url.toLocalFile());
    if (!duration)
        return duration.error();
    auto entry = std::make_shared<PlaylistEntry>(url);
    // Stored at once, so that duration() does not have to open the file a second time.
    entry->_cachedDuration = *duration;
    return entry;
}

PlaylistEntry::PlaylistEntry(const QUrl &url) : _url(url) {}

std::shared_ptr<PlaylistEntry> PlaylistEntry::withStoredUrlText(QString urlText)
{
    std::shared_ptr<PlaylistEntry> entry(new PlaylistEntry);
    entry->_urlText = std::move(urlText);
    return entry;
}

QString PlaylistEntry::urlText() const
{
    // Text taken from a session is given back exactly as it was stored, until setUrl clears it;
    // encoding the URL anew could spell the same address differently.
    if (!_urlText.isEmpty())
        return _urlText;
    return url().toString(QUrl::FullyEncoded);
}

PlaylistEntry::~PlaylistEntry() = default;

void PlaylistEntry::setUrl(const QUrl &url)
{
    _url = url;
    _urlText.clear();
    _durationUnknown = false;
    _tags.reset(); // another file's
    // Any playlist with this entry finds the count changed and rebuilds its filtered rows and URL
    // index when next asked.
    urlChanges.fetch_add(1, std::memory_order_relaxed);
}

quint64 PlaylistEntry::urlChangeCount()
{
    return urlChanges.load(std::memory_order_relaxed);
}

QString PlaylistEntry::title() const
{
    return titleForFileName(url().fileName());
}

QString PlaylistEntry::displayTitle() const
{
    if (_tags && !_tags->title.isEmpty())
        return _tags->title;
    return title();
}

QString PlaylistEntry::directory() const
{
    return directory(Preferences::shared().directoryPrefixInForce());
}

QString PlaylistEntry::directory(const QString &prefix) const
{
    QString path = url().toLocalFile();
    const QString name = url().fileName();
    if (path.endsWith(name))
        path.chop(name.size());
    // Without a prefix the path stays whole: a folder shown as "home/me/…" reads as relative.
    if (prefix.isEmpty())
        return path;
    // With the slash included, the prefix matches whole folder names only: "/home/me" shortens
    // "/home/me/Music/" to "Music/" but leaves "/home/mel/Music/" alone.
    const QString lead = prefix + QLatin1Char('/');
    if (path.startsWith(lead))
        path.remove(0, lead.size());
    return path;
}

std::optional<double> PlaylistEntry::duration()
{
    if (_cachedDuration)
        return _cachedDuration;
    if (_durationUnknown)
        return std::nullopt;
    const Result<double> probed = media::probeDurationSeconds(url().toLocalFile());
    if (!probed) {
        // Remembered so that an unreadable file is not probed again at every call. forgetDuration
        // or setUrl clears the way for another try.
        _durationUnknown = true;
        return std::nullopt;
    }
    _cachedDuration = *probed;
    return _cachedDuration;
}

void PlaylistEntry::setMeasuredDuration(std::optional<double> seconds)
{
    _cachedDuration = seconds;
    // No value means that measuring was tried and failed, so duration() will not probe. After
    // forgetDuration, by contrast, it will.
    _durationUnknown = !seconds;
}

void PlaylistEntry::forgetDuration()
{
    _cachedDuration.reset();
    _durationUnknown = false;
}

std::optional<qint64> PlaylistEntry::ageSeconds() const
{
    return ageSeconds(ReferenceDate::now());
}

std::optional<qint64> PlaylistEntry::ageSeconds(const ReferenceDate &now) const
{
    if (_playedDates.isEmpty())
        return std::nullopt;
    const double age = now.secondsSince2001 - _playedDates.last().secondsSince2001;
    // A date from a session file may be anything; one that gives no number of seconds counts
    // as no play at all.
    if (!std::isfinite(age) || std::fabs(age) >= 9.2e18)
        return std::nullopt;
    // The range test above has to come first, because converting a double that does not fit qint64
    // is undefined; 9.2e18 lies just under the limit of about 9.22e18.
    return static_cast<qint64>(age);
}

double PlaylistEntry::playedFraction(const TimeRangeSet &set)
{
    // This may probe the file, which takes time; knownPlayedFraction does the same sum from the
    // remembered length alone. In both, a missing length or one of a millisecond or less gives 0
    // instead of a division by almost nothing.
    const double d = duration().value_or(0.0);
    if (d > 0.001)
        return set.coveredTime() / d;
    return 0.0;
}

double PlaylistEntry::knownPlayedFraction(const TimeRangeSet &set) const
{
    const double d = _cachedDuration.value_or(0.0);
    if (d > 0.001)
        return set.coveredTime() / d;
    return 0.0;
}

TimeRangeSet &PlaylistEntry::ensureCurrentTimeRangeSet()
{
    if (!_currentTimeRangeSet)
        _currentTimeRangeSet = std::make_shared<TimeRangeSet>();
    return *_currentTimeRangeSet;
}

TextNoteSet &PlaylistEntry::noteSet()
{
    if (!_noteSet)
        _noteSet = std::make_unique<TextNoteSet>(url());
    return *_noteSet;
}

void PlaylistEntry::beginRange(double time)
{
    TimeRangeSet &set = ensureCurrentTimeRangeSet();
    // A time inside a range already heard carries on that range; otherwise an empty one is added
    // at that time. Either way the index now names the range that record() extends next.
    const std::optional<std::size_t> containing = set.rangeIndexContaining(time);
    _cachedTimeRangeIndex = containing ? *containing : set.addRange(time, time, 0);
}

void PlaylistEntry::record(double time)
{
    // With no open range, or one that extendRange declines to stretch to this time, a range is
    // begun at the time instead.
    if (_cachedTimeRangeIndex && _currentTimeRangeSet
        && _currentTimeRangeSet->extendRange(*_cachedTimeRangeIndex, time))
        return;
    beginRange(time);
}

void PlaylistEntry::extendRangeStartingAt(double start, double time)
{
    if (!_currentTimeRangeSet)
        return;
    const std::vector<TimeRange> &ranges = _currentTimeRangeSet->ranges();
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        // An exact comparison, so the start has to be a value read from the set, not one worked
        // out again.
        if (ranges[index].start == start) {
            // Taken before the call, because the reference follows the live ranges: only a count
            // from before can show that two of them became one.
            const std::size_t count = ranges.size();
            _currentTimeRangeSet->extendRange(index, time);
            // The range after it was swallowed: the open range, if it lay beyond, moved down, and
            // is found again at the next record.
            if (ranges.size() < count && _cachedTimeRangeIndex && *_cachedTimeRangeIndex > index)
                _cachedTimeRangeIndex.reset();
            return;
        }
    }
}

Status PlaylistEntry::finishListening()
{
    return finishListening(ReferenceDate::now());
}

Status PlaylistEntry::finishListening(const ReferenceDate &now)
{
    TextNoteSet &notes = noteSet();
    Status notesSaved;
    // Notes are saved first and their status is the answer in every case, so a failure is reported
    // even when nothing was heard.
    if (notes.isAltered())
        notesSaved = notes.save();
    if (!_currentTimeRangeSet)
        return notesSaved;
    std::size_t h = 0;
    for (const TimeRange &range : _currentTimeRangeSet->ranges())
        h = _prevTimeRangeSet.addRange(range.start, range.end, h);
    // Exactly half is not enough: of 600 s, 300 heard give 0.5 and do not count, while 301 do. An
    // unknown length gives 0 and counts no play. The flag keeps a repeated call from adding a
    // second date for the same play.
    if (playedFraction(*_currentTimeRangeSet) > 0.5 && !_hasBeenCompleted) {
        _playedDates.append(now);
        _hasBeenCompleted = true;
        _playedSinceHistory = true;
    }
    return notesSaved;
}

void PlaylistEntry::startNewListening()
{
    // A new set rather than a cleared one: whoever shares the old pointer keeps the ranges of the
    // earlier listening.
    _currentTimeRangeSet = std::make_shared<TimeRangeSet>();
    _cachedTimeRangeIndex.reset();
}

void PlaylistEntry::restoreListening(TimeRangeSetPtr ranges, std::optional<QList<double>> zeros, bool counted)
{
    // Without ranges nothing is restored, the zeros and the counted flag included. With ranges but
    // no zeros, the present zeros stay.
    if (!ranges)
        return;
    _currentTimeRangeSet = std::move(ranges);
    _hasBeenCompleted = counted;
    // The index pointed into the set just replaced.
    _cachedTimeRangeIndex.reset();
    if (zeros)
        _zeros = std::move(*zeros);
}

void PlaylistEntry::addZero(double time)
{
    QList<double> kept;
    kept.reserve(_zeros.size() + 1);
    for (double zero : std::as_const(_zeros)) {
        // Zeros within 3 s of the new one give way to it, those at exactly 3 s included. Adding 13
        // to 10 and 20 drops 10 and leaves 13 and 20.
        if (std::fabs(zero - time) > zeroSpacingSeconds)
            kept.append(zero);
    }
    kept.append(time);
    std::sort(kept.begin(), kept.end());
    _zeros = std::move(kept);
}

bool PlaylistEntry::zeroReplaces(double time) const
{
    // Written as the exact opposite of the test in addZero, so that both agree about which zeros
    // give way, even at exactly 3 s or for a value that is not a number.
    return std::any_of(_zeros.cbegin(), _zeros.cend(),
                       [time](double zero) { return !(std::fabs(zero - time) > zeroSpacingSeconds); });
}

bool PlaylistEntry::removeZero(double time)
{
    // Matches the exact value, so the time has to be one taken from the list of zeros.
    const qsizetype index = _zeros.indexOf(time);
    if (index < 0)
        return false;
    _zeros.removeAt(index);
    return true;
}

void PlaylistEntry::clearCurrentTimes()
{
    // Empties the set in place, so everyone who shares it sees the ranges go, unlike with
    // startNewListening.
    ensureCurrentTimeRangeSet().clear();
}

void PlaylistEntry::mergeCurrentTimes(const TimeRangeSet &ranges)
{
    TimeRangeSet &set = ensureCurrentTimeRangeSet();
    std::optional<double> openEnd;
    // Merging can shift or join ranges, so the open one is remembered by its end and looked up
    // again afterwards. The size test covers an index that has outlived its range, as after
    // clearCurrentTimes.
    if (_cachedTimeRangeIndex && *_cachedTimeRangeIndex < set.ranges().size())
        openEnd = set.ranges()[*_cachedTimeRangeIndex].end;
    if (set.ranges().empty()) {
        set = ranges;
    } else {
        for (const TimeRange &range : ranges.ranges())
            set.addRange(range.start, range.end);
    }
    _cachedTimeRangeIndex = openEnd ? set.rangeIndexContaining(*openEnd) : std::nullopt;
}

void PlaylistEntry::clearZeros()
{
    _zeros.clear();
}

void PlaylistEntry::undoRecentPlay()
{
    undoRecentPlay(ReferenceDate::now());
}

void PlaylistEntry::undoRecentPlay(const ReferenceDate &now)
{
    if (recentPlay(now))
        _playedDates.removeLast();
}

std::optional<ReferenceDate> PlaylistEntry::recentPlay(const ReferenceDate &now) const
{
    const std::optional<qint64> age = ageSeconds(now);
    // The limit is 14400 s: a play 14399 s ago is recent, one 14400 s ago is not. undoRecentPlay
    // therefore leaves older plays alone.
    if (age && *age < recentPlaySeconds)
        return _playedDates.last();
    return std::nullopt;
}

void PlaylistEntry::setCheckmarked(bool value)
{
    _isCheckmarked = value;
    // Only checking resets the flag. Unchecking, as the playlist's history rule does, leaves it
    // set after a counted play.
    if (value)
        _playedSinceHistory = false;
}

void PlaylistEntry::attachDocument(const QUrl &url)
{
    _sideDocuments.append(SideDocument::attaching(url));
}

qsizetype PlaylistEntry::detachDocuments(const QUrl &url)
{
    // attachDocument does not look for duplicates, so one URL may be attached several times; they
    // all go together, and the answer is how many there were.
    return _sideDocuments.removeIf([&url](const SideDocument &document) { return document.url == url; });
}

} // namespace listra
