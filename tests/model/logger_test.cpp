/*
 * Compares the complete text of a log file with what Logger should have written, then checks the
 * date and time formats and the folders that hold the application's files. The fixture gives each
 * logger a clock that reads the member now, so a test moves time by assigning to it. Log lines
 * depend on what one Logger object remembers, its last date and last folder, and on whether the
 * file already exists. The last test changes environment variables, which a scoped helper puts
 * back.
 */
#include "model/logger.h"

#include "model/applocations.h"
#include "model/playlistentry.h"
#include "model/timerangeset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

#include <optional>
#include <vector>

namespace {

using listra::Logger;
using listra::PlaylistEntry;

// A file that can't be opened reads as an empty string, so a missing log fails the comparison with
// the expected text.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An entry of known duration of which `playedSeconds` were heard in this listening.
std::shared_ptr<PlaylistEntry> entry(const QString &path, std::optional<double> durationSeconds, double playedSeconds)
{
    auto e = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
    e->setCachedDuration(durationSeconds);
    // With nothing played, the entry is left without a current range set; the test of an entry
    // without current listening depends on that.
    if (playedSeconds > 0)
        e->ensureCurrentTimeRangeSet().addRange(0.0, playedSeconds);
    return e;
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The expected lines use the American form, such as "10:15:32 AM", so the default locale
        // must not come from the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The clock captures the fixture and reads now at each call, not once at construction. The
    // logger must therefore not outlive the fixture.
    Logger makeLogger() { return Logger(logPath, [this] { return now; }); }

    // Declared before logPath, whose initializer already uses it; members are initialized in order
    // of declaration.
    QTemporaryDir dir;
    QString logPath = dir.filePath(QStringLiteral("org.listra.listra.log.txt"));
    QDateTime now{QDate(2025, 12, 15), QTime(10, 15, 32)};
};

TEST_F(LoggerTest, NewFileGetsTheHeaderThenDateAndTimeLines)
{
    Logger logger = makeLogger();
    // The constructor alone creates the file with its header, before anything is logged.
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n"));
    logger.log(QStringLiteral("-------------------------"));
    // One minute later is still Dec 15, so only a time line follows. The jump of a day after it
    // brings a new date line first.
    now = now.addSecs(60);
    logger.log(QStringLiteral("same day"));
    now = now.addDays(1);
    logger.log(QStringLiteral("next day"));
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n"
                                                ": Dec 15, 2025\n"
                                                "10:15:32 AM -------------------------\n"
                                                "10:16:32 AM same day\n"
                                                ": Dec 16, 2025\n"
                                                "10:16:32 AM next day\n"));
}

TEST_F(LoggerTest, ExistingFileGetsNoHeaderButANewDateLineEachRun)
{
    {
        // The inner scope ends the first run. The second logger finds the file and skips the
        // header, but it has no last date yet, so it repeats the date line for the same day.
        Logger first = makeLogger();
        first.log(QStringLiteral("one"));
    }
    Logger second = makeLogger();
    second.log(QStringLiteral("two"));
    // Unlike log, append adds neither a time nor a line break.
    second.append(QStringLiteral("raw"));
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n: Dec 15, 2025\n10:15:32 AM one\n"
                                                ": Dec 15, 2025\n10:15:32 AM two\nraw"));
}

