// The open session and its files over a listening that only keeps the current entry and the
// position: the questions before it is replaced, what is written without asking, and what is
// kept when the program ends without questions. A core application: no window, no widgets.

#include "app/listeningcontrol.h"
#include "app/scriptedprompter.h"
#include "app/sessioncontroller.h"
#include "model/applocations.h"
#include "model/fileio.h"
#include "model/playlist.h"
#include "model/preferences.h"
#include "tests/app/privatehome.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace listra;

namespace {

// What the listening coordinator does for the session, without a player or a table: the entry
// at a row becomes current, and the position is a number.
class FakeListening final : public ListeningControl {
public:
    // Keeps a reference only, so the controller has to exist first and live longer.
    explicit FakeListening(SessionController &session) : _session(session) {}

    // Rows count in the filtered list, as in a table. A row outside it, such as -1 or one past the
    // end, leaves no entry current.
    void selectEntry(qsizetype row) override
    {
        const QList<PlaylistEntryPtr> &rows = _session.playlist().filteredItems();
        _session.playlist().setCurrentEntry(row >= 0 && row < rows.size() ? rows[row] : nullptr);
    }
    // With no table there is no selection apart from the current entry, so both calls come to the
    // same.
    void selectRow(qsizetype row) override { selectEntry(row); }
    void refreshRows() override {}
    void clearRowSelection() override {}
    // The controller reads this number when it saves the state and sets it when it restores; no
    // sound moves it in between.
    double position() const override { return _position; }
    void setPosition(double seconds) override { _position = seconds; }
    void pause() override {}
    // Passes on to the entry, where the seconds recorded so far become a finished listening.
    // Without a current entry there is nothing to finish.
    void finishCurrentListening() override
    {
        if (const PlaylistEntryPtr current = _session.playlist().currentEntry())
            (void)current->finishListening();
    }
    void forgetPreviousEntry() override {}
    void unloadEntry() override { _position = 0; }
    void sessionReplaced() override {}

private:
    SessionController &_session;
    double _position = 0;
};

// A session with its listening and a scripted prompter, as the window puts them together.
struct Session {
    // Declared before the listening, whose initializer takes a reference to it; members are built
    // in the order of their declaration.
    SessionController controller;
    FakeListening listening{controller};
    ScriptedPrompter prompter;
    bool quit = false;

    // Making a Session stands for starting the program. Listening and prompter are connected
    // before the restore, because restoring picks the current entry, sets the position and reports
    // through the prompter's status. Tests that need a next start let one Session go out of scope
    // and make another.
    Session()
    {
        controller.setListening(&listening);
        controller.setPrompter(&prompter);
        controller.restoreLastSession();
    }
    Playlist &playlist() { return controller.playlist(); }
    // Empty when no entry is current, so a comparison with a title fails cleanly.
    QString currentTitle() { return playlist().currentEntry() ? playlist().currentEntry()->title() : QString(); }
};

// The sound files are made once and shared by the tests, while state file, recovery files and
// settings are cleared before each one. Session files stay in the shared folder, so tests use
// names of their own.
class SessionControllerTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        // On the heap so that TearDownTestSuite decides when it ends: deleting the object removes
        // the folder with all the session files in it.
        media = new QTemporaryDir;
        QDir().mkpath(media->filePath("lessons"));
        for (const char *lesson : {"lessons/Lesson 1.mp3", "lessons/Lesson 2.mp3", "lessons/Lesson 3.mp3"})
            test::makeTone(media->filePath(lesson), 1.0);
    }
    static void TearDownTestSuite() { delete media; }
    // Clears before a test and not after it, so leftovers of a failed test don't matter. Tests
    // that loop over cases call the same function again for each case.
    void SetUp() override { test::startWithoutState(); }

    // The order matters: rows 0, 1 and 2 are Lesson 1, 2 and 3 wherever this list is added.
    static QList<QUrl> lessons()
    {
        QList<QUrl> urls;
        for (const char *lesson : {"lessons/Lesson 1.mp3", "lessons/Lesson 2.mp3", "lessons/Lesson 3.mp3"})
            urls.append(QUrl::fromLocalFile(media->filePath(lesson)));
        return urls;
    }
    // The three lessons added to the untitled session, the first current.
    static void addLessons(Session &s)
    {
        for (const QUrl &url : lessons())
            s.playlist().add(url);
        // Adding leaves the choice of the current entry to the caller; the tests start from Lesson
        // 1.
        s.listening.selectEntry(0);
    }
    // A session file of the three lessons.
    static QString sessionOfLessons(const QString &name)
    {
        // A name used again overwrites the file, which gives each round of a loop a fresh copy.
        // The check inside is an EXPECT because an ASSERT can't be used in a function that returns
        // a value.
        const QString path = media->filePath(name);
        Playlist playlist;
        for (const QUrl &url : lessons())
            playlist.add(url);
        EXPECT_TRUE(playlist.save(path));
        return path;
    }
    // A file that can't be read gives -1, so it can't be mistaken for a session with no entries,
    // which gives 0.
    static qsizetype entriesIn(const QString &path)
    {
        Result<PlaylistPtr> stored = Playlist::load(path);
        return stored ? (*stored)->items().size() : -1;
    }
    // What another program (a second Listra) does to the file: it keeps only the first entry.
    static void rewriteElsewhere(const QString &path)
    {
        // Works through a Playlist of its own, so the open controller hears nothing of the change.
        // Afterwards the count tells whose version is on disk: 1 is the other program's, 3 the one
        // held by the Session.
        Result<PlaylistPtr> stored = Playlist::load(path);
        ASSERT_TRUE(stored);
        (*stored)->setItems({(*stored)->items().constFirst()});
        ASSERT_TRUE((*stored)->save(path));
    }
};

