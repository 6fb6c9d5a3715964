/*
 * Checks the session file and the application state file from both sides, using Python's plistlib
 * as an independent reader and writer. A script writes one set of session variants for the whole
 * suite; the tests load them through Playlist::load and compare values, or the key path named in
 * the error. The opposite direction saves a changed playlist, has a second script describe the
 * result as JSON, and then loads it again. The last tests need no Python: they cover a failed save
 * and the life of the state file, from written to removed to damaged.
 */
#include "model/appstate.h"
#include "model/fileio.h"
#include "model/playlist.h"
#include "model/sessioncodec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// The path is built on the source directory fixed at compile time, so the tests can be started
// from any working directory.
QString pythonScript(const char *name)
{
    return QStringLiteral(LISTRA_SOURCE_DIR "/tests/model/python/") + QLatin1String(name);
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A script
// that fails therefore marks the test as failed, but its output is still returned.
QByteArray runPython(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A session with the variants written by plistlib, made once for all tests.
class SessionFiles : public ::testing::Test {
protected:
    // The test framework calls this once before the first test of the suite. The directory is
    // shared, so a test must not change a variant another one reads; the writing test uses a file
    // name of its own.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        runPython({pythonScript("session_variants.py"), dir->path()});
    }
    // Deleting the QTemporaryDir also removes the directory with all the variants in it.
    static void TearDownTestSuite() { delete dir; }
    static QString file(const QString &name) { return dir->filePath(name + QStringLiteral(".listra")); }
    static inline QTemporaryDir *dir = nullptr;
};

TEST_F(SessionFiles, ReadsEveryKeyWrittenByPlistlib)
{
    Result<PlaylistPtr> loaded = Playlist::load(file("full"));
    ASSERT_TRUE(loaded) << loaded.errorMessage().toStdString();
    const Playlist &p = **loaded;
    ASSERT_EQ(p.items().size(), 2);
    EXPECT_EQ(p.currentItem(), 1);
    // The index is kept as stored, with no range check, although a list of two has no entry -7.
    EXPECT_EQ(p.currentEntryIndex(), -7);
    EXPECT_EQ(p.currentTime(), 12.75);
    EXPECT_EQ(p.ownAgeUnits(), AgeUnits::days);
    EXPECT_EQ(p.automaticallyMoveToHistory(), true);
    EXPECT_EQ(p.ownDirectoryPrefix(), QStringLiteral("/home/u"));

    const PlaylistEntry &e = *p.items()[0];
    EXPECT_EQ(e.url().toLocalFile(), QString::fromUtf8("/home/u/Français/Léçon 1.mp3")); // base resolved
    EXPECT_EQ(e.prevTimeRangeSet().ranges(), (std::vector<TimeRange>{{1.5, 2.25}, {3, 4}}));
    // Reading a session starts a new listening.
    ASSERT_TRUE(e.currentTimeRangeSet());
    EXPECT_TRUE(e.currentTimeRangeSet()->ranges().empty());
    EXPECT_EQ(e.zeros(), (QList<double>{0, 7, 12.5}));
    ASSERT_EQ(e.playedDates().size(), 3);
    // Dates before 2001 are negative seconds from the reference date; the three values cover both
    // sides of it and the milliseconds.
    EXPECT_EQ(e.playedDates()[0].toDateTime().toString(Qt::ISODateWithMs), "1901-03-04T05:06:07.000Z");
    EXPECT_EQ(e.playedDates()[1].toDateTime().toString(Qt::ISODateWithMs), "2026-12-20T21:12:12.345Z");
    EXPECT_EQ(e.playedDates()[2].toDateTime().toString(Qt::ISODateWithMs), "2150-01-01T00:00:00.000Z");
    // The length is given because the first byte is zero and would end a C string. The literal is
    // split so that the "b" of "bookmark" is not read as a further hex digit of \x01.
    EXPECT_EQ(e.storedBookmark(), QByteArray("\x00\x01" "bookmark", 10));
    EXPECT_EQ(e.cachedDuration(), 200.0);
    ASSERT_EQ(e.sideDocuments().size(), 1);
    EXPECT_EQ(e.sideDocuments()[0].tag, QString::fromUtf8("PDF שלום"));
    EXPECT_TRUE(e.isCheckmarked());
    EXPECT_TRUE(e.inHistory());
    EXPECT_FALSE(e.playedSinceHistory());

    const PlaylistEntry &m = *p.items()[1];
    EXPECT_TRUE(m.zeros().isEmpty());
    EXPECT_TRUE(m.playedDates().isEmpty());
    EXPECT_TRUE(m.sideDocuments().isEmpty());
    // For the entry with little stored, missing flags read as false and missing lists as empty,
    // whereas the duration and the bookmark stay unset.
    EXPECT_FALSE(m.isCheckmarked() || m.inHistory() || m.playedSinceHistory());
    EXPECT_FALSE(m.cachedDuration().has_value());
    EXPECT_FALSE(m.storedBookmark().has_value());

    Result<PlaylistPtr> minimal = Playlist::load(file("minimal"));
    ASSERT_TRUE(minimal) << minimal.errorMessage().toStdString();
    EXPECT_FALSE((*minimal)->currentItem().has_value());
    EXPECT_EQ((*minimal)->ageUnits(), AgeUnits::weeks);
    EXPECT_FALSE((*minimal)->automaticallyMoveToHistory().has_value());
}

TEST_F(SessionFiles, DamagedFilesAreUndecodableAndNameTheOffendingKey)
{
    // Errors give the path to the value, with indices from 0: "playlist[1]" is the second entry.
    // Types are not converted, so a real number where an integer belongs is an error as well. The
    // empty reason for "garbage" is contained in any text, so that case checks only that loading
    // fails.
    const struct {
        const char *name;
        const char *reason; // a part of the error text
    } cases[] = {
        {"no-prevTimeRangeSet", "playlist[1].prevTimeRangeSet"},
        {"no-currentTime", "currentTime"},
        {"no-playlist", "playlist"},
        {"bad-ageUnits", "ageUnits"},
        {"range-without-end", "playlist[0].prevTimeRangeSet.ranges[1].end"},
        {"date-as-string", "playlist[0].playedDates[3]"},
        {"data-as-string", "playlist[0].storedBookmark"},
        {"url-as-string", "playlist[1]._url"},
        {"bool-as-int", "playlist[0].isCheckmarked"},
        {"real-as-string", "currentTime"},
        {"integer-as-real", "currentItem"},
        {"tag-missing", "playlist[0].sideDocuments[0].tag"},
        {"root-array", "root"},
        {"garbage", ""},
        {"truncated", "The file is cut short or damaged"},
        {"does-not-exist", "does not exist"},
    };
    for (const auto &c : cases) {
        Result<PlaylistPtr> loaded = Playlist::load(file(QString::fromLatin1(c.name)));
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_TRUE(loaded.errorMessage().contains(QLatin1String(c.reason)))
            << c.name << ": " << loaded.errorMessage().toStdString();
    }
}

TEST_F(SessionFiles, AKeyStoredTwiceCountsWithItsLastValue)
{
    // A failure comes back as null, because ASSERT cannot leave the calling test from inside a
    // lambda that returns a value. The caller has to assert before using the entry.
    const auto firstEntry = [](const char *name) -> PlaylistEntryPtr {
        Result<PlaylistPtr> loaded = Playlist::load(file(QString::fromLatin1(name)));
        EXPECT_TRUE(loaded) << name << ": " << loaded.errorMessage().toStdString();
        return loaded ? (*loaded)->items()[0] : nullptr;
    };
    const PlaylistEntryPtr tag = firstEntry("duplicate-tag");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->sideDocuments()[0].tag, "second");
    const PlaylistEntryPtr url = firstEntry("duplicate-url");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->sideDocuments()[0].url, QUrl("file:///b.pdf"));
    const PlaylistEntryPtr start = firstEntry("duplicate-start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->prevTimeRangeSet().ranges()[0], (TimeRange{0.5, 1}));

    Result<PlaylistPtr> text = Playlist::load(file("duplicate-start-text"));
    ASSERT_FALSE(text);
    // The message is compared whole here: the path to the key, a colon and the type that was
    // expected.
    EXPECT_EQ(text.errorMessage(), "playlist[0].prevTimeRangeSet.ranges[0].start: expected a real number");
}