TEST_F(LoggerTest, EntryLinesNeedTenPercentAndAKnownDuration)
{
    struct EntryCase {
        const char *name;
        std::optional<double> duration;
        double played;
        const char *line; // empty: nothing is written
    };
    // The limit applies to the rounded percentage: 9.4 of 100 seconds gives 9 and no line, 9.5
    // gives 10 and a line. Of the names, only a final lower-case ".mp3" or ".m4a" is cut here, and
    // only once: "a.mp3.mp3" becomes "a.mp3", while "Track.MP3" and "Talk.txt" stay whole.
    const EntryCase cases[] = {
        {"/nonexistent-listra/F/Lesson 01.mp3", 100.0, 9.4, ""},
        {"/nonexistent-listra/F/Lesson 01.mp3", 100.0, 9.5, "10% Lesson 01"},
        {"/nonexistent-listra/F/Lesson 01.mp3", 200.0, 170.0, "85% Lesson 01"},
        {"/nonexistent-listra/F/Lesson 01.mp3", 100.0, 150.0, "150% Lesson 01"}, // not capped
        {"/nonexistent-listra/F/Lesson 01.mp3", std::nullopt, 50.0, ""},        // no duration
        {"/nonexistent-listra/F/Track.MP3", 100.0, 50.0, "50% Track.MP3"},
        {"/nonexistent-listra/F/a.mp3.mp3", 100.0, 50.0, "50% a.mp3"},
        {"/nonexistent-listra/F/Talk.m4a", 100.0, 50.0, "50% Talk"},     // as the title shows it
        {"/nonexistent-listra/F/Talk.txt", 100.0, 50.0, "50% Talk.txt"},
    };
    for (const EntryCase &c : cases) {
        // Each case starts from no file and a new logger; otherwise the folder and date lines
        // would appear only for the first case that writes.
        QFile::remove(logPath);
        Logger logger = makeLogger();
        logger.logEntry(*entry(QString::fromUtf8(c.name), c.duration, c.played));
        // When an entry is too short or has no duration, even its folder and date lines are left
        // out, so just the header remains.
        const QString expected = QString::fromUtf8(c.line).isEmpty()
            ? QStringLiteral("Listra Log\n")
            : QStringLiteral("Listra Log\n> /nonexistent-listra/F/\n: Dec 15, 2025\n10:15:32 AM %1\n").arg(QString::fromUtf8(c.line));
        EXPECT_EQ(readText(logPath), expected) << c.name << " " << c.played;
    }
}

TEST_F(LoggerTest, EntryWithoutCurrentListeningGetsAnEmptyOne)
{
    Logger logger = makeLogger();
    const auto e = entry(QStringLiteral("/nonexistent-listra/x.mp3"), 100.0, 0);
    logger.logEntry(*e);
    // logEntry creates the missing range set on the entry it is given, although 0 percent heard
    // writes nothing.
    EXPECT_NE(e->currentTimeRangeSet(), nullptr);
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n"));
}

TEST_F(LoggerTest, FolderLineOnlyWhenTheFolderChanges)
{
    Logger logger = makeLogger();
    logger.logEntry(*entry(QStringLiteral("/m/French/L1.mp3"), 100.0, 60));
    logger.logEntry(*entry(QStringLiteral("/m/French/L2.mp3"), 100.0, 70));
    // Another folder brings a folder line but no second date line: folder and date are remembered
    // separately, and the day is unchanged.
    logger.logEntry(*entry(QStringLiteral("/m/German/L1.mp3"), 100.0, 80));
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n"
                                                "> /m/French/\n"
                                                ": Dec 15, 2025\n"
                                                "10:15:32 AM 60% L1\n"
                                                "10:15:32 AM 70% L2\n"
                                                "> /m/German/\n"
                                                "10:15:32 AM 80% L1\n"));
}

