// The transport's commands on a core application: no widgets, a real player and session, and a
// listening and a display that write down what they are asked.
#include "controls/transport.h"
#include "controls/transportdelegate.h"
#include "controls/transportdisplay.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "playback/playermanagerav.h"
#include "playback/resttimer.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

using namespace listra;

namespace {

// The listening coordinator's and the main view's share, with a real player, session and rest
// timer. Every call is written to `calls`, the flashes included, so the order of a command's
// steps shows.
class RecordingListening final : public TransportDelegate, public TransportDisplay {
public:
    // The body runs before the members are destroyed, so an armed break ends while the timer, the
    // session and the player still exist.
    ~RecordingListening() override { timer.disarm(); }

    PlayerManager &player() override { return av; }
    Playlist &playlist() override { return session; }
    void applyVolume(float volume) override
    {
        calls << QStringLiteral("applyVolume");
        applied = volume;
    }
    // Like the coordinator: a file that has played to its end comes back at its end.
    void returnToPreviousEntry() override
    {
        calls << QStringLiteral("returnToPreviousEntry");
        // The request is logged even when there is nothing to return to, so a test can check that
        // a command asked without setting up a finished file.
        if (!previous)
            return;
        // Session and player have to name the same entry before the position is set, as the
        // duration read next is that of the file the player has loaded.
        session.setCurrentEntry(previous);
        av.loadEntry(previous);
        // The position ends up 0.1 s before the duration, as the tests' expected times show: a
        // zero set from here lands at duration - 0.1, and one second back from here is duration -
        // 1.1.
        av.setTime(av.duration());
        // A second call then finds nothing to return to and leaves the position alone.
        previous.reset();
    }
    void forgetPreviousEntry() override { calls << QStringLiteral("forgetPreviousEntry"); }
    void updateDisplay() override { calls << QStringLiteral("updateDisplay"); }
    void saveState() override { calls << QStringLiteral("saveState"); }
    RestTimer &restTimer() override { return timer; }
    void turnOnDoNotDisturb() override { calls << QStringLiteral("turnOnDoNotDisturb"); }
    // Null means the phrases are not known yet. The pointer leads into the optional, so it holds
    // only until `knownPhrases` is reset or assigned again.
    const PhraseList *phrases() override { return knownPhrases ? &*knownPhrases : nullptr; }
    // Counted and not written to `calls`, as is chaptersMissing(), so tests check these two
    // through their counters.
    void phrasesAwaited() override { ++awaited; }
    // Null stands for chapters not read yet, a pointer to an empty list for a file without any;
    // the chapter steps answer both with chaptersMissing().
    const QList<media::Chapter> *chapters() override { return knownChapters ? &*knownChapters : nullptr; }
    void chaptersMissing() override { ++chaptersMissed; }
    void setLooping(bool on) override
    {
        calls << (on ? QStringLiteral("loopOn") : QStringLiteral("loopOff"));
        // A refused loop is logged as "loopOn" all the same and nothing is returned, so the caller
        // learns the outcome only by asking isLooping() afterwards.
        looping = on && loopAllowed;
    }
    bool isLooping() const override { return looping; }
    void loopPhrase() override
    {
        calls << QStringLiteral("loopPhrase");
        // No phrase is looked up here; only the state that a granted or refused loop would leave
        // is kept.
        looping = loopAllowed;
    }
    // Like the coordinator's drill: it starts the sound, and in its pauses none runs.
    void setDrilling(bool on) override
    {
        calls << (on ? QStringLiteral("drillOn") : QStringLiteral("drillOff"));
        // Switching off leaves the sound as it is: a test that ends a drill and wants silence has
        // to pause the player itself.
        drilling = on;
        if (on)
            av.start();
    }
    bool isDrilling() const override { return drilling; }

    void flash(const QString &imageName) override { calls << QStringLiteral("flash ") + imageName; }
    void collapseFilesView() override { calls << QStringLiteral("collapseFilesView"); }
    void rebuildTimeSliderMarkers() override { calls << QStringLiteral("rebuildTimeSliderMarkers"); }
    void showEntryMarkers(const PlaylistEntryPtr &entry) override
    {
        calls << QStringLiteral("showEntryMarkers");
        markersShown = entry;
    }

