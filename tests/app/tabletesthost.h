/*
 * Stands in for the main controller so that the table view and its controller can be tested
 * without the rest of the program. The table controller calls back through the TableHost
 * overrides, which either change a real playlist or only record the call in public fields that a
 * test reads afterwards. A test fills the list with setEntries, drives the view or the controller,
 * then compares titles, the current entry and the records. Continuations run before the override
 * that received them returns, so no event loop is needed for them.
 */
#pragma once

#include "app/playlisttablecontroller.h"
#include "app/playlisttableview.h"
#include "app/tablehost.h"
#include "model/playlist.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace listra::test {

// A main controller reduced to what the table asks of it, over a real playlist. It records the
// calls it gets; selectEntry follows the main controller's rule (a second call for the entry
// that is already current only reveals its row).
class TableTestHost final : public TableHost {
public:
    TableTestHost() : view(&mainWindow), table(*this, view) {}

    // The reference is good only until clearSession, which puts a new Playlist in place of this
    // one.
    Playlist &playlist() override { return *list; }

    void selectEntry(qsizetype row) override
    {
        // Recorded before any check, so repeated calls and rows out of range show up too.
        selectedEntries.append(row);
        const QList<PlaylistEntryPtr> &rows = list->filteredItems();
        // Rows count the filtered items, not all items. A row outside them, such as -1, stands for
        // "no entry" and clears the current one below.
        const PlaylistEntryPtr entry = row >= 0 && row < rows.size() ? rows[row] : nullptr;
        // Two entries are compared by value. If either is null the pointers are compared, which is
        // true only when both are null: row -1 with nothing current changes nothing.
        const bool same = entry && list->currentEntry() ? *entry == *list->currentEntry() : entry == list->currentEntry();
        if (!same) {
            list->setCurrentEntry(entry);
            if (refreshWhenSelecting)
                table.refreshTable();
        }
        if (list->currentEntry())
            table.revealRow(table.rowOf(*list->currentEntry()));
    }

    void saveSessionThen(std::function<void()> continuation) override
    {
        // The count is taken before the continuation, which may itself empty the list.
        events.append(QStringLiteral("save %1 entries").arg(list->items().size()));
        continuation();
    }
    void clearSession() override
    {
        events.append(QStringLiteral("clear"));
        list = std::make_shared<Playlist>();
        // The table has to be refreshed after the swap, since its rows came from the playlist just
        // replaced.
        table.refreshTable();
    }
    void loadSession(const QUrl &url) override { events.append(QStringLiteral("load ") + url.toLocalFile()); }

    // Files, and the regular files below folders in path order, as the main controller adds them.
    void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before, std::function<void()> then) override
    {
        for (const QUrl &url : urls) {
            // For a plain file the iterator finds nothing, so the path itself has to be in the
            // list from the start.
            QStringList paths{url.toLocalFile()};
            QDirIterator it(url.toLocalFile(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths.append(it.next());
            // QDirIterator promises no order. Sorting happens within one URL, so the URLs keep the
            // order they were given in: /b before /a stays that way.
            std::sort(paths.begin(), paths.end());
            for (const QString &path : std::as_const(paths))
                list->add(QUrl::fromLocalFile(path), before.get());
        }
        then();
    }

    bool confirm(const QString &message, const QString &, const QString &) override
    {
        questions.append(message);
        return answer;
    }
    void openInTextEdit(const QUrl &url) override { openedInEditor = url; }
    void revealInFileManager(const QString &path) override { revealed = path; }
    void rebuildTimeSliderMarkers() override { ++markerRebuilds; }
    void redrawTimeSlider() override { ++sliderRedraws; }
    QWidget *window() override { return &mainWindow; }

    // Entries for files that need not exist (the file is not opened).
    void setEntries(const QStringList &paths)
    {
        QList<PlaylistEntryPtr> entries;
        for (const QString &path : paths)
            entries.append(std::make_shared<PlaylistEntry>(QUrl::fromLocalFile(path)));
        list->setItems(entries);
        // Tests start with nothing current and nothing selected, whatever an earlier call left
        // behind.
        list->setCurrentEntry(nullptr);
        view.clearSelection();
    }
    [[nodiscard]] QStringList titles() const
    {
        // Reads all items, so entries hidden by a filter are listed as well.
        QStringList result;
        for (const PlaylistEntryPtr &entry : list->items())
            result.append(entry->title());
        return result;
    }
    [[nodiscard]] QString currentTitle() const { return list->currentEntry() ? list->currentEntry()->title() : QString(); }

    // Declaration order matters from here to table: members are built in this order and destroyed
    // in reverse. The view is a child of mainWindow but not on the heap, so it must go first;
    // otherwise the window would delete it as its child.
    std::shared_ptr<Playlist> list = std::make_shared<Playlist>();
    QWidget mainWindow;
    PlaylistTableView view;
    PlaylistTableController table;

    // When set, selectEntry refreshes the table right after changing the current entry, in the
    // middle of whatever the table was doing when it called.
    bool refreshWhenSelecting = false;
    bool answer = true;
    QList<qsizetype> selectedEntries;
    QStringList events;
    QStringList questions;
    QUrl openedInEditor;
    QString revealed;
    int markerRebuilds = 0;
    int sliderRedraws = 0;
};

} // namespace listra::test
