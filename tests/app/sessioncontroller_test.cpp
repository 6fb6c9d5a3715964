// The open session and its files in the real window: the questions before it is replaced, what
// is written without asking, and what is kept when the program ends without questions.

#include "app/listeningcoordinator.h"
#include "app/mainwindow.h"
#include "app/playlisteditor.h"
#include "app/playlisttablecontroller.h"
#include "app/sessioncontroller.h"
#include "model/applocations.h"
#include "model/appstate.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace listra;
using listra::test::Window;

namespace {

// The helpers reach their files through the media directory that the static functions share. Each
// test writes its sessions under names of its own, so that no test depends on what another left in
// a file.
class SessionControllerTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        makeMedia({{"lessons/Lesson 1.mp3", 1.0}, {"lessons/Lesson 2.mp3", 1.0}, {"lessons/Lesson 3.mp3", 1.0}});
    }
    static void addLessons(Window &w) { addFolder(w, "lessons", 3); }
    // A session file of the three lessons.
    static QString sessionOfLessons(const QString &name)
    {
        const QString path = media->filePath(name);
        Playlist playlist;
        for (const char *lesson : {"lessons/Lesson 1.mp3", "lessons/Lesson 2.mp3", "lessons/Lesson 3.mp3"})
            playlist.add(QUrl::fromLocalFile(media->filePath(lesson)));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a QString cannot do. After a failed save the path is still returned, and the
        // caller's own checks fail in turn.
        EXPECT_TRUE(playlist.save(path));
        return path;
    }
    // Counts what is on disk, not what a window holds. A file that cannot be loaded gives -1, so
    // an expected 0 stands for a readable session without entries and not for a missing file.
    static qsizetype entriesIn(const QString &path)
    {
        Result<PlaylistPtr> stored = Playlist::load(path);
        return stored ? (*stored)->items().size() : -1;
    }
    // What another program (a second Listra) does to the file: it keeps only the first entry.
    static void rewriteElsewhere(const QString &path)
    {
        // A fatal assertion here leaves only this helper. The calling test goes on and fails at
        // its own count of the entries.
        Result<PlaylistPtr> stored = Playlist::load(path);
        ASSERT_TRUE(stored);
        (*stored)->setItems({(*stored)->items().constFirst()});
        ASSERT_TRUE((*stored)->save(path));
    }
};

// Each row pairs a command with the sign that it was carried out. One window gets the command
// three times: cancelled in the question, cancelled in the save dialog, then let through with
// Don't Save. The first two must leave the session as it was, or the third would start from
// something else.
TEST_F(SessionControllerTest, CancelKeepsAChangedUntitledSessionAndItsCommandDoesNotGoOn)
{
    const QString other = sessionOfLessons("other.listra");
    struct Command {
        const char *name;
        std::function<void(Window &)> give;
        std::function<bool(Window &)> wentOn;
    };
    const Command commands[] = {
        {"quit", [](Window &w) { w.window.close(); }, [](Window &w) { return w.quit; }},
        {"new", [](Window &w) { w.run("newSessionAction"); }, [](Window &w) { return w.playlist().items().isEmpty(); }},
        {"close", [](Window &w) { w.run("closeSessionAction"); },
         [](Window &w) { return w.playlist().items().isEmpty(); }},
        {"open", [&](Window &w) { w.session().openSessionFile(QUrl::fromLocalFile(other)); },
         [&](Window &w) { return w.session().sessionURL() == std::optional<QUrl>(QUrl::fromLocalFile(other)); }},
    };
    for (const Command &command : commands) {
        Window w;
        addLessons(w);
        // The questions are asked for a changed session, so without this the commands could go on
        // at once and the counts below would mean nothing.
        ASSERT_TRUE(w.playlist().isDirty());

        // Cancel in the question, then Cancel in the save dialog that Save… opens.
        w.prompter.setSaveChoice(Prompter::SaveChoice::Cancel);
        command.give(w);
        w.prompter.setSaveChoice(Prompter::SaveChoice::Save);
        command.give(w);
        ASSERT_TRUE(test::waitUntil([&] { return w.cancelSaveDialog(); })) << command.name;
        // That something does not happen cannot be waited for. The short pause gives a command
        // that wrongly goes on after the cancelled dialog the time to show it.
        QTest::qWait(50);
        // One question for each of the two commands given so far; the save dialog is not counted
        // as one.
        EXPECT_EQ(w.prompter.questionsAsked(), 2) << command.name;
        EXPECT_FALSE(command.wentOn(w)) << command.name;
        EXPECT_EQ(w.playlist().items().size(), 3) << command.name;
        EXPECT_FALSE(w.session().sessionURL()) << command.name;
        EXPECT_TRUE(w.playlist().isDirty()) << command.name;
        EXPECT_TRUE(w.window.isVisible()) << command.name;

        // Don't Save goes on, saving nothing.
        w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
        command.give(w);
        // The command may finish from the event loop, so its result is waited for and not read
        // straight after the call.
        EXPECT_TRUE(test::waitUntil([&] { return command.wentOn(w); })) << command.name;
        EXPECT_EQ(w.window.findChild<QFileDialog *>(QStringLiteral("saveSessionDialog")), nullptr) << command.name;
    }
}