    PlayerManagerAV av;
    Playlist session;
    RestTimer timer;
    QStringList calls;
    // Empty until a volume has been handed over, which tells "not applied" from a volume of 0.
    std::optional<float> applied;
    PlaylistEntryPtr previous;
    PlaylistEntryPtr markersShown;
    std::optional<PhraseList> knownPhrases;
    int awaited = 0;
    std::optional<QList<media::Chapter>> knownChapters;
    int chaptersMissed = 0;
    bool looping = false;
    // Set to false, it makes setLooping() and loopPhrase() leave the loop off.
    bool loopAllowed = true;
    bool drilling = false;
};

// The tone files are made once for the whole suite, while the listening, the transport and the
// loaded entry are new for each test. Whatever a test writes beside the audio therefore outlasts
// it and has to be removed by that test.
class TransportTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *dir = nullptr;
    static inline QString lessonFile;
    static inline QString otherFile;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // The lengths are those asked of the tone maker; tests that work near the end read the
        // player's duration() and don't count on exactly 40 or 12 s.
        lessonFile = test::makeTone(dir->filePath("lesson.mp3"), 40.0);
        otherFile = test::makeTone(dir->filePath("other.mp3"), 12.0);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        // A failed assertion in SetUp() makes GoogleTest skip the test body, so no test runs
        // without its audio.
        ASSERT_FALSE(lessonFile.isEmpty());
        // One object plays both parts: the delegate given to the constructor and the display set
        // here. That puts the calls of both into a single ordered log.
        transport.setDisplay(&listening);
        entry = load(lessonFile);
    }

    // Builds a new entry object even for the same file and gives it to both session and player.
    // The `entry` member isn't touched, so it goes on naming the lesson after another file has
    // been loaded.
    PlaylistEntryPtr load(const QString &path)
    {
        auto loaded = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
        listening.session.setCurrentEntry(loaded);
        listening.av.loadEntry(loaded);
        EXPECT_NE(listening.av.avplayer(), nullptr) << path.toStdString();
        return loaded;
    }
    void noCurrentEntry()
    {
        // Both are emptied, or the player would still hold a file that the session no longer has.
        listening.session.setCurrentEntry(nullptr);
        listening.av.loadEntry(nullptr);
    }
    // Starts recorded listening at the time, as the user would.
    void playFrom(double seconds)
    {
        // The position is set before the start, so the recorded range begins exactly at `seconds`.
        listening.av.setTime(seconds);
        listening.av.start();
        ASSERT_TRUE(listening.av.isPlaying());
    }
    double time() const { return listening.av.time(); }

    RecordingListening listening;
    // Keeps to `listening`, so it is declared after it and destroyed first.
    Transport transport{listening};
    PlaylistEntryPtr entry;
};

TEST_F(TransportTest, StepsMoveThePositionAndOnlyBackStepsReturnToAFinishedEntry)
{
    // The last position a step may reach. It is worked out for the lesson and still fits at the
    // end of the test, when the player has gone back to that file.
    const double end = listening.av.duration() - 0.1;
    // `returns` says whether the command asks for the previous entry. Results are held within the
    // file: three back from 1.0 gives 0.0 and not -2.0, one forward from end - 0.5 gives `end`.
    struct Case {
        void (Transport::*command)();
        double from;
        double expected;
        bool returns;
    } cases[] = {
        {&Transport::back1, 5.0, 4.0, true},
        {&Transport::back3, 5.0, 2.0, true},
        {&Transport::back3, 1.0, 0.0, true},
        {&Transport::forward1, 5.0, 6.0, false},
        {&Transport::forward1, end - 0.5, end, false},
    };
    for (const Case &c : cases) {
        listening.av.setTime(c.from);
        listening.calls.clear();
        (transport.*c.command)();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
        EXPECT_EQ(listening.calls.contains(QStringLiteral("returnToPreviousEntry")), c.returns) << c.from;
        EXPECT_FALSE(listening.calls.join(' ').contains("flash")) << c.from;
    }

    // After a file has ended, back 1 and back 3 step back from the end of that file.
    const auto finished = entry;
    load(otherFile);
    // Set after the load, which is how things stand once a file has run out and the next one is
    // loaded. back1() first returns to the lesson at `end`, then takes off its second.
    listening.previous = finished;
    transport.back1();
    EXPECT_EQ(listening.av.entry(), finished);
    EXPECT_DOUBLE_EQ(time(), end - 1.0);
}