// Each command is given three times to the same changed session: with Cancel in the question, with
// Save and a cancelled dialog, and with Don't Save. Only the third may go on. The second and third
// rounds therefore also show that a refused command leaves the session fit for another try.
TEST_F(SessionControllerTest, CancelKeepsAChangedUntitledSessionAndItsCommandDoesNotGoOn)
{
    const QString other = sessionOfLessons("other.listra");
    struct Command {
        const char *name;
        std::function<void(Session &)> give;
        std::function<bool(Session &)> wentOn;
    };
    // Each command comes with its visible effect: the callback of quit has run, the list is empty,
    // or the other file is the open one.
    const Command commands[] = {
        {"quit", [](Session &s) { s.controller.prepareToQuit([&s] { s.quit = true; }); },
         [](Session &s) { return s.quit; }},
        {"new", [](Session &s) { s.controller.newSessionAction(); },
         [](Session &s) { return s.playlist().items().isEmpty(); }},
        {"close", [](Session &s) { s.controller.fileCloseAction(); },
         [](Session &s) { return s.playlist().items().isEmpty(); }},
        {"open", [&](Session &s) { s.controller.openSessionFile(QUrl::fromLocalFile(other)); },
         [&](Session &s) { return s.controller.sessionURL() == std::optional<QUrl>(QUrl::fromLocalFile(other)); }},
    };
    for (const Command &command : commands) {
        test::startWithoutState();
        Session s;
        addLessons(s);
        // The question depends on unsaved changes, so the case would prove nothing with a clean
        // playlist.
        ASSERT_TRUE(s.playlist().isDirty());

        // Cancel in the question, then Cancel in the save dialog that Save… opens.
        s.prompter.setSaveChoice(Prompter::SaveChoice::Cancel);
        command.give(s);
        // Cancel in the question ends the matter before a save dialog comes up.
        EXPECT_TRUE(s.prompter.dialogsAsked().isEmpty()) << command.name;
        s.prompter.setSaveChoice(Prompter::SaveChoice::Save);
        command.give(s);
        // Lets the event loop run, so that a command going on late would be caught by the checks
        // below.
        QTest::qWait(20);
        EXPECT_EQ(s.prompter.dialogsAsked(), QStringList{"saveSessionDialog"}) << command.name;
        // Two commands, two questions: the cancelled dialog doesn't bring up the question again.
        EXPECT_EQ(s.prompter.questionsAsked(), 2) << command.name;
        EXPECT_FALSE(command.wentOn(s)) << command.name;
        EXPECT_EQ(s.playlist().items().size(), 3) << command.name;
        EXPECT_FALSE(s.controller.sessionURL()) << command.name;
        EXPECT_TRUE(s.playlist().isDirty()) << command.name;

        // Don't Save goes on, saving nothing.
        s.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
        command.give(s);
        // Waits, as the command may go on only from the event loop.
        EXPECT_TRUE(test::waitUntil([&] { return command.wentOn(s); })) << command.name;
        // Still the one dialog from the round before: Don't Save opened none.
        EXPECT_EQ(s.prompter.dialogsAsked().size(), 1) << command.name;
    }

    // Save… with a file chosen saves there, and the command goes on.
    test::startWithoutState();
    // No save choice is set on this new prompter, so the step relies on Save being its starting
    // answer.
    Session s;
    addLessons(s);
    const QString chosen = media->filePath("chosen.listra");
    s.prompter.setChosenFiles({chosen});
    s.controller.newSessionAction();
    ASSERT_TRUE(test::waitUntil([&] { return s.playlist().items().isEmpty(); }));
    // Three entries in the file while the list on screen is empty: the save took place before the
    // session was cleared.
    EXPECT_EQ(entriesIn(chosen), 3);
}

