// What the window shows of a file's tags, chapters and cover, and the level its ReplayGain asks
// for, in the real window.
#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/mainwindow.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/playlisttableview.h"
#include "app/tagreader.h"
#include "model/preferences.h"
#include "playback/audioplayer.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "views/elidedlabel.h"
#include "views/timeslider.h"

#include <QLabel>
#include <QStatusBar>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>

using namespace listra;
using listra::test::Window;

namespace {

// The files are made once for the whole suite, while each test opens its own window on one of the
// two folders. Tags, cover and chapters reach the window some time after an entry becomes current,
// so a test first waits for one sign of them and then reads the rest directly. The player's level
// follows the same track data but changes only when applyLevel is called.
class TrackDisplayTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        // Only book/ is added to the list as a folder, so the cover and chapter text made below
        // stay outside it and do not count as entries.
        makeMedia({{"book/Plain.mp3", 2.0}});
        const QString cover = media->filePath("cover.jpg");
        test::runFfmpeg({"-f", "lavfi", "-i", "color=c=orange:s=96x96", "-frames:v", "1", cover});
        QFile chapters(media->filePath("chapters.txt"));
        if (chapters.open(QIODevice::WriteOnly)) {
            // The first line marks the text as ffmpeg metadata. The title differs from the file
            // name "Book", which lets the test tell the tag from the entry's own title.
            chapters.write(";FFMETADATA1\ntitle=Le Petit Prince\nartist=Antoine Narrateur\nalbum=Contes lus\ntrack=3/12\n");
            // The time base of 1/1000 makes START and END milliseconds, so 8000 is a chapter start
            // at 8.0 s. Only the first element names std::tuple: the list's type is deduced from
            // it and the other braces convert to it.
            for (const auto &[start, end, title] : {std::tuple{0, 4000, "Chapitre un"}, {4000, 8000, "Chapitre deux"},
                                                    {8000, 12000, "Chapitre trois"}})
                chapters.write(QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                                   .arg(start).arg(end).arg(QLatin1String(title)).toUtf8());
            // Closing flushes the buffered text. The QFile object lives to the end of the
            // function, so without this ffmpeg could read an empty or partial file.
            chapters.close();
        }
        // Inputs count from 0: the 12 s tone, the metadata text, the picture. The maps take sound
        // from 0 and picture from 2, and input 1 gives only tags and chapters. The attached_pic
        // disposition makes the picture a cover instead of a video track.
        test::runFfmpeg({"-f", "lavfi", "-i", "sine=f=300:d=12", "-i", chapters.fileName(), "-i", cover, "-map", "0",
                         "-map", "2", "-map_metadata", "1", "-map_chapters", "1", "-c:a", "aac", "-c:v", "copy",
                         "-disposition:v", "attached_pic", "-f", "ipod", media->filePath("book/Book.m4b")});
        // ffmpeg does not create missing folders for its output, and makeMedia was asked for
        // nothing in this one.
        QDir(media->path()).mkpath("levels");
        test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=2", "-metadata", "REPLAYGAIN_TRACK_GAIN=+10.00 dB", "-metadata",
                         "REPLAYGAIN_TRACK_PEAK=0.8", media->filePath("levels/Loud.mp3")});
    }

    // Polls because the label follows the position with a delay, and returns the result so that a
    // failure is reported at the caller's line.
    static bool chapterIs(Window &w, const QString &text)
    {
        return test::waitUntil([&] { return w.view().chapterText()->text() == text; }, 2000);
    }
};

