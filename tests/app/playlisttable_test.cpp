/*
 * Checks the session's table as it is worked by hand: what its cells show, what clicks, drags and
 * the context menu do to the list, and what the commands on entries do to dates, file paths and
 * the clipboard. A test fills the list behind the table, usually refreshes the table so that the
 * view matches it, then acts and compares the list's order, the selected rows and the current
 * entry. Changes made directly on entries or on the item list do not pass through the table, which
 * is why a refresh follows them. Tests that check the dirty flag clear it after filling the list,
 * so what they see comes from the action. Where real audio is needed, the tests share one folder
 * of short tones; elsewhere the paths need not exist.
 */
#include "app/durationmeasurer.h"
#include "app/playlistentrycommands.h"
#include "app/playlisttablemodel.h"
#include "model/ageunits.h"
#include "tests/app/tabletesthost.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace listra;
using listra::test::TableTestHost;

namespace {

// In seconds, the unit of secondsSince2001, so that now - 10 * day is a date ten days back.
constexpr double day = 86400;

// Four short tones A..D, a folder with three more (one in a subfolder), created once.
class AudioFiles {
public:
    // The static local makes the tones at the first call and keeps them until the program ends,
    // when the temporary folder goes with its object. Tests share the files and must leave them as
    // they are.
    static AudioFiles &shared()
    {
        static AudioFiles files;
        return files;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

private:
    AudioFiles()
    {
        // The folders have to exist before tones are written into them. In "folder", b is made
        // before a, so the order a, b, c expected of a dropped folder is not simply the order of
        // creation.
        QDir(dir.path()).mkpath(QStringLiteral("folder/sub"));
        for (const QString name : {"A.mp3", "B.mp3", "C.mp3", "D.mp3", "E.mp3", "F.mp3", "G.mp3",
                                   "folder/b.mp3", "folder/a.mp3", "folder/sub/c.mp3"})
            test::makeTone(dir.filePath(name), 0.5);
    }
    QTemporaryDir dir;
};

// Adds real files through the list itself and then clears the dirty flag, so that a flag seen
// later comes from the action under test. The table is not refreshed here; callers that use the
// view do that themselves.
void addFiles(TableTestHost &host, const QStringList &names)
{
    for (const QString &name : names)
        host.list->add(AudioFiles::shared().url(name));
    host.list->setDirty(false);
}

// Asks the model, not the painted view. A cell without data also comes back as an empty string.
QString cell(TableTestHost &host, int row, int column)
{
    return host.table.model().index(row, column).data().toString();
}

// In viewport coordinates, which is what the simulated mouse events take. The position moves with
// scrolling, so the row has to be in view when its centre is clicked.
QPoint rowCentre(const PlaylistTableView &view, int row)
{
    return {view.viewport()->width() / 2, view.rowViewportPosition(row) + view.rowHeight(row) / 2};
}

// Each test gets a fixture object of its own, and with it a fresh host with an empty history of
// events, questions and selections.
class PlaylistTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.mainWindow.resize(700, 400);
        host.view.resize(700, 400);
        host.table.setUpTable();
    }
    TableTestHost host;
};

} // namespace

TEST_F(PlaylistTable, CellsShowTheEntryAndUnknownDurationAsQuestionMark)
{
    addFiles(host, {"A.mp3"});
    const PlaylistEntryPtr missing = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile("/nowhere/Lesson 2.mp3"));
    missing->setCheckmarked(true);
    // Goes straight into the item list, which gives the table a row whose file is not there to
    // supply a duration.
    host.list->mutableItems().append(missing);
    host.table.refreshTable();

    EXPECT_EQ(cell(host, 0, PlaylistTableModel::TitleColumn), "A");
    // A known duration below one second shows as 0:00; the question mark is kept for a duration
    // that is not known.
    EXPECT_EQ(cell(host, 0, PlaylistTableModel::DurationColumn), " 0:00");
    EXPECT_EQ(cell(host, 0, PlaylistTableModel::CheckedColumn), " ");
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::DirectoryColumn), "/nowhere/");
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::TitleColumn), "Lesson 2");
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::DurationColumn), "?");
    EXPECT_EQ(host.table.model().index(1, PlaylistTableModel::PlayedColumn).data().toDouble(), 0.0);
    EXPECT_NE(missing->currentTimeRangeSet(), nullptr) << "the played cell gives the entry an empty listening";
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::CheckedColumn), "\u2713");
    EXPECT_EQ(PlaylistTableModel::column(u"PlayedColumn"), PlaylistTableModel::PlayedColumn);
}

