/*
 * Carries out the commands of a playlist table's context menu, on the selected rows or on the
 * current entry. addActionsTo makes the actions and connects them to methods that take row numbers
 * from the table controller and look them up in the host's filtered list, so both must describe
 * the same state of the list. Changes to the record go through the RecordEditor; the copying and
 * viewing commands leave it alone. Following a moved file takes two steps: entryMoved asks for the
 * new place, and entryMovedTo moves the entry and, after a question, others from the same folder.
 */
#include "app/playlistentrycommands.h"

#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/prompter.h"
#include "app/recordeditor.h"
#include "app/tablehost.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "platform/desktopopener.h"
#include "platform/filemanagerreveal.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace listra {

PlaylistEntryCommands::PlaylistEntryCommands(TableHost &host, PlaylistTableController &table, RecordEditor &edits,
                                             FileManagerReveal &fileManager, QObject *parent)
    : QObject(parent), _host(host), _table(table), _edits(edits), _fileManager(fileManager),
      _openText(&openWithDesktop)
{
    // The prompter is looked up when the signal arrives, not when it is connected, because
    // setPrompter is called after construction. Without one the message is dropped.
    connect(&_fileManager, &FileManagerReveal::unanswered, this, [this](const QString &path) {
        if (_prompter)
            _prompter->showStatus(noFileManagerText(path));
    });
}

