#pragma once

#include "app/playlistentrycommands.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttableview.h"
#include "app/recordeditor.h"
#include "app/scriptedprompter.h"
#include "app/tablehost.h"
#include "model/playlist.h"
#include "platform/filemanagerreveal.h"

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

// The file manager, as the table's commands reach it.
class RecordingReveal final : public FileManagerReveal {
public:
    void reveal(const QString &path) override { revealed = path; }
    QString revealed;
};

// The playlist editor reduced to what the table asks of it, over a real playlist, with the
// context menu's commands on a scripted prompter. It records what it is asked; selectEntry
// follows the listening's rule (a second call for the entry that is already current only
// reveals its row).
class TableTestHost final : public TableHost {
public:
    TableTestHost() : view(&mainWindow), table(*this, view, edits), commands(*this, table, edits, fileManager)
    {
        edits.setPlaylist(list);
        commands.setPrompter(&prompter);
        commands.setTextOpener([this](const QUrl &url) {
            openedInEditor = url;
            return Status();
        });
        commands.addActionsTo(view);
        QObject::connect(&table, &PlaylistTableController::sessionFileDropped, [this](const QUrl &url) {
            events.append(QStringLiteral("open %1 after %2 entries").arg(url.toLocalFile()).arg(list->items().size()));
        });
    }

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

    // Files, and the regular files below folders in path order, as the editor adds them.
    void addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                 std::function<void(const std::optional<QUrl> &firstPlaced)> then) override
    {
        std::optional<QUrl> firstPlaced;
        for (const QUrl &url : urls) {
            QStringList paths{url.toLocalFile()};
            QDirIterator it(url.toLocalFile(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths.append(it.next());
            std::sort(paths.begin(), paths.end());
            for (const QString &path : std::as_const(paths)) {
                list->add(QUrl::fromLocalFile(path), before.get());
                if (!firstPlaced && list->indexOfUrl(QUrl::fromLocalFile(path)) >= 0)
                    firstPlaced = QUrl::fromLocalFile(path);
            }
        }
        then(firstPlaced);
    }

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

    std::shared_ptr<Playlist> list = std::make_shared<Playlist>();
    RecordEditor edits;
    QWidget mainWindow;
    PlaylistTableView view;
    PlaylistTableController table;
    ScriptedPrompter prompter;
    RecordingReveal fileManager;
    PlaylistEntryCommands commands;

    bool refreshWhenSelecting = false;
    QList<qsizetype> selectedEntries;
    QStringList events;
    QUrl openedInEditor;
};

} // namespace listra::test
