/*
 * Exercises a playlist entry's own state without a player: the title and directory derived from
 * its path, the time ranges heard, the zeros, the played dates, the duration and the history
 * flags. Most cases build an entry for a path that need not exist and hand it a duration, so only
 * the duration test depends on a real audio file. Listening runs from beginRange through record to
 * finishListening, which folds the current ranges into the earlier ones and may add a played date.
 * The current range set and the index of the range being extended belong together, so several
 * cases swap or rewind one and check the other.
 */
#include "model/playlistentry.h"
#include "model/preferences.h"
#include "model/textnoteset.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// The default of 100 seconds lets a position be read as a percentage of the file. Passing
// std::nullopt instead leaves the entry without a stored duration, so that it has to measure the
// file when asked.
PlaylistEntryPtr entryAt(const QString &path, std::optional<double> duration = 100.0)
{
    auto entry = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
    entry->setCachedDuration(duration);
    return entry;
}

ReferenceDate at(double seconds) { return {seconds}; }

TEST(PlaylistEntry, TitleAndDirectory)
{
    // One extension is removed, once: "a.mp3.mp3" keeps its inner ".mp3".
    EXPECT_EQ(entryAt("/a/a.mp3.mp3")->title(), "a.mp3");
    // The comparison is case-sensitive, so ".MP3" stays in the title.
    EXPECT_EQ(entryAt("/a/Lesson 3.MP3")->title(), "Lesson 3.MP3");
    EXPECT_EQ(entryAt("/a/x.mp3 ")->title(), "x.mp3 ");
    // Every format's extension goes, not only MP3's; other endings stay.
    EXPECT_EQ(entryAt("/a/lecture.wma")->title(), "lecture");
    EXPECT_EQ(entryAt("/a/Étude.flac")->title(), "Étude");
    EXPECT_EQ(entryAt("/a/Book 2.m4b")->title(), "Book 2");
    EXPECT_EQ(entryAt("/a/notes.txt")->title(), "notes.txt");
    EXPECT_EQ(entryAt("/a/v1.2")->title(), "v1.2");
    // A name that is nothing but an extension is kept whole, as the title would otherwise be
    // empty.
    EXPECT_EQ(entryAt("/a/.ogg")->title(), ".ogg");

    const auto entry = entryAt("/x/y/z.mp3");
    // The prefix gets a slash before it is looked for, so "/x" removes "/x/" from "/x/y/" and
    // leaves "y/".
    EXPECT_EQ(entry->directory("/x"), "y/");
    EXPECT_EQ(entry->directory("/x/"), "/x/y/"); // the text searched for becomes /x//
    EXPECT_EQ(entry->directory(""), "/x/y/"); // no prefix: the whole path, from its leading slash
    EXPECT_EQ(entry->directory("/elsewhere"), "/x/y/");
}

TEST(PlaylistEntry, RecordExtendsCachedRangeOrStartsANewOne)
{
    auto entry = entryAt("/a/b.mp3");
    for (double t : {10.0, 10.1, 10.2})
        entry->record(t);
    EXPECT_EQ(entry->currentTimeRangeSet()->ranges(), (std::vector<TimeRange>{{10.0, 10.2}}));
    // 5.0 lies before the start of the cached range, which can only grow forwards. A new range is
    // put in at its sorted place, index 0, and the cached index moves there with it.
    entry->record(5.0);
    EXPECT_EQ(entry->cachedTimeRangeIndex(), 0u);
    entry->record(5.1);
    EXPECT_EQ(entry->currentTimeRangeSet()->ranges(), (std::vector<TimeRange>{{5.0, 5.1}, {10.0, 10.2}}));

    // A time beyond the cached range's end always extends that range, absorbing the next.
    entry->record(10.1);
    // The cached range was {5.0, 5.1}. Extending it to 10.1 runs into {10.0, 10.2}, and the two
    // become one that keeps the later end, 10.2.
    EXPECT_EQ(entry->currentTimeRangeSet()->ranges(), (std::vector<TimeRange>{{5.0, 10.2}}));

    auto other = entryAt("/a/c.mp3");
    other->setCurrentTimeRangeSet(std::make_shared<TimeRangeSet>(std::vector<TimeRange>{{5.0, 5.1}, {10.0, 10.2}}));
    // 10.1 falls inside the second range, so that range is taken up again instead of a new one
    // being started.
    other->beginRange(10.1);
    ASSERT_EQ(other->cachedTimeRangeIndex(), 1u);
    // Going back to 5.05 lands in a range that already exists: the ranges stay as they are and
    // only the cached index changes, from 1 to 0.
    other->record(5.05);
    EXPECT_EQ(other->currentTimeRangeSet()->ranges(), (std::vector<TimeRange>{{5.0, 5.1}, {10.0, 10.2}}));
    EXPECT_EQ(other->cachedTimeRangeIndex(), 0u);
}

