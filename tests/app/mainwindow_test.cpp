// The real main window driven through its commands and shortcuts, with real audio files,
// real session, state and notes files in private folders, and SDL's dummy audio driver.

#include "app/appdelegate.h"
#include "app/interceptingtextfield.h"
#include "app/listeningcoordinator.h"
#include "app/mainviewcontroller.h"
#include "app/mainwindow.h"
#include "app/playlisteditor.h"
#include "app/playlisttableview.h"
#include "app/scriptedprompter.h"
#include "app/sessioncontroller.h"
#include "views/infoviewcontroller.h"
#include "controls/commandbar.h"
#include "controls/filterfield.h"
#include "controls/ratefield.h"
#include "controls/transport.h"
#include "controls/transportcommand.h"
#include "controls/transportviewcontroller.h"
#include "model/appstate.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "tests/app/testwindow.h"
#include "tests/support/fulldisk.h"
#include "views/elidedlabel.h"
#include "views/timeslider.h"
#include "waveform/waveformview.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace listra;
using listra::test::Window;

namespace {

// The audio files are made once for the suite, so the sessions and notes that a test writes beside
// them can still be there for the tests after it. A test that needs one of those files gone has to
// remove it first.
class MainWindowTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        // Lesson 1 lasts 6 seconds, which leaves room to play past a mark and stop well before the
        // end. The others last 1.5 seconds, so a test can wait for them to finish within its time
        // limit.
        makeMedia({{"lessons/Lesson 1.mp3", 6.0},
                   {"lessons/Lesson 2.mp3", 1.5},
                   {"lessons/part2/Lesson 3.mp3", 1.5},
                   {"lessons/part2/Lesson 4.mp3", 1.5},
                   {"lessons/part2/Lesson 5.mp3", 1.5}});
        // Opening for writing creates the empty file, and the temporary object closes it when the
        // statement ends. The five entries that addLessons expects do not include it.
        QFile(media->filePath("lessons/.hidden.mp3")).open(QIODevice::WriteOnly);
    }
    static QString lessons() { return media->filePath("lessons"); }
    // Five counts the visible files of both folders, so it has to change together with the list
    // given to makeMedia.
    static void addLessons(Window &w) { addFolder(w, "lessons", 5); }
};

// Runs the program twice over the same files. The first window must be destroyed before the second
// is made, so that whatever the second one shows can have come from disk alone.
TEST_F(MainWindowTest, ANewUserListensQuitsAndFindsEverythingAgain)
{
    const QString session = media->filePath("French.listra");
    // Declared outside the two blocks because the second window must come up at the position where
    // the first one stopped.
    double pausedAt = 0;
    {
        Window w;
        EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Listra"));
        addLessons(w);
        // Folders are added in path order, hidden files skipped.
        QStringList titles;
        for (const PlaylistEntryPtr &entry : w.playlist().items())
            titles << entry->title();
        EXPECT_EQ(titles, (QStringList{"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4", "Lesson 5"}));
        EXPECT_EQ(w.view().entryName()->text(), QStringLiteral("Lesson 1"));

        w.run("playPauseAction");
        // The mark lies beyond two seconds so that the step back on pausing still leaves a
        // position above zero. Sound stopped at 2.25, for example, gives a paused position of
        // 1.25.
        ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 2.2; }, 8000));
        w.run("playPauseAction");
        pausedAt = w.player().time();
        EXPECT_FALSE(w.player().isPlaying());
        // The set is dereferenced in the lines below, so its absence must end the test here and
        // not crash it.
        ASSERT_TRUE(w.playlist().currentEntry()->currentTimeRangeSet());
        const auto &ranges = w.playlist().currentEntry()->currentTimeRangeSet()->ranges();
        // One unbroken stretch of playing gives one range. It ends where the sound stopped, not at
        // the position after the step back: with the numbers above it is 0 to 2.25 while the
        // player stands at 1.25.
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_NEAR(ranges[0].start, 0.0, 1e-9);
        // Pause steps back one second from where the sound stopped.
        EXPECT_NEAR(ranges[0].end - pausedAt, 1.0, 0.05);

        // The zero goes to the paused position and serves as the origin for the counter and for
        // reset. With a zero at 1.25, one step forward gives 2.25 and a counter of 0:01, and reset
        // returns to 1.25.
        w.run("zeroAction");
        ASSERT_EQ(w.playlist().currentEntry()->zeros().size(), 1);
        EXPECT_DOUBLE_EQ(w.playlist().currentEntry()->zeros()[0], pausedAt);
        w.run("fwd1Action");
        EXPECT_NEAR(w.player().time(), pausedAt + 1.0, 1e-9);
        EXPECT_EQ(w.view().timeSinceZeroText()->text(), QStringLiteral(" 0:01"));
        w.run("resetAction");
        EXPECT_NEAR(w.player().time(), pausedAt, 1e-9);

        // The note command: the field takes the keys at once; one-key shortcuts type text there.
        w.run("noteAction");
        InterceptingTextField *field = w.view().noteTextField();
        EXPECT_FALSE(field->isReadOnly());
        EXPECT_TRUE(field->text().isEmpty());
        // Qt gives a widget the keyboard focus only inside the active window, so the window is
        // made active before the field asks for it.
        QApplication::setActiveWindow(&w.window);
        field->setFocus();
        // The text starts with a z on purpose: Z is also the key of the zero command, and a
        // shortcut that won over the field would add a second zero.
        QTest::keyClicks(field, "zero at the start");
        EXPECT_EQ(w.playlist().currentEntry()->zeros().size(), 1) << "Z typed into the note field added a zero";
        QTest::keyClick(field, Qt::Key_Return);
        TextNoteSet &notes = w.playlist().currentEntry()->noteSet();
        ASSERT_EQ(notes.notes().size(), 1);
        EXPECT_EQ(notes.notes()[0]->text, QStringLiteral("zero at the start"));
        // The file is read straight after Return, without waiting, so the note has to be on disk
        // by the time the key press has been handled.
        QFile notesFile(notes.textURL().toLocalFile());
        ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(notesFile.readAll().contains("zero at the start"));

        // The keys themselves, as the user presses them.
        w.view().setFocus();
        QTest::keyClick(&w.window, Qt::Key_BracketRight);
        QTest::keyClick(&w.window, Qt::Key_BracketRight);
        // Each press of the bracket moves the slider by one, from 45 to 47. The player's speed is
        // that value divided by 45, so 45 is normal speed and 47 is about 1.044.
        EXPECT_EQ(w.view().transportViewController()->rateSlider()->value(), 47);
        EXPECT_FLOAT_EQ(w.player().rate(), 47.0f / 45.0f);
        // With Alt a single press covers both steps, from 47 back to 45.
        QTest::keyClick(&w.window, Qt::Key_BracketLeft, Qt::AltModifier);
        EXPECT_EQ(w.view().transportViewController()->rateSlider()->value(), 45);
        QTest::keyClick(&w.window, Qt::Key_BracketRight);
        EXPECT_FLOAT_EQ(w.player().rate(), 46.0f / 45.0f);
        // The position is still within the first three seconds here, so the step back is held at
        // the start. From 1.25 it would reach -1.75 and becomes 0, and three steps forward then
        // give 3.0.
        const double before = w.player().time();
        QTest::keyClick(&w.window, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_NEAR(w.player().time(), std::max(0.0, before - 3.0), 1e-9);
        QTest::keyClick(&w.window, Qt::Key_Right);
        QTest::keyClick(&w.window, Qt::Key_Right);
        QTest::keyClick(&w.window, Qt::Key_Right);
        EXPECT_NEAR(w.player().time(), std::max(0.0, before - 3.0) + 3.0, 1e-9);
        // R is the key for reset. It goes back to the one zero set earlier, wherever the steps in
        // between have led.
        QTest::keyClick(&w.window, Qt::Key_R);
        EXPECT_NEAR(w.player().time(), pausedAt, 1e-9);

        // An untitled session asks where to go at quit.
        EXPECT_TRUE(w.playlist().isDirty());
        // Closing does not finish the quit: the dialog has to be answered first. That is why the
        // answer and the quit flag are both waited for.
        w.window.close();
        ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
        ASSERT_TRUE(test::waitUntil([&] { return w.quit; }));
        EXPECT_TRUE(QFile::exists(session));
        EXPECT_TRUE(QFile::exists(stateFilePath()));
    }
    {
        // Nothing is opened by hand. The window finds the session through the state file, then the
        // position, zeros, notes and listenings through the session and notes files.
        Window w;
        EXPECT_EQ(w.window.windowTitle(), QStringLiteral("French.listra"));
        ASSERT_EQ(w.playlist().items().size(), 5);
        ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 1"));
        // The position has been written to a file and read back, so it is compared with a
        // tolerance.
        EXPECT_NEAR(w.player().time(), pausedAt, 1e-6);
        const PlaylistEntryPtr &entry = w.playlist().currentEntry();
        ASSERT_EQ(entry->zeros().size(), 1);
        EXPECT_NEAR(entry->zeros()[0], pausedAt, 1e-9);
        // The listening was finished at quit: its stretch is now an earlier listening.
        ASSERT_EQ(entry->prevTimeRangeSet().ranges().size(), 1u);
        // The range ended where the sound stopped, one second after the paused position, hence the
        // added 1.0.
        EXPECT_NEAR(entry->prevTimeRangeSet().ranges()[0].end, pausedAt + 1.0, 0.05);
        EXPECT_EQ(entry->noteSet().notes().size(), 1);
        EXPECT_FALSE(w.view().noteTextField()->isReadOnly());
        EXPECT_EQ(w.view().noteTextField()->text(), QStringLiteral("zero at the start"));
        // Restoring the position and the listenings must not count as a change, or the next quit
        // would ask about saving although the user did nothing.
        EXPECT_FALSE(w.playlist().isDirty());
    }
}

