// Edit ▸ Undo and Redo in the real window, over every command that changes the listening record:
// each is given as a user gives it, then undone and done again, and the record (the notes files
// on disk included) is compared at each step.

#include "app/interceptingtextfield.h"
#include "app/playlistentrycommands.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/recordeditor.h"
#include "app/sessionpropertiessheet.h"
#include "app/sidedocumentcontroller.h"
#include "model/ageunits.h"
#include "model/textnoteset.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "views/notebutton.h"
#include "views/timeslider.h"
#include "views/zerobutton.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

using namespace listra;
using listra::test::Window;

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Seconds in a day, the unit of the reference dates below.
constexpr double day = 86400;

// The tests set up a listening record directly through the model, give commands through the
// window, and compare text snapshots made by recordOf before, after, after undo and after redo.
// Setup done on the model leaves the undo stack empty, so what Undo offers comes from the command
// alone. Notes are also kept in a text file beside each lesson, so the state on disk belongs to
// every comparison and has to be cleared between runs.
class UndoTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        // The second folder holds real copies of two lessons, so that an entry moved there can be
        // opened.
        makeMedia({{"course/Lesson 1.mp3", 3.0}, {"course/Lesson 2.mp3", 3.0}, {"course/Lesson 3.mp3", 3.0},
                   {"moved/course/Lesson 1.mp3", 3.0}, {"moved/course/Lesson 2.mp3", 3.0}});
        QFile worksheet(media->filePath("worksheet.pdf"));
        ASSERT_TRUE(worksheet.open(QIODevice::WriteOnly));
        worksheet.write("%PDF-1.4\n");
    }
    // Removes the notes files an earlier run left beside the lessons; they would otherwise be read
    // into the new window's entries.
    void SetUp() override
    {
        WindowTest::SetUp();
        for (int lesson = 1; lesson <= 3; ++lesson)
            QFile::remove(media->filePath(QStringLiteral("course/Lesson %1.txt").arg(lesson)));
    }

    // The course, Lesson 1 current.
    static void openCourse(Window &w)
    {
        addFolder(w, "course", 3);
        w.window.listening().selectRow(0);
    }
    // Cuts off the media folder and the slash after it, hence the + 1. The file must lie under
    // that folder.
    static QString relative(const QUrl &url) { return url.toLocalFile().mid(media->path().size() + 1); }

    // The record as a user finds it, in the session and on disk: the session's own settings,
    // then every entry in order with its file, marks, stretches, plays, checkmark, documents and
    // notes, and its notes file. A listening restored at a start is a new one: `withCurrentTimes`
    // leaves the current stretches out.
    static QString recordOf(Window &w, bool withCurrentTimes = true)
    {
        const Playlist &list = w.playlist();
        // A dash stands for a setting the session does not have, which keeps "unset" distinct from
        // a set value when an undo is compared.
        QStringList lines{
            QStringLiteral("units %1, prefix %2")
                .arg(list.ownAgeUnits() ? rawText(*list.ownAgeUnits()) : QStringLiteral("-"),
                     list.ownDirectoryPrefix().value_or(QStringLiteral("-")))};
        // Gives the stretches as start-end pairs parted by spaces, such as "0.5-1", and an empty
        // text for an empty set.
        const auto ranges = [](const TimeRangeSet &set) {
            QStringList spans;
            for (const TimeRange &range : set.ranges())
                spans << QStringLiteral("%1-%2").arg(range.start).arg(range.end);
            return spans.join(QLatin1Char(' '));
        };
        for (const PlaylistEntryPtr &entry : list.items()) {
            QStringList zeros, dates, documents, notes;
            for (double zero : entry->zeros())
                zeros << QString::number(zero);
            // Fixed notation with three decimals is needed here: QString::number by default keeps
            // six significant digits, so two dates of nine digits a minute apart could read the
            // same.
            for (const ReferenceDate &date : entry->playedDates())
                dates << QString::number(date.secondsSince2001, 'f', 3);
            for (const SideDocument &document : entry->sideDocuments())
                documents << relative(document.url) + QLatin1Char(':') + document.tag;
            for (const TextNotePtr &note : entry->noteSet().notes())
                notes << QStringLiteral("%1 %2").arg(note->time).arg(note->text);
            QFile file(entry->noteSet().textURL().toLocalFile());
            // A missing file reads "none" and an empty one reads as empty text. So undoing the
            // first note of a lesson must also take away the notes file it created.
            const QString onDisk = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("none");
            // All nine values go into a single arg call, so a percent sign and digit inside a note
            // or a file name is not taken for a place to fill.
            lines << QStringLiteral("%1 | zeros %2 | heard %3 | before %4 | played %5 | %6 | documents %7 | notes %8 | file %9")
                         .arg(relative(entry->url()), zeros.join(QLatin1Char(' ')),
                              withCurrentTimes && entry->currentTimeRangeSet() ? ranges(*entry->currentTimeRangeSet()) : QString(),
                              ranges(entry->prevTimeRangeSet()), dates.join(QLatin1Char(' ')),
                              entry->isCheckmarked() ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                              documents.join(QLatin1Char(' ')), notes.join(QStringLiteral("; ")), onDisk);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Finds an action of the table by its exact text and gives null if there is none, so the label
    // passed in must match the action's own.
    static QAction *tableCommand(Window &w, const QString &text)
    {
        for (QAction *action : w.view().tableView()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // A note of the entry written to its notes file, the markers shown.
    static void writeNote(Window &w, const PlaylistEntryPtr &entry, double seconds, const QString &text)
    {
        // The note goes straight into the set and not through a command, so nothing is added to
        // the undo stack.
        entry->noteSet().addNote(seconds, text);
        ASSERT_TRUE(entry->noteSet().save());
        // Setting the entry again makes the slider show a button for the new note, which the tests
        // then look up in noteButtons.
        w.view().timeSlider()->setEntry(entry);
    }
    // Types into the note field at a note's place, replacing its text, and confirms.
    static void retypeNote(Window &w, double seconds, const QString &text)
    {
        // The field shows the note at the current position, so moving there picks the note to
        // edit.
        w.player().setTime(seconds);
        InterceptingTextField *field = w.view().noteTextField();
        ASSERT_FALSE(field->isReadOnly());
        QTest::mouseClick(field, Qt::LeftButton);
        // The old text is selected and erased explicitly, so that an empty replacement really
        // leaves the field empty; confirming that deletes the note.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void rightClickAndChoose(QWidget &widget, QPoint at, const QString &actionName)
    {
        // Queued before the event is sent, because a menu that runs its own event loop keeps
        // sendEvent from returning. The timer then fires inside that loop and finds the open menu.
        QTimer::singleShot(0, [actionName] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                if (auto *action = menu->findChild<QAction *>(actionName))
                    action->trigger();
                // Closes the menu even if the action was not found, so that its loop ends and the
                // test can go on to fail.
                menu->close();
            }
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &request);
    }
    static SessionPropertiesSheet *openProperties(Window &w)
    {
        w.run("sessionPropertiesAction");
        return w.window.findChild<SessionPropertiesSheet *>();
    }
};

TEST_F(UndoTest, EveryChangeOfTheRecordIsUndoneAndDoneAgainExactly)
{
    using Step = std::function<void(Window &)>;
    // Looks the entry up in the list at the moment of the call, so an index means the row as it
    // stands then.
    const auto entry = [](Window &w, int index) { return w.playlist().items()[index]; };
    // One command: its name as Undo and Redo must show it, an optional step that sets the record
    // up without using the undo stack, and the step that gives the command. An empty prepare is
    // skipped.
    const struct Case {
        const char *command; // as the Edit menu names it
        Step prepare;
        Step give;
    } cases[] = {
        {"Add Zero", {}, [](Window &w) {
             w.player().setTime(1.0);
             w.run("zeroAction");
         }},
        {"Replace Zero", [&](Window &w) { entry(w, 0)->setZeros({1.0}); },
         [](Window &w) {
             // A single zero at 1.0 already exists, so the same action moves it to 2.0 and is
             // named a replacement instead of an addition.
             w.player().setTime(2.0);
             w.run("zeroAction");
         }},
        {"Delete Zero",
         [&](Window &w) {
             entry(w, 0)->setZeros({0.5, 2.5});
             // setZeros changes only the entry; the slider has to be given the entry again before
             // it has buttons to click.
             w.view().timeSlider()->setEntry(entry(w, 0));
         },
         [](Window &w) {
             TimeSlider *slider = w.view().timeSlider();
             // A child's geometry is in its parent's coordinates, so the centre of the button can
             // be sent to the slider as the place clicked.
             rightClickAndChoose(*slider, slider->zeroButtons()[0]->geometry().center(), "deleteMarkerAction");
         }},
        {"Add Note", {}, [](Window &w) {
             w.player().setTime(1.5);
             w.run("noteAction");
             QTest::keyClicks(w.view().noteTextField(), "hello");
             QTest::keyClick(w.view().noteTextField(), Qt::Key_Return);
         }},
        {"Edit Note", [&](Window &w) { writeNote(w, entry(w, 0), 1.0, "old"); },
         [](Window &w) { retypeNote(w, 1.0, "new"); }},
        {"Delete Note", [&](Window &w) { writeNote(w, entry(w, 0), 1.0, "emptied"); },
         [](Window &w) { retypeNote(w, 1.0, QString()); }},
        {"Delete Note", [&](Window &w) { writeNote(w, entry(w, 0), 1.0, "dragged off"); },
         [](Window &w) {
             TimeSlider *slider = w.view().timeSlider();
             // Takes the note's marker off directly, in place of a mouse drag.
             slider->removeNoteButton(slider->noteButtons()[0].get());
         }},
        {"Delete Note", [&](Window &w) { writeNote(w, entry(w, 0), 1.0, "deleted from its menu"); },
         [](Window &w) {
             TimeSlider *slider = w.view().timeSlider();
             rightClickAndChoose(*slider, slider->noteButtons()[0]->geometry().center(), "deleteMarkerAction");
         }},
        {"Clear Times",
         [&](Window &w) {
             // Two entries are changed by one command, so a single undo has to bring back the
             // stretches of both.
             for (int i : {0, 1})
                 entry(w, i)->ensureCurrentTimeRangeSet().addRange(0.5, 1.0);
             w.select({0, 1});
         },
         [](Window &w) { tableCommand(w, "Clear Times")->trigger(); }},
        {"Clear Zeros",
         [&](Window &w) {
             for (int i : {0, 1})
                 entry(w, i)->setZeros({0.5, 2.0});
             w.select({0, 1});
         },
         [](Window &w) { tableCommand(w, "Clear Zeros")->trigger(); }},
        {"Clear Last Play",
         [&](Window &w) {
             const double now = ReferenceDate::now().secondsSince2001;
             // One play ten days ago and one a minute ago: with two in the record, clearing the
             // last is distinguishable from clearing them all.
             for (int i : {0, 1})
                 entry(w, i)->setPlayedDates({ReferenceDate{now - 10 * day}, ReferenceDate{now - 60}});
             w.select({0, 1});
         },
         [](Window &w) { tableCommand(w, "Clear Last Play")->trigger(); }},
        {"Clear All",
         [&](Window &w) {
             const double now = ReferenceDate::now().secondsSince2001;
             // Plays, a zero and a heard stretch are all present, so one undo has to restore three
             // kinds of data. The entry is row 1, not the current one.
             entry(w, 1)->setPlayedDates({ReferenceDate{now - 60}});
             entry(w, 1)->setZeros({2.0});
             entry(w, 1)->ensureCurrentTimeRangeSet().addRange(0, 1.5);
             w.select({1});
         },
         [](Window &w) { tableCommand(w, "Clear All")->trigger(); }},
        {"Remove Items",
         [&](Window &w) {
             // The removed entry carries a zero and a saved note, which must come back with it and
             // not just its place in the list.
             entry(w, 2)->setZeros({1.0});
             writeNote(w, entry(w, 2), 2.0, "kept with it");
             w.select({1, 2});
         },
         [](Window &w) { w.run("removeItemsAction"); }},
        {"Move Rows", {}, [](Window &w) {
             PlaylistTableModel &model = w.window.table().model();
             // mimeData hands over an object the caller owns, as in any Qt item model, hence the
             // unique_ptr.
             std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0, 0)}));
             // Row 3 is the place after the last of three entries, so Lesson 1 goes to the end.
             ASSERT_TRUE(w.window.table().acceptDrop(*dragged, 3, true));
         }},
        {"Sort by Title",
         [](Window &w) {
             // The course is added in title order, where a sort would change nothing and the check
             // that the record differs would fail. Reversing it first gives the sort work to do.
             QList<PlaylistEntryPtr> reversed = w.playlist().items();
             std::reverse(reversed.begin(), reversed.end());
             w.playlist().setItems(reversed);
             // The list was changed behind the table's back, so the table is told to read it
             // again.
             w.window.table().refreshTable();
         },
         [](Window &w) { w.window.table().headerClicked(PlaylistTableModel::TitleColumn); }},
        {"File Moved", {}, [&](Window &w) {
             w.window.entryCommands().entryMovedTo(entry(w, 0), QUrl::fromLocalFile(media->filePath("moved/course/Lesson 1.mp3")));
         }},
        {"Checkmark", [](Window &w) { w.select({0, 2}); },
         [](Window &w) { w.window.table().doubleClicked(0, {0, 2}); }},
        {"Attach Document", {}, [](Window &w) {
             w.window.sideDocuments().addSideDocument(QUrl::fromLocalFile(media->filePath("worksheet.pdf")));
         }},
        {"Detach Document", [&](Window &w) { entry(w, 0)->attachDocument(QUrl::fromLocalFile(media->filePath("worksheet.pdf"))); },
         [](Window &w) { w.window.sideDocuments().removeSideDocument(QUrl::fromLocalFile(media->filePath("worksheet.pdf"))); }},
        {"Change Age Unit", {}, [](Window &w) {
             SessionPropertiesSheet *sheet = openProperties(w);
             ASSERT_NE(sheet, nullptr);
             sheet->agePopUpButton()->setCurrentIndex(0);
             // The new unit takes effect as soon as it is chosen. Rejecting only closes the sheet,
             // and the record must still differ afterwards.
             sheet->reject();
         }},
        {"Change Folder Prefix", {}, [](Window &w) {
             SessionPropertiesSheet *sheet = openProperties(w);
             ASSERT_NE(sheet, nullptr);
             sheet->findChild<QPushButton *>(QStringLiteral("choosePrefixButton"))->click();
             ASSERT_TRUE(test::waitUntil(
                 [&] { return w.answerFileDialog(QStringLiteral("choosePrefixDialog"), {media->filePath("course")}); }));
             // The prefix arrives some time after the dialog is answered, and the record is read
             // as soon as this step returns, so it has to wait here.
             ASSERT_TRUE(test::waitUntil([&] { return w.playlist().ownDirectoryPrefix().has_value(); }));
             sheet->reject();
         }},
    };
    for (const Case &c : cases) {
        // The framework runs SetUp once for the whole test, but each case needs the notes files of
        // the one before it gone. The window is also new each time, with an empty undo stack.
        SetUp();
        Window w;
        openCourse(w);
        if (c.prepare)
            c.prepare(w);
        QAction *undo = w.window.command(QStringLiteral("undoAction"));
        QAction *redo = w.window.command(QStringLiteral("redoAction"));
        // Checks that the preparation left nothing to undo; otherwise the names and records below
        // could belong to a setup step.
        ASSERT_FALSE(undo->isEnabled()) << c.command;
        const QString before = recordOf(w);

        c.give(w);
        const QString after = recordOf(w);
        EXPECT_NE(after, before) << c.command;
        // The menu text may hold an ampersand marking its shortcut letter, which is dropped before
        // comparing.
        EXPECT_EQ(undo->text().remove(QLatin1Char('&')), QStringLiteral("Undo ") + c.command) << c.command;

        // The command itself marked the session as changed. Clearing the mark here means that
        // finding it set below can only be the work of the undo.
        w.playlist().setDirty(false);
        w.run("undoAction");
        // One undo must bring back the whole record, so a command that left two steps on the stack
        // would fail here.
        EXPECT_EQ(recordOf(w), before) << c.command;
        EXPECT_TRUE(w.playlist().isDirty()) << c.command << ": an undo is saved like any change";
        EXPECT_EQ(redo->text().remove(QLatin1Char('&')), QStringLiteral("Redo ") + c.command) << c.command;

        w.run("redoAction");
        EXPECT_EQ(recordOf(w), after) << c.command;
        // The only undone step has been done again, so nothing may be left to redo.
        EXPECT_FALSE(redo->isEnabled()) << c.command;
    }
}