TEST_F(SessionControllerTest, AnEmptiedNamedSessionIsWrittenLikeAnyOther)
{
    const QString session = sessionOfLessons("emptied.listra");
    Window w;
    w.session().openSessionFile(QUrl::fromLocalFile(session));
    ASSERT_EQ(w.playlist().items().size(), 3);
    w.select({0, 1, 2});
    w.run("removeItemsAction");
    ASSERT_TRUE(w.playlist().items().isEmpty());
    w.run("newSessionAction");
    // 3 would mean that the removal never reached the file, -1 that the file can no longer be
    // read.
    EXPECT_EQ(entriesIn(session), 0) << "the removed entries would come back";
}

TEST_F(SessionControllerTest, ASessionFileAnotherProgramChangedIsWrittenOverOnlyWhenTheUserSaysSo)
{
    // Nothing changed on disk: no question, also after this program's own writes.
    {
        const QString session = sessionOfLessons("own.listra");
        Window w;
        w.session().openSessionFile(QUrl::fromLocalFile(session));
        // This write changes the file after it was opened. The New that follows must not take it
        // for a change made by another program.
        w.session().saveSessionIfNamed();
        w.run("newSessionAction");
        EXPECT_EQ(w.prompter.questionsAsked(), 0);
        EXPECT_TRUE(w.playlist().items().isEmpty());
    }
    // The window holds 3 entries and the file is cut to 1 behind its back. Cancel leaves both as
    // they are; SaveAnyway puts the 3 back and clears the window; SaveAs leaves the 1 alone,
    // clears the window and stores the 3 in the other file.
    struct Case {
        Prompter::ChangedFileChoice choice;
        qsizetype onDisk;  // entries in the session file afterwards
        bool cleared;      // the New command went on
    } cases[] = {
        {Prompter::ChangedFileChoice::Cancel, 1, false},
        {Prompter::ChangedFileChoice::SaveAnyway, 3, true},
        {Prompter::ChangedFileChoice::SaveAs, 1, true},
    };
    for (const Case &c : cases) {
        // Written anew in each round, which undoes what the case before left in the same file: all
        // start from 3 entries.
        const QString session = sessionOfLessons("shared.listra");
        const QString elsewhere = media->filePath("elsewhere.listra");
        // Entries counted in this file later can then only come from the save of this round.
        QFile::remove(elsewhere);
        Window w;
        w.session().openSessionFile(QUrl::fromLocalFile(session));
        // Only after the window has opened the file. Rewritten earlier, the session would load
        // with its one entry and there would be no later change to notice.
        rewriteElsewhere(session);
        w.prompter.setChangedFileChoice(c.choice);
        w.run("newSessionAction");
        if (c.choice == Prompter::ChangedFileChoice::SaveAs) {
            // The dialog may not be open yet, so answering it is tried again until it succeeds.
            // New clears the window only after the save, which is why the empty list needs a
            // second wait.
            ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(elsewhere); }));
            ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().isEmpty(); }));
            EXPECT_EQ(entriesIn(elsewhere), 3);
        }
        EXPECT_EQ(w.prompter.questionsAsked(), 1) << int(c.choice);
        EXPECT_EQ(entriesIn(session), c.onDisk) << int(c.choice);
        EXPECT_EQ(w.playlist().items().isEmpty(), c.cleared) << int(c.choice);
    }
}

