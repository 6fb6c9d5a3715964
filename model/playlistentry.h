#pragma once

#include "common/result.h"
#include "media/trackdetails.h"
#include "model/referencedate.h"
#include "model/sidedocument.h"
#include "model/timerangeset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace listra {

class TextNoteSet;

// One audio file of a session with its listening record. A reference type: the playlist, the
// table, the player and the saved state share one object (PlaylistEntryPtr). Equality of entries
// compares the file URL only; identity is the object.
class PlaylistEntry final {
public:
    // Fails (nullptr) when the file cannot be opened as audio; the duration is learnt then.
    static std::shared_ptr<PlaylistEntry> create(const QUrl &url);
    // The same, saying why the file is not audio: "PATH: a playlist, not audio".
    static Result<std::shared_ptr<PlaylistEntry>> probe(const QUrl &url);
    // An entry decoded from a session file: the file is not opened.
    explicit PlaylistEntry(const QUrl &url);
    // The same from a stored absolute URL text, parsed when first asked for: parsing a URL
    // costs more than decoding everything else of an entry, and a session may hold thousands.
    static std::shared_ptr<PlaylistEntry> withStoredUrlText(QString urlText);
    ~PlaylistEntry();
    PlaylistEntry(const PlaylistEntry &) = delete;
    PlaylistEntry &operator=(const PlaylistEntry &) = delete;

    // The file. Moving the file replaces it; the bookmark, cached duration and notes set stay.
    [[nodiscard]] const QUrl &url() const
    {
        if (!_url)
            _url = QUrl(_urlText);
        return *_url;
    }
    void setUrl(const QUrl &url);
    // The URL as text for storing: the text it was read from when it has not changed since.
    [[nodiscard]] QString urlText() const;

    // The listening record, as stored in the session file.
    [[nodiscard]] const TimeRangeSetPtr &currentTimeRangeSet() const { return _currentTimeRangeSet; } // may be null
    [[nodiscard]] const TimeRangeSet &prevTimeRangeSet() const { return _prevTimeRangeSet; } // all earlier listenings
    [[nodiscard]] const QList<double> &zeros() const { return _zeros; } // ascending
    [[nodiscard]] const QList<ReferenceDate> &playedDates() const { return _playedDates; } // oldest first
    [[nodiscard]] const std::optional<QByteArray> &storedBookmark() const { return _storedBookmark; }
    [[nodiscard]] const std::optional<double> &cachedDuration() const { return _cachedDuration; }
    [[nodiscard]] const QList<SideDocument> &sideDocuments() const { return _sideDocuments; }
    [[nodiscard]] bool isCheckmarked() const { return _isCheckmarked; }
    [[nodiscard]] bool inHistory() const { return _inHistory; } // carried through the session file unchanged
    [[nodiscard]] bool playedSinceHistory() const { return _playedSinceHistory; }
    // Not stored: counted as a play in this reading of the session, and the range of the
    // current listening that the play position is extending.
    [[nodiscard]] bool hasBeenCompleted() const { return _hasBeenCompleted; }
    [[nodiscard]] std::optional<std::size_t> cachedTimeRangeIndex() const { return _cachedTimeRangeIndex; }

    // The stored values as the stored forms give them, without the rules of the operations below.
    void setCurrentTimeRangeSet(TimeRangeSetPtr set) { _currentTimeRangeSet = std::move(set); }
    void setPrevTimeRangeSet(TimeRangeSet set) { _prevTimeRangeSet = std::move(set); }
    void setZeros(QList<double> zeros) { _zeros = std::move(zeros); }
    void setPlayedDates(QList<ReferenceDate> dates) { _playedDates = std::move(dates); }
    void setStoredBookmark(std::optional<QByteArray> bookmark) { _storedBookmark = std::move(bookmark); }
    void setCachedDuration(std::optional<double> seconds) { _cachedDuration = seconds; }
    void setSideDocuments(QList<SideDocument> documents) { _sideDocuments = std::move(documents); }
    void setInHistory(bool value) { _inHistory = value; }
    void setPlayedSinceHistory(bool value) { _playedSinceHistory = value; }

