// The command bar of the real window: its filter field narrows the file list as the user types
// and gives the keys back on Escape; its visibility is remembered.

#include "app/playlisteditor.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttableview.h"
#include "controls/commandbar.h"
#include "controls/filterfield.h"
#include "tests/app/testwindow.h"
#include "tests/support/darkpalette.h"
#include "tests/support/testsupport.h"
#include "views/tintedbutton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::Window;

namespace {

class CommandBarTest : public ::testing::Test {
protected:
    static inline QTemporaryDir *media = nullptr;

    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        for (const char *name : {"Lesson 1", "Lesson 2", "Review 1", "Zebra"})
            test::makeTone(media->filePath(QString::fromLatin1(name) + ".mp3"), 1.0);
    }
    static void TearDownTestSuite() { delete media; }

    void SetUp() override
    {
        test::startWithoutStateOrSettings();
    }
    static void addLessons(Window &w)
    {
        w.window.editor().addAndSelectFirst({QUrl::fromLocalFile(media->path())});
        ASSERT_TRUE(test::waitUntil([&] { return w.playlist().items().size() == 4 && w.playlist().currentEntry(); }));
    }
    static int rows(Window &w) { return w.view().tableView()->model()->rowCount(); }
};

TEST_F(CommandBarTest, TheFilterNarrowsTheListAsTypedAndEscapeGivesItAllBack)
{
    Window w;
    addLessons(w);
    w.playlist().items()[0]->setCheckmarked(true);
    w.playlist().items()[2]->setCheckmarked(true);
    w.window.table().refreshTable();
    const QString checkmarked = w.window.table().checkmarkedTimeField()->text();
    ASSERT_FALSE(checkmarked.isEmpty());

    QApplication::setActiveWindow(&w.window);
    w.run("filterAction");
    FilterField *field = w.window.commandBar().filterField();
    ASSERT_TRUE(field->hasFocus());

    // The current entry filtered out, no other row may look selected in its place.
    field->setText(QStringLiteral("Lesson 2"));
    EXPECT_TRUE(w.window.table().selectedRows().isEmpty());
    field->clear();
    EXPECT_EQ(w.window.table().selectedRows(), QList<qsizetype>{0});

    // One-key shortcuts (Z for zero, P for preview, Space) are text here.
    const auto zeros = w.playlist().currentEntry()->zeros().size();
    const struct {
        const char *typed;
        int rows;
    } steps[] = {{"e", 4}, {"ss", 2}, {"on 2", 1}, {" z", 0}};
    for (const auto &step : steps) {
        QTest::keyClicks(field, QString::fromLatin1(step.typed));
        EXPECT_EQ(rows(w), step.rows) << field->text().toStdString();
        EXPECT_EQ(w.playlist().filterText(), field->text());
    }
    EXPECT_EQ(w.playlist().currentEntry()->zeros().size(), zeros);
    EXPECT_FALSE(w.player().isPlaying());
    // Nothing matches: the list and the status bar say so.
    const QString none = QStringLiteral("No titles match “esson 2 z”");
    EXPECT_EQ(w.view().tableView()->placeholderText(), none);
    EXPECT_EQ(w.window.statusBar()->currentMessage(), none);

    // Case and accents do not count.
    field->setText(QStringLiteral("LÉSSON"));
    EXPECT_EQ(rows(w), 2);
    EXPECT_EQ(w.window.statusBar()->currentMessage(), QStringLiteral("2 of 4 titles match “LÉSSON”"));

    field->setText(QStringLiteral("1"));
    EXPECT_EQ(rows(w), 2);
    // The total is the whole session's, not the filtered rows'.
    EXPECT_EQ(w.window.table().checkmarkedTimeField()->text(), checkmarked);

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(w.playlist().filterText().isEmpty());
    EXPECT_EQ(rows(w), 4);
    EXPECT_EQ(w.window.table().selectedRows(), QList<qsizetype>{0});
    EXPECT_EQ(w.currentTitle(), QStringLiteral("Lesson 1"));
    EXPECT_TRUE(w.window.statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(field->hasFocus());
    // The keys are the window's again.
    QTest::keyClick(&w.window, Qt::Key_Z);
    EXPECT_EQ(w.playlist().currentEntry()->zeros().size(), zeros + 1);
}

TEST_F(CommandBarTest, TheBarHoldsThePlaybackMenusActionsAndIsRemembered)
{
    {
        Window w;
        for (const char *name : {"back1Action", "resetAction", "fwd1Action", "playAction", "pauseAction",
                                 "previewAction", "zeroAction"})
            EXPECT_TRUE(w.window.commandBar().commands().contains(w.window.command(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(w.window.commandBar().isVisible());
        addLessons(w);
        w.window.commandBar().filterField()->setText(QStringLiteral("Zebra"));
        ASSERT_EQ(rows(w), 1);

        // Hiding the bar ends the filter: the list is never narrowed by a field nobody sees.
        w.window.commandBar().toggleViewAction()->trigger();
        EXPECT_FALSE(w.window.commandBar().isVisible());
        EXPECT_EQ(rows(w), 4);
    }
    Window w;
    EXPECT_FALSE(w.window.commandBar().isVisible());
    // The filter command brings it back.
    w.run("filterAction");
    EXPECT_TRUE(w.window.commandBar().isVisible());
    EXPECT_TRUE(QSettings().value(QStringLiteral("showCommandBar")).toBool());
}

TEST_F(CommandBarTest, OnADarkDesktopTheIconsAreDrawnLight)
{
    Window w;
    CommandBar &bar = w.window.commandBar();
    bar.setPalette(test::darkPalette());
    const QList<TintedButton *> buttons = bar.findChildren<TintedButton *>();
    ASSERT_EQ(buttons.size(), bar.commands().size());
    for (TintedButton *button : buttons) {
        // The button's background against its brightest pixel, the artwork's.
        const QImage drawn = button->grab().toImage();
        const int background = drawn.pixelColor(0, 0).lightness();
        int lightest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                lightest = std::max(lightest, drawn.pixelColor(x, y).lightness());
        }
        EXPECT_GT(lightest - background, 128) << button->defaultAction()->objectName().toStdString();
    }
}

} // namespace
