// Listening by phrases in the real window: the phrases of the lesson, the loop between marks
// and its passes, Loop Phrase and the drill, with SDL's dummy audio driver playing in real time.

#include "app/listeningcoordinator.h"
#include "app/listeningloop.h"
#include "app/phrasedrill.h"
#include "app/playlisteditor.h"
#include "controls/notifierview.h"
#include "controls/transportviewcontroller.h"
#include "model/preferences.h"
#include "model/timerangeset.h"
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/resttimer.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "views/timeslider.h"
#include "waveform/waveformview.h"

#include <QElapsedTimer>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace listra;
using listra::test::Window;

namespace {

class PhraseListeningTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;
    static inline QString lesson;

    // Three phrases of a second each, half a second apart: 0–1, 1.5–2.5, 3–4.
    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        lesson = media->filePath("Lesson.mp3");
        test::runFfmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", "-f", "lavfi", "-i", "anullsrc=d=0.5:r=44100",
                         "-filter_complex", "[0][1][0][1][0]concat=n=5:v=0:a=1", "-ac", "1", lesson});
    }
    static void TearDownTestSuite() { delete media; }

    void SetUp() override
    {
        test::startWithoutStateOrSettings();
        ASSERT_TRUE(QFile::exists(lesson));
        w = std::make_unique<Window>();
        w->window.editor().addAndSelectFirst({QUrl::fromLocalFile(lesson)});
        ASSERT_TRUE(test::waitUntil([&] { return listening().phrases() != nullptr; }));
        ASSERT_EQ(listening().phrases()->size(), 3u);
    }
    void TearDown() override
    {
        if (w)
            w->player().pause();
    }

    ListeningCoordinator &listening() { return w->window.listening(); }
    QString status() { return w->window.statusBar()->currentMessage(); }
    QAction *loopAction() { return w->window.command("loopAction"); }
    PlaylistEntryPtr entry() { return w->playlist().currentEntry(); }
    // Plays from the position and turns the loop on there, as the user does with L.
    void loopFrom(double seconds)
    {
        w->player().setTime(seconds);
        // Play while playing near the end would finish the file.
        if (!w->player().isPlaying())
            w->run("playAction");
        w->run("loopAction");
        ASSERT_TRUE(listening().loop().isOn());
        ASSERT_TRUE(loopAction()->isChecked());
    }

    std::unique_ptr<Window> w;
};

} // namespace

TEST_F(PhraseListeningTest, TheLoopGoesBackToItsZeroAtThePhraseEndAndRecordsEveryPass)
{
    // The ticks on the waveform stand at the phrase starts.
    const std::vector<double> ticks = w->view().waveformView()->phraseStarts();
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_NEAR(ticks[1] * w->player().duration(), 1.5, 0.02);

    const Phrase second = listening().phrases()->at(1);
    entry()->addZero(second.start);
    int passes = 0;
    QObject::connect(&listening().loop(), &ListeningLoop::wrapped, [&] { ++passes; });
    double furthest = 0;
    auto heardUntil = [&](int wanted) {
        return test::waitUntil([&] {
            furthest = std::max(furthest, w->player().time());
            return passes >= wanted;
        }, 5000);
    };

    loopFrom(1.6);
    EXPECT_EQ(listening().loop().span(), (LoopSpan{second.start, second.end}));
    ASSERT_TRUE(heardUntil(1));
    // The stretch shows on the time slider, and a wrap is marked there, not over the window.
    EXPECT_EQ(w->view().timeSlider()->loopSpan(), listening().loop().span());
    EXPECT_TRUE(w->view().timeSlider()->loopWrapShown());
    // What is heard past the end is at most a block or so of the pause after it.
    auto passHeard = [&]() -> TimeRange {
        const TimeRangeSet &set = *entry()->currentTimeRangeSet();
        const std::optional<std::size_t> pass = set.rangeIndexContaining(2.4);
        return pass ? set.ranges()[*pass] : TimeRange{};
    };
    const TimeRange first = passHeard();
    EXPECT_NEAR(first.start, 1.6, 0.01);
    EXPECT_NEAR(first.end, second.end, 0.04);

    // The second pass is recorded as well: heard again after the record was cleared.
    entry()->clearCurrentTimes();
    ASSERT_TRUE(heardUntil(2));
    const TimeRange again = passHeard();
    EXPECT_GE(again.start, second.start);
    EXPECT_LT(again.start, 1.61);
    EXPECT_NEAR(again.end, second.end, 0.04);
    EXPECT_LT(furthest, second.end + 0.04);
    // The flash of L itself is over: the passes after it flash nothing.
    EXPECT_FALSE(w->view().notifierView()->isVisible());
    // It goes on.
    EXPECT_TRUE(listening().loop().isOn());
    EXPECT_TRUE(loopAction()->isChecked());
    w->run("loopAction");
    EXPECT_EQ(w->view().timeSlider()->loopSpan(), std::nullopt);
}