TEST_F(UndoTest, WhatWasUndoneAndDoneAgainIsWhatTheSessionFileHoldsAtTheNextStart)
{
    const QString session = media->filePath("course.listra");
    QFile::remove(session);
    // Declared outside the block because the first window must be gone before the second opens,
    // and the record has to survive it.
    QString kept;
    {
        Window w;
        openCourse(w);
        w.playlist().items()[0]->setZeros({0.5, 2.5});
        writeNote(w, w.playlist().items()[1], 1.0, "a note");
        w.window.session().saveAsSession();
        ASSERT_TRUE(test::waitUntil([&] { return w.saveAs(session); }));
        // The session has its file only once saving has finished; changes made before that could
        // end up in the first save.
        ASSERT_TRUE(test::waitUntil([&] { return w.window.session().sessionURL().has_value(); }));
        // Current stretches are left out throughout, since the record is compared with a restored
        // window, where the listening starts anew.
        const QString saved = recordOf(w, false);

        w.select({2});
        w.run("removeItemsAction");
        w.select({0});
        tableCommand(w, "Clear Zeros")->trigger();
        // The slider shows only the current entry's markers, so Lesson 2 has to be current before
        // its note button can be removed.
        w.window.listening().selectRow(1);
        TimeSlider *slider = w.view().timeSlider();
        ASSERT_EQ(slider->noteButtons().size(), 1);
        slider->removeNoteButton(slider->noteButtons()[0].get());
        // Three commands were given, a removal, a clearing of zeros and a deleted note, and three
        // undos take them back in reverse order.
        for (int step = 0; step < 3; ++step)
            w.run("undoAction");
        ASSERT_EQ(recordOf(w, false), saved);
        // Redo starts with the command undone last, which is the first one given: Lesson 3 goes
        // again, while the zeros and the note stay.
        w.run("redoAction");
        kept = recordOf(w, false);
        ASSERT_EQ(w.playlist().items().size(), 2) << "the removal done again";

        w.window.close();
        // Nothing saves by hand after the redo, so closing has to write the session. The block
        // ends only when the program has asked to quit.
        ASSERT_TRUE(test::waitUntil([&] { return w.quit; }));
    }
    Window again;
    // No session is opened here: the new window restores the last one by itself, and takes a
    // moment to do so.
    ASSERT_TRUE(test::waitUntil([&] { return again.playlist().items().size() == 2; }));
    EXPECT_EQ(recordOf(again, false), kept);
}

