// The note field of the real window, typed into with real key presses while a file plays.

#include "app/interceptingtextfield.h"
#include "app/noteentrycontroller.h"
#include "app/playlisteditor.h"
#include "controls/transport.h"
#include "model/appstate.h"
#include "model/textnoteset.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"
#include "views/timeslider.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

class NoteEntryTest : public test::WindowTest {
protected:
    static void SetUpTestSuite() { makeMedia({{"Lecture.mp3", 8.0}}); }
    void SetUp() override
    {
        WindowTest::SetUp();
        QFile::remove(media->filePath("Lecture.txt"));
    }

    // The lecture as the only entry, current, with the window holding the keys.
    static PlaylistEntryPtr openLecture(Window &w)
    {
        w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath("Lecture.mp3"))});
        EXPECT_TRUE(test::waitUntil([&] { return w.playlist().currentEntry() != nullptr; }));
        QApplication::setActiveWindow(&w.window);
        w.view().setFocus();
        return w.playlist().currentEntry();
    }
    static void playUntil(Window &w, double seconds)
    {
        ASSERT_TRUE(test::waitUntil([&] { return w.player().time() > seconds; }, 10000)) << seconds;
    }
    static QByteArray notesFile(const PlaylistEntryPtr &entry)
    {
        QFile file(entry->noteSet().textURL().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(NoteEntryTest, WhatIsTypedWhileTheFilePlaysGoesIntoTheNoteBeingEdited)
{
    Window w;
    const PlaylistEntryPtr entry = openLecture(w);
    ASSERT_TRUE(entry);
    entry->noteSet().addNote(0.0, QStringLiteral("first"));
    InterceptingTextField *field = w.view().noteTextField();

    // N a moment after an earlier note: the field offers the new note, not the earlier one.
    w.player().setTime(1.0);
    QTest::keyClick(&w.window, Qt::Key_Space);
    playUntil(w, 1.2);
    QTest::keyClick(&w.window, Qt::Key_N);
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    QTest::keyClicks(field, "hello world");
    // The position moves on, far past the new note, while the user still types.
    playUntil(w, 5.0);
    EXPECT_EQ(field->text(), QStringLiteral("hello world"));
    QTest::keyClick(field, Qt::Key_Return);

    const QList<TextNotePtr> &notes = entry->noteSet().notes();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0]->text, QStringLiteral("first"));
    EXPECT_EQ(notes[1]->text, QStringLiteral("hello world"));
    EXPECT_NEAR(notes[1]->time, 1.2, 0.3);
    EXPECT_TRUE(notesFile(entry).contains("hello world")) << notesFile(entry).toStdString();
    // Confirmed: the field follows the position again.
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_NE(QApplication::focusWidget(), field);

    // Clicking into the field of the note shown and typing, while the file plays on past it.
    QTest::keyClick(&w.window, Qt::Key_Space);
    w.player().setTime(0.5);
    ASSERT_EQ(field->text(), QStringLiteral("first"));
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, " again");
    w.window.transport().play();
    playUntil(w, 4.0);
    EXPECT_EQ(field->text(), QStringLiteral("first again"));
    // Leaving the field keeps the text.
    w.view().setFocus();
    EXPECT_EQ(notes[0]->text, QStringLiteral("first again"));
    EXPECT_TRUE(notesFile(entry).contains("first again"));
}

TEST_F(NoteEntryTest, EscapeGivesUpWhatWasTypedAndANoteJustMade)
{
    Window w;
    const PlaylistEntryPtr entry = openLecture(w);
    ASSERT_TRUE(entry);
    InterceptingTextField *field = w.view().noteTextField();

    // N, a word, Escape: no note, no marker, no notes file, nothing to undo.
    w.player().setTime(2.0);
    QTest::keyClick(&w.window, Qt::Key_N);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "draft");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(entry->noteSet().notes().isEmpty());
    EXPECT_TRUE(w.view().timeSlider()->noteButtons().isEmpty());
    EXPECT_FALSE(QFile::exists(entry->noteSet().textURL().toLocalFile()));
    EXPECT_FALSE(w.window.command(QStringLiteral("undoAction"))->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), field) << "the keys are the window's again";

    // A note that was there keeps its text.
    entry->noteSet().addNote(2.0, QStringLiteral("kept"));
    ASSERT_TRUE(entry->noteSet().save());
    const QByteArray written = notesFile(entry);
    w.player().setTime(2.0);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, " changed");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(entry->noteSet().notes().constFirst()->text, QStringLiteral("kept"));
    EXPECT_EQ(field->text(), QStringLiteral("kept"));
    EXPECT_EQ(notesFile(entry), written);

    // Edit ▸ Undo while a new note is typed takes the note away, and the field lets it go.
    w.player().setTime(6.0);
    QTest::keyClick(&w.window, Qt::Key_N);
    QTest::keyClicks(field, "half");
    w.run("undoAction");
    EXPECT_EQ(entry->noteSet().notes().size(), 1);
    EXPECT_TRUE(field->isReadOnly()) << "the field still holds a note no longer there";
}

TEST_F(NoteEntryTest, ConfirmingTheFolderTextWritesNothing)
{
    Window w;
    const PlaylistEntryPtr entry = openLecture(w);
    ASSERT_TRUE(entry);
    InterceptingTextField *field = w.view().noteTextField();
    ASSERT_TRUE(field->isReadOnly());
    ASSERT_FALSE(field->text().isEmpty()) << "the folder of the file";
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, key);
    }
    EXPECT_FALSE(QFile::exists(entry->noteSet().textURL().toLocalFile()));
    EXPECT_TRUE(entry->noteSet().notes().isEmpty());
}

} // namespace
