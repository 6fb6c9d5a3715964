/*
 * Checks how files and folders are added to a playlist in the background: their order, what is
 * passed over, and how an add ends when it is cancelled, deleted, stuck or kept out of a folder.
 * Most tests copy a short tone into a temporary folder, run a FileAdder through addAll, which puts
 * what it delivers into a Playlist and runs the event loop until the end, and then compare paths
 * and counts. Handlers are connected before start, since results come as signals. Tests that
 * delete the adder midway connect their own, as addAll waits for a finished signal.
 */
#include "app/addprogressdialog.h"
#include "app/fileadder.h"
#include "media/mediabackend.h"
#include "model/playlist.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace listra {
namespace {

// Adds the URLs to the playlist as the main window does and waits for the end.
struct AddRun {
    // Counts entryReady signals, not playlist entries: a folder and a file that is passed over are
    // handed over as well, though they add nothing.
    int entries = 0;
    // A count instead of a flag, so that a second finished signal would show.
    int finishedCount = 0;
    bool cancelled = false;
    // Stays at -1 if no progress is ever reported, which a real count of 0 could not be told from.
    qsizetype lastDone = -1;
    qsizetype lastTotal = -1;
};

// A null before puts the entries at the end of the playlist; otherwise they go in front of that
// entry. afterEach runs inside the entryReady handler, once the entry is in the playlist, so a
// test can stop the adder at an exact number of items.
AddRun addAll(Playlist &playlist, FileAdder &adder, const PlaylistEntry *before = nullptr,
              const std::function<void()> &afterEach = {})
{
    AddRun run;
    QObject::connect(&adder, &FileAdder::entryReady, [&](const QUrl &url, const PlaylistEntryPtr &probed) {
        // Nothing may be handed over once finished has been sent.
        EXPECT_EQ(run.finishedCount, 0);
        ++run.entries;
        playlist.addEntry(url, probed, before);
        if (afterEach)
            afterEach();
    });
    QObject::connect(&adder, &FileAdder::progress, [&](qsizetype done, qsizetype total) {
        run.lastDone = done;
        run.lastTotal = total;
    });
    QObject::connect(&adder, &FileAdder::finished, [&](bool cancelled) {
        ++run.finishedCount;
        run.cancelled = cancelled;
    });
    adder.start();
    // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function has to
    // return the run.
    EXPECT_TRUE(test::waitUntil([&] { return run.finishedCount > 0; }, 30000));
    return run;
}

// The session's files relative to root, as one readable line.
std::string relativePaths(const Playlist &playlist, const QString &root)
{
    QStringList paths;
    for (const PlaylistEntryPtr &entry : playlist.items())
        paths.append(QDir(root).relativeFilePath(entry->url().toLocalFile()));
    return paths.join(QStringLiteral(", ")).toStdString();
}

// Uses the same separator as relativePaths, so expected and actual order are compared as one
// string, and a failure prints both lists in full.
std::string joined(const QStringList &paths)
{
    return paths.join(QStringLiteral(", ")).toStdString();
}

class FileAdderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Encoded once for each test and then copied under the names it needs, which keeps tests
        // with dozens of files quick.
        tone = test::makeTone(dir.filePath(QStringLiteral("tone.wav")), 0.2);
        ASSERT_FALSE(tone.isEmpty());
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    void copyTone(const QString &relative)
    {
        // QFile::copy does not create missing folders. It does not overwrite either, so copying to
        // the same name twice fails the test.
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::copy(tone, path(relative))) << relative.toStdString();
    }

    void writeFile(const QString &relative, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir dir;
    QString tone;
};