// An empty list could be taken for nothing worth saving. For a session with a file, removing all
// entries is a change like others and has to reach the disk.
TEST_F(SessionControllerTest, AnEmptiedNamedSessionIsWrittenLikeAnyOther)
{
    const QString session = sessionOfLessons("emptied.listra");
    Session s;
    s.controller.openSessionFile(QUrl::fromLocalFile(session));
    ASSERT_EQ(s.playlist().items().size(), 3);
    s.playlist().setItems({});
    s.playlist().markChanged();
    s.controller.newSessionAction();
    // Zero and not -1: the file is still there and readable, with no entries in it.
    EXPECT_EQ(entriesIn(session), 0) << "the removed entries would come back";
}

// What was heard sits in the current entry until its listening is finished. Each command that
// replaces the session has to finish it first and save afterwards; in the other order the file
// would lack the play.
TEST_F(SessionControllerTest, NewOpenAndCloseWriteTheListeningOfTheCurrentEntryFirst)
{
    const QString other = sessionOfLessons("next.listra");
    const struct {
        const char *name;
        std::function<void(Session &)> give;
    } commands[] = {
        {"new", [](Session &s) { s.controller.newSessionAction(); }},
        {"close", [](Session &s) { s.controller.fileCloseAction(); }},
        {"open", [&](Session &s) { s.controller.openSessionFile(QUrl::fromLocalFile(other)); }},
    };
    for (const auto &command : commands) {
        test::startWithoutState();
        // Written anew for each command, so that a play stored in one round doesn't add to the
        // count in the next.
        const QString session = sessionOfLessons("heard.listra");
        Session s;
        s.controller.openSessionFile(QUrl::fromLocalFile(session));
        ASSERT_EQ(s.currentTitle(), QStringLiteral("Lesson 1"));
        // Nine tenths of the one-second lesson heard.
        const PlaylistEntryPtr heard = s.playlist().currentEntry();
        // Records the stretch from 0 to 0.9 by hand, as a player would while it runs. That much of
        // a one-second lesson counts as a play.
        heard->beginRange(0);
        heard->record(0.9);

        command.give(s);

        // Read right after the command, with no wait: for a named session the write is done before
        // the command returns.
        Result<PlaylistPtr> stored = Playlist::load(session);
        ASSERT_TRUE(stored) << command.name;
        const PlaylistEntry &first = *(*stored)->items().constFirst();
        EXPECT_EQ(first.playedDates().size(), 1) << command.name;
        // The finished stretch has moved to the previous listening. The comparison is exact, so
        // 0.9 has to survive the writing and the reading unchanged.
        EXPECT_EQ(first.prevTimeRangeSet().ranges(), (std::vector<TimeRange>{{0, 0.9}})) << command.name;
    }
}