TEST_F(PlaylistTable, UnknownDurationsAreMeasuredInTheBackgroundOnceEach)
{
    // Entries as a session file gives them: no duration stored, the files not opened.
    const PlaylistEntryPtr audio = std::make_shared<PlaylistEntry>(AudioFiles::shared().url("B.mp3"));
    const PlaylistEntryPtr missing = std::make_shared<PlaylistEntry>(QUrl::fromLocalFile("/nowhere/gone.mp3"));
    audio->setCheckmarked(true);
    // A quarter of a second heard out of a tone of half a second. The played cell can turn this
    // into a percentage only once the duration is known, so it reads 0 at first and about 50 after
    // the measuring.
    audio->ensureCurrentTimeRangeSet() = TimeRangeSet({{0.0, 0.25}});
    host.list->setItems({audio, missing});
    host.table.refreshTable();

    // Painting a cell opens no file: it shows what is known and the rest comes later.
    EXPECT_EQ(cell(host, 0, PlaylistTableModel::DurationColumn), "?");
    EXPECT_EQ(host.table.model().index(0, PlaylistTableModel::PlayedColumn).data().toDouble(), 0.0);
    EXPECT_FALSE(audio->knownDuration().has_value());
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::DurationColumn), "?");
    // Idle means that both entries have been dealt with, the one without a file included, so the
    // values checked from here on are final.
    ASSERT_TRUE(test::waitUntil([&] { return host.table.durationMeasurer().isIdle(); }));
    EXPECT_EQ(cell(host, 0, PlaylistTableModel::DurationColumn), " 0:00");
    // 0.25 of 0.5 seconds is 50 per cent. The margin of 1 allows for a measured duration slightly
    // off the half second asked for.
    EXPECT_NEAR(host.table.model().index(0, PlaylistTableModel::PlayedColumn).data().toDouble(), 50.0, 1.0);
    // The total has followed the measuring without another refresh from the test.
    EXPECT_EQ(host.table.checkmarkedTimeField()->text(), QStringLiteral("  0:00\u2713"));
    // A file that could not be measured stays "?" and is not tried again at every paint.
    EXPECT_EQ(cell(host, 1, PlaylistTableModel::DurationColumn), "?");
    EXPECT_TRUE(host.table.durationMeasurer().isIdle());
    // Having no known duration and needing to be measured are separate states: a failed file keeps
    // the first and loses the second, which is what stops the table from opening it again and
    // again.
    EXPECT_FALSE(missing->durationNeedsMeasuring());
}

TEST_F(PlaylistTable, PlayedCellIsTheCoveredPercentage)
{
    addFiles(host, {"A.mp3"});
    const PlaylistEntryPtr entry = host.list->items().first();
    // Replaces the tone's own half second with a round number: 50 of 200 seconds heard is 25 per
    // cent. No refresh is needed, because the model works the value out from the entry when the
    // cell is read.
    entry->setCachedDuration(200);
    entry->ensureCurrentTimeRangeSet().addRange(0, 50);
    EXPECT_DOUBLE_EQ(host.table.model().index(0, PlaylistTableModel::PlayedColumn).data().toDouble(), 25.0);
}

TEST_F(PlaylistTable, AgeColumnAndItsHeaderFollowTheAgeUnits)
{
    struct Case {
        std::optional<AgeUnits> units;
        const char *header;
        const char *age;
    };
    // Ten days seen in three units, cut down to whole numbers: 10 / 7 gives 1 week, then 10 days,
    // then 10 * 24 = 240 hours. A list without units of its own falls back to weeks here.
    for (const Case &c : {Case{std::nullopt, "Weeks", "1"}, Case{AgeUnits::days, "Days", "10"},
                          Case{AgeUnits::hours, "Hours", "240"}}) {
        host.setEntries({"/a/Played.mp3", "/a/Never.mp3"});
        host.list->items()[0]->setPlayedDates({ReferenceDate{ReferenceDate::now().secondsSince2001 - 10 * day}});
        host.list->setOwnAgeUnits(c.units);
        host.table.refreshTable();
        EXPECT_EQ(host.table.model().headerData(PlaylistTableModel::AgeColumn, Qt::Horizontal).toString(), c.header);
        EXPECT_EQ(cell(host, 0, PlaylistTableModel::AgeColumn), c.age) << c.header;
        // An entry never played has no age, and its cell is empty, not 0.
        EXPECT_EQ(cell(host, 1, PlaylistTableModel::AgeColumn), "") << c.header;
    }
}

TEST_F(PlaylistTable, CheckmarkedTotalField)
{
    host.setEntries({"/a/One.mp3", "/a/Two.mp3", "/a/Unknown.mp3"});
    const QList<PlaylistEntryPtr> &items = host.list->items();
    items[0]->setCachedDuration(200);
    items[1]->setCachedDuration(130);
    QLabel &field = *host.table.checkmarkedTimeField();

    host.table.refreshTable();
    EXPECT_EQ(field.text(), "");

    items[0]->setCheckmarked(true);
    items[1]->setCheckmarked(true);
    host.table.refreshTable();
    // 200 + 130 = 330 seconds, which is 5:30.
    EXPECT_EQ(field.text(), "  5:30\u2713");

    items[0]->setCheckmarked(false);
    items[1]->setCheckmarked(false);
    // A checkmarked entry of unknown duration adds nothing to the sum but still makes the field
    // appear. Thus an empty field means that nothing is checkmarked, and 0:00 that no time is
    // known for what is.
    items[2]->setCheckmarked(true);
    host.table.refreshTable();
    EXPECT_EQ(field.text(), "  0:00\u2713");
}