// Files of a folder come in plain path order, in which a capital B sorts before a small a. The
// URLs handed to the adder keep their own order: aaa/e.wav was named second and so comes after all
// of music.
TEST_F(FileAdderTest, AddsFolderFilesInPathOrderMovingThoseAlreadyInTheSession)
{
    for (const char *name : {"music/B.wav", "music/a.wav", "music/sub/b.wav", "music/sub/deeper/c.wav",
                             "music/.hidden.wav", "music/.hiddendir/d.wav", "aaa/e.wav"})
        copyTone(QString::fromLatin1(name));
    writeFile(QStringLiteral("music/notes.txt"), "not audio");
    // Not playable, so a new entry would not be made for it. It appears in the expected list
    // because the session already has an entry for it, which is moved like the others.
    writeFile(QStringLiteral("music/empty.wav"), {});
    // A link back up the tree and a link to a file: neither is followed nor added.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("music")), path(QStringLiteral("music/sub/loop"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("music/a.wav")), path(QStringLiteral("music/sub/link.wav"))));

    struct Case {
        bool beforeOther;
        QStringList expected;
    };
    const QStringList added{"music/B.wav", "music/a.wav", "music/empty.wav", "music/sub/b.wav",
                            "music/sub/deeper/c.wav", "aaa/e.wav"};
    // The session starts as sub/b, other, empty. Added at the end, the whole folder follows other;
    // added before other, it precedes it. In both cases the two known files leave their old
    // places.
    const QList<Case> cases{{false, QStringList{"other.wav"} + added}, {true, added + QStringList{"other.wav"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.beforeOther ? "in front of another entry" : "at the end");
        // Already in the session: a playable file with a listening record, a file that no
        // longer opens as audio, and an entry the folder does not hold.
        Playlist playlist;
        auto known = std::make_shared<PlaylistEntry>(url(QStringLiteral("music/sub/b.wav")));
        // The record a fresh entry for the same file would lack; it is checked again after the
        // add.
        known->setZeros({1.5});
        auto broken = std::make_shared<PlaylistEntry>(url(QStringLiteral("music/empty.wav")));
        auto other = std::make_shared<PlaylistEntry>(url(QStringLiteral("other.wav")));
        playlist.setItems({known, other, broken});

        FileAdder adder({url(QStringLiteral("music")), url(QStringLiteral("aaa/e.wav"))});
        const AddRun run = addAll(playlist, adder, c.beforeOther ? other.get() : nullptr);

        EXPECT_EQ(relativePaths(playlist, dir.path()), joined(c.expected));
        // Compares pointers: the entry has to be the same object, moved, and not a new one made
        // for the same URL.
        EXPECT_EQ(playlist.items()[playlist.indexOfUrl(known->url())], known);
        EXPECT_EQ(playlist.items()[playlist.indexOfUrl(broken->url())], broken);
        EXPECT_EQ(known->zeros(), QList<double>{1.5});
        EXPECT_TRUE(playlist.isDirty());
        // The folder itself, its six regular files and the single file, each handed over once.
        EXPECT_EQ(run.entries, 8);
        // The six files are B, a, notes.txt, empty, sub/b and sub/deeper/c, so 1 + 6 + 1 = 8. The
        // hidden files and the links are left out of the total too.
        EXPECT_EQ(run.lastDone, 8);
        EXPECT_EQ(run.lastTotal, 8);
        EXPECT_EQ(run.finishedCount, 1);
        EXPECT_FALSE(run.cancelled);
    }
}

// Inside a folder, a file is reported if its name or kind promises audio (02.ac3, all.m3u), while
// the picture and the notes are skipped in silence. readme.txt is plain text as well, but it was
// named directly, so it is reported.
TEST_F(FileAdderTest, TellsWhatItPassesOverThatWasNamedOrLooksLikeAudio)
{
    copyTone(QStringLiteral("course/01.wav"));
    writeFile(QStringLiteral("course/02.ac3"), "not audio, though named so");
    writeFile(QStringLiteral("course/all.m3u"), "01.wav\n02.ac3\n");
    writeFile(QStringLiteral("course/cover.jpg"), "a picture");
    writeFile(QStringLiteral("course/01.txt"), "notes");
    writeFile(QStringLiteral("readme.txt"), "chosen by name");

    Playlist playlist;
    FileAdder adder({url(QStringLiteral("course")), url(QStringLiteral("readme.txt"))});
    QStringList told;
    QObject::connect(&adder, &FileAdder::passedOver, [&](const QUrl &passed, const QString &reason) {
        told.append(QDir(dir.path()).relativeFilePath(passed.toLocalFile()) + QStringLiteral(": ") + reason);
    });
    // Marks the latest report when the same file is handed over. Had entryReady come first, the
    // report would stay unmarked and the comparisons of the endings below would fail.
    QObject::connect(&adder, &FileAdder::entryReady, [&](const QUrl &ready, const PlaylistEntryPtr &) {
        // Each is told before its own entryReady, never after.
        if (!told.isEmpty() && told.constLast().startsWith(QDir(dir.path()).relativeFilePath(ready.toLocalFile()) + u':'))
            told.last() += QStringLiteral(" (then handed over)");
    });
    addAll(playlist, adder);
    EXPECT_EQ(relativePaths(playlist, dir.path()), "course/01.wav");
    ASSERT_EQ(told.size(), 3) << joined(told);
    // The explanation inside the parentheses is left open; only the wording around it is fixed.
    EXPECT_TRUE(told[0].startsWith("course/02.ac3: not an audio file (")) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(") (then handed over)")) << told[0].toStdString();
    EXPECT_EQ(told[1], "course/all.m3u: a playlist, not audio (then handed over)");
    EXPECT_EQ(told[2], "readme.txt: not audio (plain text document) (then handed over)");
}