TEST_F(TransportTest, PauseArmsTheBreakAndStepsBackOneSecond)
{
    // Nothing is playing, yet the step back is made and the break armed; 0.5 - 1 is held at 0.
    listening.av.setTime(0.5);
    transport.pause();
    EXPECT_DOUBLE_EQ(time(), 0.0);
    EXPECT_TRUE(listening.timer.timeArmed().has_value());
    EXPECT_EQ(listening.calls, QStringList{"flash pauseNotifier"});

    // While playing: the heard stretch is recorded up to the stop, then the position goes back.
    playFrom(5.0);
    ASSERT_TRUE(test::waitUntil([&] { return time() > 5.3; }));
    transport.pause();
    EXPECT_FALSE(listening.av.isPlaying());
    ASSERT_TRUE(entry->currentTimeRangeSet());
    ASSERT_EQ(entry->currentTimeRangeSet()->ranges().size(), 1u);
    // The range is closed before the position moves. A stop at 5.35 leaves 5.0 to 5.35 recorded
    // and the position at 4.35; the other way round, the range would lose its true end.
    const TimeRange heard = entry->currentTimeRangeSet()->ranges().front();
    EXPECT_DOUBLE_EQ(heard.start, 5.0);
    EXPECT_GT(heard.end, 5.3);
    EXPECT_DOUBLE_EQ(time(), heard.end - 1.0);
}

TEST_F(TransportTest, PlayFinishesAPlayingFileOnlyWhenLessThanTenSecondsRemain)
{
    const double duration = listening.av.duration();
    // With 9 s left a playing file jumps to 0.1 s before its end, with 11 s left it just plays on.
    // The third case has only 5 s left but is paused, so Play starts it where it stands.
    struct Case {
        double secondsLeft;
        bool playing;
        bool jumpsToEnd;
    } cases[] = {{9.0, true, true}, {11.0, true, false}, {5.0, false, false}};
    for (const Case &c : cases) {
        const double from = duration - c.secondsLeft;
        // The case before left the player running, which would turn a paused case into a playing
        // one.
        listening.av.pause();
        if (c.playing)
            playFrom(from);
        else
            listening.av.setTime(from);
        // Armed so that the check further down shows Play ending the break.
        listening.timer.arm();
        listening.calls.clear();
        transport.play();
        EXPECT_TRUE(listening.av.isPlaying()) << c.secondsLeft;
        EXPECT_FALSE(listening.av.previewing());
        // A running player's time moves on between the command and the check, so the exact
        // comparison uses the time asked for.
        EXPECT_DOUBLE_EQ(listening.av.desiredTime(), c.jumpsToEnd ? duration - 0.1 : from) << c.secondsLeft;
        EXPECT_FALSE(listening.timer.timeArmed().has_value());
        EXPECT_EQ(listening.calls, (QStringList{"forgetPreviousEntry", "flash playNotifier", "collapseFilesView",
                                                "turnOnDoNotDisturb"}));
    }
}

TEST_F(TransportTest, PreviewPlaysWithoutRecording)
{
    listening.av.setTime(2.0);
    transport.preview();
    EXPECT_TRUE(listening.av.isPlaying());
    EXPECT_TRUE(listening.av.previewing());
    // 0.2 s of sound has to be heard first; without it, the empty record below would prove
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return time() > 2.2; }));
    listening.av.pause();
    EXPECT_TRUE(!entry->currentTimeRangeSet() || entry->currentTimeRangeSet()->ranges().empty());
    // Unlike Play, a preview flashes nothing, forgets no previous entry and leaves Do Not Disturb
    // alone.
    EXPECT_TRUE(listening.calls.isEmpty());
}