TEST_F(PlaylistTable, DoubleClickSetsTheSelectedRowsToTheOppositeOfTheClickedRow)
{
    host.mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    struct Case {
        bool clickedChecked;
        bool expected;
    };
    // Row 2 starts out opposite to rows 0 and 1. With the clicked row 1 checked, all three must
    // end unchecked, so row 2 stays as it was; toggling each row by itself would check it.
    for (const Case &c : {Case{true, false}, Case{false, true}}) {
        host.setEntries({"/a/0.mp3", "/a/1.mp3", "/a/2.mp3", "/a/3.mp3"});
        const QList<PlaylistEntryPtr> items = host.list->items();
        items[0]->setCheckmarked(c.clickedChecked);
        items[1]->setCheckmarked(c.clickedChecked);
        items[2]->setCheckmarked(!c.clickedChecked);
        host.list->setDirty(false);
        host.table.refreshTable();
        host.view.selectionModel()->select(QItemSelection(host.table.model().index(0, 0), host.table.model().index(2, 5)),
                                           QItemSelectionModel::ClearAndSelect);

        // As a real double click arrives: a whole click, which narrows the selection to the
        // clicked row, then the second press reported as a double click.
        QTest::mouseClick(host.view.viewport(), Qt::LeftButton, {}, rowCentre(host.view, 1));
        QTest::mouseDClick(host.view.viewport(), Qt::LeftButton, {}, rowCentre(host.view, 1));

        // Rows 0 and 2 change too, although the first click has already narrowed the selection to
        // row 1. The table therefore has to go by the selection as it was before that click, while
        // the narrowed one is what remains selected afterwards.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->isCheckmarked(), c.expected) << "row " << i;
        EXPECT_FALSE(items[3]->isCheckmarked());
        EXPECT_TRUE(host.list->isDirty());
        EXPECT_EQ(host.currentTitle(), "1");
        EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{1});
        // Wait out the double-click interval so that the next case starts a new pair.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }

    host.list->setDirty(false);
    // Twenty pixels below the bottom edge of the last row, in the empty part of the viewport.
    const QPoint below(10, host.view.rowViewportPosition(3) + host.view.rowHeight(3) + 20);
    QTest::mouseDClick(host.view.viewport(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(host.list->isDirty()) << "a double click below the last row does nothing";
}

TEST_F(PlaylistTable, HeaderClicksSortAndMarkTheSessionChanged)
{
    host.mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    struct Case {
        int column;
        QStringList expected;
        // Serves for two checks: whether the click marked the session changed, and whether the
        // column sorts at all and so shows the indicator.
        bool dirty;
    };
    // Checkmarked entries come first, and the others keep the order they had, b before a. By age,
    // the entry never played leads, then the one played three days ago, then the one played
    // yesterday.
    const QList<Case> cases{
        {PlaylistTableModel::TitleColumn, {"a", "b", "c"}, true},
        {PlaylistTableModel::DirectoryColumn, {"a", "c", "b"}, true},
        {PlaylistTableModel::CheckedColumn, {"c", "b", "a"}, true},
        {PlaylistTableModel::AgeColumn, {"b", "a", "c"}, true},
        // Shortest first, the one not measured yet last; least heard first.
        {PlaylistTableModel::DurationColumn, {"a", "b", "c"}, true},
        {PlaylistTableModel::PlayedColumn, {"c", "a", "b"}, true},
    };
    QHeaderView *header = host.view.horizontalHeader();
    // Clicks the middle of the section, because near its edges a header takes the press as the
    // start of a resize.
    const auto clickHeader = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    for (const Case &c : cases) {
        // The starting order b, c, a is not the expected result of any case, so a click that sorts
        // nothing cannot pass.
        host.setEntries({"/z/b.mp3", "/y/c.mp3", "/x/a.mp3"});
        const QList<PlaylistEntryPtr> items = host.list->items();
        const double now = ReferenceDate::now().secondsSince2001;
        items[1]->setPlayedDates({ReferenceDate{now - day}});
        items[2]->setPlayedDates({ReferenceDate{now - 3 * day}});
        items[1]->setCheckmarked(true);
        items[0]->setCachedDuration(200);
        items[2]->setCachedDuration(100);
        items[0]->ensureCurrentTimeRangeSet().addRange(0, 150);
        items[2]->ensureCurrentTimeRangeSet().addRange(0, 50);
        host.list->setDirty(false);
        host.table.refreshTable();

        clickHeader(c.column);

        EXPECT_EQ(host.titles(), c.expected) << PlaylistTableModel::identifier(c.column).data();
        EXPECT_EQ(host.list->isDirty(), c.dirty) << PlaylistTableModel::identifier(c.column).data();
        // The list is sorted by now; this makes sure that the model shows the new order as well.
        EXPECT_EQ(cell(host, 0, PlaylistTableModel::TitleColumn), c.expected.first());
        // A column that sorts shows the indicator, as Qt's own sorting tables do.
        EXPECT_EQ(header->isSortIndicatorShown(), c.dirty) << PlaylistTableModel::identifier(c.column).data();
        if (c.dirty) {
            EXPECT_EQ(header->sortIndicatorSection(), c.column);
        }
    }

    // A second click sorts the same way again; the indicator goes once the list is in another
    // order.
    clickHeader(PlaylistTableModel::TitleColumn);
    // Left to itself, a Qt header turns the indicator round at the second click on the same
    // section. Here both the list and the indicator have to stay ascending.
    clickHeader(PlaylistTableModel::TitleColumn);
    EXPECT_EQ(host.titles(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    host.table.refreshTable();
    EXPECT_TRUE(header->isSortIndicatorShown()) << "a refresh leaves the order as it was";
    // Takes a out of first place, so the list is no longer in title order. The indicator is
    // compared with the list at the refresh, not at the move.
    host.list->moveRows({0}, 3);
    host.table.refreshTable();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(PlaylistTable, DragDataCarriesRowNumbersAndDropsOntoARowAreRefused)
{
    host.setEntries({"/a/A.mp3", "/a/B.mp3", "/a/C.mp3"});
    host.table.refreshTable();
    PlaylistTableModel &model = host.table.model();
    // The indexes come in no order and two of them lie in row 0. The data still names each row
    // once, in ascending order, one number to a line.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(2, 0), model.index(0, 1), model.index(0, 3)}));
    EXPECT_EQ(data->data(PlaylistTableModel::rowsMimeType), "0\n2");
    EXPECT_EQ(PlaylistTableModel::draggedRows(*data), (QList<qsizetype>{0, 2}));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/x/y.mp3")});
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.mp3")});
    // The first flag says that the drop falls on a row instead of between two, the second that the
    // drag began in this table. Rows of this table are moved, while files and web addresses are
    // copied in; row 3, behind the last of the three, is a valid place.
    EXPECT_EQ(host.table.validateDrop(*data, 1, false, true), Qt::MoveAction);
    EXPECT_EQ(host.table.validateDrop(*data, 1, true, true), Qt::IgnoreAction);
    EXPECT_EQ(host.table.validateDrop(*data, 1, false, false), Qt::IgnoreAction)
        << "row numbers from another table do not name rows of this one";
    EXPECT_EQ(host.table.validateDrop(files, 3, false, false), Qt::CopyAction);
    EXPECT_EQ(host.table.validateDrop(files, 1, true, false), Qt::IgnoreAction);
    EXPECT_EQ(host.table.validateDrop(web, 0, false, false), Qt::CopyAction);
}

TEST_F(PlaylistTable, MovingRowsZeroAndOneInFrontOfRowThree)
{
    addFiles(host, {"A.mp3", "B.mp3", "C.mp3", "D.mp3"});
    host.table.refreshTable();
    QMimeData data;
    data.setData(PlaylistTableModel::rowsMimeType, "0\n1");

    // The target counts rows as they are before the move. Row 3 is D; once A and B are taken out
    // it stands at row 1, so the pair lands at rows 1 and 2, in front of it.
    EXPECT_TRUE(host.table.acceptDrop(data, 3, true));

    EXPECT_EQ(host.titles(), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(host.currentTitle(), "A");
    // Two rows were moved, but just the first of them is selected and made current.
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{1});
    EXPECT_EQ(host.table.model().rowCount(), 4);
    EXPECT_TRUE(host.list->isDirty()) << "the new order is saved like a sorted one";
}

TEST_F(PlaylistTable, MovingRowsOfAFilteredListKeepsTheHiddenEntriesInPlace)
{
    // With the filter "1" the table shows A1, B1 and C1 as rows 0, 1 and 2, so row numbers in a
    // drag differ from places in the full list. Dropping row 0 at row 2 has to be carried over as
    // "A1 in front of C1", or x and y would be shifted among the visible entries.
    host.setEntries({"/a/A1.mp3", "/a/x.mp3", "/a/B1.mp3", "/a/y.mp3", "/a/C1.mp3"});
    host.list->setFilterText(QStringLiteral("1"));
    host.table.refreshTable();
    QMimeData data;
    data.setData(PlaylistTableModel::rowsMimeType, "0");

    EXPECT_TRUE(host.table.acceptDrop(data, 2, true)); // A1 in front of C1

    EXPECT_EQ(host.titles(), (QStringList{"x", "B1", "y", "A1", "C1"}));
    EXPECT_EQ(host.currentTitle(), "A1");
    // Row 1 of the filtered B1, A1, C1, although A1 is at index 3 of the whole list.
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{1});
}

TEST_F(PlaylistTable, FolderDroppedBetweenRowsTwoAndThree)
{
    addFiles(host, {"A.mp3", "B.mp3", "C.mp3", "D.mp3"});
    host.table.refreshTable();
    QMimeData data;
    data.setUrls({AudioFiles::shared().url("folder")});

    EXPECT_TRUE(host.table.acceptDrop(data, 3, false));

    // The files of the folder come in sorted, with the one from its subfolder after them, and push
    // D from row 3 to row 6. The first of them is selected and becomes current.
    EXPECT_EQ(host.titles(), (QStringList{"A", "B", "C", "a", "b", "c", "D"}));
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{3});
    EXPECT_EQ(host.currentTitle(), "a");

    // Dropped again after the last row: its files move there and the first of them is current,
    // though the row the drop fell on is past the end by then.
    EXPECT_TRUE(host.table.acceptDrop(data, 7, false));
    EXPECT_EQ(host.titles(), (QStringList{"A", "B", "C", "D", "a", "b", "c"}));
    EXPECT_EQ(host.currentTitle(), "a");
    // Taking a, b and c out of rows 3 to 5 lets D close up to row 3, so the first file dropped
    // ends at row 4, not at 7.
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{4});
}

TEST_F(PlaylistTable, FilesDroppedBeforeASessionFileJoinTheSavedSession)
{
    addFiles(host, {"A.mp3"});
    host.table.refreshTable();
    const QString session = AudioFiles::shared().path("Other.listra");
    QMimeData data;
    data.setUrls({AudioFiles::shared().url("E.mp3"), AudioFiles::shared().url("F.mp3"), QUrl::fromLocalFile(session),
                  AudioFiles::shared().url("G.mp3")});

    EXPECT_TRUE(host.table.acceptDrop(data, 1, false));

    // A was there already, and E and F stand before the session file, which makes three entries by
    // the time the opening is asked for. That order matters: files added after the opening would
    // not be in the session that is saved first.
    EXPECT_EQ(host.events, QStringList{"open " + session + " after 3 entries"});
    EXPECT_FALSE(host.titles().contains("G")) << "what follows the session file is ignored";
}

TEST_F(PlaylistTable, ReportAndTitlesAreCopiedAsLines)
{
    host.setEntries({"/a/Lesson 1.mp3", "/a/Lesson 2.mp3", "/a/Lesson 3.mp3"});
    host.list->items()[0]->setPlayedDates({ReferenceDate{ReferenceDate::now().secondsSince2001 - 14 * day}});
    host.table.refreshTable();
    host.view.selectionModel()->select(QItemSelection(host.table.model().index(0, 0), host.table.model().index(1, 5)),
                                       QItemSelectionModel::ClearAndSelect);

    host.commands.copyReport();
    // A report line is the age, a space and the title. 14 days are 2 weeks; the entry never played
    // has an empty age, so its line begins with the space. Lesson 3 is not selected and is left
    // out.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2 Lesson 1\n Lesson 2");
    host.commands.copyContextItems();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Lesson 1\nLesson 2");
}

TEST_F(PlaylistTable, ClearCommandsActOnTheSelectedRows)
{
    host.setEntries({"/a/One.mp3", "/a/Two.mp3"});
    const QList<PlaylistEntryPtr> items = host.list->items();
    const double now = ReferenceDate::now().secondsSince2001;
    for (const PlaylistEntryPtr &entry : items) {
        // One play long past and one a minute old: the first command takes back the recent one,
        // the second finds just the old one and leaves it. This keeps a repeated command from
        // eating into the history.
        entry->setPlayedDates({ReferenceDate{now - 10 * day}, ReferenceDate{now - 60}});
        entry->ensureCurrentTimeRangeSet().addRange(1, 2);
        entry->setZeros({5});
    }
    host.table.refreshTable();
    host.table.selectRowAlone(0);
    host.list->setDirty(false);

    host.commands.entryClearPlayed();
    EXPECT_EQ(items[0]->playedDates().size(), 1) << "the play counted a minute ago is taken back";
    EXPECT_EQ(items[1]->playedDates().size(), 2);
    EXPECT_TRUE(host.list->isDirty()) << "a play taken back must reach the session file too";

    host.commands.entryClearPlayed();
    EXPECT_EQ(items[0]->playedDates().size(), 1) << "a play ten days old stays";

    host.commands.entryClearAll();
    // The range set is still there after clearing; it is emptied, not taken from the entry.
    EXPECT_TRUE(items[0]->currentTimeRangeSet()->ranges().empty());
    EXPECT_TRUE(items[0]->zeros().isEmpty());
    EXPECT_FALSE(items[1]->currentTimeRangeSet()->ranges().empty());
    EXPECT_EQ(items[1]->zeros().size(), 1);
    EXPECT_TRUE(host.list->isDirty());
}

TEST_F(PlaylistTable, TheContextMenuActsOnTheRowThatWasRightClicked)
{
    host.mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    host.setEntries({"/a/0.mp3", "/a/1.mp3", "/a/2.mp3", "/a/3.mp3", "/a/4.mp3"});
    const QList<PlaylistEntryPtr> items = host.list->items();
    // Each entry gets something heard, so that clearing its times can be seen and rows left alone
    // can be told from cleared ones.
    for (const PlaylistEntryPtr &entry : items)
        entry->ensureCurrentTimeRangeSet().addRange(1, 2);
    host.table.refreshTable();
    const auto heard = [&](int row) { return !items[row]->currentTimeRangeSet()->ranges().empty(); };
    // A right click as the window system delivers it: the press, then the request for the menu
    // (which runs until a command is chosen in it), then the release.
    const auto rightClickAndChoose = [&](int row, const QString &command) {
        bool chosen = false;
        // Queued before the menu opens, because sendEvent below does not return while the menu is
        // up; the menu's own event loop then runs this. The captured locals are still alive at
        // that moment for the same reason.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Without a menu, chosen stays false and the caller's assertion fails.
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->text() == command) {
                    action->trigger();
                    chosen = true;
                }
            }
            // Closes the menu even if no action had the wanted text; otherwise its event loop
            // would go on and the test would hang.
            menu->close();
        });
        QWidget *viewport = host.view.viewport();
        const QPoint at = rowCentre(host.view, row);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        return chosen;
    };

    host.table.selectRowAndEntry(3);
    ASSERT_TRUE(rightClickAndChoose(0, "Clear Times"));
    EXPECT_FALSE(heard(0));
    EXPECT_TRUE(heard(3)) << "the row selected before the right click is left alone";
    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{0});
    EXPECT_EQ(host.currentTitle(), "0") << "the right-clicked row became current, as with a click";

    // Inside the selection the selection is kept, and stays after the command.
    host.view.selectionModel()->select(QItemSelection(host.table.model().index(1, 0), host.table.model().index(2, 5)),
                                       QItemSelectionModel::ClearAndSelect);
    // Row 2 lies inside the selection of rows 1 and 2, so the command works on both, not just on
    // the row under the pointer. Row 4 is outside and keeps its times.
    ASSERT_TRUE(rightClickAndChoose(2, "Clear Times"));
    EXPECT_FALSE(heard(1));
    EXPECT_FALSE(heard(2));
    EXPECT_TRUE(heard(4));
    EXPECT_EQ(host.view.selectedRowNumbers(), (QList<qsizetype>{1, 2}));
}