TEST_F(SessionFiles, WrittenFilesReadBackWithPlistlibInTheDocumentedForm)
{
    Result<PlaylistPtr> loaded = Playlist::load(file("full"));
    ASSERT_TRUE(loaded);
    Playlist &p = **loaded;
    // Null is how an entry has no current listening at all; the key is then left out of the file,
    // unlike an empty set, which is written.
    p.items()[1]->setCurrentTimeRangeSet(nullptr);
    // This entry is not among the items, so the position loaded from the file can no longer be
    // saved and -1 takes its place.
    p.setCurrentEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile("/not/in/the/list.mp3")));
    const QString out = dir->filePath("written.listra");
    // Set by hand so that the check after saving shows save itself clearing it.
    p.setDirty(true);
    ASSERT_TRUE(p.save(out));
    EXPECT_FALSE(p.isDirty());

    // The description nests as follows: a value on its own is [kind, content], and an item of a
    // dictionary is [key, kind, content]. Index 1 of the root is therefore its list of items, and
    // in each item index 2 holds the content.
    const QJsonArray root = QJsonDocument::fromJson(runPython({pythonScript("describe_plist.py"), out}))
                                .array()[1]
                                .toArray();
    QStringList rootKeys;
    for (const QJsonValue &item : root)
        rootKeys << item.toArray()[0].toString();
    // The order is compared along with the names, and the lookups by position below rely on it.
    EXPECT_EQ(rootKeys, QStringList({"playlist", "currentItem", "currentEntryIndex", "currentTime", "ageUnits",
                                     "automaticallyMoveToHistory", "directoryPrefix"}));
    EXPECT_EQ(root[1].toArray()[2].toInt(), -1);  // current entry not in the list
    EXPECT_EQ(root[2].toArray()[2].toInt(), -7);  // carried through
    EXPECT_EQ(root[3].toArray()[1].toString(), "real");

    const QJsonArray entries = root[0].toArray()[2].toArray();
    // Turns an entry into "key:kind" strings, so one comparison covers which keys are present,
    // their order and their plist types.
    const auto keysAndKinds = [](const QJsonValue &entry) {
        QStringList keys;
        for (const QJsonValue &item : entry.toArray()[1].toArray())
            keys << item.toArray()[0].toString() + QLatin1Char(':') + item.toArray()[1].toString();
        return keys;
    };
    EXPECT_EQ(keysAndKinds(entries[0]),
              QStringList({"_url:dict", "prevTimeRangeSet:dict", "currentTimeRangeSet:dict", "zeros:array",
                           "playedDates:array", "storedBookmark:data", "_cachedDuration:real",
                           "sideDocuments:array", "isCheckmarked:bool", "inHistory:bool",
                           "playedSinceHistory:bool"}));
    // Never played, nothing stored: defaulted keys present, optional ones absent.
    EXPECT_EQ(keysAndKinds(entries[1]),
              QStringList({"_url:dict", "prevTimeRangeSet:dict", "zeros:array", "playedDates:array",
                           "sideDocuments:array", "isCheckmarked:bool", "inHistory:bool",
                           "playedSinceHistory:bool"}));
    const QJsonArray url = entries[0].toArray()[1].toArray()[0].toArray()[2].toArray();
    ASSERT_EQ(url.size(), 1); // an absolute URL: "relative" only
    EXPECT_EQ(url[0].toArray()[2].toString(), "file:///home/u/Fran%C3%A7ais/L%C3%A9%C3%A7on%201.mp3");
    // Index 4 is playedDates in the key order checked above; each date in it is a [kind, seconds]
    // pair.
    const QJsonArray dates = entries[0].toArray()[1].toArray()[4].toArray()[2].toArray();
    EXPECT_EQ(dates[0].toArray()[0].toString(), "date");
    // Compared exactly: the seconds are stored as a double and must not be rounded when written.
    EXPECT_EQ(dates[0].toArray()[1].toDouble(), p.items()[0]->playedDates()[0].secondsSince2001);

    // And what Listra wrote, Listra reads back the same.
    Result<PlaylistPtr> again = Playlist::load(out);
    ASSERT_TRUE(again) << again.errorMessage().toStdString();
    EXPECT_EQ((*again)->items()[0]->playedDates(), p.items()[0]->playedDates());
    EXPECT_EQ((*again)->items()[0]->inHistory(), true);
    EXPECT_EQ((*again)->currentEntryIndex(), -7);
    // A stored -1 comes back as -1, not as a missing value.
    EXPECT_EQ((*again)->currentItem(), -1);
}