// Quits a named session while it plays, with nothing changed but the listening itself. No save
// question is answered here, so a quit that asked one and waited would run into the time limit.
TEST_F(MainWindowTest, QuittingACleanSessionKeepsTheListeningSinceTheLastSave)
{
    const QString session = media->filePath("clean.listra");
    double stoppedAt = 0;
    {
        Window w;
        addLessons(w);
        w.run("saveAsSessionAction");
        ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
        // Both conditions must hold before playing starts. Otherwise the listening could fall into
        // the save that is still under way, and the test would not show what happens to listening
        // after it.
        ASSERT_TRUE(test::waitUntil([&] { return !w.playlist().isDirty() && QFile::exists(session); }));
        w.run("playAction");
        ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 1.5; }, 8000));
        w.window.close();
        ASSERT_TRUE(test::waitUntil([&] { return w.quit; }));
        // Read only after the quit has gone through, when the last range has its final end, and
        // while the window that owns the playlist still exists.
        stoppedAt = w.playlist().currentEntry()->currentTimeRangeSet()->ranges().back().end;
    }
    Window w;
    ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 1"));
    // Unlike in the untitled session above, which was saved as part of quitting, the stretch comes
    // back as the current listening and not as an earlier one.
    ASSERT_TRUE(w.playlist().currentEntry()->currentTimeRangeSet());
    ASSERT_FALSE(w.playlist().currentEntry()->currentTimeRangeSet()->ranges().empty());
    EXPECT_NEAR(w.playlist().currentEntry()->currentTimeRangeSet()->ranges().back().end, stoppedAt, 1e-6);
}

// Selecting another row finishes the listening of the row before it. The test then watches the
// session file on disk until that listening shows up in it as an earlier one.
TEST_F(MainWindowTest, AFinishedListeningReachesTheNamedSessionFileSoonAfter)
{
    const QString session = media->filePath("soon.listra");
    Window w;
    addLessons(w);
    w.run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(session); }));
    w.run("playAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 1.0; }, 8000));
    // Row 0 stops being current here, which turns its current ranges into an earlier listening.
    w.select({1});
    ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    // Nothing else saves: no file ended and nobody quits.
    const auto heardInFile = [&] {
        // The file is loaded afresh at each poll. A load that fails counts as not there yet, so
        // the wait goes on instead of ending the test.
        Result<PlaylistPtr> stored = Playlist::load(session);
        return stored && !(*stored)->items()[0]->prevTimeRangeSet().ranges().empty();
    };
    EXPECT_TRUE(test::waitUntil(heardInFile, 6000));

    // Opening a session names it in the state file at once, not only after the next change.
    w.session().openSessionFile(QUrl::fromLocalFile(session));
    const Result<std::optional<AppState>> state = readAppState();
    // Two checks in one: the state file could be read, and it held a state. The value is
    // dereferenced only after both.
    ASSERT_TRUE(state && *state);
    EXPECT_EQ((*state)->playlistURL, std::optional<QUrl>(QUrl::fromLocalFile(session)));
}

