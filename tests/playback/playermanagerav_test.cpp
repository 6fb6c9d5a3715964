/*
 * Drives a real PlayerManagerAV over generated audio files and checks its time, playing state,
 * rate, entry, recorded ranges and log. The fixture gives each test a new player with a counting
 * delegate, while the two tone files are made once and shared by the suite. The tests load an
 * entry, write times or start playback, wait for the position or the finish notification, and then
 * read back the state. They don't record positions themselves, so the ranges found in an entry
 * come from the manager's own handling of starts, seeks and pauses.
 */
#include "model/logger.h"
#include "model/playlistentry.h"
#include "playback/audioplayer.h"
#include "playback/playermanagerav.h"
#include "playback/playermanagerdelegate.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace listra;

namespace {

// Counts the notifications and can run a test's hook inside one of them. The tests rely on the
// hook running before setTime returns, which lets them look at the player in the middle of a time
// write.
struct RecordingDelegate final : PlayerManagerDelegate {
    int timeChanges = 0;
    int finishes = 0;
    std::function<void()> onTimeChange;
    void playerTimeDidChange() override
    {
        ++timeChanges;
        // Most tests set no hook, and calling an empty std::function throws
        // std::bad_function_call.
        if (onTimeChange)
            onTimeChange();
    }
    void playerDidFinishPlaying() override { ++finishes; }
};

class PlayerManagerAVTest : public ::testing::Test {
protected:
    // Shared by the tests of the suite, which only load or copy these files. A test that moves,
    // deletes or damages a file must work on one of its own. The directory is held by pointer so
    // that tear-down, not program exit, removes it.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString longFile;
    static inline QString shortFile;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        longFile = test::makeTone(dir->filePath("long.mp3"), 20.0, 44100, 2);
        shortFile = test::makeTone(dir->filePath("short.mp3"), 0.8, 44100, 2);
    }
    static void TearDownTestSuite() { delete dir; }

    static PlaylistEntryPtr entryFor(const QString &path)
    {
        return std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
    }
    static std::vector<TimeRange> ranges(const PlaylistEntryPtr &entry)
    {
        // An entry with no range set and one whose set is empty look the same to the callers: both
        // give an empty vector.
        return entry->currentTimeRangeSet() ? entry->currentTimeRangeSet()->ranges() : std::vector<TimeRange>{};
    }

    PlayerManagerAV player;
    RecordingDelegate delegate;
    void SetUp() override { player.setDelegate(&delegate); }
};

// Checks both bounds of a written time. With a file the upper bound is 0.1 s before its end, so
// 1e9 on a 20 s file lands near 19.9. NaN, which compares false with everything, must come out as
// 0.
TEST_F(PlayerManagerAVTest, WritesOfTimeAreClamped)
{
    struct Case {
        double written;
        double expected;
    };
    // Nothing loaded: the upper bound is 9.9.
    for (const Case c : {Case{-5, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{30, 9.9}, Case{4.5, 4.5}}) {
        player.setTime(c.written);
        EXPECT_DOUBLE_EQ(player.time(), c.expected) << c.written;
    }
    player.loadEntry(entryFor(longFile));
    ASSERT_NE(player.avplayer(), nullptr);
    const double duration = player.duration();
    EXPECT_NEAR(duration, 20.0, 0.05);
    for (const Case c : {Case{-5, 0}, Case{1e9, duration - 0.1}, Case{12.25, 12.25}}) {
        player.setTime(c.written);
        EXPECT_DOUBLE_EQ(player.time(), c.expected) << c.written;
    }
    // Four writes without a file and three with one make seven. A clamped write therefore notifies
    // like any other, and loading an entry adds no time notification.
    EXPECT_EQ(delegate.timeChanges, 7);

    // A file shorter than the end margin: the position stays at its start.
    QTemporaryDir local;
    player.loadEntry(entryFor(test::makeTone(local.filePath("blip.wav"), 0.05)));
    ASSERT_NE(player.avplayer(), nullptr);
    player.setTime(5);
    // Here the duration less the margin is 0.05 - 0.1 = -0.05, below the lower bound. Zero must
    // win, or the position would turn negative.
    EXPECT_DOUBLE_EQ(player.time(), 0.0);
}

// The hook sees the new time already in place while the player is still suspended. The suspension
// must be over when setTime returns, and with nothing playing before, the write neither starts
// sound nor records a range.
TEST_F(PlayerManagerAVTest, WriteWhileStoppedMovesOnlyTheDesiredTime)
{
    auto entry = entryFor(longFile);
    player.loadEntry(entry);
    double seenInside = -1;
    delegate.onTimeChange = [&] {
        EXPECT_TRUE(player.suspended());
        seenInside = player.time();
    };
    player.setTime(3.0);
    EXPECT_DOUBLE_EQ(seenInside, 3.0);
    EXPECT_FALSE(player.suspended());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.avplayer()->isPlaying());
    EXPECT_TRUE(ranges(entry).empty());
}