// The state file hands back the current listening; recording must go on in that set, not
// extend a range of the set it replaced through an index cached for the old one.
TEST(PlaylistEntry, RestoredListeningGoesOnInTheRestoredSet)
{
    auto entry = entryAt("/a/b.mp3");
    entry->setZeros({4.0});
    entry->beginRange(0.5);
    const TimeRangeSetPtr own = entry->currentTimeRangeSet();

    // Null ranges make the whole call do nothing, so the zeros passed along with them are ignored
    // too.
    entry->restoreListening(nullptr, QList<double>{1.0});
    EXPECT_EQ(entry->currentTimeRangeSet(), own) << "without ranges nothing is restored";
    EXPECT_EQ(entry->zeros(), QList<double>{4.0});

    const auto restored = std::make_shared<TimeRangeSet>(std::vector<TimeRange>{{0, 1}, {10, 20}});
    // Zeros left out are not the same as an empty list: the entry keeps those it has.
    entry->restoreListening(restored, std::nullopt);
    EXPECT_EQ(entry->currentTimeRangeSet(), restored);
    EXPECT_EQ(entry->zeros(), QList<double>{4.0});
    // beginRange had cached an index for the old set. Used on the restored one, index 0 would
    // stretch {0, 1} to 30 and swallow {10, 20}; the expected result is a separate {30, 30}.
    entry->record(30);
    EXPECT_EQ(restored->ranges(), (std::vector<TimeRange>{{0, 1}, {10, 20}, {30, 30}}));

    entry->restoreListening(std::make_shared<TimeRangeSet>(), QList<double>{2.0, 7.0});
    EXPECT_EQ(entry->zeros(), (QList<double>{2.0, 7.0}));
}

TEST(PlaylistEntry, FinishListeningFoldsAndCountsAPlayOnceAboveHalf)
{
    QTemporaryDir dir; // the notes set is asked for; keep its file out of the way
    struct Case {
        double played;
        int dates;
    } cases[] = {{51, 1}, {50, 0}};
    for (const Case &c : cases) {
        auto entry = entryAt(dir.filePath("a.mp3"));
        // Earlier listening must survive the fold but not count towards the half: with 50 seconds
        // played now, these 5 would make 55 of 100 and wrongly give a date.
        entry->setPrevTimeRangeSet(TimeRangeSet({{90, 95}}));
        entry->beginRange(0);
        entry->record(c.played);
        EXPECT_TRUE(entry->finishListening(at(1000)).ok());
        // The second call has no new listening to count, so neither the dates nor the folded
        // ranges may change.
        EXPECT_TRUE(entry->finishListening(at(2000)).ok());
        EXPECT_EQ(entry->playedDates().size(), c.dates) << c.played;
        EXPECT_EQ(entry->hasBeenCompleted(), c.dates == 1);
        EXPECT_EQ(entry->playedSinceHistory(), c.dates == 1);
        EXPECT_EQ(entry->prevTimeRangeSet().ranges(), (std::vector<TimeRange>{{0, c.played}, {90, 95}}));
    }
}

TEST(PlaylistEntry, ZerosReplaceNeighboursWithinThreeSeconds)
{
    struct Case {
        QList<double> zeros;
        QList<double> expected;
    } cases[] = {
        {{5, 8, 12, 20}, {5, 10, 20}},
        {{7, 13}, {10}},
        {{6.9, 13.1}, {6.9, 10, 13.1}},
        {{}, {10}},
    };
    for (const Case &c : cases) {
        auto entry = entryAt("/a/b.mp3");
        entry->setZeros(c.zeros);
        // A zero at a distance of exactly 3 is replaced: 7 and 13 give way to 10, while 6.9 and
        // 13.1, at 3.1, stay. The list remains sorted.
        entry->addZero(10);
        EXPECT_EQ(entry->zeros(), c.expected);
    }
}

