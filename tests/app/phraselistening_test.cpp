// Listening by phrases in the real window: the phrases of the lesson, the loop between marks
// and its passes, with SDL's dummy audio driver playing in real time.

#include "app/listeningcoordinator.h"
#include "app/listeningloop.h"
#include "app/playlisteditor.h"
#include "controls/notifierview.h"
#include "controls/transportviewcontroller.h"
#include "model/timerangeset.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "waveform/waveformview.h"

#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(w->view().notifierView()->imageName(), QStringLiteral("loopNotifier"));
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
    // It goes on.
    EXPECT_TRUE(listening().loop().isOn());
    EXPECT_TRUE(loopAction()->isChecked());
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