TEST_F(TransportTest, TheStateSignalsFollowTheCommandsAndThePlayerAndLoopOnTheirOwn)
{
    QSignalSpy states(&transport, &Transport::playerStateChanged);
    QSignalSpy loops(&transport, &Transport::loopingChanged);
    // Reads the newest signal's argument, so it may be used only once a signal has arrived.
    const auto lastState = [&] { return states.last().at(0).value<Transport::PlayerState>(); };

    transport.play();
    EXPECT_EQ(transport.playerState(), Transport::PlayerState::playing);
    transport.play();
    EXPECT_EQ(states.count(), 1) << "a state that stays is not told again";
    transport.preview();
    EXPECT_EQ(lastState(), Transport::PlayerState::previewing);
    transport.playOrPause();
    EXPECT_EQ(lastState(), Transport::PlayerState::paused);
    EXPECT_EQ(listening.calls.last(), QStringLiteral("flash pauseNotifier")) << "Space while previewing pauses";
    transport.playOrPause();
    EXPECT_EQ(lastState(), Transport::PlayerState::playing);
    // The sound stopped by itself (a file that ended): told once the transport is asked.
    listening.av.pause();
    // playerState() gives the state last told, not a fresh look at the player; updateState()
    // compares the two and sends the signal.
    EXPECT_EQ(transport.playerState(), Transport::PlayerState::playing);
    transport.updateState();
    EXPECT_EQ(lastState(), Transport::PlayerState::paused);

    transport.toggleLoop();
    EXPECT_TRUE(transport.isLooping());
    transport.toggleLoop();
    EXPECT_FALSE(transport.isLooping());
    // The picture is flashed only when the loop goes on; switching it off flashes nothing.
    EXPECT_EQ(listening.calls.mid(listening.calls.size() - 3),
              (QStringList{"loopOn", "flash loopNotifier", "loopOff"}));
    // A loop refused stays off; one that ends on its own is told at the next update.
    listening.loopAllowed = false;
    transport.setLooping(true);
    EXPECT_FALSE(transport.isLooping());
    listening.loopAllowed = true;
    transport.setLooping(true);
    listening.looping = false;
    transport.updateState();
    EXPECT_FALSE(transport.isLooping());
    // The four are on and off from the two toggles, on from the granted setLooping(true), and off
    // from the update. The refused one changed nothing and sent nothing.
    ASSERT_EQ(loops.count(), 4);
    EXPECT_FALSE(loops.last().at(0).toBool());

    // Nothing loaded: Space neither plays nor pauses.
    noCurrentEntry();
    listening.calls.clear();
    transport.playOrPause();
    EXPECT_FALSE(listening.av.isPlaying());
    EXPECT_TRUE(listening.calls.isEmpty());
}

TEST_F(TransportTest, ResetGoesToTheLastZeroAtLeastAThirdOfASecondBack)
{
    entry->setZeros({10.0, 20.0, 30.0});
    struct Case {
        double from;
        double expected;
    };
    // The third of a second lets a repeated Reset reach earlier zeros. At 30.2 the zero at 30 is
    // only 0.2 s back, so 20 is taken; at 30.4 it is 0.4 s back and counts. From 5.0 there is no
    // zero behind, so the start of the file is used.
    for (const Case c : {Case{29.9, 20.0}, Case{30.2, 20.0}, Case{30.4, 30.0}, Case{5.0, 0.0}, Case{35.0, 30.0}}) {
        listening.av.setTime(c.from);
        listening.calls.clear();
        transport.reset();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
        // The return comes before the zeros are looked up, so that after a file has ended its own
        // zeros count and not those of the next file.
        EXPECT_EQ(listening.calls, (QStringList{"flash skipbackwardNotifier", "returnToPreviousEntry"}));
    }

    entry->setZeros({});
    listening.av.setTime(25.0);
    transport.reset();
    EXPECT_DOUBLE_EQ(time(), 0.0);

    // Without a current entry the position is left alone.
    noCurrentEntry();
    listening.av.setTime(7.0);
    transport.reset();
    EXPECT_DOUBLE_EQ(time(), 7.0);
}

TEST_F(TransportTest, ChapterStepsMoveThroughThePlayersTimeAsTheBackStepsDo)
{
    // Until the chapters are read, and in a file without any, both leave the position alone
    // and say why.
    listening.av.setTime(6.0);
    transport.previousChapter();
    // The first step met a null pointer, this one gets an empty list; each adds one to the count.
    listening.knownChapters = QList<media::Chapter>{};
    transport.nextChapter();
    EXPECT_DOUBLE_EQ(time(), 6.0);
    EXPECT_EQ(listening.chaptersMissed, 2);

    listening.knownChapters = QList<media::Chapter>{{0.0, 10.0, "One"}, {10.0, 25.0, "Two"}, {25.0, 40.0, "Three"}};
    // The rows leave a margin between the two behaviours of previousChapter(): 1 s into a chapter
    // still goes to the one before, 8 s into it goes to its own start.
    struct Case {
        void (Transport::*command)();
        double from;
        double expected;
    } cases[] = {
        {&Transport::previousChapter, 18.0, 10.0}, // the chapter being heard
        {&Transport::previousChapter, 11.0, 0.0},  // just stepped into it: the one before
        {&Transport::previousChapter, 2.0, 0.0},
        {&Transport::nextChapter, 18.0, 25.0},
        {&Transport::nextChapter, 30.0, 30.0},     // in the last: stays
    };
    for (const Case &c : cases) {
        listening.av.setTime(c.from);
        (transport.*c.command)();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
    }
    // Still 2: neither the step that stays in the last chapter nor the one already at the first
    // counts as missing chapters.
    EXPECT_EQ(listening.chaptersMissed, 2);

    // While playing, what is heard is recorded as after any jump: a new range at the target.
    playFrom(30.0);
    // 30.0 is 5 s into the third chapter, so its own start at 25.0 is the target.
    transport.previousChapter();
    EXPECT_DOUBLE_EQ(time(), 25.0);
    ASSERT_TRUE(entry->currentTimeRangeSet());
    EXPECT_TRUE(entry->currentTimeRangeSet()->rangeIndexContaining(25.0).has_value());
    listening.av.pause();

    // After a file has played to its end, Previous Chapter returns into it first, as Back 1 does.
    listening.calls.clear();
    // `previous` is empty here, so only the request is checked and no other file is loaded.
    transport.previousChapter();
    EXPECT_TRUE(listening.calls.contains("returnToPreviousEntry"));
}