TEST_F(PhraseListeningTest, LoopPhraseRepeatsExactlyThePhraseAtThePositionWithoutAZero)
{
    const PhraseList phrases = *listening().phrases();
    struct Case {
        double from;
        std::size_t phrase;
        double startsAt; // where the sound goes on
    } cases[] = {
        {1.6, 1, 1.6},                 // just into it: it plays on
        {2.2, 1, phrases[1].start},    // well into it: from its start
        {2.7, 2, 2.7},                 // in the pause before the last phrase
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        entry()->setZeros({0.0});
        w->player().setTime(c.from);
        w->run("loopPhraseAction");
        ASSERT_TRUE(listening().loop().isOn());
        // The last phrase runs to the file's end, which the loop keeps a little short of.
        const double end = std::min(phrases[c.phrase].end, w->player().duration() - 0.15);
        EXPECT_EQ(listening().loop().span(), (LoopSpan{phrases[c.phrase].start, end}));
        EXPECT_EQ(w->view().timeSlider()->loopSpan(), listening().loop().span());
        EXPECT_NEAR(w->player().time(), c.startsAt, 1e-6);
        EXPECT_EQ(entry()->zeros(), QList<double>{0.0});
        w->run("loopAction");
    }
}

TEST_F(PhraseListeningTest, TheDrillPlaysEachPhraseTwiceHoldsStillInItsPausesAndRecordsEveryPass)
{
    Preferences::shared().setDrillPauseFactor(0.5);
    const PhraseList phrases = *listening().phrases();
    struct Pass {
        std::size_t phrase;
        int pass;
        double startedAt;
        QString status;
    };
    std::vector<Pass> passes;
    QObject::connect(&listening().drill(), &PhraseDrill::passStarted, [&] {
        passes.push_back({listening().drill().phraseIndex(), listening().drill().pass(), w->player().time(), status()});
    });
    struct Pause {
        double first = -1;
        double last = -1;
        double longest = 0; // how far the position ever was from where it stopped
        qint64 startedMs = 0;
        qint64 endedMs = 0;
    };
    std::vector<Pause> pauses;
    bool armed = false;
    QElapsedTimer clock;
    clock.start();
    w->player().setTime(0.2);
    w->run("drillAction");
    ASSERT_TRUE(listening().drill().isOn());
    EXPECT_TRUE(w->window.command("drillAction")->isChecked());
    EXPECT_TRUE(w->player().isPlaying());
    bool wasPausing = false;
    ASSERT_TRUE(test::waitUntil([&] {
        const bool pausing = listening().drill().isPausing();
        if (pausing && !wasPausing)
            pauses.push_back({w->player().time(), w->player().time(), 0, clock.elapsed(), 0});
        if (pausing) {
            Pause &now = pauses.back();
            now.last = w->player().time();
            now.longest = std::max(now.longest, std::abs(now.last - now.first));
            armed = armed || listening().restTimer().timeArmed().has_value();
        }
        if (!pausing && wasPausing)
            pauses.back().endedMs = clock.elapsed();
        wasPausing = pausing;
        return !listening().drill().isOn();
    }, 20000));

    // Two passes of each phrase, each from its very start.
    ASSERT_EQ(passes.size(), 6u);
    for (std::size_t k = 0; k < passes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(passes[k].phrase, k / 2);
        EXPECT_EQ(passes[k].pass, int(k % 2) + 1);
        EXPECT_NEAR(passes[k].startedAt, phrases[k / 2].start, 0.06);
    }
    EXPECT_EQ(passes[2].status, QStringLiteral("Drill: phrase 2 of 3, pass 1 of 2"));
    // A pause after every pass, where the phrase ended, half the phrase's second long at least.
    ASSERT_EQ(pauses.size(), 6u);
    for (std::size_t k = 0; k < pauses.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pauses[k].longest, 0.0) << "the position holds still";
        EXPECT_NEAR(pauses[k].first, phrases[k / 2].end, 0.06);
        EXPECT_GE(pauses[k].endedMs - pauses[k].startedMs, 450);
    }
    EXPECT_FALSE(armed) << "the drill's pauses are no break";
    // Every phrase was heard, whole; after the last the file played to its end and the drill
    // ended with it.
    const TimeRangeSet &heard = w->playlist().items().front()->currentTimeRangeSet()
                                    ? *w->playlist().items().front()->currentTimeRangeSet()
                                    : TimeRangeSet{};
    for (const Phrase &phrase : phrases) {
        const std::optional<std::size_t> range = heard.rangeIndexContaining(phrase.start + 0.05);
        ASSERT_TRUE(range) << phrase.start;
        EXPECT_LE(heard.ranges()[*range].start, phrase.start + 0.06);
        EXPECT_GE(heard.ranges()[*range].end, phrase.end - 0.06);
    }
    EXPECT_FALSE(w->window.command("drillAction")->isChecked());
    EXPECT_EQ(status(), QStringLiteral("Drill off"));
}