TEST_F(UndoTest, FileMovedOpensTheCurrentEntryAtItsNewPlaceAndUndoGoesBack)
{
    Window w;
    openCourse(w);
    // The session says Lessons 1 and 2 are in a folder that is gone.
    for (int i : {0, 1}) {
        const PlaylistEntryPtr entry = w.playlist().items()[i];
        // No such folder exists, so these two entries point at files that cannot be opened. Lesson
        // 3 keeps its real path.
        entry->setUrl(QUrl::fromLocalFile(media->filePath(QStringLiteral("gone/course/%1.mp3").arg(entry->title()))));
        // Without the stored bookmark, only the path says where the file is.
        entry->setStoredBookmark(std::nullopt);
    }
    // Row 0 is already current and was opened at its old path. Going to another row and back makes
    // the window try the new path and fail.
    w.window.listening().selectRow(2);
    w.window.listening().selectRow(0);
    ASSERT_FALSE(w.player().entry());
    ASSERT_EQ(w.view().timeRemainingText()->text(), QStringLiteral("--:--"));

    const PlaylistEntryPtr first = w.playlist().items()[0];
    w.window.entryCommands().entryMovedTo(first, QUrl::fromLocalFile(media->filePath("moved/course/Lesson 1.mp3")));
    // The two paths share the ending course/Lesson 1.mp3, so the folders named are the ones above
    // it, "gone" and "moved". Only Lesson 2 also lies under "gone", hence one other entry.
    EXPECT_EQ(w.prompter.lastQuestion(), QStringLiteral("Move 1 other entry from “%1” to “%2” as well?")
                                             .arg(media->filePath("gone"), media->filePath("moved")));
    // The same change of folder is applied to Lesson 2: gone/course/Lesson 2.mp3 becomes
    // moved/course/Lesson 2.mp3.
    EXPECT_EQ(relative(w.playlist().items()[1]->url()), QStringLiteral("moved/course/Lesson 2.mp3"));
    EXPECT_TRUE(w.player().entry()) << "the current entry is opened at its new place";
    EXPECT_NE(w.view().timeRemainingText()->text(), QStringLiteral("--:--"));

    w.run("undoAction");
    EXPECT_EQ(relative(first->url()), QStringLiteral("gone/course/Lesson 1.mp3"));
    // Undo restores more than the path: the entry points at a missing file again, so the player
    // must let go of the one it had opened.
    EXPECT_FALSE(w.player().entry());
}

} // namespace