QString PlaylistEntryCommands::noFileManagerText(const QString &path)
{
    // Both texts go in through one arg call. With two calls in a row, a file named "%2.mp3" would
    // have its own "%2" replaced by the folder.
    const QFileInfo file(path);
    return tr("No file manager answered: “%1” is in %2").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

PlaylistEntryCommands::~PlaylistEntryCommands() = default;

void PlaylistEntryCommands::addActionsTo(QWidget &view)
{
    using Command = void (PlaylistEntryCommands::*)();
    // A group has room for four commands. Places left over are zero-filled, and the null command
    // ends a shorter group in the loop below; a fifth command in a group needs a larger bound.
    const struct {
        QString title;
        Command command;
    } groups[][4] = {
        {{tr("Show in File Manager"), &PlaylistEntryCommands::entryViewInFinder},
         {tr("Copy Titles"), &PlaylistEntryCommands::copyContextItems},
         {tr("Copy Report"), &PlaylistEntryCommands::copyReport}},
        {{tr("View Notes"), &PlaylistEntryCommands::entryViewNotes}},
        {{tr("File Moved\u2026"), &PlaylistEntryCommands::entryMoved}},
        // What changes the record comes last, away from the commands that only look.
        {{tr("Clear Times"), &PlaylistEntryCommands::entryClearTimes},
         {tr("Clear Zeros"), &PlaylistEntryCommands::entryClearZeros},
         {tr("Clear Last Play"), &PlaylistEntryCommands::entryClearPlayed},
         {tr("Clear All"), &PlaylistEntryCommands::entryClearAll}},
    };
    for (const auto &group : groups) {
        // _actions is still empty at the first group, so separators come between groups and not at
        // the top. They are not added to _actions, which holds commands alone.
        if (!_actions.isEmpty()) {
            auto *separator = new QAction(&view);
            separator->setSeparator(true);
            view.addAction(separator);
        }
        for (const auto &command : group) {
            if (!command.command)
                break;
            // The view owns the action, so the pointer kept in _actions is good just as long as
            // the view lives.
            auto *action = new QAction(command.title, &view);
            connect(action, &QAction::triggered, this, command.command);
            view.addAction(action);
            _actions.append(action);
        }
    }
}

QList<PlaylistEntryPtr> PlaylistEntryCommands::selectedEntries() const
{
    const QList<PlaylistEntryPtr> &rows = _host.playlist().filteredItems();
    QList<PlaylistEntryPtr> entries;
    // selectedRows has already dropped numbers outside the filtered list, so the index needs no
    // check here.
    for (qsizetype row : _table.selectedRows())
        entries.append(rows[row]);
    return entries;
}

// The four clear commands differ just in the RecordEditor call. Going through it makes the table
// controller hear of the change and put the selection back.
void PlaylistEntryCommands::entryClearTimes()
{
    _edits.clearTimes(selectedEntries());
}

void PlaylistEntryCommands::entryClearZeros()
{
    _edits.clearZeros(selectedEntries());
}

void PlaylistEntryCommands::entryClearPlayed()
{
    _edits.clearLastPlay(selectedEntries());
}

void PlaylistEntryCommands::entryClearAll()
{
    _edits.clearAll(selectedEntries());
}

void PlaylistEntryCommands::copyContextItems()
{
    const QList<PlaylistEntryPtr> rows = _host.playlist().filteredItems();
    QStringList lines;
    for (qsizetype row : _table.selectedRows())
        lines.append(rows[row]->title());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // With no row selected the joined text is empty, and the clipboard still loses what it held.
    clipboard->clear();
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

void PlaylistEntryCommands::copyReport()
{
    Playlist &list = _host.playlist();
    const QList<PlaylistEntryPtr> rows = list.filteredItems();
    QStringList lines;
    for (qsizetype row : _table.selectedRows())
        lines.append(list.ageText(*rows[row]) + QLatin1Char(' ') + rows[row]->title());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

void PlaylistEntryCommands::entryViewInFinder()
{
    const PlaylistEntryPtr current = _host.playlist().currentEntry();
    // rowOf gives -1 when a filter hides the current entry. The first shown row then stands in for
    // it, as it does when no entry is current.
    qsizetype row = current ? _table.rowOf(*current) : -1;
    if (row < 0)
        row = 0;
    if (const PlaylistEntryPtr entry = _table.model().entryAt(row))
        _fileManager.reveal(entry->url().toLocalFile());
}

void PlaylistEntryCommands::entryViewNotes()
{
    const PlaylistEntryPtr current = _host.playlist().currentEntry();
    if (!current)
        return;
    if (const Status opened = _openText(current->noteSet().textURL()); !opened)
        _prompter->tell(opened.errorMessage());
}

void PlaylistEntryCommands::entryMoved()
{
    // The entry is the one current when the command was given: while the dialog is open the file
    // may end and the next one become current.
    const PlaylistEntryPtr entry = _host.playlist().currentEntry();
    if (!entry)
        return;
    FileChoice choice;
    choice.mode = FileChoice::Mode::OpenFile;
    choice.objectName = QStringLiteral("entryMovedDialog");
    choice.title = tr("Where Is the File Now?");
    const QFileInfo old(entry->url().toLocalFile());
    // The dialog starts in the old folder while that still exists. If the whole folder was moved,
    // no starting folder is set.
    if (old.dir().exists())
        choice.folder = old.dir().absolutePath();
    // The answer may come after this object is gone, so the callback holds a guarded pointer. An
    // empty choice changes nothing.
    QPointer<PlaylistEntryCommands> self(this);
    _prompter->chooseFiles(choice, [self, entry](const QStringList &chosen) {
        if (self && !chosen.isEmpty())
            self->entryMovedTo(entry, QUrl::fromLocalFile(chosen.constFirst()));
    });
}

std::pair<QString, QString> PlaylistEntryCommands::splitCommonSuffix(const QString &a, const QString &b)
{
    // Counts equal characters from the end, then gives back those before the first separator.
    // "/m/A1/x.mp3" and "/m/B1/x.mp3" share "1/x.mp3", 7 characters, cut to "/x.mp3", 6, which
    // leaves "/m/A1" and "/m/B1". For "/m/x.mp3" and "/m/y.mp3" the shared ".mp3" holds no
    // separator, so the count falls to 0 and both paths come back whole.
    qsizetype common = 0;
    const qsizetype most = std::min(a.size(), b.size());
    while (common < most && a[a.size() - 1 - common] == b[b.size() - 1 - common])
        ++common;
    // Only whole components are shared: the common ending must begin at a separator, or the
    // prefixes would end in the middle of a folder name ("/A1" and "/B1" are not "/A" and "/B").
    while (common > 0 && a[a.size() - common] != QLatin1Char('/'))
        --common;
    return {a.left(a.size() - common), b.left(b.size() - common)};
}

void PlaylistEntryCommands::entryMovedTo(const PlaylistEntryPtr &entry, const QUrl &newUrl)
{
    Playlist &list = _host.playlist();
    // Another session may have been opened meanwhile.
    if (!entry || !list.items().contains(entry))
        return;
    // The entry itself is in the list from the start, so it moves even when the question about the
    // others is declined.
    QList<std::pair<PlaylistEntryPtr, QUrl>> moves{{entry, newUrl}};
    const QString oldPath = entry->url().toLocalFile();
    const auto [oldPrefix, newPrefix] = splitCommonSuffix(oldPath, newUrl.toLocalFile());
    QString told;
    // After a plain rename the prefixes are the full file paths. No entry lies inside such a
    // "folder", so nothing is asked.
    if (oldPrefix != newPrefix) {
        // Entries inside the old folder, compared as whole folder names: with the prefix "/A",
        // "/AB/x.mp3" did not lie beside the moved file. Only those whose file is at the new
        // place move with it; a path that names nothing would lose the entry its file.
        const QString oldFolder = oldPrefix + QLatin1Char('/');
        QList<std::pair<PlaylistEntryPtr, QUrl>> found;
        qsizetype missing = 0;
        for (const PlaylistEntryPtr &other : list.items()) {
            const QString path = other->url().toLocalFile();
            if (other == entry || path == oldPath || !path.startsWith(oldFolder))
                continue;
            // The rest of the path keeps its leading separator: with "/A" and "/B/Audio" as
            // prefixes, "/A/German/L2.mp3" becomes "/B/Audio/German/L2.mp3".
            const QString moved = newPrefix + path.mid(oldPrefix.size());
            if (QFileInfo(moved).isFile())
                found.append({other, QUrl::fromLocalFile(moved)});
            else
                ++missing;
        }
        // The number is filled in first and the two folders together afterwards, so a percent sign
        // in one folder name cannot take in the other. The text is used just when something is
        // missing.
        const QString left = missing == 1
            ? tr("1 other entry from “%1” stays as it is: its file is not in “%2”.").arg(oldPrefix, newPrefix)
            : tr("%1 other entries from “%2” stay as they are: their files are not in “%3”.")
                  .arg(missing)
                  .arg(oldPrefix, newPrefix);
        if (!found.isEmpty()) {
            const QString question = found.size() == 1
                ? tr("Move 1 other entry from “%1” to “%2” as well?").arg(oldPrefix, newPrefix)
                : tr("Move %1 other entries from “%2” to “%3” as well?").arg(found.size()).arg(oldPrefix, newPrefix);
            const QString there = found.size() == 1 ? tr("Its file is there too.") : tr("Their files are there too.");
            if (_prompter->confirm(question, missing > 0 ? there + QLatin1Char(' ') + left : there, tr("Move"))) {
                moves += found;
                told = found.size() == 1 ? tr("Moved 1 other entry to “%1”.").arg(newPrefix)
                                         : tr("Moved %1 other entries to “%2”.").arg(found.size()).arg(newPrefix);
                if (missing > 0)
                    told += QLatin1Char(' ') + left;
            }
        } else if (missing > 0) {
            told = left;
        }
    }
    // Runs whatever the answer was, with all moves in one call; the status text follows once they
    // are made.
    _edits.moveFiles(moves);
    if (!told.isEmpty())
        _prompter->showStatus(told);
}

} // namespace listra