TEST_F(PlayerManagerAVTest, StepBackWhilePlayingExtendsOrAddsARange)
{
    auto entry = entryFor(longFile);
    player.loadEntry(entry);

    // Back one second inside the range: the same range is taken up again.
    player.setTime(5.0);
    player.start();
    ASSERT_TRUE(test::waitUntil([&] { return player.time() > 6.5; }));
    const double before = player.time();
    // Goes from about 6.5 to about 5.5, still inside the range that began at 5.0. The seek must
    // first close that range at the position reached, which is why its end is compared with the
    // time before the step.
    player.setTime(player.time() - 1.0);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.avplayer()->isPlaying());
    auto r = ranges(entry);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].start, 5.0);
    EXPECT_NEAR(r[0].end, before, 0.05);
    // Index 0 shows that playback after the step goes on in the existing range instead of opening
    // another.
    EXPECT_EQ(entry->cachedTimeRangeIndex(), std::optional<std::size_t>(0));

    // Back one second to before the range's start: a new range.
    player.setTime(12.0);
    ASSERT_TRUE(test::waitUntil([&] { return player.time() > 12.3; }));
    // Goes from about 12.3 to about 11.3, before the range that began at 12.0 but beyond the first
    // one, so neither can be taken up again.
    player.setTime(player.time() - 1.0);
    const double restart = player.desiredTime();
    player.pause();
    r = ranges(entry);
    // Ranges come back ordered by start, not by when they were played: the newest, from about
    // 11.3, sits between those from 5.0 and 12.0. The pause follows at once, so it ends before
    // 12.0 and doesn't merge with the last.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(restart, 12.0);
    EXPECT_DOUBLE_EQ(r[1].start, restart);
    EXPECT_DOUBLE_EQ(r[2].start, 12.0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.time(), player.desiredTime());
}

TEST_F(PlayerManagerAVTest, PlayAndPauseEdgeCases)
{
    // No audio player: play does nothing.
    player.play();
    EXPECT_FALSE(player.isPlaying());

    auto entry = entryFor(longFile);
    player.loadEntry(entry);
    player.preview();
    EXPECT_TRUE(player.previewing());
    ASSERT_TRUE(test::waitUntil([&] { return player.time() > 0.3; }));
    // The call must not turn the running preview into recorded playback either: the ranges are
    // still empty after the pause.
    player.play(); // already sounding: nothing changes
    EXPECT_TRUE(player.avplayer()->isPlaying());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GT(player.desiredTime(), 0.3);
    EXPECT_TRUE(ranges(entry).empty());

    // start while suspended only asks for sound; the resume step then plays.
    delegate.onTimeChange = [&] {
        player.start();
        EXPECT_FALSE(player.avplayer()->isPlaying());
    };
    // The hook's start comes while the write is suspended, so sound begins only as setTime
    // resumes. The recorded range then starts at exactly 2.0, the new time, and not at the
    // position the preview left.
    player.setTime(2.0);
    delegate.onTimeChange = nullptr;
    EXPECT_FALSE(player.previewing());
    EXPECT_TRUE(player.avplayer()->isPlaying());
    ASSERT_EQ(ranges(entry).size(), 1u);
    EXPECT_DOUBLE_EQ(ranges(entry)[0].start, 2.0);
}

