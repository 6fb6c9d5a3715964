/*
 * Drives TransportViewController, the panel of playback commands, with a real player, session and
 * rest timer. RecordingDelegate takes the main controller's place: it hands those objects to the
 * panel and logs its own calls in order, so a test can check both the resulting state and the
 * sequence of steps. The fixture makes two tones once for the suite and loads the longer one
 * before each test. Positions near the end of a file stop 0.1 s before its duration, which several
 * expected values build on.
 */
#include "controls/notifierview.h"
#include "controls/transportdelegate.h"
#include "controls/transportviewcontroller.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "playback/playermanagerav.h"
#include "playback/resttimer.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace listra;

namespace {

// The main controller's share, with a real player, session and rest timer. Every call is
// written to `calls`, the notifier included, so the order of a command's steps shows.
class RecordingDelegate final : public TransportDelegate {
public:
    // The main view is declared before the notifier pointer, so it already exists here. As parent
    // it also deletes the notifier.
    RecordingDelegate() : notifier(new NotifierView(&mainView))
    {
        mainView.resize(400, 300);
        notifier->install();
    }
    // Some tests leave the break armed; it is taken back before the members are destroyed.
    ~RecordingDelegate() override { timer.disarm(); }

    PlayerManager &player() override { return av; }
    Playlist &playlist() override { return session; }
    float volume() const override { return _volume; }
    void setVolume(float volume) override { _volume = volume; }
    void applyVolume() override { calls << QStringLiteral("applyVolume"); }
    // Like the main controller: a file that has played to its end comes back at its end.
    void returnToPreviousEntry() override
    {
        calls << QStringLiteral("returnToPreviousEntry");
        // With no finished entry waiting, the call is only logged and the position stays as it is.
        if (!previous)
            return;
        session.setCurrentEntry(previous);
        av.loadEntry(previous);
        // Has to follow loadEntry, because the duration is that of the file just loaded. The
        // player holds the position at 0.1 s before the end.
        av.setTime(av.duration());
        // Returning works once per finished file; the next call finds nothing to return to.
        previous.reset();
    }
    void forgetPreviousEntry() override { calls << QStringLiteral("forgetPreviousEntry"); }
    void collapseFilesView() override { calls << QStringLiteral("collapseFilesView"); }
    void updateDisplay() override { calls << QStringLiteral("updateDisplay"); }
    void saveState() override { calls << QStringLiteral("saveState"); }
    NotifierView *notifierView() override
    {
        // Logged when the panel asks for the view, so this entry marks the place of the flash
        // among the steps.
        calls << QStringLiteral("notifierView");
        return notifier;
    }
    RestTimer &restTimer() override { return timer; }
    void rebuildTimeSliderMarkers() override { calls << QStringLiteral("rebuildTimeSliderMarkers"); }
    void showEntryMarkers(const PlaylistEntryPtr &entry) override
    {
        calls << QStringLiteral("showEntryMarkers");
        markersShown = entry;
    }
    void turnOnDoNotDisturb() override { calls << QStringLiteral("turnOnDoNotDisturb"); }
    // A null pointer means that the phrases are not known yet, which differs from a known but
    // empty list.
    const PhraseList *phrases() override { return knownPhrases ? &*knownPhrases : nullptr; }
    // Counted separately, so it does not show up in the logged sequence.
    void phrasesAwaited() override { ++awaited; }
    void setLooping(bool on) override { calls << (on ? QStringLiteral("loopOn") : QStringLiteral("loopOff")); }

    PlayerManagerAV av;
    Playlist session;
    RestTimer timer;
    QWidget mainView;
    NotifierView *notifier;
    float _volume = 0.5f;
    QStringList calls;
    PlaylistEntryPtr previous;
    PlaylistEntryPtr markersShown;
    std::optional<PhraseList> knownPhrases;
    int awaited = 0;
};

class TransportTest : public ::testing::Test {
protected:
    // A pointer, so the folder is created and removed with the suite and not during static
    // initialisation.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString lessonFile;
    static inline QString otherFile;

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // 40 s leave room for the zeros at 10, 20 and 30 s and for positions behind them.
        lessonFile = test::makeTone(dir->filePath("lesson.mp3"), 40.0);
        otherFile = test::makeTone(dir->filePath("other.mp3"), 12.0);
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override
    {
        ASSERT_FALSE(lessonFile.isEmpty());
        // Set before the entry is loaded, so the panel is connected for everything that follows.
        panel.setDelegate(&delegate);
        entry = load(lessonFile);
    }