// A finished listening is still stored with its entry at the next start, and finishing again must
// not turn it into a second play.
TEST_F(SessionControllerTest, AListeningCountedBeforeTheProgramEndedIsNotCountedAgainAfterTheStart)
{
    const QString session = sessionOfLessons("counted.listra");
    {
        Session s;
        s.controller.openSessionFile(QUrl::fromLocalFile(session));
        const PlaylistEntryPtr heard = s.playlist().currentEntry();
        heard->beginRange(0);
        heard->record(0.9);
        // Counts the play before anything is saved, so the file already holds one played date.
        s.listening.finishCurrentListening();
        ASSERT_EQ(heard->playedDates().size(), 1);
        s.controller.saveSessionIfNamed();
        // Both files are needed: the session file carries the played date, the state file tells
        // the next start which session to open.
        s.controller.saveState();
    }
    // The next start goes on with that listening, and the user moves on.
    Session s;
    ASSERT_EQ(s.currentTitle(), QStringLiteral("Lesson 1"));
    // Nothing was heard since the start, so there is nothing to add and the count stays at 1.
    s.listening.finishCurrentListening();
    EXPECT_EQ(s.playlist().currentEntry()->playedDates().size(), 1);
}

TEST_F(SessionControllerTest, ANewSessionHasNoneOfTheOldSessionsSettings)
{
    const QString session = sessionOfLessons("settings.listra");
    Session s;
    s.controller.openSessionFile(QUrl::fromLocalFile(session));
    s.playlist().setOwnAgeUnits(AgeUnits::days);
    s.playlist().setOwnDirectoryPrefix(media->path());
    // The preferences are one object for the whole process and keep the session's prefix apart
    // from the playlist. Replacing the playlist alone would leave it in force for the next
    // session, so it needs a reset of its own.
    Preferences::shared().setSessionDirectoryPrefix(media->path());
    s.playlist().setAutomaticallyMoveToHistory(true);

    s.controller.newSessionAction();

    EXPECT_FALSE(s.playlist().ownAgeUnits());
    EXPECT_FALSE(s.playlist().ownDirectoryPrefix());
    EXPECT_FALSE(s.playlist().automaticallyMoveToHistory());
    // With no session prefix left, the one in force is the general preference, or an empty string
    // if that isn't set.
    EXPECT_EQ(Preferences::shared().directoryPrefixInForce(), Preferences::shared().directoryPrefix().value_or(QString()));
}

TEST_F(SessionControllerTest, ASessionFileAnotherProgramChangedIsWrittenOverOnlyWhenTheUserSaysSo)
{
    // Nothing changed on disk: no question, also after this program's own writes.
    {
        const QString session = sessionOfLessons("own.listra");
        Session s;
        s.controller.openSessionFile(QUrl::fromLocalFile(session));
        // The program's own write changes the file too. The controller has to take note of it, or
        // the New command below would ask about a change made by the program itself.
        s.controller.saveSessionIfNamed();
        s.controller.newSessionAction();
        EXPECT_EQ(s.prompter.questionsAsked(), 0);
        EXPECT_TRUE(s.playlist().items().isEmpty());
    }
    // The count shows who won: after Cancel and Save As the session file keeps the other program's
    // single entry, after Save Anyway it has the three held here. Cancel is the only answer that
    // also stops the command.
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
        const QString session = sessionOfLessons("shared.listra");
        const QString elsewhere = media->filePath("elsewhere.listra");
        // Removed before each case, so the three entries found there later can only come from this
        // round's Save As.
        QFile::remove(elsewhere);
        Session s;
        s.controller.openSessionFile(QUrl::fromLocalFile(session));
        // The session itself is unchanged, yet New still writes it and so runs into the newer
        // file.
        rewriteElsewhere(session);
        s.prompter.setChangedFileChoice(c.choice);
        s.prompter.setChosenFiles({elsewhere});
        s.controller.newSessionAction();
        // Save As goes on after its dialog has answered, so the result is waited for. The other
        // two choices are checked straight after the command.
        if (c.choice == Prompter::ChangedFileChoice::SaveAs) {
            ASSERT_TRUE(test::waitUntil([&] { return s.playlist().items().isEmpty(); }));
            EXPECT_EQ(entriesIn(elsewhere), 3);
        }
        EXPECT_EQ(s.prompter.questionsAsked(), 1) << int(c.choice);
        EXPECT_EQ(entriesIn(session), c.onDisk) << int(c.choice);
        EXPECT_EQ(s.playlist().items().isEmpty(), c.cleared) << int(c.choice);
    }
}