TEST_F(TransportTest, PhraseStartGoesBackAPhraseWithinAThirdOfASecondAndNextPhraseForward)
{
    // Until the phrases are known, both leave the position alone and say they are awaited.
    listening.av.setTime(6.0);
    transport.phraseStart();
    transport.nextPhrase();
    EXPECT_DOUBLE_EQ(time(), 6.0);
    EXPECT_EQ(listening.awaited, 2);

    listening.knownPhrases = PhraseList{{1.0, 4.0}, {5.0, 9.0}, {10.0, 14.0}};
    // phraseStart() takes the last start at least a third of a second back: 5.5 is 0.5 s past 5.0
    // and gives 5.0, while 5.2 is only 0.2 s past it and gives 1.0. nextPhrase() wants a start
    // after the position, so from exactly 5.0 it goes on to 10.0.
    struct Case {
        void (Transport::*command)();
        double from;
        double expected;
    } cases[] = {
        {&Transport::phraseStart, 5.5, 5.0},  // the phrase being heard
        {&Transport::phraseStart, 5.2, 1.0},  // just past its start: the one before
        {&Transport::phraseStart, 9.5, 5.0},  // in the pause after it
        {&Transport::phraseStart, 1.2, 0.0},  // before the first: the file's start
        {&Transport::nextPhrase, 5.0, 10.0},
        {&Transport::nextPhrase, 0.0, 1.0},
        {&Transport::nextPhrase, 12.0, 12.0}, // after the last: stays
    };
    for (const Case &c : cases) {
        listening.av.setTime(c.from);
        (transport.*c.command)();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
    }

    // While playing, through the player's time as the steps go: a new range opens at the target.
    playFrom(12.0);
    transport.phraseStart();
    EXPECT_DOUBLE_EQ(time(), 10.0);
    ASSERT_TRUE(entry->currentTimeRangeSet());
    EXPECT_TRUE(entry->currentTimeRangeSet()->rangeIndexContaining(10.0).has_value());
    listening.av.pause();

    // No current entry: nothing is awaited.
    noCurrentEntry();
    // Unknown phrases alone would raise the count; it stays at 2 because the missing entry is
    // noticed first.
    listening.knownPhrases.reset();
    transport.nextPhrase();
    EXPECT_EQ(listening.awaited, 2);
}

TEST_F(TransportTest, ZeroReplacesNearbyZerosThenRefreshesAndSavesTheState)
{
    entry->setZeros({3.0, 10.5});
    listening.av.setTime(12.0);
    transport.zero();
    // The zero at 10.5 is 1.5 s from the new one and gives way to it; the one at 3.0 is 9 s away
    // and stays.
    EXPECT_EQ(entry->zeros(), (QList<double>{3.0, 12.0}));
    EXPECT_EQ(listening.markersShown, entry);
    // The order matters: the return decides which entry gets the zero, and the state is saved
    // last, when the zero is already in it.
    EXPECT_EQ(listening.calls, (QStringList{"flash zeroNotifier", "returnToPreviousEntry", "showEntryMarkers",
                                            "updateDisplay", "saveState"}));

    // After a file has ended, the zero goes just before the end of that file.
    const auto finished = entry;
    const auto next = load(otherFile);
    listening.previous = finished;
    transport.zero();
    EXPECT_TRUE(next->zeros().isEmpty());
    // The player has the finished file loaded again, so duration() is that file's. The zeros set
    // earlier, 3.0 and 12.0, are still there, hence last().
    EXPECT_EQ(finished->zeros().last(), listening.av.duration() - 0.1);

    noCurrentEntry();
    listening.calls.clear();
    transport.zero();
    // With no entry there is nothing to mark, refresh or save, but the flash and the request to
    // return still come.
    EXPECT_EQ(listening.calls, (QStringList{"flash zeroNotifier", "returnToPreviousEntry"}));
}