    // Gives the entry to the session and to the player, which do not inform each other here. The
    // member entry is not changed: after a second load it still refers to the lesson.
    PlaylistEntryPtr load(const QString &path)
    {
        auto loaded = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path));
        delegate.session.setCurrentEntry(loaded);
        delegate.av.loadEntry(loaded);
        // EXPECT and not ASSERT, because a function that returns a value cannot use the latter.
        EXPECT_NE(delegate.av.avplayer(), nullptr) << path.toStdString();
        return loaded;
    }
    void noCurrentEntry()
    {
        delegate.session.setCurrentEntry(nullptr);
        delegate.av.loadEntry(nullptr);
    }
    // Starts recorded listening at the time, as the user would.
    void playFrom(double seconds)
    {
        // The position is set before the start, so that the recorded range begins exactly there.
        delegate.av.setTime(seconds);
        delegate.av.start();
        ASSERT_TRUE(delegate.av.isPlaying());
    }
    double time() const { return delegate.av.time(); }

    // Declared before the panel, which keeps working with it and therefore has to be destroyed
    // first.
    RecordingDelegate delegate;
    TransportViewController panel;
    PlaylistEntryPtr entry;
};

TEST_F(TransportTest, StepsMoveThePositionAndOnlyBackStepsReturnToAFinishedEntry)
{
    // The last position that can be reached, about 39.9 s for the lesson.
    const double end = delegate.av.duration() - 0.1;
    // Steps are cut off at both ends: 3 s back from 1.0 gives 0, and 1 s forward from half a
    // second before the end gives the end.
    struct Case {
        void (TransportViewController::*command)();
        double from;
        double expected;
        bool returns;
    } cases[] = {
        {&TransportViewController::back1Pressed, 5.0, 4.0, true},
        {&TransportViewController::back3Pressed, 5.0, 2.0, true},
        {&TransportViewController::back3Pressed, 1.0, 0.0, true},
        {&TransportViewController::fwd1Pressed, 5.0, 6.0, false},
        {&TransportViewController::fwd1Pressed, end - 0.5, end, false},
    };
    for (const Case &c : cases) {
        delegate.av.setTime(c.from);
        delegate.calls.clear();
        (panel.*c.command)();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
        EXPECT_EQ(delegate.calls.contains(QStringLiteral("returnToPreviousEntry")), c.returns) << c.from;
        // Steps are silent: unlike pause, play or zero, they flash no picture.
        EXPECT_TRUE(delegate.notifier->isHidden());
    }

    // After a file has ended, back 1 and back 3 step back from the end of that file.
    const auto finished = entry;
    load(otherFile);
    delegate.previous = finished;
    panel.back1Pressed();
    EXPECT_EQ(delegate.av.entry(), finished);
    // The return puts the position at the end of the finished file and the step follows, which
    // gives about 38.9 s. In the other order the step would be lost.
    EXPECT_DOUBLE_EQ(time(), end - 1.0);
}

TEST_F(TransportTest, PauseArmsTheBreakAndStepsBackOneSecond)
{
    // One second back from 0.5 would be negative, so it stops at 0. The break is armed although
    // nothing was playing.
    delegate.av.setTime(0.5);
    panel.pausePressed();
    EXPECT_DOUBLE_EQ(time(), 0.0);
    EXPECT_TRUE(delegate.timer.timeArmed().has_value());
    EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("pauseNotifier"));
    EXPECT_FALSE(delegate.notifier->isHidden());

    // While playing: the heard stretch is recorded up to the stop, then the position goes back.
    playFrom(5.0);
    // Lets the event loop run until something has been heard, so that there is a range to record.
    ASSERT_TRUE(test::waitUntil([&] { return time() > 5.3; }));
    panel.pausePressed();
    EXPECT_FALSE(delegate.av.isPlaying());
    ASSERT_TRUE(entry->currentTimeRangeSet());
    ASSERT_EQ(entry->currentTimeRangeSet()->ranges().size(), 1u);
    const TimeRange heard = entry->currentTimeRangeSet()->ranges().front();
    EXPECT_DOUBLE_EQ(heard.start, 5.0);
    EXPECT_GT(heard.end, 5.3);
    // The range has to be closed before the step back. Stopping at 5.4 records 5.0 to 5.4 and then
    // goes to 4.4; the other way round the range would end at the wrong place.
    EXPECT_DOUBLE_EQ(time(), heard.end - 1.0);
}