TEST_F(PhraseListeningTest, DAgainSpacePauseAJumpOutsideThePhraseOrAnotherEntryEndsTheDrill)
{
    struct Case {
        const char *command;
        bool inPause; // given in one of the drill's pauses
        bool stillOn;
    } cases[] = {
        {"drillAction", false, false},
        {"drillAction", true, false},
        {"playPauseAction", false, false},
        {"playPauseAction", true, false},
        {"pauseAction", true, false},
        {"phraseStartAction", false, true}, // to the phrase's start, inside it
        {"fwd1Action", false, false},       // into the next phrase
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.inPause ? " in a pause" : ""));
        w->player().setTime(1.5);
        w->run("drillAction");
        ASSERT_TRUE(listening().drill().isOn());
        if (c.inPause) {
            ASSERT_TRUE(test::waitUntil([&] { return listening().drill().isPausing(); }, 3000));
        } else {
            test::waitUntil([] { return false; }, 400);
        }
        const double before = w->player().time();
        w->run(c.command);
        EXPECT_EQ(listening().drill().isOn(), c.stillOn);
        EXPECT_EQ(w->window.command("drillAction")->isChecked(), c.stillOn);
        if (!c.stillOn) {
            EXPECT_EQ(status(), QStringLiteral("Drill off"));
        }
        // Space in a drill pause does not step back: nothing sounded. Ended there, the drill
        // leaves a break of the user's own.
        if (c.inPause) {
            EXPECT_EQ(w->player().time(), before);
            EXPECT_TRUE(listening().restTimer().timeArmed()) << "the user's pause is a break";
        }
        if (listening().drill().isOn())
            w->run("drillAction");
        w->player().pause();
    }

    // The drill and the loop take each other's place.
    w->player().setTime(1.6);
    w->run("loopAction");
    w->run("drillAction");
    EXPECT_TRUE(listening().drill().isOn());
    EXPECT_FALSE(listening().loop().isOn());
    w->run("loopAction");
    EXPECT_FALSE(listening().drill().isOn());
    EXPECT_TRUE(listening().loop().isOn());
    w->run("loopAction");

    w->run("drillAction");
    listening().selectEntry(-1);
    EXPECT_FALSE(listening().drill().isOn());
    EXPECT_FALSE(w->window.command("drillAction")->isChecked());
}