TEST_F(PlaylistTable, ViewCommandsUseTheCurrentEntry)
{
    host.setEntries({"/music/French/L1.mp3", "/music/French/L2.mp3"});
    host.table.refreshTable();
    host.commands.entryViewNotes();
    EXPECT_TRUE(host.openedInEditor.isEmpty()) << "without a current entry nothing opens";
    host.commands.entryViewInFinder();
    EXPECT_EQ(host.fileManager.revealed, "/music/French/L1.mp3") << "without a current entry, row 0";

    host.table.selectRowAlone(1);
    host.commands.entryViewNotes();
    // The notes are looked for beside the audio file, under the same name with the extension txt.
    EXPECT_EQ(host.openedInEditor, QUrl::fromLocalFile("/music/French/L2.txt"));
    host.commands.entryViewInFinder();
    EXPECT_EQ(host.fileManager.revealed, "/music/French/L2.mp3");
    EXPECT_TRUE(host.prompter.lastStatus().isEmpty());
    // No file manager answered: the status bar says where the file is.
    emit host.fileManager.unanswered(QStringLiteral("/music/French/L2.mp3"));
    EXPECT_EQ(host.prompter.lastStatus(), QStringLiteral("No file manager answered: “L2.mp3” is in /music/French"));
}

TEST(SplitCommonSuffix, KeepsWholePathComponents)
{
    struct Case {
        QString a, b, prefixA, prefixB;
    };
    // The common end is taken off in whole components. "/A1/x.mp3" and "/B1/x.mp3" also share the
    // character 1, but cutting there would leave "/A" and "/B", folders that neither path
    // contains. If the file names differ, nothing is common and both paths come back whole, even
    // though both end in ".mp3"; equal paths leave nothing.
    for (const Case &c : {Case{"/A/French/L1.mp3", "/B/Audio/French/L1.mp3", "/A", "/B/Audio"},
                          Case{"/A1/x.mp3", "/B1/x.mp3", "/A1", "/B1"},
                          Case{"/A/L1.mp3", "/A/L2.mp3", "/A/L1.mp3", "/A/L2.mp3"},
                          Case{"/A/x.mp3", "/A/x.mp3", "", ""}}) {
        const auto [a, b] = PlaylistEntryCommands::splitCommonSuffix(c.a, c.b);
        EXPECT_EQ(a, c.prefixA) << c.a.toStdString();
        EXPECT_EQ(b, c.prefixB) << c.a.toStdString();
    }
}