// Follows what happens when a file ends: with a row chosen in advance, with none, and at the last
// row. It also checks what the Back command does with the row remembered as finished.
TEST_F(MainWindowTest, EndOfFilePlaysARowSelectedInAdvanceAndBackReturnsToTheFinishedOne)
{
    Window w;
    addLessons(w);
    w.select({1});
    ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    // Row 1 is current; rows 3 and 4 are chosen to play next: the lower one plays.
    w.select({1, 4, 3});
    w.run("playAction");
    // Lesson 2 lasts 1.5 seconds and then gives way to row 3, which is Lesson 4. Lesson 5 was
    // selected too and named earlier in the list, so the position in the playlist decides and not
    // the order of selecting.
    ASSERT_TRUE(test::waitUntil([&] { return w.currentTitle() == QStringLiteral("Lesson 4"); }, 8000));
    EXPECT_TRUE(w.player().isPlaying());
    EXPECT_FALSE(w.window.listening().previousItem()) << "the play command settles the finished row";
    // When that one ends, the next row waits, loaded and stopped.
    ASSERT_TRUE(test::waitUntil([&] { return w.currentTitle() == QStringLiteral("Lesson 5"); }, 8000));
    EXPECT_FALSE(w.player().isPlaying());
    EXPECT_DOUBLE_EQ(w.player().time(), 0.0);
    // Rows count from 0, so 3 is Lesson 4, the file that has just ended. This remembered row is
    // what the next Back command returns to.
    ASSERT_EQ(w.window.listening().previousItem(), std::optional<qsizetype>(3));

    // Back 1 brings the finished file back 1.1 s before its end.
    w.run("back1Action");
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 4"));
    // In a file of 1.5 seconds this is about 0.4 seconds from the start.
    EXPECT_NEAR(w.player().time(), w.player().duration() - 1.1, 1e-6);
    EXPECT_FALSE(w.window.listening().previousItem());

    // The last row ending leaves no entry current; back brings it back.
    w.select({4});
    w.run("playAction");
    // Row 4 has no row after it, so the end of the file shows as a missing current entry and not
    // as another title.
    ASSERT_TRUE(test::waitUntil([&] { return !w.playlist().currentEntry(); }, 8000));
    EXPECT_EQ(w.view().timeSinceZeroText()->text(), QStringLiteral("--:--"));
    w.run("back1Action");
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 5"));
}

// Clicks each control in turn, then presses keys wherever the focus went. A control that kept the
// keyboard would swallow Space or the arrows, and the checks after its click would fail.
TEST_F(MainWindowTest, TheKeysReachTheWindowAfterAClickOnAnyControl)
{
    // No note near the position: the note field shows the folder and has nothing to type.
    QFile::remove(media->filePath("lessons/Lesson 1.txt"));
    Window w;
    addLessons(w);
    QApplication::setActiveWindow(&w.window);
    // The phrases arrive some time after the file is loaded, and the jump with Ctrl and Left
    // further down depends on them.
    ASSERT_TRUE(test::waitUntil([&] { return w.window.listening().phrases() != nullptr; }));
    MainViewController &view = w.view();
    TransportViewController *transport = view.transportViewController();
    const auto centre = [](QWidget *widget) { return widget->rect().center(); };
    // The names go into the trace of a failure, so that it tells after which control the keys were
    // lost.
    const struct {
        const char *what;
        QWidget *widget;
    } clicked[] = {
        {"the play button", transport->button(TransportCommand::play)},
        {"the pause button", transport->button(TransportCommand::pause)},
        {"the preview button", transport->button(TransportCommand::preview)},
        {"the volume slider", transport->volumeSlider()},
        {"the rate slider", transport->rateSlider()},
        {"the time slider", view.timeSlider()},
        {"the waveform", view.waveformView()},
        {"the entry's name", view.entryName()},
        {"the note field showing the folder", view.noteTextField()},
        {"the file list", view.tableView()->viewport()},
    };
    for (const auto &control : clicked) {
        SCOPED_TRACE(control.what);
        QWidget *widget = control.widget;
        QPoint at = centre(widget);
        // The middle of the list's viewport may lie below the last row. The click is aimed at a
        // cell of row 0, which is the current entry already, so Lesson 1 stays loaded.
        if (widget == view.tableView()->viewport())
            at = view.tableView()->visualRect(view.tableView()->model()->index(0, 1)).center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        // Keys go where the keyboard is, as the user's do.
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            // With no focused widget the window itself takes the key, since a key press needs some
            // widget to go to.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &w.window;
            QTest::keyClick(target, key, modifiers);
        };
        // Read after the click, because a click on the play, pause or preview button may itself
        // change it. Space must turn round whatever state the click left.
        const bool wasPlaying = w.player().isPlaying();
        press(Qt::Key_Space);
        EXPECT_NE(w.player().isPlaying(), wasPlaying);
        // The position checks below need a player at rest. After the play button Space has already
        // paused; after the pause button it has started playing and is pressed again.
        if (w.player().isPlaying())
            press(Qt::Key_Space);
        ASSERT_FALSE(w.player().isPlaying());
        // Set once the player has stopped, since pausing steps back by itself. One step from 3.0
        // gives 2.0, and the jump to the start of the phrase then gives 0.
        w.player().setTime(3.0);
        press(Qt::Key_Left);
        EXPECT_NEAR(w.player().time(), 2.0, 1e-9);
        // The tone is one phrase from the start.
        press(Qt::Key_Left, Qt::ControlModifier);
        EXPECT_NEAR(w.player().time(), 0.0, 1e-9);
    }
    // Tab still reaches the file list, past the controls that keep no keyboard.
    bool reached = false;
    // Six presses are the most allowed, so a focus chain that misses the list ends in a failure
    // and not in an endless loop.
    for (int i = 0; i < 6 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_Tab);
        reached = QApplication::focusWidget() == view.tableView();
    }
    EXPECT_TRUE(reached);
    // The list shows that it has the keyboard, and stops when it has not.
    ASSERT_NE(view.tableView()->focusRing(), nullptr);
    EXPECT_TRUE(view.tableView()->focusRing()->isVisible());
    // Another Tab moves the focus on, which shows that the list does not hold the keyboard and
    // that its ring follows the focus.
    QTest::keyClick(view.tableView(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view.tableView());
    EXPECT_FALSE(view.tableView()->focusRing()->isVisible());
}