// Saves that come without a command have nobody to answer a question. They leave the changed file
// as it is and either report it or keep the session in a recovery file.
TEST_F(SessionControllerTest, WritesNobodyAskedForLeaveASessionFileAnotherProgramChangedAlone)
{
    const QString session = sessionOfLessons("unasked.listra");
    Session s;
    s.controller.openSessionFile(QUrl::fromLocalFile(session));
    rewriteElsewhere(session);

    // The save after a file ends.
    s.controller.saveSessionIfNamed();
    EXPECT_EQ(entriesIn(session), 1);
    EXPECT_TRUE(s.prompter.lastStatus().contains(QStringLiteral("another program")))
        << s.prompter.lastStatus().toStdString();
    // Still counted as changed, since the three entries held here are not on disk. A later save or
    // quit can therefore still deal with them.
    EXPECT_TRUE(s.playlist().isDirty());

    // The end without questions keeps the session elsewhere instead.
    s.controller.saveWithoutAsking();
    EXPECT_EQ(entriesIn(session), 1);
    const std::optional<QString> kept = firstRecoveryFilePath();
    ASSERT_TRUE(kept);
    // Nothing is lost on either side: one entry in the other program's file, three in the recovery
    // file.
    EXPECT_EQ(entriesIn(*kept), 3);
}

// The save runs inside the handling of a file's end, where a message box would hold up the
// listening. The failure is therefore told later, and once only, however many files end after it.
TEST_F(SessionControllerTest, AFailedSaveAfterAFileEndsIsToldOnceFromTheEventLoop)
{
    const QString folder = media->filePath("moving");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only the session file goes into this folder. The lessons lie elsewhere, so removing the
    // folder breaks the writing and nothing else.
    QFile::copy(sessionOfLessons("moving.listra"), folder + "/Session.listra");
    Session s;
    s.controller.openSessionFile(QUrl::fromLocalFile(folder + "/Session.listra"));
    ASSERT_EQ(s.playlist().items().size(), 3);
    // The folder is gone, and a file stands in its place: no write can succeed, not even as root.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    s.controller.saveSessionIfNamed();
    EXPECT_TRUE(s.prompter.told().isEmpty()) << "told from inside the end of the file";
    ASSERT_TRUE(test::waitUntil([&] { return s.prompter.told().size() == 1; }));
    EXPECT_TRUE(s.prompter.told()[0].contains(folder + "/Session.listra")) << s.prompter.told()[0].toStdString();
    // More files end: the same failure is not told again.
    s.controller.saveSessionIfNamed();
    s.controller.saveSessionIfNamed();
    // Gives a second message the time to appear before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(s.prompter.told().size(), 1);
    // Takes away the file standing in for the folder, as the media folder is shared with the tests
    // that follow.
    QFile::remove(folder);
}