TEST_F(PlaylistTable, MovedFileOffersToMoveTheEntriesBesideItWhoseFilesAreThere)
{
    QTemporaryDir root;
    const auto at = [&root](const QString &path) { return root.filePath(path); };
    struct Case {
        const char *name;
        QStringList others;
        QStringList there; // files at the new place
        QString newPath;
        bool answer;
        QString question; // none: no question
        QStringList expected; // paths of `others` afterwards
        QString status;
    };
    const QString a = at("A"), b = at("B");
    // L1 goes from A/French to B/French, and without the common end that means from A to B. An
    // entry below A is offered the same move if its file is found at the matching place below B;
    // entries in C or AB are not below A and are not counted. In the last case the file name
    // itself changes, so there is no pair of folders to apply to others, and neither a question
    // nor a status follows.
    const QList<Case> cases{
        {"several", {"A/French/L2.mp3", "A/German/L3.mp3", "C/L4.mp3"}, {"B/French/L2.mp3", "B/German/L3.mp3"},
         "B/French/L1.mp3", true, QStringLiteral("Move 2 other entries from “%1” to “%2” as well?").arg(a, b),
         {"B/French/L2.mp3", "B/German/L3.mp3", "C/L4.mp3"}, QStringLiteral("Moved 2 other entries to “%1”.").arg(b)},
        {"one", {"A/French/L2.mp3"}, {"B/French/L2.mp3"}, "B/French/L1.mp3", true,
         QStringLiteral("Move 1 other entry from “%1” to “%2” as well?").arg(a, b), {"B/French/L2.mp3"},
         QStringLiteral("Moved 1 other entry to “%1”.").arg(b)},
        {"declined", {"A/French/L2.mp3"}, {"B/French/L2.mp3"}, "B/French/L1.mp3", false,
         QStringLiteral("Move 1 other entry from “%1” to “%2” as well?").arg(a, b), {"A/French/L2.mp3"}, {}},
        {"one of two there", {"A/French/L2.mp3", "A/German/L3.mp3"}, {"B/German/L3.mp3"}, "B/French/L1.mp3", true,
         QStringLiteral("Move 1 other entry from “%1” to “%2” as well?").arg(a, b), {"A/French/L2.mp3", "B/German/L3.mp3"},
         QStringLiteral("Moved 1 other entry to “%2”. 1 other entry from “%1” stays as it is: its file is not in “%2”.")
             .arg(a, b)},
        {"none there", {"A/French/L2.mp3", "A/L5.mp3"}, {}, "B/French/L1.mp3", true, {}, {"A/French/L2.mp3", "A/L5.mp3"},
         QStringLiteral("2 other entries from “%1” stay as they are: their files are not in “%2”.").arg(a, b)},
        {"a folder whose name only begins alike", {"AB/French/L2.mp3", "A/L5.mp3"}, {"B/L5.mp3"}, "B/French/L1.mp3",
         true, QStringLiteral("Move 1 other entry from “%1” to “%2” as well?").arg(a, b), {"AB/French/L2.mp3", "B/L5.mp3"},
         QStringLiteral("Moved 1 other entry to “%1”.").arg(b)},
        {"renamed in its folder", {"A/French/L10.mp3"}, {}, "A/French/L2.mp3", true, {}, {"A/French/L10.mp3"}, {}},
    };
    for (const Case &c : cases) {
        // Files left from the case before would count as being at the new place. This removes the
        // root folder too, and mkpath below makes it again.
        QDir(root.path()).removeRecursively();
        for (const QString &file : c.there + QStringList{c.newPath}) {
            QDir().mkpath(QFileInfo(at(file)).absolutePath());
            // Opening for writing creates an empty file, which is enough because just its presence
            // matters. Nothing is made at the old paths.
            QFile(at(file)).open(QIODevice::WriteOnly);
        }
        QStringList paths{at("A/French/L1.mp3")};
        for (const QString &other : c.others)
            paths.append(at(other));
        host.setEntries(paths);
        host.table.refreshTable();
        host.table.selectRowAlone(0);
        // A new prompter for each case, so that its count of questions and its last texts start
        // out empty.
        ScriptedPrompter prompter;
        prompter.setConfirmationAnswer(c.answer);
        host.commands.setPrompter(&prompter);
        host.list->setDirty(false);

        host.commands.entryMovedTo(host.list->items()[0], QUrl::fromLocalFile(at(c.newPath)));

        EXPECT_EQ(host.list->items()[0]->url().toLocalFile(), at(c.newPath)) << c.name;
        EXPECT_TRUE(host.list->isDirty()) << c.name;
        EXPECT_EQ(prompter.questionsAsked(), c.question.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(prompter.lastQuestion(), c.question) << c.name;
        QStringList others;
        // Strips the root path and the slash after it, which leaves paths in the form the cases
        // use, such as A/French/L2.mp3. The entry that was moved is at index 0 and is skipped.
        for (qsizetype i = 1; i < host.list->items().size(); ++i)
            others.append(host.list->items()[i]->url().toLocalFile().mid(root.path().size() + 1));
        EXPECT_EQ(others, c.expected) << c.name;
        EXPECT_EQ(prompter.lastStatus(), c.status) << c.name;
        EXPECT_EQ(host.currentTitle(), QFileInfo(c.newPath).completeBaseName()) << c.name;
        // The commands keep a pointer to the prompter of this case, which ceases to exist at the
        // end of the loop body, so the host's own is put back first.
        host.commands.setPrompter(&host.prompter);
    }
}

TEST_F(PlaylistTable, FileMovedFollowsTheEntryCurrentWhenItWasGivenNotWhenItsDialogCloses)
{
    QTemporaryDir root;
    const QString moved = root.filePath("elsewhere/A.mp3");
    QDir().mkpath(root.filePath("elsewhere"));
    QFile(moved).open(QIODevice::WriteOnly);
    host.setEntries({root.filePath("A.mp3"), root.filePath("B.mp3")});
    host.table.refreshTable();
    host.table.selectRowAndEntry(0);
    host.prompter.setChosenFiles({moved});

    // Returns before the chosen file has been applied; the answer is handled once the wait below
    // lets events run. This leaves room to change the current entry in between.
    host.commands.entryMoved();
    // A ends while the dialog is open, and B becomes current.
    host.table.selectRowAndEntry(1);
    ASSERT_EQ(host.currentTitle(), "B");

    ASSERT_TRUE(test::waitUntil([&] { return host.list->items()[0]->url().toLocalFile() == moved; }));
    // If the entry were looked up when the dialog closes, B, current by then, would have been
    // given the new path and A would have kept its old one.
    EXPECT_EQ(host.list->items()[1]->url().toLocalFile(), root.filePath("B.mp3"));
}

TEST_F(PlaylistTable, RevealRowCentresARowOutOfView)
{
    QStringList paths;
    for (int i = 0; i < 60; ++i)
        paths.append(QStringLiteral("/a/%1.mp3").arg(i));
    host.setEntries(paths);
    // At this height just a few of the 60 rows fit, so row 40 starts well out of view.
    host.mainWindow.resize(400, 200);
    host.view.resize(400, 200);
    host.mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.mainWindow));
    host.table.refreshTable();

    host.table.selectRowAlone(40);
    // Measured after the scrolling, in viewport coordinates. A centred row has its middle near
    // half the viewport's height; one row height of difference is allowed.
    const int middle = host.view.rowViewportPosition(40) + host.view.rowHeight(40) / 2;
    EXPECT_NEAR(middle, host.view.viewport()->height() / 2, host.view.rowHeight(40));

    const int scrolled = host.view.verticalScrollBar()->value();
    // Row 41 is next to the centred row 40 and so already visible.
    host.table.selectRowAlone(41);
    EXPECT_EQ(host.view.verticalScrollBar()->value(), scrolled) << "a row in view does not scroll";
}