TEST_F(TransportTest, PlayFinishesAPlayingFileOnlyWhenLessThanTenSecondsRemain)
{
    const double duration = delegate.av.duration();
    // With 9 s left a playing file jumps to its end, and with 11 s left it goes on from where it
    // is. A paused file is not finished even with 5 s left, since pressing play there means going
    // on listening.
    struct Case {
        double secondsLeft;
        bool playing;
        bool jumpsToEnd;
    } cases[] = {{9.0, true, true}, {11.0, true, false}, {5.0, false, false}};
    for (const Case &c : cases) {
        const double from = duration - c.secondsLeft;
        // The case before leaves the player running, so it is stopped before the new position is
        // set.
        delegate.av.pause();
        if (c.playing)
            playFrom(from);
        else
            delegate.av.setTime(from);
        // Armed first, so that the check below shows play taking the break back.
        delegate.timer.arm();
        delegate.calls.clear();
        panel.playPressed();
        EXPECT_TRUE(delegate.av.isPlaying()) << c.secondsLeft;
        EXPECT_FALSE(delegate.av.previewing());
        // The wanted position is compared because the actual one moves on during playback.
        EXPECT_DOUBLE_EQ(delegate.av.desiredTime(), c.jumpsToEnd ? duration - 0.1 : from) << c.secondsLeft;
        EXPECT_FALSE(delegate.timer.timeArmed().has_value());
        // The exact list also shows what play leaves out: it forgets the finished entry and does
        // not return to it.
        EXPECT_EQ(delegate.calls, (QStringList{"forgetPreviousEntry", "notifierView", "collapseFilesView",
                                               "turnOnDoNotDisturb"}));
        EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("playNotifier"));
    }
}

TEST_F(TransportTest, PreviewPlaysWithoutRecording)
{
    delegate.av.setTime(2.0);
    panel.previewPressed();
    EXPECT_TRUE(delegate.av.isPlaying());
    EXPECT_TRUE(delegate.av.previewing());
    ASSERT_TRUE(test::waitUntil([&] { return time() > 2.2; }));
    delegate.av.pause();
    // Checked after the pause, by when a recorded stretch would be in the set. No set and an empty
    // set both count as nothing heard.
    EXPECT_TRUE(!entry->currentTimeRangeSet() || entry->currentTimeRangeSet()->ranges().empty());
    // A preview has no side effects: no flash, no collapsed list and no change to do not disturb.
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(TransportTest, ResetGoesToTheLastZeroAtLeastAThirdOfASecondBack)
{
    entry->setZeros({10.0, 20.0, 30.0});
    struct Case {
        double from;
        double expected;
    };
    // A zero counts only when it lies at least a third of a second back, so pressing twice in a
    // row goes further back. 30.2 is just 0.2 past the zero at 30 and goes to 20, while 30.4 goes
    // to 30. From 5.0 there is no earlier zero, so the file's start is used.
    for (const Case c : {Case{29.9, 20.0}, Case{30.2, 20.0}, Case{30.4, 30.0}, Case{5.0, 0.0}, Case{35.0, 30.0}}) {
        delegate.av.setTime(c.from);
        delegate.calls.clear();
        panel.resetPressed();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
        // The finished entry is brought back before a zero is looked up, so the zeros are those of
        // the right file.
        EXPECT_EQ(delegate.calls, (QStringList{"notifierView", "returnToPreviousEntry"}));
    }
    EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("skipbackwardNotifier"));

    entry->setZeros({});
    delegate.av.setTime(25.0);
    panel.resetPressed();
    EXPECT_DOUBLE_EQ(time(), 0.0);

    // Without a current entry the position is left alone.
    noCurrentEntry();
    // The player takes a position with nothing loaded, so an unwanted reset to 0 would be noticed.
    delegate.av.setTime(7.0);
    panel.resetPressed();
    EXPECT_DOUBLE_EQ(time(), 7.0);
}