// While the rate field has the focus, keys that are shortcuts elsewhere must reach it without
// starting playback or changing the rate. Return applies the number and hands the keyboard back.
TEST_F(MainWindowTest, ARateTypedInTheRateFieldIsSetAndEnterGivesTheKeysBack)
{
    Window w;
    addLessons(w);
    QApplication::setActiveWindow(&w.window);
    RateField *field = w.view().transportViewController()->rateText();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    // Space, the brackets and the digits are the field's while it has the keyboard.
    QTest::keyClicks(field, QStringLiteral("6 ]0"));
    EXPECT_FALSE(w.player().isPlaying());
    // Typing alone changes nothing: the rate stays normal until Return.
    EXPECT_EQ(w.window.transport().rate(), Transport::normalRate);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(w.window.transport().rate(), 60);
    EXPECT_FLOAT_EQ(w.player().rate(), 60.0f / 45.0f);
    EXPECT_FALSE(field->hasFocus());
    // The same key that went to the field a moment ago now starts playback, which proves that the
    // focus has really moved on.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_Space);
    EXPECT_TRUE(w.player().isPlaying());
    w.run("pauseAction");
}

// Takes the window's smallest size with short names and requires it to be the same with a very
// long one. Then it shrinks the window to that size and checks that no parts overlap.
TEST_F(MainWindowTest, NoNameWidensTheWindowAndItsSmallestSizeStillShowsEverything)
{
    Window w;
    addLessons(w);
    // Activating the layout makes it work out its sizes now, so the minimum read below is not left
    // over from an earlier arrangement.
    w.window.layout()->activate();
    const QSize smallest = w.window.minimumSize();
    const int width = w.window.width();
    EXPECT_LE(smallest.width(), 700);

    // File names stop at 255 bytes here, so the entry with a 300-character title names a file
    // that is not there.
    QString title;
    while (title.size() < 300)
        title += QStringLiteral("A lesson with a name that goes on and on ");
    // The phrase has 41 characters, so eight of them give 328, cut back to 300. The cut falls
    // after the word "with", so the title does not end in a blank.
    title.truncate(300);
    QList<PlaylistEntryPtr> items = w.playlist().items();
    items.append(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(lessons() + '/' + title)));
    w.playlist().setItems(items);
    // The new entry was appended to five others, so it is row 5.
    w.window.listening().selectRow(5);
    w.window.layout()->activate();
    EXPECT_EQ(w.window.minimumSize(), smallest);
    EXPECT_EQ(w.window.width(), width);
    ElidedLabel *name = w.view().entryName();
    // The label keeps the whole name as its text and shortens only what it draws, so both are
    // checked. The tool tip carries the full name while it is cut.
    EXPECT_EQ(name->text(), title);
    EXPECT_TRUE(name->shownText().endsWith(QStringLiteral("\u2026"))) << name->shownText().toStdString();
    EXPECT_EQ(name->toolTip(), title);
    // The status bar says why, however long the name: the middle of the message gives way.
    QStatusBar *status = w.window.statusBar();
    EXPECT_TRUE(status->currentMessage().endsWith(QStringLiteral("no such file."))) << status->currentMessage().toStdString();
    EXPECT_TRUE(status->toolTip().contains(title));
    // A message of megabytes (a path sent over the bus) shows its two ends only, in the tool tip too.
    const QString huge = QStringLiteral("Start ") + QString(10 * 1024 * 1024, u'x') + QStringLiteral(" end.");
    // The text is over ten million characters long, yet the tool tip has to stay under 10000. Both
    // ends are kept, which is where a message has its subject and its reason.
    w.prompter.showStatus(huge);
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("Start "))) << status->currentMessage().left(20).toStdString();
    EXPECT_TRUE(status->currentMessage().endsWith(QStringLiteral(" end.")));
    EXPECT_TRUE(status->toolTip().startsWith(QStringLiteral("Start ")));
    EXPECT_TRUE(status->toolTip().endsWith(QStringLiteral(" end.")));
    EXPECT_LT(status->toolTip().size(), 10000);
    // Another entry afterwards gives the whole name back.
    w.window.listening().selectRow(0);
    EXPECT_EQ(name->shownText(), QStringLiteral("Lesson 1"));
    EXPECT_TRUE(name->toolTip().isEmpty());

    // At the smallest size nothing lies over anything else and the list shows five rows.
    w.window.resize(smallest);
    // Gives the event loop time to handle the resize, so the geometry read below is the new one.
    QTest::qWait(50);
    MainViewController &view = w.view();
    // The parts do not all need the same parent, so each rectangle is mapped to the window before
    // it is compared.
    const QList<QWidget *> parts{view.transportViewController(), view.timeSinceZeroText(), view.timeRemainingText(),
                                 view.infoViewController(), view.entryName(), view.noteTextField(), view.timeSlider(),
                                 view.waveformView(), view.tableView()};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRect a(parts[i]->mapTo(&w.window, QPoint()), parts[i]->size());
        EXPECT_TRUE(w.window.rect().contains(a)) << i;
        // Starting at i + 1 compares each pair once and no part with itself: nine parts make 36
        // pairs.
        for (qsizetype j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(a.intersects(QRect(parts[j]->mapTo(&w.window, QPoint()), parts[j]->size()))) << i << " and " << j;
    }
    PlaylistTableView *table = view.tableView();
    EXPECT_GE(table->viewport()->height(), 5 * table->rowHeight(0));
}

// Both controls must turn the same x into the same time. Equal widths are asserted first, because
// the same x would otherwise stand for different fractions of the file.
TEST_F(MainWindowTest, AClickOnTheWaveformGoesWhereAClickOnTheTimeSliderGoes)
{
    Window w;
    addLessons(w);
    TimeSlider *slider = w.view().timeSlider();
    WaveformView *waveform = w.view().waveformView();
    ASSERT_EQ(waveform->width(), slider->width());
    EXPECT_EQ(waveform->cursor().shape(), Qt::PointingHandCursor);
    const int width = slider->width();
    // Points close to both edges are included, where a margin or handle width counted in one
    // control and not in the other would show most.
    for (int x : {2, 10, width / 4, width / 2, width - 10}) {
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        const double fromSlider = w.player().time();
        // Moves the player away between the two clicks. Without this a waveform that ignored the
        // click would still leave the slider's time in place and pass.
        w.player().setTime(1.0);
        QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(x, waveform->height() / 2));
        EXPECT_DOUBLE_EQ(w.player().time(), fromSlider) << x;
    }
    QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(width / 2, waveform->height() / 2));
    // Comparing the two controls would not notice an error they share, so the middle is also
    // checked against the file itself: about 3.0 seconds of 6.
    EXPECT_NEAR(w.player().time(), w.player().duration() / 2, 0.05);
}