TEST_F(PhraseListeningTest, AJumpOutsideTheLoopAPauseOrAnotherEntryEndsIt)
{
    entry()->addZero(listening().phrases()->at(1).start);
    struct Case {
        const char *command;
        double from;
        bool stillOn;
    } cases[] = {
        {"phraseStartAction", 2.2, true}, // to its start, inside the loop
        {"back1Action", 2.2, false},      // to 1.2, before it
        {"nextPhraseAction", 1.6, false}, // to 3.0, past it
        {"pauseAction", 1.8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        loopFrom(c.from);
        w->run(c.command);
        EXPECT_EQ(listening().loop().isOn(), c.stillOn);
        EXPECT_EQ(loopAction()->isChecked(), c.stillOn);
        if (!c.stillOn) {
            EXPECT_EQ(w->window.statusBar()->currentMessage(), QStringLiteral("Loop off"));
        }
        if (listening().loop().isOn())
            w->run("loopAction");
        EXPECT_FALSE(listening().loop().isOn());
    }

    loopFrom(1.8);
    listening().selectEntry(-1);
    EXPECT_FALSE(listening().loop().isOn());
    EXPECT_FALSE(loopAction()->isChecked());
    EXPECT_EQ(w->window.statusBar()->currentMessage(), QStringLiteral("Loop off"));
}

TEST_F(PhraseListeningTest, CompareRecordsThePauseAndPlaysItBackOnceBeforeTheNextPass)
{
    constexpr double toneHz = 660;
    test::ToneInput microphone(toneHz);
    if (microphone.name().isEmpty())
        GTEST_SKIP() << "no private PulseAudio server to record from";
    Preferences::shared().setDrillPauseFactor(0.5);
    Preferences::shared().setDrillCompare(true);
    // What the output mixes besides the lesson, and when.
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<float> playedBack;
    std::optional<Clock::time_point> firstPlayedBack;
    const AudioSource *lessonSound = w->player().avplayer()->outputSource();
    AudioOutput::shared().setTap([&](const AudioSource *source, const RenderedBlock &block) {
        if (source == lessonSound)
            return;
        const std::lock_guard guard(mutex);
        if (!firstPlayedBack)
            firstPlayedBack = Clock::now();
        playedBack.insert(playedBack.end(), block.samples, block.samples + block.frames * AudioOutput::channels);
    });
    std::optional<Clock::time_point> pauseBegan, secondPass;
    QObject::connect(&listening().drill(), &PhraseDrill::passStarted, [&] {
        if (listening().drill().pass() == 2 && !secondPass)
            secondPass = Clock::now();
    });

    w->player().setTime(0.2);
    w->run("drillAction");
    ASSERT_TRUE(test::waitUntil([&] {
        if (listening().drill().isPausing() && !pauseBegan)
            pauseBegan = Clock::now();
        return secondPass.has_value();
    }, 8000));
    w->run("drillAction");
    AudioOutput::shared().setTap({});

    const std::lock_guard guard(mutex);
    ASSERT_TRUE(firstPlayedBack && pauseBegan);
    // The pause was recorded, and heard back after it, before the phrase came again.
    EXPECT_GT(*firstPlayedBack, *pauseBegan + std::chrono::milliseconds(400));
    EXPECT_LT(*firstPlayedBack, *secondPass);
    const double seconds = double(playedBack.size()) / AudioOutput::channels / AudioOutput::sampleRate;
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 0.7) << "played back once";
    const test::ToneHeard heard = test::hearTone(playedBack, AudioOutput::channels, AudioOutput::sampleRate);
    EXPECT_NEAR(heard.hz, toneHz, toneHz * 0.05);
    EXPECT_GT(heard.peak, 0.05f);
    EXPECT_EQ(test::recordStreamsOfThisProcess(), 0) << "nothing records after the pause";
}

TEST_F(PhraseListeningTest, WithCompareOffTheDrillOpensNoInput)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no private PulseAudio server to ask";
    Preferences::shared().setDrillCompare(false);
    w->player().setTime(0.2);
    w->run("drillAction");
    ASSERT_TRUE(test::waitUntil([&] { return listening().drill().isPausing(); }, 3000));
    EXPECT_EQ(test::recordStreamsOfThisProcess(), 0);
    w->run("drillAction");
}
