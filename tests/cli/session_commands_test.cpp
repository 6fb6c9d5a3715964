/*
 * Runs the dump, import and report commands on session files, mainly to check that a session can
 * go out to JSON and back without loss. A Python script fills the fixture's temporary folder with
 * sample sessions before each test; one test instead builds a session from the model classes and
 * encodes it itself, to reach values that are hard to store. Results are compared as parsed JSON,
 * as text, or as the bytes of the session that import wrote. Unreadable or invalid input must give
 * code 1 and a message, bad usage code 2.
 */
#include "model/fileio.h"
#include "model/playlist.h"
#include "model/sessioncodec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

listra::test::ProgramRun cli(const QStringList &arguments)
{
    return listra::test::runProgram(QStringLiteral(LISTRA_CLI), arguments);
}

class SessionCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral(LISTRA_SOURCE_DIR "/tests/model/python/session_variants.py"), dir.path()});
        // This is also false when python3 cannot be started, so a missing interpreter stops the
        // test here.
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(SessionCommands, DumpMirrorsTheStoredDictionaries)
{
    const listra::test::ProgramRun run = cli({"dump", path("full.listra")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // plistlib sorts keys: the dump keeps the file's order.
    EXPECT_LT(run.out.indexOf("\"ageUnits\""), run.out.indexOf("\"playlist\""));
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    const QJsonObject first = root["playlist"].toArray()[0].toObject();
    // The stored URL is shown percent-encoded, as it is in the file; the decoded name appears only
    // among the derived values below.
    EXPECT_EQ(first["_url"].toString(), "file:///home/u/Fran%C3%A7ais/L%C3%A9%C3%A7on%201.mp3");
    EXPECT_EQ(first["playedDates"].toArray()[1].toString(), "2026-12-20T21:12:12.345Z");
    // The length of 10 is given because the data starts with a zero byte, which would otherwise
    // end the string. The literal is split since "b" is a hex digit and would be read as part of
    // the \x01 escape.
    EXPECT_EQ(first["storedBookmark"].toString(), QByteArray("\x00\x01" "bookmark", 10).toBase64());
    EXPECT_EQ(first["currentTimeRangeSet"].toObject()["ranges"].toArray().size(), 1); // as stored
    const QJsonObject minimal = root["playlist"].toArray()[1].toObject();
    EXPECT_EQ(minimal["zeros"].toArray().size(), 0);
    // The default of true makes a missing key fail, so the test sees that false was really
    // written. The optional values checked next are the opposite case: they are left out
    // altogether.
    EXPECT_EQ(minimal["inHistory"].toBool(true), false);
    EXPECT_FALSE(minimal.contains("storedBookmark"));
    EXPECT_FALSE(minimal.contains("title"));

    // With --derived the entries also carry values worked out from the stored ones. The URL of the
    // first gives the decoded title without its extension and only the last folder as directory.
    // Its length is padded to " 3:20", and an entry of unknown length shows "?".
    const listra::test::ProgramRun derived = cli({"dump", path("full.listra"), "--derived"});
    const QJsonObject entry = QJsonDocument::fromJson(derived.out).object()["playlist"].toArray()[0].toObject();
    EXPECT_EQ(entry["title"].toString(), QString::fromUtf8("Léçon 1"));
    EXPECT_EQ(entry["directory"].toString(), QString::fromUtf8("Français/"));
    EXPECT_EQ(entry["durationText"].toString(), " 3:20");
    EXPECT_EQ(QJsonDocument::fromJson(derived.out).object()["playlist"].toArray()[1].toObject()["durationText"].toString(),
              "?");
}

TEST_F(SessionCommands, ImportIsTheInverseOfDump)
{
    const listra::test::ProgramRun first = cli({"dump", path("full.listra")});
    ASSERT_TRUE(listra::writeWholeFileAtomically(path("a.json"), first.out));
    ASSERT_EQ(cli({"import", path("a.json"), path("b.listra")}).exitCode, 0);
    const listra::test::ProgramRun second = cli({"dump", path("b.listra")});
    ASSERT_EQ(second.exitCode, 0);
    // JSON objects compare equal whatever the order of their keys, so this holds even if import
    // writes the keys in another order than the Python script did.
    EXPECT_EQ(QJsonDocument::fromJson(second.out), QJsonDocument::fromJson(first.out));
    // In the written key order the text itself comes back unchanged.
    ASSERT_TRUE(listra::writeWholeFileAtomically(path("b.json"), second.out));
    ASSERT_EQ(cli({"import", path("b.json"), path("c.listra")}).exitCode, 0);
    EXPECT_EQ(cli({"dump", path("c.listra")}).out, second.out);
}

TEST_F(SessionCommands, ImportTakesBackEveryValueDumpShows)
{
    // Values a session file can hold that JSON has no plain form for, or that the ISO date text
    // cannot carry: they must come back bit for bit.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Half of a surrogate pair has no valid UTF-8 form, so it cannot stand in JSON text as an
    // ordinary character.
    const QString loneSurrogate = QStringLiteral("tag ") + QChar(0xD800) + QStringLiteral(" end");
    listra::Playlist session;
    auto entry = listra::PlaylistEntry::withStoredUrlText(QStringLiteral("not a url at all"));
    // 5e-324 is the smallest positive double, with only its lowest bit set, which is why the dump
    // is expected to show it as 0x0000000000000001. Minus zero tests the sign, which an ordinary
    // comparison of numbers would not notice.
    entry->setPrevTimeRangeSet(listra::TimeRangeSet({{-inf, std::nan("")}, {-0.0, 5e-324}}));
    entry->setZeros({-0.0, inf, -inf, std::nan(""), 0.1, 1e308});
    // The first and last of these are looked up again below. 1e300 lies far outside any calendar
    // and must stay a number. 800000000.25 counts seconds from the start of 2001 and fits
    // milliseconds exactly, so it may become date text. 820000000.123456789 has digits finer than
    // a millisecond, which such text would lose.
    entry->setPlayedDates({{1e300}, {-1e300}, {std::nan("")}, {inf}, {0.0001}, {820000000.123456789}, {-0.0},
                           {800000000.25}});
    entry->setCachedDuration(inf);
    entry->setStoredBookmark(QByteArray("\x00\xff", 2));
    entry->setSideDocuments({{QUrl(QStringLiteral("relative/doc.pdf")), loneSurrogate}});
    session.setItems({entry});
    // A double holds whole numbers exactly only up to 2^53, so these two indexes would change if
    // they passed through one on their way.
    session.setCurrentItem(std::numeric_limits<qint64>::max());
    session.setCurrentEntryIndex(std::numeric_limits<qint64>::min() + 1);
    session.setCurrentTime(std::nan(""));
    session.setOwnDirectoryPrefix(QChar(0xDC00) + QStringLiteral("/x"));
    const QByteArray stored = listra::encodeSession(session);
    ASSERT_TRUE(listra::writeWholeFileAtomically(path("odd.listra"), stored));

    const listra::test::ProgramRun dumped = cli({"dump", path("odd.listra")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err.toStdString();
    ASSERT_TRUE(listra::writeWholeFileAtomically(path("odd.json"), dumped.out));
    const listra::test::ProgramRun imported = cli({"import", path("odd.json"), path("again.listra")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    QFile again(path("again.listra"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Comparing bytes is stricter than comparing values: NaN is not equal even to itself, and
    // minus zero equals zero.
    EXPECT_EQ(again.readAll(), stored);

    // The forms, as the README gives them.
    const QJsonObject root = QJsonDocument::fromJson(dumped.out).object();
    EXPECT_EQ(root["currentTime"].toString(), "NaN");
    const QJsonObject first = root["playlist"].toArray()[0].toObject();
    EXPECT_EQ(first["zeros"].toArray()[0].toString(), "-0");
    EXPECT_EQ(first["zeros"].toArray()[1].toString(), "Infinity");
    EXPECT_EQ(first["prevTimeRangeSet"].toObject()["ranges"].toArray()[1].toObject()["end"].toString(), "0x0000000000000001");
    EXPECT_EQ(first["playedDates"].toArray()[0].toDouble(), 1e300);
    EXPECT_EQ(first["playedDates"].toArray()[7].toString(), "2026-05-09T06:13:20.250Z");
}

TEST_F(SessionCommands, BadInputGivesAMessageAndWritesNothing)
{
    // The cases are broken JSON, a missing key, a missing key inside an entry, an unknown key and
    // a wrong type. The message has to lead to the place, down to the index in the playlist.
    const struct {
        const char *json;
        const char *reason;
    } cases[] = {
        {"{\"playlist\": [", "not valid JSON"},
        {"{\"playlist\": []}", "currentTime: missing"},
        {"{\"playlist\": [{\"_url\": \"file:///a.mp3\"}], \"currentTime\": 0}", "playlist[0].prevTimeRangeSet"},
        {"{\"playlist\": [], \"currentTime\": 0, \"ageUnit\": \"days\"}", "ageUnit: unknown key"},
        {"{\"playlist\": [], \"currentTime\": \"0\"}", "currentTime: expected a number"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(listra::writeWholeFileAtomically(path("bad.json"), c.json));
        const listra::test::ProgramRun run = cli({"import", path("bad.json"), path("out.listra")});
        EXPECT_EQ(run.exitCode, 1) << c.json;
        EXPECT_TRUE(run.err.startsWith("listra-cli: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
        // All cases share this output name and none may create it, so import has to find the error
        // before it writes anything.
        EXPECT_FALSE(QFile::exists(path("out.listra")));
    }

    const listra::test::ProgramRun damaged = cli({"dump", path("truncated.listra")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.startsWith("listra-cli: cannot read session " + path("truncated.listra") + ": "));
    EXPECT_EQ(cli({"dump"}).exitCode, 2);
    // The session itself is good here; the unknown unit counts as bad usage and gives 2, not 1.
    const listra::test::ProgramRun years = cli({"report", path("full.listra"), "--units", "years"});
    EXPECT_EQ(years.exitCode, 2);
    EXPECT_TRUE(years.err.contains("--units: 'years'")) << years.err.toStdString();
    EXPECT_EQ(cli({"no-such-command"}).exitCode, 2);
}

TEST_F(SessionCommands, AKeyStoredTwiceIsDumpedOnceWithItsLastValue)
{
    const struct {
        const char *file;
        const char *shown; // in the dump, once
        const char *hidden; // nowhere in it
    } cases[] = {
        {"duplicate-tag", "\"tag\": \"second\"", "\"tag\": \"first\""},
        {"duplicate-url", "\"url\": \"file:///b.pdf\"", "not a URL dictionary"},
        {"duplicate-start", "\"start\": 0.5", "hello"},
    };
    for (const auto &c : cases) {
        const listra::test::ProgramRun run = cli({"dump", path(QLatin1String(c.file) + ".listra")});
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err.toStdString();
        // Counting the text, not parsing it, is what shows that the key is printed once: a JSON
        // parser would quietly drop a repeated one.
        EXPECT_EQ(run.out.count(c.shown), 1) << c.file << ":\n" << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(c.hidden)) << c.file;
        EXPECT_FALSE(run.out.contains("0x00007f")) << c.file; // nothing read from stack memory
    }
    // A start that is not a real number is refused with the full path to it. Nothing reaches
    // stdout, not even the part of the session that could be read.
    const listra::test::ProgramRun refused = cli({"dump", path("duplicate-start-text.listra")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("playlist[0].prevTimeRangeSet.ranges[0].start: expected a real number"))
        << refused.err.toStdString();

    // The JSON side takes the same rule.
    ASSERT_TRUE(listra::writeWholeFileAtomically(path("twice.json"),
                                                 R"({"playlist": [], "currentTime": "x", "currentTime": 2.5})"));
    // The first currentTime is text, a type that import refuses when it stands alone. That this
    // succeeds shows that only the last value is checked and kept.
    ASSERT_EQ(cli({"import", path("twice.json"), path("twice.listra")}).exitCode, 0);
    EXPECT_TRUE(cli({"dump", path("twice.listra")}).out.contains("\"currentTime\": 2.5"));
}

TEST_F(SessionCommands, ReportPrintsAgeAndTitlePerEntry)
{
    const listra::test::ProgramRun run = cli({"report", path("minimal.listra")});
    ASSERT_EQ(run.exitCode, 0);
    // The space is what separates the age from the title, so it stays at the start of the line
    // when the age is empty.
    EXPECT_EQ(run.out, " b\n"); // never played: empty age
}

} // namespace