// Looks at the checked state of the three actions after a series of commands and after a file has
// run out by itself.
TEST_F(MainWindowTest, PlayPauseAndPreviewShowWhichOfThemIsInForce)
{
    Window w;
    addLessons(w);
    TransportViewController *transport = w.view().transportViewController();
    // Returns the names of all checked actions. Comparing the whole list with a single name
    // catches two checked at once as well as none.
    const auto inForce = [&] {
        QStringList checked;
        for (TransportCommand command : {TransportCommand::play, TransportCommand::pause, TransportCommand::preview}) {
            if (transport->action(command)->isChecked())
                checked << transportCommandName(command);
        }
        return checked;
    };
    EXPECT_EQ(inForce(), QStringList{"Pause"});
    // Each step starts from the state left by the one before. Repeating a command must not uncheck
    // it, and the toggle at the end comes while playing, so it leads to Pause.
    const std::pair<const char *, const char *> steps[] = {
        {"playAction", "Play"},   {"playAction", "Play"},       {"previewAction", "Preview"}, {"pauseAction", "Pause"},
        {"pauseAction", "Pause"}, {"previewAction", "Preview"}, {"playAction", "Play"},       {"playPauseAction", "Pause"},
    };
    for (const auto &[command, expected] : steps) {
        w.run(command);
        EXPECT_EQ(inForce(), QStringList{QString::fromLatin1(expected)}) << command;
    }

    // A file that plays to its end stops by itself, and the next one waits.
    w.select({1});
    w.run("playAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.currentTitle() == QStringLiteral("Lesson 3"); }, 8000));
    // The title may change a moment before the buttons do, so this too is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return inForce() == QStringList{"Pause"}; }));
}

// Goes through two ways of having nothing to play, a missing file and a closed session. In both,
// the counters must fall back to dashes and the play commands must have no effect.
TEST_F(MainWindowTest, AFileThatCannotBeOpenedAndAClosedSessionLeaveNoNumbersBehind)
{
    Window w;
    addLessons(w);
    MainViewController &view = w.view();
    const auto showsNoPosition = [&] {
        // A disabled label besides the dashes, so the counters also look inactive.
        for (QLabel *digits : {view.timeSinceZeroText(), view.timeRemainingText()}) {
            EXPECT_EQ(digits->text(), QStringLiteral("--:--"));
            EXPECT_FALSE(digits->isEnabled());
        }
    };
    // A position other than zero, so that a number left behind from this file would be noticed
    // after the next selection.
    w.player().setTime(4.0);

    QList<PlaylistEntryPtr> items = w.playlist().items();
    // An entry can be made for a file that does not exist. The failure comes when the row is
    // selected and the player tries to open it.
    items.append(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(lessons() + "/Gone.mp3")));
    w.playlist().setItems(items);
    w.window.listening().selectRow(5);
    showsNoPosition();
    EXPECT_EQ(view.entryName()->text(), QStringLiteral("Gone"));
    EXPECT_DOUBLE_EQ(w.player().time(), 0.0);
    const QString status = w.window.statusBar()->currentMessage();
    EXPECT_TRUE(status.contains("Gone.mp3") && status.contains("no such file")) << status.toStdString();
    w.run("playPauseAction");
    EXPECT_FALSE(w.player().isPlaying());

    // Close Session without saving: the session goes with all it showed.
    w.window.listening().selectRow(0);
    EXPECT_FALSE(w.window.statusBar()->currentMessage().contains("Gone.mp3")) << "said while it is current";
    w.run("playAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 0.5; }, 8000));
    // The session has no file and holds entries, so closing it may ask about saving. The answer
    // has to be set before the command runs.
    w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    w.run("closeSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().isEmpty(); }));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Listra"));
    EXPECT_TRUE(view.entryName()->text().isEmpty());
    showsNoPosition();
    // Space with nothing loaded does nothing: no sound, no counter running.
    w.run("playPauseAction");
    // A counter that had started by mistake needs time to move away from zero before the check can
    // see it.
    QTest::qWait(300);
    EXPECT_FALSE(w.player().isPlaying());
    EXPECT_DOUBLE_EQ(w.player().time(), 0.0);
    w.run("playAction");
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(w.player().time(), 0.0);
}

// Each tip joins the command's name with its shortcut, so a changed key must show up here too. The
// arrows lie outside ASCII, which is why the texts are UTF-16.
TEST_F(MainWindowTest, TheTransportButtonsNameTheirKeys)
{
    Window w;
    TransportViewController *transport = w.view().transportViewController();
    const std::pair<TransportCommand, const char16_t *> cases[] = {
        {TransportCommand::back1, u"Back 1 Second (\u2190)"},
        {TransportCommand::back3, u"Back 3 Seconds (Shift+\u2190)"},
        {TransportCommand::volumeUp, u"Volume Up (\u2191)"},
        {TransportCommand::zero, u"Zero (Z)"},
        {TransportCommand::play, u"Play (Space)"},
        {TransportCommand::faster, u"Faster (])"},
    };
    for (const auto &[command, tip] : cases)
        EXPECT_EQ(transport->button(command)->toolTip(), QString::fromUtf16(tip));

    // The button over the list says what a click on it does next.
    QToolButton *expand = w.view().expandButton();
    const QString covers = QStringLiteral("Let the file list cover the window");
    EXPECT_EQ(expand->toolTip(), covers);
    // The tip names the result of the next click, so it has to change with every click and be back
    // at the first text after two.
    expand->click();
    ASSERT_TRUE(w.view().filesViewExpanded());
    EXPECT_EQ(expand->toolTip(), QStringLiteral("Show the player above the file list again"));
    expand->click();
    EXPECT_EQ(expand->toolTip(), covers);
}