TEST_F(SessionControllerTest, AnUntitledSessionKeptAtAnEndWithoutQuestionsComesBackAtTheNextStart)
{
    {
        Session s;
        addLessons(s);
        // Row 1 and 0.5 seconds differ from what a fresh start would give, row 0 and position 0,
        // so finding them again shows they were restored.
        s.listening.selectRow(1);
        s.listening.setPosition(0.5);
        s.controller.saveWithoutAsking();
        ASSERT_TRUE(firstRecoveryFilePath());
    }
    Session s;
    EXPECT_EQ(s.playlist().items().size(), 3);
    // The session comes back as untitled: the recovery file isn't taken for its own file, and a
    // save still has to ask for a place.
    EXPECT_FALSE(s.controller.sessionURL());
    // Marked as changed although nothing was touched since the start, which is why quitting asks
    // the question answered below.
    EXPECT_TRUE(s.playlist().isDirty());
    EXPECT_EQ(s.currentTitle(), QStringLiteral("Lesson 2"));
    EXPECT_DOUBLE_EQ(s.listening.position(), 0.5);
    EXPECT_TRUE(s.prompter.lastStatus().contains(QStringLiteral("untitled"))) << s.prompter.lastStatus().toStdString();
    // Kept until the user decides: Don't Save at quit lets it go.
    s.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    s.controller.prepareToQuit([&s] { s.quit = true; });
    ASSERT_TRUE(test::waitUntil([&] { return s.quit; }));
    // The recovery file outlives the restore and goes only with the answer Don't Save. Had the
    // program ended in between, the session would have come back again.
    EXPECT_FALSE(firstRecoveryFilePath());
}

TEST_F(SessionControllerTest, ADamagedStateFileIsToldAtTheStartAndNothingIsOpened)
{
    // Written before the Session is made, because its constructor is what reads the state file.
    // The text begins like a binary property list and then breaks off.
    ASSERT_TRUE(writeWholeFileAtomically(stateFilePath(), "bplist00 cut off"));
    Session s;
    EXPECT_TRUE(s.playlist().items().isEmpty());
    EXPECT_TRUE(s.prompter.lastStatus().contains(stateFilePath())) << s.prompter.lastStatus().toStdString();
    EXPECT_TRUE(s.prompter.lastStatus().contains(QStringLiteral("not opened again")))
        << s.prompter.lastStatus().toStdString();
}

TEST_F(SessionControllerTest, AKeptSessionThatCannotBeReadGoesAsideAndTheOthersComeBackNewestFirst)
{
    // Three runs ended by a signal: the first run's file cut short, then two good ones.
    const auto keep = [](int lessonCount, const QDateTime &when) {
        // Leaves a recovery file as a run ended by a signal would. Each call gets a path not yet
        // in use, so the three files stand side by side, and the different numbers of lessons tell
        // later which one was opened.
        Playlist playlist;
        for (const QUrl &url : lessons().first(lessonCount))
            playlist.add(url);
        const QString path = freeRecoveryFilePath();
        EXPECT_TRUE(playlist.save(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        // The times are set by hand: files written this quickly one after the other might not
        // differ enough to be put in order.
        EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        return path;
    };
    const QDateTime now = QDateTime::currentDateTime();
    const QString damaged = keep(3, now.addSecs(-30));
    // Half the file is still there, so it exists and opens but can't be read as a session.
    QFile(damaged).resize(QFileInfo(damaged).size() / 2);
    const QString older = keep(1, now.addSecs(-20));
    keep(2, now.addSecs(-10));
    {
        Session s;
        EXPECT_EQ(s.playlist().items().size(), 2); // the newest
        const QString said = s.prompter.lastStatus();
        EXPECT_TRUE(said.contains(QStringLiteral("here it is again, untitled"))) << said.toStdString();
        // One more, not two: the damaged file isn't counted among those that will come back.
        EXPECT_TRUE(said.contains(QStringLiteral("One more kept session comes back at the next start."))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("set aside as %1.damaged").arg(damaged))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("cut short"))) << said.toStdString();
        // Renamed and not deleted, so its contents stay available while later starts no longer try
        // to read it.
        EXPECT_FALSE(QFileInfo::exists(damaged));
        EXPECT_TRUE(QFileInfo::exists(damaged + QStringLiteral(".damaged")));
        s.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
        // Letting the newest session go removes its recovery file, which makes the older one next
        // in line.
        s.controller.fileCloseAction(); // this one is let go
    }
    Session s;
    EXPECT_EQ(s.playlist().items().size(), 1);
    // The older file remains listed while its session is open, and the damaged one no longer
    // appears.
    EXPECT_EQ(recoveryFilePaths(), QStringList{older});
    // Set aside under a name the recovery list leaves out, so clearing the state before the next
    // test would not remove it.
    QFile::remove(damaged + QStringLiteral(".damaged"));
}

} // namespace