TEST_F(LoggerTest, UnwritableLogPrintsOncePerLine)
{
    // A plain file stands where the log's folder would have to be, so opening the log fails
    // whatever the user's permissions are.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ::testing::internal::CaptureStdout();
    // Construction already tries to write the header, which accounts for the first message.
    Logger logger(dir.filePath(QStringLiteral("plain/log.txt")), [this] { return now; });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't write to log\n");

    ::testing::internal::CaptureStdout();
    logger.append(QStringLiteral("x\n"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't write to log\n");

    ::testing::internal::CaptureStdout();
    // Nothing has set a last date so far, so log makes two separate writes, and each failure
    // prints its own message.
    logger.log(QStringLiteral("y")); // a date line and a time line
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Can't write to log\nCan't write to log\n");
}

TEST_F(LoggerTest, LogRemovedWhileRunningStartsAgainWithItsHeader)
{
    Logger logger = makeLogger();
    // The header was written at construction, so its return below shows that the file's existence
    // is checked again on a later write.
    ASSERT_TRUE(QFile::remove(logPath));
    logger.log(QStringLiteral("after"));
    EXPECT_EQ(readText(logPath), QStringLiteral("Listra Log\n: Dec 15, 2025\n10:15:32 AM after\n"));
}

TEST(LoggerFormats, MediumDateAndTimeFollowTheLocale)
{
    struct FormatCase {
        QLocale locale;
        const char16_t *date;
        const char16_t *time;
    };
    // An hour after noon tells the 12-hour form (10 PM) from the 24-hour form (22). The locales
    // are passed explicitly, so the default locale plays no part.
    const QDate date(2025, 12, 15);
    const QTime time(22, 15, 32);
    const FormatCase cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"Dec 15, 2025", u"10:15:32 PM"},
        {QLocale(QLocale::German, QLocale::Germany), u"15. Dez. 2025", u"22:15:32"},
        {QLocale(QLocale::French, QLocale::France), u"15 d\u00e9c. 2025", u"22:15:32"},
        {QLocale(QLocale::Japanese, QLocale::Japan), u"2025\u5e7412\u670815\u65e5", u"22\u664215\u520632\u79d2"},
        {QLocale(QLocale::Spanish, QLocale::Spain), u"15 de dic de 2025", u"22:15:32"},
        {QLocale(QLocale::Chinese, QLocale::China), u"2025\u5e7412\u670815\u65e5", u"22:15:32"},
    };
    for (const FormatCase &c : cases) {
        EXPECT_EQ(Logger::mediumDate(date, c.locale), QString::fromUtf16(c.date)) << c.locale.name().toStdString();
        EXPECT_EQ(Logger::mediumTime(time, c.locale), QString::fromUtf16(c.time)) << c.locale.name().toStdString();
    }
}

// Sets environment variables for one scope and puts back what was there.
class ScopedEnvironment {
public:
    // The old value is stored before the new one is set, and on every call, so setting a variable
    // twice stores two values.
    void set(const char *name, const QString &value)
    {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment()
    {
        // Newest first, so that a variable set twice ends at its first value. XDG_DATA_HOME is set
        // twice below; going forward would leave it at the temporary data path.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            // A variable that was not set is removed again, not left behind as an empty one.
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    // Holds the name pointers without copying the text, so names must outlive this object, as
    // string literals do.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
};

TEST(AppLocations, FollowTheXdgVariablesAndCreateTheFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir and so destroyed before it: the variables are restored before the folder
    // they point to is deleted.
    ScopedEnvironment environment;
    environment.set("HOME", dir.filePath(QStringLiteral("home")));
    environment.set("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    environment.set("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")));
    // Asking for the path is what creates the folder, so the call has to come before the check
    // that the folder exists.
    EXPECT_EQ(listra::stateFilePath(), dir.filePath(QStringLiteral("data/org.listra.Listra/state.plist")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("data/org.listra.Listra"))).isDir());
    EXPECT_EQ(listra::logFilePath(), dir.filePath(QStringLiteral("state/org.listra.listra.log.txt")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("state"))).isDir());

    // Empty or relative values are no base directories: the defaults under the home folder apply.
    environment.set("XDG_DATA_HOME", QString());
    environment.set("XDG_STATE_HOME", QStringLiteral("relative/state"));
    EXPECT_EQ(listra::stateFilePath(), dir.filePath(QStringLiteral("home/.local/share/org.listra.Listra/state.plist")));
    EXPECT_EQ(listra::logFilePath(), dir.filePath(QStringLiteral("home/.local/state/org.listra.listra.log.txt")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("home/.local/state"))).isDir());
}

} // namespace