TEST(SessionSave, AFailedWriteIsReportedAndKeepsTheSessionDirty)
{
    QTemporaryDir dir;
    // An ordinary file stands where a directory is needed. The write then fails whatever rights
    // the user running the tests has, which a read-only directory would not ensure.
    const QString blocker = dir.filePath("file");
    ASSERT_TRUE(writeWholeFileAtomically(blocker, "x"));
    Playlist p;
    p.setDirty(true);
    const Status saved = p.save(blocker + QStringLiteral("/cannot/session.listra"));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.errorMessage().isEmpty());
    EXPECT_TRUE(p.isDirty());
}

TEST(AppStateFile, SavesTheCurrentEntryAndRemovesTheFileWithoutASession)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.plist");
    Playlist p;
    auto a = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile("/m/a.mp3"));
    auto b = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile("/m/b.mp3"));
    p.setItems({a, b});
    p.setCurrentEntry(b);
    // The returned reference is assigned through, which fills the entry's own set in place.
    b->ensureCurrentTimeRangeSet() = TimeRangeSet({{1, 2}, {3, 4.5}});
    b->setZeros({1.25});

    AppState state(33.5, QUrl::fromLocalFile("/m/s.listra"), p);
    EXPECT_EQ(state.currentTimeRangeSet, b->currentTimeRangeSet()); // the same set object
    ASSERT_TRUE(saveAppState(state, path));
    // Two levels of answer: the outer one fails when the file cannot be read, the inner one is
    // empty when there is no file. Both are checked before the state is used.
    const Result<std::optional<AppState>> stored = readAppState(path);
    ASSERT_TRUE(stored && *stored);
    const std::optional<AppState> &read = *stored;
    EXPECT_EQ(read->playlistURL, QUrl::fromLocalFile("/m/s.listra"));
    EXPECT_EQ(read->currentTime, 33.5);
    // The position of b in the items, counted from 0.
    EXPECT_EQ(read->currentEntryIndex, 1);
    ASSERT_TRUE(read->currentTimeRangeSet);
    EXPECT_EQ(read->currentTimeRangeSet->ranges(), b->currentTimeRangeSet()->ranges());
    EXPECT_EQ(read->zeros, (QList<double>{1.25}));
    EXPECT_FALSE(read->currentListeningCounted);
    // A listening counted as a play says so, so that the next start does not count it again.
    b->setCachedDuration(150);
    // 100 of 150 seconds is more than half, so finishListening counts this as a play.
    b->ensureCurrentTimeRangeSet() = TimeRangeSet({{0, 100}});
    ASSERT_TRUE(b->finishListening());
    ASSERT_TRUE(saveAppState(AppState(0, QUrl::fromLocalFile("/m/s.listra"), p), path));
    const Result<std::optional<AppState>> counted = readAppState(path);
    ASSERT_TRUE(counted && *counted);
    EXPECT_TRUE((*counted)->currentListeningCounted);

    // Without a session URL there is nothing to return to, so saving removes the file written
    // before and still reports success.
    ASSERT_TRUE(saveAppState(AppState(0, std::nullopt, p), path));
    EXPECT_FALSE(QFile::exists(path));
    // No state file is no state; a damaged one says which file and why.
    const Result<std::optional<AppState>> none = readAppState(path);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    // The text starts with the mark of a binary property list, so what follows it is what makes
    // the file unreadable.
    ASSERT_TRUE(writeWholeFileAtomically(path, "bplist00 damaged"));
    const Result<std::optional<AppState>> damaged = readAppState(path);
    ASSERT_FALSE(damaged);
    EXPECT_TRUE(damaged.errorMessage().contains(path)) << damaged.errorMessage().toStdString();
    // The message has to be at least 31 characters longer than the path, so naming the file alone
    // is not enough.
    EXPECT_GT(damaged.errorMessage().size(), path.size() + 30) << "no reason given";
}

} // namespace