TEST_F(PlaylistTable, SelectionMakesTheSmallestRowCurrentOnceEvenWhenSelectingRefreshes)
{
    host.setEntries({"/a/0.mp3", "/a/1.mp3", "/a/2.mp3", "/a/3.mp3"});
    host.refreshWhenSelecting = true; // as the listening coordinator does when a checkmark was cleared
    host.table.refreshTable();
    // Drops whatever the refresh above has reported, so that the next check counts the selection
    // alone.
    host.selectedEntries.clear();

    host.view.selectionModel()->select(QItemSelection(host.table.model().index(1, 0), host.table.model().index(2, 5)),
                                       QItemSelectionModel::ClearAndSelect);
    // Rows 1 and 2 are selected together, and the smaller is reported, exactly once. The refresh
    // that runs inside the handler touches the selection again and must not lead to a second
    // report.
    EXPECT_EQ(host.selectedEntries, QList<qsizetype>{1});
    EXPECT_EQ(host.currentTitle(), "1");

    host.selectedEntries.clear();
    host.view.clearSelection();
    EXPECT_TRUE(host.selectedEntries.isEmpty()) << "an empty selection does nothing";
    EXPECT_EQ(host.currentTitle(), "1");
}

TEST_F(PlaylistTable, RefreshSelectingMakesTheEntryCurrentWhenItsRowWasAlreadySelected)
{
    host.setEntries({"/a/0.mp3", "/a/1.mp3", "/a/2.mp3", "/a/3.mp3", "/a/4.mp3"});
    host.table.refreshTable();
    host.table.selectRowAlone(1);
    host.view.selectionModel()->select(QItemSelection(host.table.model().index(2, 0), host.table.model().index(3, 5)),
                                       QItemSelectionModel::ClearAndSelect);
    const PlaylistEntryPtr following = host.list->items()[4];
    // Done behind the table's back: the view still has rows 2 and 3 selected, while the list now
    // holds 0, 1 and 4.
    host.list->mutableItems().remove(2, 2); // rows 2 and 3 removed; "4" is now at row 2

    // The row wanted, 2, is selected already, so selecting it need not raise a change of
    // selection. The entry has to be made current all the same, or the current one would still be
    // the removed "2".
    host.table.refreshTableSelecting({following});

    EXPECT_EQ(host.view.selectedRowNumbers(), QList<qsizetype>{2});
    EXPECT_EQ(host.currentTitle(), "4");
}