// Opens the file dialogs one after another and looks at the folder each starts in. The order
// matters, since the folder used last decides where the next one begins.
TEST_F(MainWindowTest, FileDialogsStartWhereTheAudioAndTheSessionsAre)
{
    Window w;
    const auto open = [&](const char *command, const char *name) {
        // The search by type finds any dialog still open, so the previous one has to be gone
        // before a new one is looked for.
        EXPECT_TRUE(test::waitUntil([&] { return !w.window.findChild<QFileDialog *>(); })) << "a dialog is still open";
        w.run(command);
        QFileDialog *dialog = nullptr;
        // The assignment inside the condition keeps the dialog once it appears. A lambda that
        // returns a value cannot use the ASSERT macros, so a failure is recorded and null is
        // returned.
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = w.window.findChild<QFileDialog *>(name)); })) << command;
        return dialog;
    };
    // Null gives an empty path, which turns a dialog that never came into a failed comparison and
    // not a crash.
    const auto folderOf = [](QFileDialog *dialog) { return dialog ? dialog->directory().absolutePath() : QString(); };

    QFileDialog *add = open("addFilesAction", "addFilesDialog");
    ASSERT_TRUE(add);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The music folder may not exist on the machine that runs the test, and home is then the
    // expected start.
    EXPECT_EQ(folderOf(add), QFileInfo(music).isDir() ? music : QDir::homePath());
    const QStringList filters = add->nameFilters();
    ASSERT_EQ(filters.size(), 2);
    for (const char *pattern : {"*.mp3", "*.m4a", "*.flac", "*.ogg", "*.opus", "*.wav"})
        EXPECT_TRUE(filters[0].startsWith("Audio files (") && filters[0].contains(pattern)) << pattern;
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
    add->selectFile(media->filePath("lessons/part2/Lesson 3.mp3"));
    // QFileDialog makes accept protected, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(add, "accept");
    ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 1; }));

    // The next one starts where that file was, whichever of the two it is.
    QFileDialog *folder = open("addFolderAction", "addFilesDialog");
    EXPECT_EQ(folderOf(folder), media->filePath("lessons/part2"));
    folder->reject();

    // Save As starts in the documents folder the first time (home without one: never in the
    // hidden folder of the state file), then where a session was saved.
    QDir(media->path()).mkpath("sessions");
    QDir(media->path()).mkpath("Papers");
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(media->filePath("Papers")));
    QFileDialog *save = open("saveAsSessionAction", "saveSessionDialog");
    EXPECT_EQ(folderOf(save), media->filePath("Papers"));
    save->reject();
    // The variable now names a folder that was not created, so the dialog has to fall back to the
    // standard documents folder or, without one, to home.
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(media->filePath("gone")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    save = open("saveAsSessionAction", "saveSessionDialog");
    EXPECT_EQ(folderOf(save), QFileInfo(documents).isDir() ? documents : QDir::homePath());
    // The environment belongs to the whole process, so the setting is taken back before it can
    // reach other tests.
    qunsetenv("XDG_DOCUMENTS_DIR");
    // Answers the dialog opened above, which is still on screen. From here on the folder of the
    // saved session comes first, for opening as well as for saving.
    ASSERT_TRUE(w.saveAs(media->filePath("sessions/Part 2.listra")));
    EXPECT_EQ(folderOf(open("saveAsSessionAction", "saveSessionDialog")), media->filePath("sessions"));
    w.window.findChild<QFileDialog *>()->reject();
    EXPECT_EQ(folderOf(open("openSessionAction", "openSessionDialog")), media->filePath("sessions"));
    w.window.findChild<QFileDialog *>()->reject();
}

// Removes two rows in the middle and then refuses a removal. Rows 2 and 3 are Lessons 3 and 4, so
// Lesson 5 moves up into row 2 and becomes current.
TEST_F(MainWindowTest, RemovingRowsMakesTheFollowingEntryCurrent)
{
    Window w;
    addLessons(w);
    w.select({2, 3});
    w.run("removeItemsAction");
    QStringList titles;
    for (const PlaylistEntryPtr &entry : w.playlist().items())
        titles << entry->title();
    EXPECT_EQ(titles, (QStringList{"Lesson 1", "Lesson 2", "Lesson 5"}));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 5"));
    EXPECT_TRUE(w.playlist().isDirty());

    // With the confirmation refused the command must leave the list alone: the three entries
    // remain.
    w.prompter.setConfirmationAnswer(false);
    w.select({0});
    w.run("removeItemsAction");
    EXPECT_EQ(w.playlist().items().size(), 3);
}

// A save that fails must leave the session marked as changed, so that New and Quit still protect
// it. The user can then stay or give the changes up on purpose.
TEST_F(MainWindowTest, ASessionThatCannotBeWrittenStaysChangedAndQuitOffersTheWayOut)
{
    // A file standing where the folder should be: no write can succeed, not even as root.
    QFile blocker(media->filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString session = media->filePath("blocker/Session.listra");

    Window w;
    addLessons(w);
    w.run("saveAsSessionAction");
    // True here means that the dialog was answered, not that the file was written. The failure
    // shows in the checks below.
    ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
    ASSERT_TRUE(test::waitUntil([&] { return w.window.findChild<QFileDialog *>() == nullptr; }));
    EXPECT_TRUE(w.playlist().isDirty());
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains(session)) << w.window.statusBar()->currentMessage().toStdString();

    // New must not throw the unsaved session away.
    w.run("newSessionAction");
    EXPECT_EQ(w.playlist().items().size(), 5);

    w.prompter.setQuitChoice(Prompter::QuitChoice::Cancel);
    w.window.close();
    // Leaves time for a quit that should not happen, so that the flag is not read too early.
    QTest::qWait(50);
    EXPECT_FALSE(w.quit);
    EXPECT_TRUE(w.window.isVisible());
    // The same close request now goes through, because the answer gives the unsaved changes up.
    w.prompter.setQuitChoice(Prompter::QuitChoice::Discard);
    w.window.close();
    EXPECT_TRUE(test::waitUntil([&] { return w.quit; }));
}