// Loading another entry during playback stops it and returns to time 0 but keeps the rate. Loading
// null clears only the entry: the audio player stays the same object, so duration still gives the
// short file's 0.8 s.
TEST_F(PlayerManagerAVTest, LoadingKeepsTheRateAndAnEmptyLoadKeepsTheOldPlayer)
{
    player.loadEntry(entryFor(longFile));
    player.setRate(0.67f);
    player.setTime(4.0);
    player.start();
    auto second = entryFor(shortFile);
    player.loadEntry(second);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.entry(), second);
    EXPECT_FLOAT_EQ(player.rate(), 0.67f);
    EXPECT_DOUBLE_EQ(player.time(), 0.0);
    ASSERT_TRUE(second->storedBookmark().has_value());

    AudioPlayer *old = player.avplayer();
    player.loadEntry(nullptr);
    EXPECT_EQ(player.entry(), nullptr);
    EXPECT_EQ(player.avplayer(), old);
    EXPECT_NEAR(player.duration(), 0.8, 0.05);
}

TEST_F(PlayerManagerAVTest, AFileLoadedAfterARateChangeWithoutOnePlaysAtThatRate)
{
    // The rate slider moved while nothing was loaded, or after a file could not be opened.
    for (const QString &before : {QString(), dir->filePath("missing.mp3")}) {
        PlayerManagerAV fresh;
        // This player has no logger. Whatever the failed load prints to standard output is
        // captured here and dropped.
        testing::internal::CaptureStdout();
        if (!before.isEmpty())
            fresh.loadEntry(entryFor(before));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(fresh.avplayer(), nullptr);
        fresh.setRate(60.0f / 45.0f);
        EXPECT_FLOAT_EQ(fresh.rate(), 60.0f / 45.0f);
        fresh.loadEntry(entryFor(shortFile));
        ASSERT_NE(fresh.avplayer(), nullptr);
        // Asks the audio player itself as well as the manager, since a manager that only
        // remembered the rate would report it correctly while the file sounded at normal speed.
        EXPECT_FLOAT_EQ(fresh.avplayer()->rate(), 60.0f / 45.0f) << before.toStdString();
        EXPECT_FLOAT_EQ(fresh.rate(), 60.0f / 45.0f);
    }
}

TEST_F(PlayerManagerAVTest, TheEndOfTheFileNotifiesAndLeavesIsPlaying)
{
    player.loadEntry(entryFor(shortFile));
    player.start();
    ASSERT_TRUE(test::waitUntil([&] { return delegate.finishes > 0; }, 10000));
    // The condition never holds, so this just lets 100 ms pass, time for a wrong second finish
    // notification to show up in the count.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(delegate.finishes, 1);
    // Reaching the end doesn't clear the playing state; whoever receives the notification has to
    // pause or load something else.
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(PlayerManagerAVTest, AMovedFileIsFoundThroughItsBookmark)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("old")) && QDir().mkpath(root.filePath("new/deeper")));
    const QString original = root.filePath("old/lesson.mp3");
    ASSERT_TRUE(QFile::copy(shortFile, original));
    auto entry = entryFor(original);
    player.loadEntry(entry);
    ASSERT_TRUE(entry->storedBookmark().has_value());

    const QString moved = root.filePath("new/deeper/renamed.mp3");
    // Both folder and name change, so the old URL is of no use and only the bookmark stored by the
    // first load can lead to the file. The second load must update the entry's URL and call the
    // handler before it returns.
    ASSERT_TRUE(QFile::rename(original, moved));
    PlaylistEntryPtr reloaded;
    player.setEntryLocationChangedHandler([&](const PlaylistEntryPtr &e) { reloaded = e; });
    player.loadEntry(entry);
    EXPECT_EQ(reloaded, entry);
    EXPECT_EQ(entry->url(), QUrl::fromLocalFile(moved));
    EXPECT_EQ(player.entry(), entry);
    player.start();
    EXPECT_TRUE(player.avplayer()->isPlaying());
}