TEST_F(FileAdderTest, CancelKeepsWhatWasAddedAndDeliversNothingMore)
{
    // Padded to three digits, as in many/007.wav, so that path order is also number order and the
    // first five files are known beforehand.
    for (int i = 0; i < 60; ++i)
        copyTone(QStringLiteral("many/%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    Playlist playlist;
    FileAdder adder({url(QStringLiteral("many"))});
    // Cancels from within the handler of the fifth file. The folder has an entryReady of its own,
    // so six have been sent by then.
    const AddRun run = addAll(playlist, adder, nullptr, [&] {
        if (playlist.items().size() == 5)
            adder.cancel();
    });
    // Results still on their way must not arrive after the end.
    EXPECT_FALSE(test::waitUntil([&] { return run.entries > 6; }, 300));

    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(relativePaths(playlist, dir.path()),
              joined({"many/000.wav", "many/001.wav", "many/002.wav", "many/003.wav", "many/004.wav"}));
    // A cancelled add must not end by reporting itself complete.
    EXPECT_LT(run.lastDone, run.lastTotal);
}

TEST_F(FileAdderTest, DeletingTheAdderFromItsOwnHandlerStopsItCleanly)
{
    for (int i = 0; i < 30; ++i)
        copyTone(QStringLiteral("many/%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    Playlist playlist;
    // On the heap, because its own signal handler deletes it.
    auto *adder = new FileAdder({url(QStringLiteral("many"))});
    int entries = 0;
    QObject::connect(adder, &FileAdder::entryReady, [&](const QUrl &url, const PlaylistEntryPtr &probed) {
        playlist.addEntry(url, probed);
        // The entry is added first and the adder deleted last, so nothing in the handler touches
        // the adder afterwards.
        if (++entries == 3)
            delete adder;
    });
    adder->start();
    // Waits for the count, since a deleted adder has no finished signal to send.
    ASSERT_TRUE(test::waitUntil([&] { return entries >= 3; }, 30000));
    EXPECT_FALSE(test::waitUntil([&] { return entries > 3; }, 300));
    // Three were handed over, but one of them was the folder, which adds no entry.
    EXPECT_EQ(playlist.items().size(), 2);
}

TEST_F(FileAdderTest, AReadThatNeverEndsDoesNotHoldUpTheAddersEnd)
{
    copyTone(QStringLiteral("kmsg.wav"));
    // A probe stuck as a read of /proc/kmsg is, until the test lets it go.
    std::promise<void> letGo;
    // Shared, so the probe can keep a copy of its own and go on waiting after the adder that held
    // the probe is gone.
    std::shared_future<void> released = letGo.get_future().share();
    // Both flags are set on the worker's thread and read on the test's, hence atomic.
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    // The second argument takes the place of the usual probe, which lets the test decide how long
    // a read lasts.
    auto *adder = new FileAdder({url(QStringLiteral("kmsg.wav"))}, [&, released](const QUrl &) -> Result<PlaylistEntryPtr> {
        entered = true;
        released.wait();
        returned = true;
        return Error{QStringLiteral("gone")};
    });
    QObject::connect(adder, &FileAdder::entryReady, [](const QUrl &, const PlaylistEntryPtr &) { ADD_FAILURE(); });
    adder->start();
    // Deleting is a test of anything only once the worker is really inside the probe.
    ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));
    // Should the adder wait for its worker after all, the test lets the worker go after a while
    // instead of hanging, and fails.
    std::promise<void> deleted;
    // Lets the worker go in either case: as soon as the adder's deletion is reported, or after ten
    // seconds if it hangs. letGo is thus set exactly once.
    std::thread watchdog([&letGo, done = deleted.get_future()] {
        done.wait_for(std::chrono::seconds(10));
        letGo.set_value();
    });
    delete adder;
    // Read before the deletion is reported to the watchdog. Until then the worker is still held,
    // unless the ten seconds have run out, so a true here means the destructor waited.
    EXPECT_FALSE(returned.load()) << "the adder waited for its stuck worker";
    deleted.set_value();
    watchdog.join();
    // The probe writes to this function's own variables, so the test must not return before the
    // probe is through with them.
    ASSERT_TRUE(test::waitUntil([&] { return returned.load(); }));
    QCoreApplication::processEvents(); // what the worker hands back goes nowhere
}

TEST_F(FileAdderTest, TheProgressSheetsCancelOrEscapeStopsTheAdderAndTheSheetGoes)
{
    for (int i = 0; i < 40; ++i)
        copyTone(QStringLiteral("many/%1.wav").arg(i, 3, 10, QLatin1Char('0')));
    // Two ways for the user to stop, tried in turn on the same forty files. Escape is sent
    // straight to the sheet, so it does not depend on which window has the focus.
    const QList<std::pair<const char *, std::function<void(AddProgressDialog &)>>> ways{
        {"Cancel", [](AddProgressDialog &sheet) { sheet.findChild<QPushButton *>()->click(); }},
        {"Escape", [](AddProgressDialog &sheet) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&sheet, &escape);
         }},
    };
    for (const auto &[name, stop] : ways) {
        SCOPED_TRACE(name);
        QWidget window;
        Playlist playlist;
        FileAdder adder({url(QStringLiteral("many"))});
        // The sheet goes by itself; the QPointer turns null when it does, which is what the last
        // check waits for.
        QPointer<AddProgressDialog> sheet = new AddProgressDialog(adder, &window);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        const AddRun run = addAll(playlist, adder, nullptr, [&] {
            // Stops at the second file, and only while the sheet still exists.
            if (playlist.items().size() == 2 && sheet)
                stop(*sheet);
        });
        EXPECT_TRUE(run.cancelled);
        EXPECT_EQ(playlist.items().size(), 2);
        // The sheet may be deleted a little after the add has ended, so events are given time to
        // run.
        EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
    }
}