// Writes a session and a note while there is room, fills the disk and tries both again. Old
// contents must survive byte for byte, and the new note must wait in memory until there is room.
TEST_F(MainWindowTest, OnAFullDiskTheWindowSaysWhatCouldNotBeWrittenAndKeepsTheOldFiles)
{
    // Declared before the window, so it is destroyed after it and the disk is still there while
    // the window shuts down.
    test::FullDisk disk;
    ASSERT_TRUE(disk.isValid());
    // The two files end up side by side on the small disk, without the subfolder. The notes file
    // of Lesson 2 is expected next to its audio, so it meets the full disk as well.
    for (const char *name : {"Lesson 2.mp3", "part2/Lesson 3.mp3"})
        ASSERT_TRUE(QFile::copy(media->filePath(QStringLiteral("lessons/") + name),
                                disk.filePath(QFileInfo(QString::fromLatin1(name)).fileName())));
    const QString session = disk.filePath("full.listra");
    const QString notes = disk.filePath("Lesson 2.txt");

    Window w;
    w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(disk.path())});
    ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 2 && w.playlist().currentEntry(); }));
    w.run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(session); }));
    // Goes the same way as the user: open the field, type, confirm with Return. Used once with
    // room and once without.
    const auto addNote = [&](const char *text) {
        w.run("noteAction");
        QApplication::setActiveWindow(&w.window);
        w.view().noteTextField()->setFocus();
        QTest::keyClicks(w.view().noteTextField(), text);
        QTest::keyClick(w.view().noteTextField(), Qt::Key_Return);
    };
    addNote("written while there was room");
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray oldSession = bytesOf(session);
    const QByteArray oldNotes = bytesOf(notes);
    // An unreadable file gives empty bytes, and two empty results would compare as equal later.
    // This makes sure that there was something to keep.
    ASSERT_TRUE(oldNotes.contains("written while there was room"));
    // The list of names is compared after the failed writes, so a half-written or temporary file
    // left behind would show.
    const QStringList before = disk.entries();

    disk.fill();
    // The expected text comes from the system's own error table. A disk on tmpfs reports no space
    // left, while the other kind is held to a file size limit and reports that.
    const QString reason = QString::fromLocal8Bit(std::strerror(disk.isTmpfs() ? ENOSPC : EFBIG));
    const auto said = [&](const QString &file) {
        const QString message = w.window.statusBar()->currentMessage();
        // The path must occur exactly once: a message that wraps one error in another could easily
        // name the file twice.
        return message.count(file) == 1 && message.contains(reason);
    };
    addNote("x");
    EXPECT_TRUE(said(notes)) << w.window.statusBar()->currentMessage().toStdString();
    // The finished listening (notes and all) goes to the session file soon after: it cannot.
    w.select({1});
    EXPECT_TRUE(test::waitUntil([&] { return said(session); }, 6000)) << w.window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(bytesOf(session), oldSession);
    EXPECT_EQ(bytesOf(notes), oldNotes);
    EXPECT_EQ(disk.entries().join(u' '), before.join(u' '));
    // The note that could not be written still counts as altered, which is what lets a later quit
    // write it.
    EXPECT_TRUE(w.playlist().items()[0]->noteSet().isAltered());

    // Quitting asks what to do, once, with the reason; nothing besides repeats it.
    const qsizetype spokenBefore = w.prompter.spoken().size();
    w.prompter.setQuitChoice(Prompter::QuitChoice::Cancel);
    w.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return w.prompter.spoken().size() > spokenBefore; }));
    // Time for a second question or message to turn up, which the exact count below would then
    // catch.
    QTest::qWait(50);
    // The note kept in memory is what stops it here: its entry is no longer current.
    ASSERT_EQ(w.prompter.spoken().size(), spokenBefore + 1) << w.prompter.spoken().join(u'\n').toStdString();
    const QString asked = w.prompter.spoken().constLast();
    // The question opens with the session's path, although the notes file is also at stake. That
    // file and the reason are each named once.
    EXPECT_TRUE(asked.startsWith("ask: " + session + ": ")) << asked.toStdString();
    EXPECT_EQ(asked.count(notes), 1) << asked.toStdString();
    EXPECT_EQ(asked.count(reason), 1) << asked.toStdString();
    EXPECT_FALSE(w.quit);
    EXPECT_EQ(bytesOf(session), oldSession);

    // With room again, quitting writes what was kept: the note and the session.
    disk.drain();
    // The quit answer is still Cancel, so a question asked now would keep the window open.
    // Reaching the quit shows that both files were written without asking.
    w.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return w.quit; }));
    // Nothing was played in this test, so the note belongs to position 0:00.
    EXPECT_TRUE(bytesOf(notes).contains(" 0:00 x\n")) << bytesOf(notes).toStdString();
    EXPECT_NE(bytesOf(session), oldSession);
}

// Covers two failures: a damaged file opened in a running window, and a last session that is
// missing at start-up.
TEST_F(MainWindowTest, SessionsThatCannotBeOpenedAreNamedWithTheirReason)
{
    const QString damaged = media->filePath("damaged.listra");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text begins like a binary property list but has no valid body, so loading fails on
        // the content and not on a missing file.
        file.write("bplist00 not really");
    }
    {
        Window w;
        addLessons(w);
        w.session().loadSession(QUrl::fromLocalFile(damaged));
        // The failed load still clears the list and leaves no session file set, so a later save
        // cannot overwrite the damaged one unasked.
        EXPECT_TRUE(w.playlist().items().isEmpty());
        EXPECT_FALSE(w.session().sessionURL());
        EXPECT_TRUE(w.window.statusBar()->currentMessage().contains(damaged));
    }
    // At start-up a last session that has gone is said in the status bar.
    AppState state;
    state.playlistURL = QUrl::fromLocalFile(media->filePath("gone.listra"));
    state.currentEntryIndex = 0;
    // Written after the first window has gone, so that its closing cannot replace this state, and
    // before the second one reads it at start.
    ASSERT_TRUE(saveAppState(state));
    Window w;
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains(QStringLiteral("gone.listra")));
    EXPECT_TRUE(w.playlist().items().isEmpty());
}

