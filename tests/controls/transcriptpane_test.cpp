/*
 * Checks the pane that shows a transcript as a list of cues, using a window with a made-up
 * lecture. follow() gives the pane the playing time; it marks the cue being heard and, while
 * playing, scrolls to it unless the user has just scrolled. A click or Return on a cue sends its
 * start time through cueChosen, and Ctrl+F opens a search that moves the list's current row but
 * not the heard cue. With no transcript, a message takes the list's place.
 */
#include "controls/filterfield.h"
#include "controls/transcriptpane.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace listra;

namespace {

// A lecture of 400 cues, 5 s each, the word "needle" in cues 150 and 320.
std::shared_ptr<const Transcript> lecture()
{
    std::vector<TranscriptCue> cues;
    for (int i = 0; i < 400; ++i) {
        QString text = QStringLiteral("Cue %1, which says something long enough to wrap in a narrow pane").arg(i);
        // Written with a capital while the test types it in small letters, so the search must
        // ignore case.
        if (i == 150 || i == 320)
            text += QStringLiteral(" with a Needle in it");
        // Each cue leaves a second of silence before the next: cue 150 runs from 750 to 754 s, cue
        // 151 starts at 755.
        cues.push_back({i * 5.0, i * 5.0 + 4.0, text});
    }
    return std::make_shared<const Transcript>(QStringLiteral("/m/Lecture.srt"), Transcript::Format::SubRip,
                                              std::move(cues), std::nullopt);
}

class TranscriptPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setCentralWidget(pane);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        pane->showTranscript(lecture(), QStringLiteral("/m/Lecture.mp3"));
        // The cues are laid out a batch at a time.
        QListView *list = pane->cueList();
        // A row not laid out yet has no valid rectangle, so the last row tells when the whole list
        // is ready for clicks and scrolling.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(list->model()->index(399, 0)).isValid(); }));
    }
    // The heard cue lies within the list's viewport.
    bool heardIsShown() const
    {
        // Needs a heard cue: in a silence `heardCue()` is empty and must not be dereferenced.
        const QModelIndex heard = pane->cueList()->model()->index(int(*pane->heardCue()), 0);
        const QRect shown = pane->cueList()->visualRect(heard);
        return shown.isValid() && pane->cueList()->viewport()->rect().contains(shown.center());
    }

    QMainWindow window;
    TranscriptPane *pane = new TranscriptPane;
};

TEST_F(TranscriptPaneTest, MarksTheHeardCueAndKeepsItInViewWhilePlaying)
{
    pane->follow(2.0, true);
    EXPECT_EQ(pane->heardCue(), 0u);
    pane->follow(4.5, true); // the silence after a cue
    EXPECT_EQ(pane->heardCue(), std::nullopt);

    // Paused, the list stays where it is; playing, it follows.
    pane->follow(1000.5, false);
    EXPECT_EQ(pane->heardCue(), 200u);
    EXPECT_FALSE(heardIsShown());
    // The last time is just under 1297, within cue 259 (1295 to 1299 s). Events are processed at
    // each step so that the scrolling can take place.
    for (double t = 1001; t < 1297; t += 0.1) {
        pane->follow(t, true);
        QApplication::processEvents();
    }
    EXPECT_EQ(pane->heardCue(), 259u);
    EXPECT_TRUE(heardIsShown());

    // The user scrolls away: the list is left there for a while.
    QScrollBar *bar = pane->cueList()->verticalScrollBar();
    // triggerAction() counts as the user's own scrolling, since it emits actionTriggered, which
    // setValue() does not. At 1400.5 s cue 280 is heard, yet the bar has to stay at the top.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    pane->follow(1400.5, true);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(TranscriptPaneTest, AClickOrEnterOnACueChoosesItsStart)
{
    QSignalSpy chosen(pane, &TranscriptPane::cueChosen);
    QListView *list = pane->cueList();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toDouble(), 10.0);

    // Row 7 starts at 7 * 5 = 35 s. takeFirst() emptied the spy, so the count is 1 again.
    list->setCurrentIndex(list->model()->index(7, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toDouble(), 35.0);
}

TEST_F(TranscriptPaneTest, CtrlFInThePaneSearchesItNotTheWindow)
{
    // The window's own Ctrl+F (the file list's filter) must not fire while the pane has the keys.
    auto *windowFind = new QAction(&window);
    windowFind->setShortcut(QKeySequence::Find);
    window.addAction(windowFind);
    QSignalSpy windowFound(windowFind, &QAction::triggered);

    pane->cueList()->setFocus();
    QTest::keyClick(pane->cueList(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(windowFound.size(), 0);
    ASSERT_TRUE(pane->searchField()->isVisible());
    ASSERT_TRUE(pane->searchField()->hasFocus());

    QTest::keyClicks(pane->searchField(), QStringLiteral("needle"));
    EXPECT_EQ(pane->cueList()->currentIndex().row(), 150);
    QTest::keyClick(pane->searchField(), Qt::Key_Return);
    EXPECT_EQ(pane->cueList()->currentIndex().row(), 320);
    QTest::keyClick(pane->searchField(), Qt::Key_Return); // round to the top
    EXPECT_EQ(pane->cueList()->currentIndex().row(), 150);
    const QList<QLabel *> labels = pane->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == QStringLiteral("1 of 2"); }));

    // Searching moves nothing but the selection.
    EXPECT_EQ(pane->heardCue(), std::nullopt);
    QTest::keyClick(pane->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(pane->searchField()->isVisible());
    EXPECT_TRUE(pane->cueList()->hasFocus());
}

TEST_F(TranscriptPaneTest, SaysWhenThereIsNoTranscript)
{
    pane->showTranscript(nullptr, QStringLiteral("/m/Le\u00e7on 3.mp3"));
    // A time for a missing transcript must not bring the list back. The message names the file to
    // add: the audio's name with .srt in place of .mp3.
    pane->follow(10, true);
    EXPECT_FALSE(pane->cueList()->isVisible());
    const QList<QLabel *> labels = pane->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->isVisible() && l->text().contains(QStringLiteral("Le\u00e7on 3.srt"));
    }));
}

} // namespace