TEST_F(TransportTest, PhraseStartGoesBackAPhraseWithinAThirdOfASecondAndNextPhraseForward)
{
    // Until the phrases are known, both leave the position alone and say they are awaited.
    delegate.av.setTime(6.0);
    panel.phraseStartPressed();
    panel.nextPhrasePressed();
    EXPECT_DOUBLE_EQ(time(), 6.0);
    // One request from each of the two commands.
    EXPECT_EQ(delegate.awaited, 2);

    // Start and end of each phrase; the gaps from 4 to 5 and from 9 to 10 are pauses.
    delegate.knownPhrases = PhraseList{{1.0, 4.0}, {5.0, 9.0}, {10.0, 14.0}};
    // Going back uses the same third of a second as reset: 5.2 is 0.2 past the start at 5 and goes
    // to 1.0, while 5.5 goes to 5.0. Going forward takes a start that lies later than the
    // position, so 5.0 leads to 10.0 and not to itself.
    struct Case {
        void (TransportViewController::*command)();
        double from;
        double expected;
    } cases[] = {
        {&TransportViewController::phraseStartPressed, 5.5, 5.0},  // the phrase being heard
        {&TransportViewController::phraseStartPressed, 5.2, 1.0},  // just past its start: the one before
        {&TransportViewController::phraseStartPressed, 9.5, 5.0},  // in the pause after it
        {&TransportViewController::phraseStartPressed, 1.2, 0.0},  // before the first: the file's start
        {&TransportViewController::nextPhrasePressed, 5.0, 10.0},
        {&TransportViewController::nextPhrasePressed, 0.0, 1.0},
        {&TransportViewController::nextPhrasePressed, 12.0, 12.0}, // after the last: stays
    };
    for (const Case &c : cases) {
        delegate.av.setTime(c.from);
        (panel.*c.command)();
        EXPECT_DOUBLE_EQ(time(), c.expected) << c.from;
    }

    // While playing, through the player's time as the steps go: a new range opens at the target.
    playFrom(12.0);
    panel.phraseStartPressed();
    EXPECT_DOUBLE_EQ(time(), 10.0);
    ASSERT_TRUE(entry->currentTimeRangeSet());
    // Listening began at 12.0, so 10.0 can only be covered by a range opened after the jump.
    EXPECT_TRUE(entry->currentTimeRangeSet()->rangeIndexContaining(10.0).has_value());
    delegate.av.pause();
}

TEST_F(TransportTest, ZeroReplacesNearbyZerosThenRefreshesAndSavesTheState)
{
    // The new zero goes to 12.0. The one at 10.5 is 1.5 s away and gives way to it, while 3.0 is
    // far enough off to stay.
    entry->setZeros({3.0, 10.5});
    delegate.av.setTime(12.0);
    panel.zeroPressed();
    EXPECT_EQ(entry->zeros(), (QList<double>{3.0, 12.0}));
    EXPECT_EQ(delegate.markersShown, entry);
    // The order matters: the finished entry returns before the zero is set, so the zero lands in
    // the right file, and saving comes last, so the new zero is part of what is saved.
    EXPECT_EQ(delegate.calls, (QStringList{"notifierView", "returnToPreviousEntry", "showEntryMarkers",
                                           "updateDisplay", "saveState"}));
    EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("zeroNotifier"));

    // After a file has ended, the zero goes just before the end of that file.
    const auto finished = entry;
    const auto next = load(otherFile);
    delegate.previous = finished;
    panel.zeroPressed();
    EXPECT_TRUE(next->zeros().isEmpty());
    // The finished file has been loaded again by now, so the duration is that of the file that
    // received the zero.
    EXPECT_EQ(finished->zeros().last(), delegate.av.duration() - 0.1);

    noCurrentEntry();
    delegate.calls.clear();
    panel.zeroPressed();
    // Without an entry there is nothing to mark, so no refresh and no saving follow.
    EXPECT_EQ(delegate.calls, (QStringList{"notifierView", "returnToPreviousEntry"}));
}