// Follows the status bar through its kinds of text: a report fades, a filter message stays beneath
// it and returns, and closing the session clears what was said about it.
TEST_F(MainWindowTest, AReportLeavesTheStatusBarAfterAWhileOrWithItsSession)
{
    {
        Window w;
        addLessons(w);
        // Ends the first run without the normal quit. The next window finds the traces of that and
        // brings the five entries back with a notice.
        w.window.endWithoutAsking();
    }
    Window w;
    QStatusBar *bar = w.window.statusBar();
    ASSERT_EQ(w.playlist().items().size(), 5);
    EXPECT_TRUE(bar->currentMessage().startsWith("Listra ended last time")) << bar->currentMessage().toStdString();

    // A filter lasts; a report shows over it for a while, then the filter is said again.
    w.window.commandBar().filterField()->setText(QStringLiteral("Lesson 1"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("1 of 5 titles matches “Lesson 1”"));
    w.prompter.showStatus(QStringLiteral("Notes exported"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Notes exported"));
    // The limit of eight seconds only has to be longer than a report stays. The filter text must
    // then be back without the filter being touched.
    EXPECT_TRUE(test::waitUntil([&] { return bar->currentMessage() != QStringLiteral("Notes exported"); }, 8000));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("1 of 5 titles matches “Lesson 1”"));
    w.window.commandBar().filterField()->clear();
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();

    // What was said about the session goes with it.
    w.prompter.showStatus(QStringLiteral("2 files added"));
    w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    w.run("closeSessionAction");
    ASSERT_TRUE(w.playlist().items().isEmpty());
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}

// Text fields accept drops of their own and would insert the path as text. The test drops files on
// two of them and expects the session to take the files.
TEST_F(MainWindowTest, FilesDroppedOnATextFieldJoinTheSessionAndASessionFileOpens)
{
    const QString other = media->filePath("Other.listra");
    {
        // Builds a session file with one entry directly through the model, before any window
        // exists.
        Playlist playlist;
        playlist.add(QUrl::fromLocalFile(media->filePath("lessons/part2/Lesson 4.mp3")));
        ASSERT_TRUE(playlist.save(other));
    }
    // As the window system delivers a drop to the widget under the pointer.
    const auto dropOn = [](QWidget *widget, const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at = QRectF(widget->rect()).center();
        // Enter, move and drop are sent in the order Qt uses for a real drag, and each is handled
        // before the next is sent. The data object outlives all three.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &drop);
        return drop.isAccepted();
    };
    Window w;
    QLineEdit *note = w.view().noteTextField();
    EXPECT_TRUE(dropOn(note, {QUrl::fromLocalFile(media->filePath("lessons/Lesson 2.mp3"))}));
    ASSERT_TRUE(test::waitUntil([&] { return w.currentTitle() == QStringLiteral("Lesson 2"); }));
    EXPECT_FALSE(note->text().contains("Lesson 2")) << "the file is no text for the field";

    // The files in front of a session file join the open session, which is saved (or not) before
    // the dropped one opens.
    w.prompter.setSaveChoice(Prompter::SaveChoice::DontSave);
    // Lesson 1 joins the open session first, and the session file then replaces that session. The
    // answer to the save question was set above, because the question comes up during this step.
    EXPECT_TRUE(dropOn(w.window.commandBar().filterField(),
                       {QUrl::fromLocalFile(media->filePath("lessons/Lesson 1.mp3")), QUrl::fromLocalFile(other)}));
    ASSERT_TRUE(test::waitUntil([&] { return w.session().sessionURL() == QUrl::fromLocalFile(other); }));
    // One question covers the whole drop, although it brought two files.
    EXPECT_EQ(w.prompter.questionsAsked(), 1);
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 4"));
    EXPECT_TRUE(w.window.commandBar().filterField()->text().isEmpty());
}

// Clears the session while its file is playing. The player must let go of the entry, and the
// entry's recorded ranges must stop growing.
TEST_F(MainWindowTest, ClosingASessionStopsItsFile)
{
    Window w;
    addLessons(w);
    w.run("playAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > 0.5; }, 8000));
    // A shared pointer of its own keeps the entry alive after the playlist has dropped it, so it
    // can still be inspected.
    const PlaylistEntryPtr closed = w.playlist().currentEntry();
    w.session().clearSession();
    EXPECT_FALSE(w.player().entry());
    EXPECT_FALSE(w.player().isPlaying());
    // Nothing goes on recording into the entry of the closed session.
    const double heard = closed->currentTimeRangeSet()->ranges().back().end;
    // If recording went on, 400 milliseconds would move the end of the range visibly.
    QTest::qWait(400);
    EXPECT_DOUBLE_EQ(closed->currentTimeRangeSet()->ranges().back().end, heard);
}

// Drives the application delegate instead of the window's commands, with audio, a folder,
// unsuitable files and a session file in turn.
TEST_F(MainWindowTest, FilesHandedToTheProgram)
{
    // What a file manager hands over: audio and folders join the open session, whatever the case
    // of their names; a session file in any case opens as the session.
    Window w;
    const QString upper = media->filePath("Upper.MP3");
    QFile::copy(media->filePath("lessons/Lesson 1.mp3"), upper);
    EXPECT_TRUE(w.delegate.openFile(upper));
    // The upper-case suffix stays in the title, unlike the lower-case one of the lessons, though
    // the file is accepted as audio all the same.
    ASSERT_TRUE(test::waitUntil([&] { return w.currentTitle() == QStringLiteral("Upper.MP3"); }));
    w.delegate.openFiles({media->filePath("lessons/part2")});
    // The folder holds three lessons, which with the one already there makes four.
    ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 4; }));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 3")) << "the first file added is selected";

    // What is not audio is refused, saying why, and changes nothing.
    const QString text = media->filePath("notes.txt");
    // An empty text file is enough, and it is created by the opening alone.
    QFile(text).open(QIODevice::WriteOnly);
    w.delegate.openFiles({text, media->filePath("gone.mp3")});
    ASSERT_TRUE(test::waitUntil([&] { return w.window.statusBar()->currentMessage().contains("notes.txt"); }));
    EXPECT_TRUE(w.window.statusBar()->currentMessage().contains("not audio")) << w.window.statusBar()->currentMessage().toStdString();
    // Neither the text file nor the missing one was added, and the current entry has not moved.
    EXPECT_EQ(w.playlist().items().size(), 4);
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 3"));

    w.run("saveAsSessionAction");
    ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(media->filePath("handed.listra")); }));
    // The session has to be clean before it is closed, so that closing it needs no answer.
    ASSERT_TRUE(test::waitUntil([&] { return !w.playlist().isDirty(); }));
    w.run("closeSessionAction");
    ASSERT_TRUE(w.playlist().items().isEmpty());
    const QString shouted = media->filePath("HANDED.LISTRA");
    QFile::copy(media->filePath("handed.listra"), shouted);
    EXPECT_TRUE(w.delegate.openFile(shouted));
    // The session is known by the name it was opened under, upper case included, and not by that
    // of the file it was copied from.
    EXPECT_EQ(w.session().sessionURL(), std::optional<QUrl>(QUrl::fromLocalFile(shouted)));
    EXPECT_EQ(w.playlist().items().size(), 4);
}

} // namespace