    // Derived values.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString directory() const;             // with the directory prefix in force
    [[nodiscard]] QString directory(const QString &prefix) const;
    [[nodiscard]] std::optional<double> duration();     // opens the file once when not cached
    // The duration when it is known, without opening the file: what displays that must not wait
    // use while it is measured in the background.
    [[nodiscard]] std::optional<double> knownDuration() const { return _cachedDuration; }
    // Neither known nor found unmeasurable yet.
    [[nodiscard]] bool durationNeedsMeasuring() const { return !_cachedDuration && !_durationUnknown; }
    // The result of a measurement made elsewhere: the duration, or none when the file could
    // not be measured (it is then not measured again until forgetDuration()).
    void setMeasuredDuration(std::optional<double> seconds);
    // Makes the next duration() measure the file again, also after a failed measurement.
    void forgetDuration();
    // Whole seconds since the last played date; none when never played, or when that date
    // (read from a file) gives no number of seconds.
    [[nodiscard]] std::optional<qint64> ageSeconds() const;
    [[nodiscard]] std::optional<qint64> ageSeconds(const ReferenceDate &now) const;
    [[nodiscard]] double playedFraction(const TimeRangeSet &set);
    // The same over the known duration only (0 while it is not known).
    [[nodiscard]] double knownPlayedFraction(const TimeRangeSet &set) const;
    TimeRangeSet &ensureCurrentTimeRangeSet();

    // The notes of the file, read from its notes file the first time they are asked for.
    TextNoteSet &noteSet();
    [[nodiscard]] bool hasNoteSet() const { return _noteSet != nullptr; }

    // Recording of the play position.
    void beginRange(double time);
    void record(double time);
    // Lengthens the current listening's range that starts at `start` to `time` (a stop heard of
    // late, after the position had moved on); nothing when there is no such range.
    void extendRangeStartingAt(double start, double time);
    // Answers why altered notes could not be written (they stay altered and are tried again).
    Status finishListening();
    Status finishListening(const ReferenceDate &now);
    // Every reading of a session starts a new, empty listening.
    void startNewListening();
    // The current listening and zeros kept in the state file; nothing changes without ranges. A
    // listening counted as a play already is not counted again when it is finished.
    void restoreListening(TimeRangeSetPtr ranges, std::optional<QList<double>> zeros, bool counted = false);

    // Marks and record editing.
    void addZero(double time);
    // Whether a zero at the time would take the place of zeros near it.
    [[nodiscard]] bool zeroReplaces(double time) const;
    // Removes the first zero exactly at the time; false when there is none.
    bool removeZero(double time);
    void clearCurrentTimes();
    // Gives the current listening back stretches taken from it: exactly these when nothing was
    // heard since, else joined with what was. The range being extended stays the open one.
    void mergeCurrentTimes(const TimeRangeSet &ranges);
    void clearZeros();
    void undoRecentPlay();
    void undoRecentPlay(const ReferenceDate &now);
    // The played date undoRecentPlay takes back: the last one, when it is less than four hours
    // old.
    [[nodiscard]] std::optional<ReferenceDate> recentPlay(const ReferenceDate &now) const;
    void setCheckmarked(bool value);

    // Documents: one more for the file (the same file may be attached twice), tagged with its
    // extension; detaching takes every document of the file and says how many there were.
    void attachDocument(const QUrl &url);
    qsizetype detachDocuments(const QUrl &url);

    // The file's tags, once read (never stored in the session): none until then. Reading them
    // is left to whoever shows them.
    [[nodiscard]] const std::optional<media::TrackTags> &tags() const { return _tags; }
    void setTags(media::TrackTags tags) { _tags = std::move(tags); }
    // The heading's text: the tag title, else the title of the file's name.
    [[nodiscard]] QString displayTitle() const;

    // Bumped on every change of any entry's URL, so caches keyed on names can tell.
    [[nodiscard]] static quint64 urlChangeCount();

    friend bool operator==(const PlaylistEntry &a, const PlaylistEntry &b) { return a.url() == b.url(); }

private:
    PlaylistEntry() = default;

    mutable std::optional<QUrl> _url;
    TimeRangeSetPtr _currentTimeRangeSet;
    TimeRangeSet _prevTimeRangeSet;
    QList<double> _zeros;
    bool _hasBeenCompleted = false;
    QList<ReferenceDate> _playedDates;
    std::optional<QByteArray> _storedBookmark;
    std::optional<double> _cachedDuration;
    std::optional<std::size_t> _cachedTimeRangeIndex;
    QList<SideDocument> _sideDocuments;
    bool _isCheckmarked = false;
    bool _inHistory = false;
    bool _playedSinceHistory = false;
    QString _urlText; // the stored text of _url while it is unchanged
    // The file could not be measured: displays ask for the duration ten times a second, and a
    // file that is not audio must not be opened that often.
    bool _durationUnknown = false;
    std::unique_ptr<TextNoteSet> _noteSet;
    std::optional<media::TrackTags> _tags;
};

using PlaylistEntryPtr = std::shared_ptr<PlaylistEntry>;

// The name of the file without its extension when that is one of the audio formats' (exact,
// case-sensitive: "Lesson.flac" is "Lesson", "Lesson.FLAC" stays whole), as titles show it.
QString titleForFileName(const QString &fileName);

} // namespace listra
