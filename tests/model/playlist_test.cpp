/*
 * Exercises Playlist on small lists of made-up paths: filtering, age text, adding and moving,
 * lookup by URL, sorting, the history rule and the sum of checked durations. Entries are shared
 * pointers, so a test can change one directly and then see whether the playlist's filtered list
 * and URL index follow. Results are mostly compared as lists of file names in order.
 */
#include "model/playlist.h"

#include <gtest/gtest.h>

#include <functional>

using namespace listra;

namespace {

PlaylistEntryPtr entry(const QString &path)
{
    auto e = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
    // The paths lead to no real recording, so the length is given here; 100 seconds also makes
    // seconds heard equal to percent.
    e->setCachedDuration(100);
    return e;
}

QStringList titles(const QList<PlaylistEntryPtr> &items)
{
    QStringList out;
    for (const PlaylistEntryPtr &e : items)
        out << e->url().fileName();
    return out;
}

Playlist playlistOf(const QStringList &names)
{
    Playlist p;
    QList<PlaylistEntryPtr> items;
    for (const QString &name : names)
        items << entry(QStringLiteral("/m/") + name);
    p.setItems(items);
    return p;
}

TEST(Playlist, FilterMatchesTheTitleWhateverItsCaseAndAccents)
{
    Playlist p = playlistOf({"Lesson 12.mp3", "Lessons.txt", "a.mp3", "a.mp3.wav", "Other.mp3", "Estación.mp3"});
    // Without a filter text the very same list object comes back, not a copy, hence the comparison
    // of addresses.
    EXPECT_EQ(&p.filteredItems(), &p.items());
    p.setFilterText("LESSON");
    EXPECT_EQ(titles(p.filteredItems()), QStringList({"Lesson 12.mp3", "Lessons.txt"}));
    p.setFilterText("estacion");
    EXPECT_EQ(titles(p.filteredItems()), QStringList({"Estación.mp3"}));
    // The filter sees the title without its last extension: "a.mp3.wav" counts as "a.mp3" and
    // matches, while "a.mp3" counts as "a" and does not.
    p.setFilterText("mp3");
    EXPECT_EQ(titles(p.filteredItems()), QStringList({"a.mp3.wav"}));

    // The cached list follows changes of the entries and of their files.
    p.mutableItems().append(entry("/m/x.mp3.flac"));
    EXPECT_EQ(titles(p.filteredItems()), QStringList({"a.mp3.wav", "x.mp3.flac"}));
    // The first entry, so far "Lesson 12.mp3", is renamed behind the playlist's back. It now
    // matches and comes first, since filtering keeps the list order.
    p.items()[0]->setUrl(QUrl::fromLocalFile("/m/b.mp3.ogg"));
    EXPECT_EQ(titles(p.filteredItems()), QStringList({"b.mp3.ogg", "a.mp3.wav", "x.mp3.flac"}));
}

TEST(Playlist, AgeTextRoundsToWholeUnitsInSinglePrecision)
{
    Playlist p;
    auto e = entry("/m/a.mp3");
    const ReferenceDate now{10'000'000};
    // An entry that was never played has no age, so the text is empty rather than "0".
    EXPECT_EQ(p.ageText(*e, now), "");
    // The age is divided by the unit and rounded: 3 days 12 hours is 3.5 and gives 4, 10 days is
    // 1.43 weeks and gives 1. The month is longer than 30 days, because 45 days would then be 1.5
    // and round to 2.
    struct Case {
        std::optional<AgeUnits> units;
        double ageSeconds;
        const char *text;
    } cases[] = {
        {AgeUnits::days, 3 * 86400 + 11 * 3600, "3"},
        {AgeUnits::days, 3 * 86400 + 12 * 3600, "4"},
        {AgeUnits::hours, 29 * 60, "0"},
        {AgeUnits::hours, 31 * 60, "1"},
        {std::nullopt, 10 * 86400, "1"}, // weeks when unset
        {AgeUnits::weeks, 11 * 86400, "2"},
        {AgeUnits::months, 45 * 86400, "1"},
        {AgeUnits::months, 46 * 86400, "2"},
    };
    for (const Case &c : cases) {
        p.setOwnAgeUnits(c.units);
        e->setPlayedDates({ReferenceDate{now.secondsSince2001 - c.ageSeconds}});
        EXPECT_EQ(p.ageText(*e, now), c.text) << c.ageSeconds;
    }
}

TEST(Playlist, AddMovesAnExistingEntryAndKeepsItsRecord)
{
    Playlist p = playlistOf({"A.mp3", "B.mp3", "C.mp3"});
    const PlaylistEntryPtr a = p.items()[0];
    a->setPlayedDates({ReferenceDate{5}});
    p.add(a->url());
    EXPECT_EQ(titles(p.items()), QStringList({"B.mp3", "C.mp3", "A.mp3"}));
    // The pointer is compared, not just the name: the entry has moved and was not made anew, so
    // its played dates stay with it.
    EXPECT_EQ(p.items()[2], a);
    EXPECT_TRUE(p.isDirty());

    p.add(a->url(), p.items()[0].get());
    EXPECT_EQ(titles(p.items()), QStringList({"A.mp3", "B.mp3", "C.mp3"}));
    p.add(a->url(), a.get()); // in front of itself: to the end
    EXPECT_EQ(titles(p.items()), QStringList({"B.mp3", "C.mp3", "A.mp3"}));

    p.setDirty(false);
    // Neither on disk nor in the list, so it is refused and the list stays unmodified. The entries
    // under /m don't exist on disk either, but re-adding one only moves it.
    p.add(QUrl::fromLocalFile("/nonexistent/file.mp3"));
    EXPECT_EQ(p.items().size(), 3);
    EXPECT_FALSE(p.isDirty());
}

// The lookup by URL is indexed; after every kind of change it must answer what a walk through
// the list answers: the first entry with the URL.
TEST(Playlist, UrlLookupFollowsEveryChangeOfTheList)
{
    Playlist p = playlistOf({"A.mp3", "B.mp3", "C.mp3"});
    const auto url = [](const char *name) { return QUrl::fromLocalFile(QStringLiteral("/m/") + name); };
    const auto probed = [](const char *name) { return entry(QStringLiteral("/m/") + name); };
    const PlaylistEntryPtr duplicateOfB = probed("B.mp3");
    struct Step {
        const char *what;
        std::function<void()> change;
    };
    // The steps build on each other: each one works on the list the previous one left, and the
    // indexes inside them count on that order.
    const QList<Step> steps{
        {"a new entry", [&] { p.addEntry(url("D.mp3"), probed("D.mp3")); }},
        {"a move in front of another", [&] { p.addEntry(url("D.mp3"), nullptr, p.items()[0].get()); }},
        {"an entry added before itself", [&] { p.addEntry(url("A.mp3"), probed("A.mp3"), p.items()[1].get()); }},
        {"a sort", [&] { p.sortByTitle(); }},
        {"a file moved", [&] { p.items()[1]->setUrl(url("E.mp3")); }},
        {"a removal from outside", [&] { p.mutableItems().removeAt(0); }},
        {"two entries with one URL", [&] { p.mutableItems().append(duplicateOfB); }},
        {"the first of them moved", [&] { p.addEntry(url("B.mp3"), nullptr); }},
        {"rows dragged", [&] { p.moveRows({0}, 3); }},
        {"a new list", [&] { p.setItems({probed("F.mp3"), probed("A.mp3")}); }},
        {"an entry with a taken URL", [&] { p.addEntry(url("G.mp3"), probed("F.mp3")); }},
        {"cleared", [&] { p.clear(); }},
    };
    for (const Step &step : steps) {
        step.change();
        // Every name is looked up after each step, including those not in the list at that point,
        // for which the answer must be -1.
        for (const char *name : {"A.mp3", "B.mp3", "C.mp3", "D.mp3", "E.mp3", "F.mp3", "G.mp3"}) {
            qsizetype walked = -1;
            // Stops at the first match, which makes this plain walk the reference for the indexed
            // lookup.
            for (qsizetype i = 0; i < p.items().size() && walked < 0; ++i)
                walked = p.items()[i]->url() == url(name) ? i : -1;
            EXPECT_EQ(p.indexOfUrl(url(name)), walked) << "after " << step.what << ": " << name;
        }
    }
}

TEST(Playlist, MoveRowsAndSorts)
{
    Playlist p = playlistOf({"A", "B", "C", "D"});
    // The target is a position in the list before the move: 3 means in front of D, so A and B land
    // between C and D.
    p.moveRows({0, 1}, 3);
    EXPECT_EQ(titles(p.items()), QStringList({"C", "A", "B", "D"}));
    p = playlistOf({"A", "B", "C", "D"});
    p.moveRows({3}, 0);
    EXPECT_EQ(titles(p.items()), QStringList({"D", "A", "B", "C"}));

    // The last two tell code points from UTF-16 units: the emoji starts with the surrogate D83D,
    // which is below FF21, yet its code point 1F600 is above.
    p = playlistOf({"b", "B", "a", "\U0001F600", "\uFF21"});
    p.sortByTitle(); // code point order: upper case first, astral characters last
    EXPECT_EQ(titles(p.items()), QStringList({"B", "a", "b", "\uFF21", "\U0001F600"}));

    p = playlistOf({"A", "B", "C", "D"});
    const ReferenceDate now{1'000'000};
    p.items()[0]->setPlayedDates({ReferenceDate{now.secondsSince2001 - 2 * 86400}});
    p.items()[2]->setPlayedDates({ReferenceDate{now.secondsSince2001 - 5 * 86400}});
    // Never played entries come first in their old order, then the longest unplayed: C at five
    // days before A at two.
    p.sortByAge(now);
    EXPECT_EQ(titles(p.items()), QStringList({"B", "D", "C", "A"}));

    p = playlistOf({"A", "B", "C", "D"});
    p.items()[0]->setCheckmarked(true);
    p.items()[2]->setCheckmarked(true);
    p.sortCheckedFirst();
    EXPECT_EQ(titles(p.items()), QStringList({"A", "C", "B", "D"}));

    // By length, shortest first; a length not measured yet goes after every known one.
    p = playlistOf({"A", "B", "C", "D", "E"});
    // A and D tie at 300 seconds and keep their order. C is left out here and loses its default
    // 100 seconds below.
    for (const auto &[index, seconds] : {std::pair{0, 300.0}, {1, 45.5}, {3, 300.0}, {4, 0.5}})
        p.items()[index]->setCachedDuration(seconds);
    p.items()[2]->setCachedDuration(std::nullopt);
    p.sortByDuration();
    EXPECT_EQ(titles(p.items()), QStringList({"E", "B", "A", "D", "C"}));

    // By the share heard in this listening, least first; never heard and not measured count 0.
    p = playlistOf({"A", "B", "C", "D", "E"});
    const auto heard = [&](int index, double seconds) {
        p.items()[index]->ensureCurrentTimeRangeSet().addRange(0, seconds);
    };
    heard(0, 50); // half of 100 s
    heard(1, 90);
    heard(2, 10);
    // Without a length, the 40 seconds heard below give no share, so D counts as 0. It ties with
    // the unheard E and stays in front of it.
    p.items()[3]->setCachedDuration(std::nullopt);
    heard(3, 40);
    p.sortByPlayed();
    EXPECT_EQ(titles(p.items()), QStringList({"D", "E", "C", "A", "B"}));
    EXPECT_TRUE(p.isDirty());
}

TEST(Playlist, HistoryRuleNeedsTheOptionAndACompletedEntry)
{
    Playlist p = playlistOf({"A", "B"});
    for (const PlaylistEntryPtr &e : p.items())
        e->setCheckmarked(true);
    // More than half of it heard: completed in this reading of the session.
    p.items()[0]->beginRange(0);
    p.items()[0]->record(60);
    EXPECT_TRUE(p.items()[0]->finishListening(ReferenceDate{0}).ok());
    // Asserted first, because the refusals below prove something about the option only if the
    // entry is really completed.
    ASSERT_TRUE(p.items()[0]->hasBeenCompleted());
    // An option that was never set refuses the move just as an explicit false does.
    EXPECT_FALSE(p.moveToHistoryIfCompleted(0));
    p.setAutomaticallyMoveToHistory(false);
    EXPECT_FALSE(p.moveToHistoryIfCompleted(0));
    p.setAutomaticallyMoveToHistory(true);
    EXPECT_FALSE(p.moveToHistoryIfCompleted(1));
    // An index past the end is answered with false.
    EXPECT_FALSE(p.moveToHistoryIfCompleted(7));
    EXPECT_TRUE(p.moveToHistoryIfCompleted(0));
    // The move takes away the checkmark, while the entry keeps its place in the list.
    EXPECT_FALSE(p.items()[0]->isCheckmarked());
    EXPECT_TRUE(p.items()[1]->isCheckmarked());
}

TEST(Playlist, CheckmarkedDurationSumsTheWholeList)
{
    Playlist p = playlistOf({"A", "B", "C"});
    p.items()[0]->setCheckmarked(true);
    p.items()[2]->setCheckmarked(true);
    p.items()[2]->forgetDuration(); // unknown and unopenable: adds nothing
    // Hides both checked entries, yet A still contributes its 100 seconds: the sum runs over all
    // items, not the filtered ones.
    p.setFilterText("B");
    EXPECT_DOUBLE_EQ(p.checkmarkedDuration(), 100.0);
}

} // namespace