TEST_F(TransportTest, NoteInsertsAnEmptyNoteInTimeOrderAndMarksTheChange)
{
    // The entry was loaded before this file existed, so finding its notes below shows that they
    // are read later, when they are needed.
    QFile notesFile(TextNoteSet::textURLFor(entry->url()).toLocalFile());
    ASSERT_TRUE(notesFile.open(QIODevice::WriteOnly));
    notesFile.write((lessonFile + "\n 0:05 first\n 0:15 second\n").toUtf8());
    notesFile.close();

    delegate.av.setTime(10.0);
    panel.notePressed();
    const QList<TextNotePtr> &notes = entry->noteSet().notes();
    // Fatal on purpose, since the lines below index the list.
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0]->text, QStringLiteral("first"));
    EXPECT_DOUBLE_EQ(notes[1]->time, 10.0);
    EXPECT_TRUE(notes[1]->text.isEmpty());
    EXPECT_EQ(notes[2]->text, QStringLiteral("second"));
    EXPECT_TRUE(entry->noteSet().isAltered());
    EXPECT_TRUE(delegate.session.isDirty());
    // Unlike setting a zero, a new note does not save the state; it only marks the notes and the
    // session as changed.
    EXPECT_EQ(delegate.calls, (QStringList{"notifierView", "rebuildTimeSliderMarkers"}));
    EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("noteNotifier"));
    // Nothing is written until the listening ends.
    ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly));
    // The path line and the two notes written above, unchanged.
    EXPECT_EQ(notesFile.readAll().count('\n'), 3);
    // The folder is shared by the whole suite, so a notes file left here would turn up in later
    // tests of the same audio.
    notesFile.remove();
}

TEST_F(TransportTest, NoteWithoutACurrentEntryOnlyFlashes)
{
    noCurrentEntry();
    panel.notePressed();
    // The flash comes first and does not depend on an entry.
    EXPECT_EQ(delegate.calls, QStringList{"notifierView"});
    EXPECT_EQ(delegate.notifier->imageName(), QStringLiteral("noteNotifier"));
    EXPECT_FALSE(delegate.session.isDirty());
}

TEST_F(TransportTest, VolumeStepsStayWithinRangeAndAreApplied)
{
    // A step is 0.05 and the result is kept from 0 to 1: 0.98 would become 1.03 and ends at 1.0,
    // and 0.02 would fall below zero and ends at 0.
    struct Case {
        float from;
        void (TransportViewController::*command)();
        float expected;
    } cases[] = {
        {0.5f, &TransportViewController::volumeUpPressed, 0.55f},
        {0.98f, &TransportViewController::volumeUpPressed, 1.0f},
        {1.0f, &TransportViewController::volumeUpPressed, 1.0f},
        {0.5f, &TransportViewController::volumeDownPressed, 0.45f},
        {0.02f, &TransportViewController::volumeDownPressed, 0.0f},
    };
    for (const Case &c : cases) {
        delegate._volume = c.from;
        delegate.calls.clear();
        (panel.*c.command)();
        EXPECT_FLOAT_EQ(delegate._volume, c.expected) << c.from;
        // The volume is applied even when it was already at its limit and did not change.
        EXPECT_EQ(delegate.calls, QStringList{"applyVolume"});
    }
}