TEST(PlaylistEntry, UndoRecentPlayOnlyWithinFourHours)
{
    auto entry = entryAt("/a/b.mp3");
    entry->setPlayedDates({at(0), at(100000)});
    // The limit is 4 * 3600 = 14400 seconds. A play 18000 seconds old is kept, one 3600 seconds
    // old is removed, and only the last date is ever looked at here.
    entry->undoRecentPlay(at(100000 + 5 * 3600));
    EXPECT_EQ(entry->playedDates().size(), 2);
    entry->undoRecentPlay(at(100000 + 3600));
    EXPECT_EQ(entry->playedDates(), (QList<ReferenceDate>{at(0)}));
    entry->setPlayedDates({});
    entry->undoRecentPlay(at(0));
    EXPECT_TRUE(entry->playedDates().isEmpty());
}

TEST(PlaylistEntry, APlayedDateThatGivesNoAgeCountsAsNeverPlayed)
{
    // What a damaged or hostile session file can hold as the last played date.
    const double now = 800'000'000;
    // Neither NaN nor the infinities have a whole number of seconds, and 1e300 is finite but far
    // outside qint64, so converting the difference without a range check would be undefined.
    const double dates[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    auto entry = entryAt("/a/b.mp3");
    for (double date : dates) {
        entry->setPlayedDates({at(0), at(date)});
        EXPECT_FALSE(entry->ageSeconds(at(now))) << date;
        // Without an age a play cannot be recent, so undo leaves both dates in place.
        entry->undoRecentPlay(at(now));
        EXPECT_EQ(entry->playedDates().size(), 2) << date;
    }
    entry->setPlayedDates({at(now - 90.5)});
    // Ages are whole seconds with the fraction dropped: 90.5 gives 90.
    EXPECT_EQ(entry->ageSeconds(at(now)), std::optional<qint64>(90));
}

TEST(PlaylistEntry, DurationComesFromTheFileOnceAndSurvivesItsLoss)
{
    QTemporaryDir dir;
    const QString path = test::makeTone(dir.filePath("tone.wav"), 2.0);
    ASSERT_FALSE(path.isEmpty());
    PlaylistEntryPtr created = PlaylistEntry::create(QUrl::fromLocalFile(path));
    ASSERT_TRUE(created);
    EXPECT_NEAR(*created->cachedDuration(), 2.0, 0.001);

    // create gives null when the file cannot be measured, unlike the constructor used by entryAt.
    EXPECT_FALSE(PlaylistEntry::create(QUrl::fromLocalFile(dir.filePath("missing.mp3"))));

    // A stored duration is kept when the file is gone; without one the entry knows nothing.
    QFile::remove(path);
    EXPECT_NEAR(created->duration().value_or(0), 2.0, 0.001);
    auto unknown = entryAt(path, std::nullopt);
    EXPECT_FALSE(unknown->duration().has_value());
    // With no duration there is nothing to divide by, and the fraction is 0.
    EXPECT_EQ(unknown->playedFraction(unknown->ensureCurrentTimeRangeSet()), 0.0);

    // A failed measurement is not repeated on every ask; forgetDuration measures again.
    ASSERT_FALSE(test::makeTone(path, 1.0).isEmpty());
    EXPECT_FALSE(unknown->duration().has_value());
    // A readable file now lies at the same path, yet the remembered failure still answers until it
    // is dropped here.
    unknown->forgetDuration();
    EXPECT_NEAR(unknown->duration().value_or(0), 1.0, 0.001);
}

TEST(PlaylistEntry, CheckmarkClearsPlayedSinceHistory)
{
    auto entry = entryAt("/a/b.mp3");
    entry->setPlayedSinceHistory(true);
    // Only setting the mark clears the flag; taking the mark away leaves it alone.
    entry->setCheckmarked(false);
    EXPECT_TRUE(entry->playedSinceHistory());
    entry->setCheckmarked(true);
    EXPECT_FALSE(entry->playedSinceHistory());
    EXPECT_TRUE(entry->isCheckmarked());
}

} // namespace