TEST_F(TransportTest, NoteInsertsAnEmptyNoteInTimeOrderAndMarksTheChange)
{
    // SetUp() loaded the entry before this file existed, so the test relies on the notes being
    // read only when they are first needed.
    QFile notesFile(TextNoteSet::textURLFor(entry->url()).toLocalFile());
    ASSERT_TRUE(notesFile.open(QIODevice::WriteOnly));
    // The audio's path takes the first line, then comes one line per note with its time in front:
    // three line ends, which are counted again below.
    notesFile.write((lessonFile + "\n 0:05 first\n 0:15 second\n").toUtf8());
    notesFile.close();

    listening.av.setTime(10.0);
    transport.note();
    const QList<TextNotePtr> &notes = entry->noteSet().notes();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0]->text, QStringLiteral("first"));
    // The new note at 10 s belongs between those at 5 and 15 s and must not simply be added at the
    // end.
    EXPECT_DOUBLE_EQ(notes[1]->time, 10.0);
    EXPECT_TRUE(notes[1]->text.isEmpty());
    EXPECT_EQ(notes[2]->text, QStringLiteral("second"));
    EXPECT_TRUE(entry->noteSet().isAltered());
    EXPECT_TRUE(listening.session.isDirty());
    EXPECT_EQ(listening.calls, (QStringList{"flash noteNotifier", "rebuildTimeSliderMarkers"}));
    // Nothing is written until the listening ends.
    ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(notesFile.readAll().count('\n'), 3);
    // The directory serves the whole suite, so a file left here would give its notes to later
    // tests that load the lesson.
    notesFile.remove();

    // Without a current entry it only flashes.
    listening.session.setDirty(false);
    noCurrentEntry();
    listening.calls.clear();
    transport.note();
    EXPECT_EQ(listening.calls, QStringList{"flash noteNotifier"});
    EXPECT_FALSE(listening.session.isDirty());
}

TEST_F(TransportTest, TheVolumeStaysWithinRangeAndIsAppliedEvenWhenUnchanged)
{
    QSignalSpy changes(&transport, &Transport::volumeChanged);
    EXPECT_FLOAT_EQ(transport.volume(), 1.0f);
    // One step is 0.05, and a step over the edge stops at it: 0.98 goes to 1.0 and not 1.03, 0.02
    // to 0.0 and not -0.03.
    struct Case {
        float from;
        void (Transport::*command)();
        float expected;
    } cases[] = {
        {0.5f, &Transport::volumeUp, 0.55f},   {0.98f, &Transport::volumeUp, 1.0f},
        {1.0f, &Transport::volumeUp, 1.0f},    {0.5f, &Transport::volumeDown, 0.45f},
        {0.02f, &Transport::volumeDown, 0.0f}, {0.0f, &Transport::volumeDown, 0.0f},
    };
    for (const Case &c : cases) {
        transport.setVolume(c.from);
        listening.calls.clear();
        // Cleared after the starting volume is set, so only what the command itself sends is
        // counted.
        changes.clear();
        (transport.*c.command)();
        EXPECT_FLOAT_EQ(transport.volume(), c.expected) << c.from;
        // -1 lies outside the range of volumes, so a volume that was never applied can't match an
        // expected one.
        EXPECT_FLOAT_EQ(listening.applied.value_or(-1), c.expected) << c.from;
        EXPECT_EQ(listening.calls, QStringList{"applyVolume"}) << c.from;
        // The signal tells of changes only, while applyVolume is called in either case.
        EXPECT_EQ(changes.count(), c.expected == c.from ? 0 : 1) << c.from;
    }

    // What other inputs give is kept within range; not a number changes nothing.
    const std::pair<float, float> given[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.3f}};
    // The order of the rows counts: not a number comes last and has to leave the 0.3 of the row
    // before. A plain clamp would let it through, as its comparisons are all false.
    for (const auto &[volume, kept] : given) {
        transport.setVolume(volume);
        EXPECT_FLOAT_EQ(transport.volume(), kept) << volume;
    }

    // A volume the mixer set is shown and not handed back.
    listening.calls.clear();
    changes.clear();
    // Handing the volume back would answer the mixer's change with another one, so applyVolume
    // must not show up in the log.
    transport.followVolume(0.6f);
    EXPECT_FLOAT_EQ(transport.volume(), 0.6f);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(listening.calls.isEmpty()) << listening.calls.join(", ").toStdString();
}