TEST_F(SessionControllerTest, WritesNobodyAskedForLeaveASessionFileAnotherProgramChangedAlone)
{
    const QString session = sessionOfLessons("unasked.listra");
    Window w;
    w.session().openSessionFile(QUrl::fromLocalFile(session));
    rewriteElsewhere(session);

    // The save after a file ends.
    w.window.listening().handleEndOfFile();
    // 1 is what the other program left; 3 would mean that the window's entries were written over
    // it.
    EXPECT_EQ(entriesIn(session), 1);
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains(QStringLiteral("another program")))
        << w.window.statusBar()->currentMessage().toStdString();
    // The window's 3 entries are still not in the file, so the session has to go on counting as
    // changed.
    EXPECT_TRUE(w.playlist().isDirty());

    // The end without questions keeps the session elsewhere instead.
    w.window.endWithoutAsking();
    EXPECT_EQ(entriesIn(session), 1);
    const std::optional<QString> kept = firstRecoveryFilePath();
    ASSERT_TRUE(kept);
    // All 3 entries of the window are in the recovery file, while the session file keeps its 1:
    // neither side's version is lost.
    EXPECT_EQ(entriesIn(*kept), 3);
}

TEST_F(SessionControllerTest, AFailedSaveAfterAFileEndsIsToldOnceFromTheEventLoop)
{
    const QString folder = media->filePath("moving");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::copy(sessionOfLessons("moving.listra"), folder + "/Session.listra");
    Window w;
    w.session().openSessionFile(QUrl::fromLocalFile(folder + "/Session.listra"));
    // The session has to be loaded before its folder goes, or there would be nothing to save and
    // no failure to tell.
    ASSERT_EQ(w.playlist().items().size(), 3);
    // The folder is gone, and a file stands in its place: no write can succeed, not even as root.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    w.window.listening().handleEndOfFile();
    // No events have been waited for since the call returned, so a message found here would have
    // been shown from inside it. The wait below gives the event loop its turn.
    EXPECT_TRUE(w.prompter.told().isEmpty()) << "told from inside the end of the file";
    ASSERT_TRUE(test::waitUntil([&] { return w.prompter.told().size() == 1; }));
    EXPECT_TRUE(w.prompter.told()[0].contains(folder + "/Session.listra")) << w.prompter.told()[0].toStdString();
    // More files end: the same failure is not told again.
    w.window.listening().handleEndOfFile();
    w.window.listening().handleEndOfFile();
    // A repeated message would also arrive through the event loop, so the loop must run before the
    // count can show that there is none.
    QTest::qWait(50);
    EXPECT_EQ(w.prompter.told().size(), 1);
    // The blocking file has the name of the folder; removing it leaves the name free for another
    // run of this test.
    QFile::remove(folder);
}

TEST_F(SessionControllerTest, AnUntitledSessionKeptAtAnEndWithoutQuestionsComesBackAtTheNextStart)
{
    {
        // The inner scope destroys the first window before the second is made, so the second finds
        // only what was written to disk, as at a real start.
        Window w;
        addLessons(w);
        // Row 1 is the second entry, counting from 0. It differs from the row a fresh list would
        // start on, so finding "Lesson 2" below shows that the position was kept too.
        w.select({1});
        w.window.endWithoutAsking();
        ASSERT_TRUE(firstRecoveryFilePath());
    }
    Window w;
    EXPECT_EQ(w.playlist().items().size(), 3);
    EXPECT_FALSE(w.session().sessionURL());
    // The entries are in no session file of the user's choosing, so they must still count as
    // changed; otherwise quitting would drop them without a question.
    EXPECT_TRUE(w.playlist().isDirty());
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains(QStringLiteral("untitled")))
        << w.window.statusBar()->currentMessage().toStdString();
    // Kept until the user decides: Don't Save at quit lets it go.
    w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    w.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return w.quit; }));
    EXPECT_FALSE(firstRecoveryFilePath());
}

} // namespace
