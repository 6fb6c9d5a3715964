// Adding to and removing from the session's list in the real window.

#include "app/listeningcoordinator.h"
#include "app/playlisteditor.h"
#include "app/playlisttablecontroller.h"
#include "views/elidedlabel.h"
#include "model/appstate.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

// The media files are made once for the suite and used by its tests in turn. A test that writes
// files of its own puts them in a folder the others do not add, as the one with "mixed" does, or
// the counts expected elsewhere would change with the order of the tests.
class PlaylistEditorTest : public test::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        makeMedia({{"first/Lesson 1.mp3", 1.0}, {"first/Lesson 2.mp3", 1.0}, {"first/Lesson 3.mp3", 1.0},
                   {"first/Lesson 4.mp3", 1.0}, {"later/Lesson 7.mp3", 0.5}});
        QDir(media->path()).mkpath("more");
        // The number is padded to two digits, Extra 01 to Extra 12, so sorting by name gives the
        // same order as counting. None of these names contains "Lesson", the text the filtered
        // case below looks for.
        for (int i = 1; i <= 12; ++i)
            test::makeTone(media->filePath(QStringLiteral("more/Extra %1.mp3").arg(i, 2, 10, QLatin1Char('0'))), 0.5);
    }
    static void addFirst(Window &w) { addFolder(w, "first", 4); }
    // Reads the whole session in its own order, whatever filter is set; rows of the table index
    // filteredItems() instead.
    static QStringList titles(Window &w)
    {
        QStringList list;
        for (const PlaylistEntryPtr &entry : w.playlist().items())
            list << entry->title();
        return list;
    }
};

TEST_F(PlaylistEditorTest, AddingAFolderSaysWhatItAddedAndWhatItPassedOver)
{
    QDir(media->path()).mkpath("mixed");
    for (const char *name : {"mixed/A.mp3", "mixed/B.mp3"})
        QFile::copy(media->filePath("first/Lesson 1.mp3"), media->filePath(name));
    // Of the six files in the folder, A and B are added, C.ac3 and D.m3u are counted as passed
    // over, and the picture and the text file are in neither number. One element has to name
    // std::pair, because the loop cannot deduce a type from bare braces.
    for (const auto &[name, text] : {std::pair{"mixed/C.ac3", "no AC-3 in here"}, {"mixed/D.m3u", "A.mp3\nB.mp3\n"},
                                     {"mixed/cover.jpg", "a picture"}, {"mixed/A.txt", "notes"}}) {
        QFile file(media->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    Window w;
    w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath("mixed"))});
    ASSERT_TRUE(test::waitUntil([&] { return w.window.statusBar()->currentMessage().contains("added"); }));
    const QString said = w.window.statusBar()->currentMessage();
    EXPECT_TRUE(said.startsWith("2 files added; 2 were not audio Listra can play (first: “C.ac3”: not an audio file ("))
        << said.toStdString();
    EXPECT_EQ(titles(w), (QStringList{"A", "B"}));

    QFile log(w.window.listening().logger().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // The status bar names the first refused file, while the log has a line with the full path and
    // the reason for both of them.
    EXPECT_TRUE(written.contains("Not added: " + media->filePath("mixed/C.ac3") + ": not an audio file")) << written.toStdString();
    EXPECT_TRUE(written.contains("Not added: " + media->filePath("mixed/D.m3u") + ": a playlist, not audio"));
    // The picture is not audio passed over (that it is no readable cover is another matter).
    EXPECT_FALSE(written.contains("Not added: " + media->filePath("mixed/cover.jpg")));
}