TEST_F(PlayerManagerAVTest, AFileThatIsGoneIsLoggedAndItsBookmarkDropped)
{
    QTemporaryDir root;
    Logger logger(root.filePath("log.txt"));
    player.setLogger(&logger);
    const QString path = root.filePath("gone.mp3");
    ASSERT_TRUE(QFile::copy(shortFile, path));
    auto entry = entryFor(path);
    player.loadEntry(entry);
    player.start();
    // Deleted while playing: the open file plays on; the next load fails cleanly.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(test::waitUntil([&] { return delegate.finishes > 0; }, 10000));
    player.loadEntry(entry);
    EXPECT_EQ(player.entry(), nullptr);
    // Unlike a load of null, a failed load also drops the previous audio player. That is why the
    // upper bound for times is 9.9 again below and play has no effect.
    EXPECT_EQ(player.avplayer(), nullptr);
    EXPECT_FALSE(entry->storedBookmark().has_value());
    player.setTime(30);
    EXPECT_DOUBLE_EQ(player.time(), 9.9);
    player.play();
    EXPECT_FALSE(player.isPlaying());

    QFile log(logger.filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Two attempts, each with the reason and the location.
    EXPECT_EQ(text.count(QStringLiteral("gone.mp3”")), 2) << text.toStdString();
    EXPECT_GE(text.count(QStringLiteral("   url: ") + QUrl::fromLocalFile(path).toString()), 2) << text.toStdString();
}

// A mono 16-bit WAV of silence whose header gives this rate.
void writeWav(const QString &path, quint32 rate, quint32 frames)
{
    // The four dots hold the place of the RIFF size, which is filled in once the whole length is
    // known.
    QByteArray wav("RIFF....WAVEfmt ", 16);
    const auto put32 = [&](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    const auto put16 = [&](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data", 4);
    put32(frames * 2);
    wav.append(QByteArray(int(frames * 2), '\0'));
    // The size leaves out the 8 bytes of the RIFF tag and the size field itself. For 40000 frames
    // the file is 44 + 80000 = 80044 bytes, so 80036 is written.
    const quint32 riff = quint32(wav.size() - 8);
    std::memcpy(wav.data() + 4, &riff, 4);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

TEST_F(PlayerManagerAVTest, RatesTooLowToConvertAreRefusedWithTheReasonInTheLog)
{
    QTemporaryDir root;
    Logger logger(root.filePath("log.txt"));
    player.setLogger(&logger);
    // 999 and 1000 stand on either side of the limit: 1000 Hz is still accepted. The log grows
    // through the loop, so the text searched for names the rate and can't match an earlier pass.
    for (const quint32 rate : {1u, 999u, 1000u}) {
        SCOPED_TRACE(rate);
        const QString path = root.filePath(QStringLiteral("low%1.wav").arg(rate));
        writeWav(path, rate, 40000);
        player.loadEntry(entryFor(path));
        QFile log(logger.filePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const bool refused = QString::fromUtf8(log.readAll()).contains(QStringLiteral("its sample rate of %1 Hz").arg(rate));
        EXPECT_EQ(refused, rate < 1000);
        EXPECT_EQ(player.entry() == nullptr, rate < 1000);
    }
}

TEST_F(PlayerManagerAVTest, DamagedAudioPlaysOnAndIsLoggedOnce)
{
    QTemporaryDir root;
    Logger logger(root.filePath("log.txt"));
    player.setLogger(&logger);
    const QString path = test::makeTone(root.filePath("damaged.flac"), 3.0, 44100, 1);
    ASSERT_FALSE(path.isEmpty());
    QFile flac(path);
    ASSERT_TRUE(flac.open(QIODevice::ReadWrite));
    const qint64 size = flac.size();
    // Two damaged stretches, from about 1.6 s and 2.3 s on.
    for (const qint64 at : {size * 11 / 20, size * 15 / 20}) {
        flac.seek(at);
        flac.write(QByteArray(int(size / 20), '\xff'));
    }
    // Closing flushes the overwritten bytes to disk before the player opens the file.
    flac.close();
    player.loadEntry(entryFor(path));
    ASSERT_NE(player.entry(), nullptr);
    // Playback starts ahead of both damaged stretches and runs through them. Only the first, at
    // about 3.0 * 11 / 20 = 1.65 s, may be logged, hence the time 0:01; the second must add no
    // line.
    player.setTime(1.2);
    player.start();
    ASSERT_TRUE(test::waitUntil([&] { return delegate.finishes > 0; }, 10000));
    QFile log(logger.filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("damaged audio skipped at 0:01.")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("damaged audio skipped")), 1) << text.toStdString();
}

TEST_F(PlayerManagerAVTest, AFileThatIsNotAudioIsLogged)
{
    QTemporaryDir root;
    Logger logger(root.filePath("log.txt"));
    player.setLogger(&logger);
    QFile text(root.filePath("text.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    auto entry = entryFor(text.fileName());
    player.loadEntry(entry);
    EXPECT_EQ(player.entry(), nullptr);
    QFile log(logger.filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("   url: ")), 2);
}

// Runs in a child process: the files are made as the test's user, then, when that is root (whom
// permissions hold back from nothing), the child becomes nobody before it loads the entry.
[[noreturn]] void loadFromUnreadableFolderAndExit(const QString &base)
{
    const QString locked = base + QStringLiteral("/locked");
    // The exit codes tell the failures apart: 2 when the files can't be made, 3 when the change of
    // user fails, 1 when the load wasn't refused and logged, 0 when it was.
    if (!QDir().mkpath(locked) || test::makeTone(locked + QStringLiteral("/inside.wav"), 0.5).isEmpty())
        _exit(2);
    // The base folder is opened to everyone so that the child can still create its log there after
    // becoming nobody. The inner folder then loses all permissions, which must wait until its file
    // has been written.
    QFile::setPermissions(base, QFileDevice::Permissions(0x7777));
    QFile::setPermissions(locked, QFileDevice::Permissions{});
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        _exit(3);
    Logger logger(base + QStringLiteral("/log.txt"));
    PlayerManagerAV player;
    player.setLogger(&logger);
    player.loadEntry(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(locked + QStringLiteral("/inside.wav"))));
    QFile log(logger.filePath());
    const bool logged = player.entry() == nullptr && log.open(QIODevice::ReadOnly)
                        && QString::fromUtf8(log.readAll()).contains(QStringLiteral("   url: "));
    // _exit runs no destructors and no test tear-down, so the folder is left for the parent to
    // remove.
    _exit(logged ? 0 : 1);
}

TEST_F(PlayerManagerAVTest, AFileInAFolderThatCannotBeReadIsLogged)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child is started afresh and reaches this line too; it names the folder after its parent.
    const QString base = QStringLiteral("%1/listra-unreadable-%2").arg(QDir::tempPath());
    // The child made the suite's files again when it started, and ends without the suite's
    // tear-down: it removes them first, while it still may.
    const auto removeSuiteFilesAndLoad = [&] {
        delete dir;
        dir = nullptr;
        // The child's parent is the test process, so getppid here gives the same number as getpid
        // in the clean-up below, and both build the same folder name.
        loadFromUnreadableFolderAndExit(base.arg(::getppid()));
    };
    EXPECT_EXIT(removeSuiteFilesAndLoad(), ::testing::ExitedWithCode(0), "");
    // A folder without permissions can't be listed by an ordinary user, so its owner's rights are
    // restored before the recursive removal.
    QFile::setPermissions(base.arg(::getpid()) + QStringLiteral("/locked"), QFileDevice::ReadOwner
                          | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(base.arg(::getpid())).removeRecursively();
}

} // namespace
