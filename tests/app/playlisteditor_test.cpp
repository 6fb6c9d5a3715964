// Adding to and removing from the session's list in the real window.

#include "app/listeningcoordinator.h"
#include "app/playlisteditor.h"
#include "app/playlisttablecontroller.h"
#include "model/appstate.h"
#include "tests/app/testwindow.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSettings>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

class PlaylistEditorTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        QDir(media->path()).mkpath("first");
        QDir(media->path()).mkpath("more");
        for (const char *name : {"first/Lesson 1.mp3", "first/Lesson 2.mp3", "first/Lesson 3.mp3", "first/Lesson 4.mp3"})
            test::makeTone(media->filePath(name), 1.0);
        for (int i = 1; i <= 12; ++i)
            test::makeTone(media->filePath(QStringLiteral("more/Extra %1.mp3").arg(i, 2, 10, QLatin1Char('0'))), 0.5);
    }
    static void TearDownTestSuite() { delete media; }

    void SetUp() override
    {
        QFile::remove(stateFileLocation());
        QSettings().clear();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    static void addFirst(Window &w)
    {
        w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->filePath("first"))});
        ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 4 && w.playlist().currentEntry(); }));
    }
    static QStringList titles(Window &w)
    {
        QStringList list;
        for (const PlaylistEntryPtr &entry : w.playlist().items())
            list << entry->title();
        return list;
    }
};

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
    w.prompter.setWhileAsking({});
    EXPECT_EQ(titles(w), (QStringList{"Lesson 1", "Lesson 3", "Lesson 4"}));
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 3"));

    w.window.table().clearSelection();
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
    w.run("removeItemsAction");
    EXPECT_EQ(w.playlist().items().size(), 3);
}

} // namespace