// Runs in a child process: the files are made as the test's user, then, when that is root (whom
// permissions hold back from nothing), the child becomes nobody before it adds the folder.
[[noreturn]] void addFolderWithUnreadablePartAndExit(const QString &base)
{
    // Each way to fail has an exit code: 2 for files that could not be made, 5 for the decoding
    // module, 3 for the change of user, 4 for an add that did not finish and 1 for a wrong
    // playlist.
    const QString locked = base + QStringLiteral("/locked");
    if (!QDir().mkpath(locked) || test::makeTone(locked + QStringLiteral("/inside.wav"), 0.2).isEmpty()
        || test::makeTone(base + QStringLiteral("/ok.wav"), 0.2).isEmpty())
        _exit(2);
    // Opens the folder to everyone, since the user dropped to below is not the one who made it.
    QFile::setPermissions(base, QFileDevice::Permissions(0x7777));
    // Done after inside.wav has been written; with no permissions left the folder can be neither
    // listed nor entered.
    QFile::setPermissions(locked, QFileDevice::Permissions{});
    // The decoding module lives in the build tree, which the user dropped to may not be able to
    // read (a clone in root's home folder): it is loaded while it still can be.
    if (!media::mediaBackend())
        _exit(5);
    // The group goes first: once the user is no longer root, the process has no right to change
    // its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        _exit(3);
    Playlist playlist;
    FileAdder adder({QUrl::fromLocalFile(base)});
    bool done = false;
    QObject::connect(&adder, &FileAdder::entryReady,
                     [&](const QUrl &url, const PlaylistEntryPtr &probed) { playlist.addEntry(url, probed); });
    // A cancelled end leaves done false, so it runs into the timeout and exits with 4.
    QObject::connect(&adder, &FileAdder::finished, [&](bool cancelled) { done = !cancelled; });
    adder.start();
    if (!test::waitUntil([&] { return done; }, 20000))
        _exit(4);
    const bool onlyTheReadableFile = playlist.items().size() == 1
                                     && playlist.items()[0]->url().fileName() == QStringLiteral("ok.wav");
    // _exit leaves at once, without running exit handlers or static destructors in the child.
    _exit(onlyTheReadableFile ? 0 : 1);
}

TEST(FileAdderUnreadable, AFolderThatCannotBeListedIsSkipped)
{
    // Starts the child by running the test program again instead of only forking it. A plain fork
    // would carry over just the calling thread, and earlier tests may have left others running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child is started afresh and reaches this line too; it names the folder after its parent.
    const QString base = QStringLiteral("%1/listra-adder-unreadable-%2").arg(QDir::tempPath());
    // If the test runs as process 500, the child sees 500 as its parent and uses a folder ending
    // in -500, the very one the lines below clean up under the test's own id.
    EXPECT_EXIT(addFolderWithUnreadablePartAndExit(base.arg(::getppid())), ::testing::ExitedWithCode(0), "");
    // Gives the owner access again, as a folder that cannot be listed cannot be emptied and
    // removed either.
    QFile::setPermissions(base.arg(::getpid()) + QStringLiteral("/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(base.arg(::getpid())).removeRecursively();
}

} // namespace
} // namespace listra