TEST_F(TransportTest, TheRateGoesInStepsWithinItsRangeAndANewFileKeepsIt)
{
    QSignalSpy changes(&transport, &Transport::rateChanged);
    EXPECT_EQ(transport.rate(), Transport::normalRate);
    struct Case {
        int from;
        void (Transport::*command)();
        int expected;
    } cases[] = {
        {45, &Transport::faster, 46},
        {45, &Transport::slower, 44},
        {Transport::maximumRate, &Transport::faster, Transport::maximumRate},
        {Transport::minimumRate, &Transport::slower, Transport::minimumRate},
        {60, &Transport::normalSpeed, 45},
        {30, &Transport::normalSpeed, 45},
    };
    for (const Case &c : cases) {
        transport.setRate(c.from);
        changes.clear();
        (transport.*c.command)();
        EXPECT_EQ(transport.rate(), c.expected) << c.from;
        // The rate is a whole number of forty-fifths: 46 plays at about 1.022 times normal speed,
        // 30 at about 0.667.
        EXPECT_FLOAT_EQ(listening.av.rate(), float(c.expected) / 45.0f) << c.from;
        ASSERT_EQ(changes.count(), c.expected == c.from ? 0 : 1) << c.from;
        if (!changes.isEmpty()) {
            EXPECT_EQ(changes.last().at(0).toInt(), c.expected);
        }
    }
    // The last row leaves the rate at 30, which the checks after the new file's load depend on.
    const std::pair<int, int> given[] = {{500, Transport::maximumRate}, {0, Transport::minimumRate}, {30, 30}};
    for (const auto &[rate, kept] : given) {
        transport.setRate(rate);
        EXPECT_EQ(transport.rate(), kept) << rate;
    }
    load(otherFile);
    EXPECT_FLOAT_EQ(listening.av.rate(), 30.0f / 45.0f);
    EXPECT_FLOAT_EQ(transport.playRate(), 30.0f / 45.0f);
}

TEST_F(TransportTest, EveryCommandRunsWhatItNames)
{
    // From the same start each time, what each command changes tells which one ran.
    struct Case {
        TransportCommand command;
        double time;
        int rate;
        float volume;
        Transport::PlayerState state;
        qsizetype zeros;
        qsizetype notes;
        bool looping;
        bool drilling = false;
    } cases[] = {
        {TransportCommand::back1, 4, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::back3, 2, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::fwd1, 6, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::note, 5, 45, 0.5f, Transport::PlayerState::paused, 0, 1, false},
        {TransportCommand::pause, 4, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::play, 5, 45, 0.5f, Transport::PlayerState::playing, 0, 0, false},
        {TransportCommand::preview, 5, 45, 0.5f, Transport::PlayerState::previewing, 0, 0, false},
        {TransportCommand::reset, 0, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::zero, 5, 45, 0.5f, Transport::PlayerState::paused, 1, 0, false},
        {TransportCommand::volumeUp, 5, 45, 0.55f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::volumeDown, 5, 45, 0.45f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::slower, 5, 44, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::faster, 5, 46, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::phraseStart, 1, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::nextPhrase, 10, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::previousChapter, 0, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::nextChapter, 20, 45, 0.5f, Transport::PlayerState::paused, 0, 0, false},
        {TransportCommand::loop, 5, 45, 0.5f, Transport::PlayerState::paused, 0, 0, true},
        {TransportCommand::loopPhrase, 5, 45, 0.5f, Transport::PlayerState::paused, 0, 0, true},
        {TransportCommand::drill, 5, 45, 0.5f, Transport::PlayerState::playing, 0, 0, false, true},
    };
    // A command added to the list without a row here makes the test fail.
    ASSERT_EQ(std::size(cases), allTransportCommands.size());
    // 5 s lies in the pause between the two phrases, so the phrase steps go to 1 and 10; in the
    // first of the two chapters, so the chapter steps go to 0 and 20.
    listening.knownPhrases = PhraseList{{1.0, 4.0}, {10.0, 14.0}};
    listening.knownChapters = QList<media::Chapter>{{0.0, 20.0, "One"}, {20.0, 40.0, "Two"}};
    for (const Case &c : cases) {
        const auto name = transportCommandName(c.command).toStdString();
        // The note case takes the other file, so a note it may leave beside its audio can't change
        // the zero notes expected of the cases that load the lesson.
        const PlaylistEntryPtr fresh = load(c.command == TransportCommand::note ? otherFile : lessonFile);
        fresh->setZeros({});
        listening.av.setTime(5.0);
        // One transport serves all cases, so rate, volume, loop and drill would otherwise carry
        // over from the case before.
        transport.setRate(45);
        transport.setVolume(0.5f);
        transport.setLooping(false);
        transport.setDrilling(false);
        transport.run(c.command);
        // Play and Preview go on from where they were.
        EXPECT_NEAR(time(), c.time, 0.05) << name;
        EXPECT_EQ(transport.rate(), c.rate) << name;
        EXPECT_FLOAT_EQ(transport.volume(), c.volume) << name;
        EXPECT_EQ(transport.playerState(), c.state) << name;
        EXPECT_EQ(fresh->zeros().size(), c.zeros) << name;
        EXPECT_EQ(fresh->noteSet().notes().size(), c.notes) << name;
        EXPECT_EQ(transport.isLooping(), c.looping) << name;
        EXPECT_EQ(transport.isDrilling(), c.drilling) << name;
        listening.av.pause();
        // The player was paused behind the transport's back; without this the next case would
        // start from a state of playing or previewing that no longer holds.
        transport.updateState();
    }
}