TEST_F(TransportTest, TheVolumeSliderSpansZeroToOneAndOnlyUserMovesChangeTheVolume)
{
    delegate._volume = 0.3f;
    panel.configureControls();
    EXPECT_EQ(panel.volumeSlider()->minimum(), 0);
    EXPECT_TRUE(panel.volumeSlider()->hasTracking());
    EXPECT_FLOAT_EQ(panel.volumeSliderValue(), 0.3f);
    // Showing the initial volume must not be reported back as if the user had moved the slider.
    EXPECT_TRUE(delegate.calls.isEmpty());

    // Slider positions are whole numbers mapped to 0 to 1. A quarter of the maximum gives exactly
    // 0.25 as long as the maximum can be divided by four.
    panel.volumeSlider()->setValue(panel.volumeSlider()->maximum() / 4);
    EXPECT_FLOAT_EQ(delegate._volume, 0.25f);
    EXPECT_EQ(delegate.calls, QStringList{"applyVolume"});

    // Showing a volume set elsewhere is not a new change.
    delegate.calls.clear();
    panel.setVolumeSliderValue(0.8f);
    EXPECT_FLOAT_EQ(panel.volumeSliderValue(), 0.8f);
    // Still the value from the user's move: the slider now shows 0.8, but the delegate's volume
    // was not written.
    EXPECT_FLOAT_EQ(delegate._volume, 0.25f);
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(TransportTest, FasterAndSlowerStepTheRateAndAltGoesBackToNormal)
{
    QSlider *slider = panel.rateSlider();
    EXPECT_EQ(slider->value(), TransportViewController::normalRate);
    EXPECT_EQ(panel.rateText()->text(), QStringLiteral("45"));

    // One press moves the slider by one and stops at either limit. With Alt held both commands go
    // to 45, wherever the slider stands.
    struct Case {
        int from;
        void (TransportViewController::*command)();
        bool alt;
        int expected;
    } cases[] = {
        {45, &TransportViewController::fasterButtonPressed, false, 46},
        {45, &TransportViewController::slowerButtonPressed, false, 44},
        {slider->maximum(), &TransportViewController::fasterButtonPressed, false, slider->maximum()},
        {slider->minimum(), &TransportViewController::slowerButtonPressed, false, slider->minimum()},
        {60, &TransportViewController::fasterButtonPressed, true, 45},
        {30, &TransportViewController::slowerButtonPressed, true, 45},
        {45, &TransportViewController::fasterButtonPressed, true, 45},
    };
    for (const Case &c : cases) {
        slider->setValue(c.from);
        // Replaces the real keyboard state. The value is captured as a copy, because the panel
        // keeps the function beyond this pass of the loop.
        panel.setAltHeldProbe([alt = c.alt] { return alt; });
        (panel.*c.command)();
        EXPECT_EQ(slider->value(), c.expected) << c.from << " alt " << c.alt;
        EXPECT_EQ(panel.rateText()->text(), QString::number(c.expected));
        // The playback rate is the slider value divided by 45: 46 gives about 1.02, 44 about 0.98.
        EXPECT_FLOAT_EQ(delegate.av.rate(), float(c.expected) / 45.0f);
    }

    // Moving the slider itself sets the rate too, and a newly loaded file keeps it.
    slider->setValue(30);
    EXPECT_EQ(panel.rateText()->text(), QStringLiteral("30"));
    // Loading must not set the player back to rate 1 while the slider still shows 30.
    load(otherFile);
    EXPECT_FLOAT_EQ(delegate.av.rate(), 30.0f / 45.0f);
    EXPECT_EQ(slider->value(), 30);
}

TEST_F(TransportTest, EveryCommandHasAnActionAndAButtonThatRunIt)
{
    // The panel is never shown, so its size is settled here; otherwise the button positions
    // compared below would mean nothing.
    panel.adjustSize();
    QList<QRect> placed;
    // Goes through the shared list, so a command added there is covered without a change here.
    for (TransportCommand command : allTransportCommands) {
        QAction *action = panel.action(command);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->text().isEmpty());
        EXPECT_EQ(action->toolTip(), action->text());
        // A null pixmap means that the icon has no picture to draw.
        EXPECT_FALSE(action->icon().pixmap(24, 24).isNull()) << action->text().toStdString();
        auto *button = qobject_cast<QToolButton *>(panel.button(command));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), action);
        EXPECT_EQ(button->parentWidget(), &panel);
        // Laid out in the panel, not left where another button stands.
        for (const QRect &other : placed)
            EXPECT_FALSE(button->geometry().intersects(other)) << action->text().toStdString();
        // Added after the comparison, so a button is not checked against itself, yet each pair is
        // compared once.
        placed.append(button->geometry());
    }

    delegate.av.setTime(5.0);
    // Three commands by two routes, a button click and an action. The step leads from 5.0 to 6.0,
    // and the zero then lands on that position.
    panel.button(TransportCommand::fwd1)->click();
    EXPECT_DOUBLE_EQ(time(), 6.0);
    panel.action(TransportCommand::zero)->trigger();
    EXPECT_EQ(entry->zeros(), QList<double>{6.0});
    panel.action(TransportCommand::faster)->trigger();
    EXPECT_EQ(panel.rateSlider()->value(), 46);
}

} // namespace
