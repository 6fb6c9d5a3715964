#include "app/playlistentrycommands.h"

#include "app/listeningdisplay.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/prompter.h"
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

PlaylistEntryCommands::PlaylistEntryCommands(TableHost &host, PlaylistTableController &table,
                                             FileManagerReveal &fileManager, ListeningDisplay &display, QObject *parent)
    : QObject(parent), _host(host), _table(table), _fileManager(fileManager), _display(display),
      _openText(&openWithDesktop)
{
    connect(&_fileManager, &FileManagerReveal::unanswered, this, [this](const QString &path) {
        if (_prompter)
            _prompter->showStatus(noFileManagerText(path));
    });
}

QString PlaylistEntryCommands::noFileManagerText(const QString &path)
{
    const QFileInfo file(path);
    return tr("No file manager answered: “%1” is in %2").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

PlaylistEntryCommands::~PlaylistEntryCommands() = default;

void PlaylistEntryCommands::addActionsTo(QWidget &view)
{
    using Command = void (PlaylistEntryCommands::*)();
    const struct {
        QString title;
        Command command;
    } groups[][4] = {
        {{tr("Show in File Manager"), &PlaylistEntryCommands::entryViewInFinder},
         {tr("Copy Titles"), &PlaylistEntryCommands::copyContextItems},
         {tr("Copy Report"), &PlaylistEntryCommands::copyReport}},
        {{tr("View Notes"), &PlaylistEntryCommands::entryViewNotes}},
        {{tr("File Moved\u2026"), &PlaylistEntryCommands::entryMoved}},
        // What cannot be undone comes last, away from the commands that only look.
        {{tr("Clear Times"), &PlaylistEntryCommands::entryClearTimes},
         {tr("Clear Zeros"), &PlaylistEntryCommands::entryClearZeros},
         {tr("Clear Last Play"), &PlaylistEntryCommands::entryClearPlayed},
         {tr("Clear All"), &PlaylistEntryCommands::entryClearAll}},
    };
    for (const auto &group : groups) {
        if (!_actions.isEmpty()) {
            auto *separator = new QAction(&view);
            separator->setSeparator(true);
            view.addAction(separator);
        }
        for (const auto &command : group) {
            if (!command.command)
                break;
            auto *action = new QAction(command.title, &view);
            connect(action, &QAction::triggered, this, command.command);
            view.addAction(action);
            _actions.append(action);
        }
    }
}

void PlaylistEntryCommands::entryClearTimes()
{
    const QList<PlaylistEntryPtr> rows = _host.playlist().filteredItems();
    for (qsizetype row : _table.selectedRows()) {
        rows[row]->clearCurrentTimes();
        _display.redrawTimeSlider();
        _host.playlist().markChanged();
    }
    _table.refreshTableKeepingSelection();
}

void PlaylistEntryCommands::entryClearZeros()
{
    const QList<PlaylistEntryPtr> rows = _host.playlist().filteredItems();
    for (qsizetype row : _table.selectedRows()) {
        rows[row]->clearZeros();
        _host.playlist().markChanged();
    }
    if (_host.playlist().currentEntry()) {
        _display.rebuildTimeSliderMarkers();
        _display.redrawTimeSlider();
    }
}

void PlaylistEntryCommands::entryClearPlayed()
{
    const QList<PlaylistEntryPtr> rows = _host.playlist().filteredItems();
    for (qsizetype row : _table.selectedRows())
        rows[row]->undoRecentPlay();
    _table.refreshTableKeepingSelection();
}

void PlaylistEntryCommands::entryClearAll()
{
    entryClearTimes();
    entryClearZeros();
    entryClearPlayed();
}

void PlaylistEntryCommands::copyContextItems()
{
    const QList<PlaylistEntryPtr> rows = _host.playlist().filteredItems();
    QStringList lines;
    for (qsizetype row : _table.selectedRows())
        lines.append(rows[row]->title());
    QClipboard *clipboard = QGuiApplication::clipboard();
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
    FileChoice choice;
    choice.mode = FileChoice::Mode::OpenFile;
    choice.objectName = QStringLiteral("entryMovedDialog");
    choice.title = tr("Where Is the File Now?");
    if (const PlaylistEntryPtr current = _host.playlist().currentEntry()) {
        const QFileInfo old(current->url().toLocalFile());
        if (old.dir().exists())
            choice.folder = old.dir().absolutePath();
    }
    QPointer<PlaylistEntryCommands> self(this);
    _prompter->chooseFiles(choice, [self](const QStringList &chosen) {
        if (self && !chosen.isEmpty())
            self->entryMovedTo(QUrl::fromLocalFile(chosen.constFirst()));
    });
}

std::pair<QString, QString> PlaylistEntryCommands::splitCommonSuffix(const QString &a, const QString &b)
{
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

void PlaylistEntryCommands::entryMovedTo(const QUrl &newUrl)
{
    Playlist &list = _host.playlist();
    const PlaylistEntryPtr current = list.currentEntry();
    if (!current)
        return;
    const QString oldPath = current->url().toLocalFile();
    current->setUrl(newUrl);
    const QString newPath = current->url().toLocalFile();
    list.markChanged();
    _table.refreshTable();
    _table.selectRowAndEntry(std::max<qsizetype>(_table.rowOf(*current), 0));

    const auto [oldPrefix, newPrefix] = splitCommonSuffix(oldPath, newPath);
    if (oldPrefix == newPrefix)
        return;
    // Entries inside the old folder, compared as whole folder names: with the prefix "/A",
    // "/AB/x.mp3" did not lie beside the moved file.
    const QString oldFolder = oldPrefix + QLatin1Char('/');
    QList<PlaylistEntryPtr> candidates;
    for (const PlaylistEntryPtr &entry : list.items()) {
        if (entry->url() != current->url() && entry->url().toLocalFile().startsWith(oldFolder))
            candidates.append(entry);
    }
    if (candidates.isEmpty())
        return;
    const QString message = candidates.size() == 1
        ? QStringLiteral("Move other entry?")
        : QStringLiteral("Move all ") + QString::number(candidates.size()) + QStringLiteral(" other entries?");
    if (!_prompter->confirm(message, QString(), QStringLiteral("OK")))
        return;
    for (const PlaylistEntryPtr &entry : std::as_const(candidates))
        entry->setUrl(QUrl::fromLocalFile(newPrefix + entry->url().toLocalFile().mid(oldPrefix.size())));
    _table.refreshTable();
}

} // namespace listra