TEST_F(TransportTest, TheDrillStartsLikePlayAndTheUsersSoundCommandsEndIt)
{
    listening.knownPhrases = PhraseList{{1.0, 4.0}, {10.0, 14.0}};
    listening.av.setTime(5.0);
    // Used only to arm the break, so that its end can be seen when the drill starts.
    transport.pause();
    ASSERT_TRUE(listening.timer.timeArmed());
    listening.calls.clear();
    transport.toggleDrill();
    EXPECT_TRUE(transport.isDrilling());
    EXPECT_FALSE(listening.timer.timeArmed()) << "the drill is listening: the break is over";
    // Unlike Play, the drill first returns to a finished file and only then forgets it, so that
    // file is the one drilled. The drill itself comes last, once everything else is ready, and
    // nothing is flashed.
    EXPECT_EQ(listening.calls,
              (QStringList{"returnToPreviousEntry", "forgetPreviousEntry", "collapseFilesView", "turnOnDoNotDisturb",
                           "drillOn"}));
    transport.toggleDrill();
    EXPECT_FALSE(transport.isDrilling());

    // Each ends the drill; Pause in one of the drill's pauses, where nothing sounds, stays put.
    struct Case {
        const char *name;
        void (Transport::*command)();
        bool inDrillPause;
        double time;
        Transport::PlayerState state;
    } cases[] = {
        {"pause in a pass", &Transport::pause, false, 4.0, Transport::PlayerState::paused},
        {"pause in a drill pause", &Transport::pause, true, 5.0, Transport::PlayerState::paused},
        {"space in a pass", &Transport::playOrPause, false, 4.0, Transport::PlayerState::paused},
        {"space in a drill pause", &Transport::playOrPause, true, 5.0, Transport::PlayerState::paused},
        {"play", &Transport::play, true, 5.0, Transport::PlayerState::playing},
        {"preview", &Transport::preview, true, 5.0, Transport::PlayerState::previewing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the sound running, and the exact start at 5.0 needs a
        // player at rest.
        listening.av.pause();
        listening.av.setTime(5.0);
        transport.setDrilling(true);
        ASSERT_TRUE(transport.isDrilling());
        // setDrilling(true) has started the player, so stopping it directly gives what a drill
        // pause looks like: still drilling, but without sound. In a pass, Pause takes off its
        // second, 5.0 - 1 = 4.0.
        if (c.inDrillPause)
            listening.av.pause();
        (transport.*c.command)();
        EXPECT_FALSE(transport.isDrilling());
        EXPECT_NEAR(time(), c.time, 0.05);
        EXPECT_EQ(transport.playerState(), c.state);
    }

    // Without phrases yet it is refused and the phrases are said to be awaited.
    listening.av.pause();
    listening.knownPhrases.reset();
    // The count is taken before the call, so the check asks for exactly one more whatever went
    // before.
    const int awaited = listening.awaited;
    transport.toggleDrill();
    EXPECT_FALSE(transport.isDrilling());
    EXPECT_EQ(listening.awaited, awaited + 1);
}

} // namespace