TEST_F(TrackDisplayTest, TheHeadingShowsTheTagsAndTheCoverAndTheSliderTheChapters)
{
    Window w;
    addFolder(w, "book", 2);
    ASSERT_EQ(w.currentTitle(), "Book") << "the file's title stays the entry's";
    MainViewController &view = w.view();
    // This line of text stands for the whole set of tags: name, cover and chapter ticks are then
    // checked once, without waiting.
    ASSERT_TRUE(test::waitUntil([&] { return view.entryDetails()->text() == "Antoine Narrateur — Contes lus"; }));
    EXPECT_EQ(view.entryName()->text(), "Le Petit Prince");
    EXPECT_TRUE(view.coverView()->isVisible());
    EXPECT_FALSE(view.coverView()->pixmap().isNull());
    ASSERT_EQ(view.timeSlider()->chapters().size(), 3);
    EXPECT_TRUE(chapterIs(w, "Chapitre un (1 of 3)"));
    // Each chapter but the first begins at a tick, which names it.
    TimeSlider *slider = view.timeSlider();
    // xForTime gives a fractional x, rounded here to the nearest pixel. The index counts from 0,
    // so the chapter starting at 8.0 s is 2.
    const QPoint tick(int(std::lround(slider->xForTime(8.0))), slider->height() / 2);
    EXPECT_EQ(slider->chapterTickAt(tick), 2);
    // 6.0 s lies inside the second chapter, midway between the ticks at 4.0 and 8.0, so no tick is
    // hit.
    EXPECT_EQ(slider->chapterTickAt(QPoint(int(std::lround(slider->xForTime(6.0))), slider->height() / 2)), -1);
    // The event is sent directly, so it has been handled by the time the tool tip's text is read
    // and no mouse hover is needed.
    QHelpEvent help(QEvent::ToolTip, tick, slider->mapToGlobal(tick));
    QApplication::sendEvent(slider, &help);
    EXPECT_EQ(QToolTip::text(), "0:08 Chapitre trois");

    // The Title cell keeps the file's title; its tool tip tells the tags.
    QAbstractItemModel *model = view.tableView()->model();
    const QModelIndex title = model->index(0, PlaylistTableModel::TitleColumn);
    EXPECT_EQ(title.data().toString(), "Book");
    EXPECT_EQ(title.data(Qt::ToolTipRole).toString(), "Le Petit Prince\nAntoine Narrateur — Contes lus\ntrack 3/12");

    // Ctrl+Down and Ctrl+Up, wherever the keys go (here the file list), step through the chapters.
    QApplication::setActiveWindow(&w.window);
    view.tableView()->setFocus();
    QTest::keyClick(view.tableView(), Qt::Key_Down, Qt::ControlModifier);
    // From 0.0, inside the first chapter, the next start is 4.0.
    EXPECT_DOUBLE_EQ(w.player().time(), 4.0);
    EXPECT_TRUE(chapterIs(w, "Chapitre deux (2 of 3)"));
    QTest::keyClick(view.tableView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.player().time(), 8.0);
    QTest::keyClick(view.tableView(), Qt::Key_Up, Qt::ControlModifier); // just after its start: the one before
    EXPECT_DOUBLE_EQ(w.player().time(), 4.0);
    // 7.5 is 3.5 s into the second chapter, far enough for Ctrl+Up to go to that chapter's own
    // start. From exactly 8.0 above, the same key went back a whole chapter.
    w.player().setTime(7.5);
    QTest::keyClick(view.tableView(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.player().time(), 4.0);
    EXPECT_EQ(w.currentTitle(), "Book") << "the keys moved the position, not the selection";
    // Page Down stays the list's: it moves down the rows.
    QTest::keyClick(view.tableView(), Qt::Key_PageDown);
    EXPECT_EQ(w.currentTitle(), "Plain");
    // Goes back to the book and waits for its three chapters, so that the empty slider awaited
    // next is a real change and not what Page Down left.
    w.window.listening().selectRow(0);
    ASSERT_TRUE(test::waitUntil([&] { return view.timeSlider()->chapters().size() == 3; }));

    // A file without tags or chapters: the name alone, and the chapter keys say why they do nothing.
    w.window.listening().selectRow(1);
    ASSERT_TRUE(test::waitUntil([&] { return view.timeSlider()->chapters().isEmpty() && !view.coverView()->isVisible(); }));
    EXPECT_EQ(view.entryName()->text(), "Plain");
    EXPECT_TRUE(view.entryDetails()->text().isEmpty());
    // The list becomes non-null even for a file without chapters. Waiting for it before the key
    // press means the message is about a file known to have none.
    ASSERT_TRUE(test::waitUntil([&] { return w.window.listening().chapters() != nullptr; }));
    QTest::keyClick(view.tableView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.player().time(), 0.0);
    EXPECT_EQ(w.window.statusBar()->currentMessage(), "“Plain” has no chapters");
}

TEST_F(TrackDisplayTest, ReplayGainLevelsTheFileOnlyWhileThePreferenceSaysSo)
{
    Window w;
    addFolder(w, "levels", 1);
    // The gain and peak come with the loaded track, so a level applied earlier would have nothing
    // to go by.
    ASSERT_TRUE(test::waitUntil([&] { return w.window.listening().loadedTrack() != nullptr; }));
    EXPECT_FLOAT_EQ(w.player().level(), 1.0f) << "off by default";

    Preferences::shared().setLevelsByReplayGain(true);
    w.window.listening().applyLevel();
    // +10 dB would clip a peak of 0.8: held at 1 / 0.8.
    EXPECT_FLOAT_EQ(w.player().level(), 1.25f);
    ASSERT_NE(w.player().avplayer(), nullptr);
    // The level has to arrive at the inner player as well, not just be remembered by the outer
    // one.
    EXPECT_FLOAT_EQ(w.player().avplayer()->level(), 1.25f);

    // The preference object is shared by the whole process and outlives this window, so it is also
    // set back here.
    Preferences::shared().setLevelsByReplayGain(false);
    w.window.listening().applyLevel();
    EXPECT_FLOAT_EQ(w.player().level(), 1.0f);
}

} // namespace