TEST_F(PlaylistEditorTest, RemoveItemsRemovesWhatWasSelectedWhenTheCommandWasGiven)
{
    Window w;
    QAction *remove = w.window.command(QStringLiteral("removeItemsAction"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled()) << "an empty session";
    addFirst(w);
    w.select({1});
    ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 2"));
    EXPECT_TRUE(remove->isEnabled());

    // While the question is open, the playing file ends, and the next row becomes selected.
    w.prompter.setWhileAsking([&] { w.window.listening().handleEndOfFile(); });
    w.run("removeItemsAction");
    // The hook would run again at the next question and move the selection once more, so it is
    // taken off before the command is used again.
    w.prompter.setWhileAsking({});
    // Lesson 2 was selected when the command was given, Lesson 3 by the time the question was
    // answered. Reading the selection after the answer would have removed Lesson 3 and left Lesson
    // 2.
    EXPECT_EQ(titles(w), (QStringList{"Lesson 1", "Lesson 3", "Lesson 4"}));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 3"));

    w.window.table().clearSelection();
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
    w.run("removeItemsAction");
    EXPECT_EQ(w.playlist().items().size(), 3);
}

TEST_F(PlaylistEditorTest, ARemovedCurrentEntryIsUnloadedAndUndoBringsTheEntriesBack)
{
    Window w;
    addFirst(w);
    // Rows count from 0, so these are Lesson 3 and Lesson 4, and the first of the two becomes
    // current.
    w.select({2, 3});
    ASSERT_EQ(w.currentTitle(), QStringLiteral("Lesson 3"));
    w.run("removeItemsAction");
    EXPECT_EQ(w.prompter.lastQuestion(), QStringLiteral("Remove 2 entries from this session?"));
    EXPECT_EQ(w.prompter.lastConfirmTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(titles(w), (QStringList{"Lesson 1", "Lesson 2"}));
    EXPECT_FALSE(w.playlist().currentEntry());
    EXPECT_FALSE(w.player().entry()) << "a removed entry would go on recording";
    EXPECT_TRUE(w.view().entryName()->text().isEmpty());
    // With the entry gone from the player, the play command has nothing to start and must not
    // bring the removed file back.
    w.run("playPauseAction");
    EXPECT_FALSE(w.player().isPlaying());

    w.run("undoAction");
    EXPECT_EQ(titles(w), (QStringList{"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4"}));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 3")) << "the first entry put back is current again";

    w.select({0});
    // A refused question leaves all four entries. The question for a single entry gives its title,
    // where the one for two gave their number.
    w.prompter.setConfirmationAnswer(false);
    w.run("removeItemsAction");
    EXPECT_EQ(w.prompter.lastQuestion(), QStringLiteral("Remove “Lesson 1” from this session?"));
    EXPECT_EQ(w.playlist().items().size(), 4);
}

TEST_F(PlaylistEditorTest, FilesAddedWhileRowsAreSelectedArriveAsRowsAndKeepTheSelection)
{
    Window w;
    addFirst(w);
    QAbstractItemModel *model = w.view().tableView()->model();
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Compares by title because rows shift: when Lesson 4 moves to the front, the selected Lesson
    // 2 and Lesson 3 go from rows 1 and 2 to rows 2 and 3.
    const auto selectedTitles = [&] {
        QStringList list;
        for (qsizetype row : w.window.table().selectedRows())
            list << w.playlist().filteredItems()[row]->title();
        return list;
    };
    struct Case {
        const char *added; // below the media folder
        int before;        // row to add in front of; -1 at the end
        const char *filter;
        QStringList order;
    } cases[] = {
        {"more", -1, "", {}},
        // Already in the session: the entry moves in front of the first row.
        {"first/Lesson 4.mp3", 0, "", {"Lesson 4", "Lesson 1", "Lesson 2", "Lesson 3"}},
        // While the list is filtered, the rows are those the filter lets through.
        {"later", -1, "Lesson", {}},
    };
    // The cases share one window and build on each other, so their order matters: the session
    // grows from 4 entries to 16, stays at 16 when Lesson 4 is moved, and ends at 17.
    for (const Case &c : cases) {
        w.playlist().setFilterText(QString::fromLatin1(c.filter));
        w.window.table().refreshTable();
        // Taken after the refresh, so that a reset caused by the refresh itself is not blamed on
        // the files added next.
        const int resetsBefore = resets;
        w.select({1, 2});
        const QStringList chosen = selectedTitles();
        const PlaylistEntryPtr current = w.playlist().currentEntry();
        bool done = false;
        // The row is turned into an entry through the filtered list, since that is what the table
        // shows; null puts the files at the end. The end of the work is reported through the
        // callback, so the checks wait for it.
        w.window.editor().addURLs({QUrl::fromLocalFile(media->filePath(QString::fromLatin1(c.added)))},
                                  c.before >= 0 ? w.playlist().filteredItems()[c.before] : nullptr,
                                  [&](const std::optional<QUrl> &) { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; })) << c.added;
        EXPECT_EQ(selectedTitles(), chosen) << c.added;
        EXPECT_EQ(w.playlist().currentEntry(), current) << c.added;
        EXPECT_EQ(w.view().tableView()->verticalHeader()->count(), w.playlist().filteredItems().size()) << c.added;
        if (!*c.filter) {
            EXPECT_EQ(resets, resetsBefore) << c.added << ": rows arrive one by one, not by a reload";
        }
        if (!c.order.isEmpty()) {
            EXPECT_EQ(titles(w).mid(0, c.order.size()), c.order);
        }
    }
    // 4 from "first", 12 from "more" and 1 from "later"; Lesson 4, added a second time, does not
    // count twice.
    EXPECT_EQ(w.playlist().items().size(), 17);
}

} // namespace
