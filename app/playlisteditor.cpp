#include "app/playlisteditor.h"

#include "app/dialogfolders.h"
#include "app/fileadder.h"
#include "app/listeningcoordinator.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/prompter.h"
#include "app/sessioncontroller.h"
#include "media/audioformats.h"
#include "model/playlist.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace listra {

PlaylistEditor::PlaylistEditor(SessionController &session, ListeningCoordinator &listening, QObject *parent)
    : QObject(parent), _session(session), _listening(listening)
{
}

PlaylistEditor::~PlaylistEditor() = default;

// Adding and removing --------------------------------------------------------------------------

void PlaylistEditor::openPressed()
{
    chooseFilesToAdd(false);
}

void PlaylistEditor::addFolderPressed()
{
    chooseFilesToAdd(true);
}

void PlaylistEditor::chooseFilesToAdd(bool folders)
{
    FileChoice choice;
    choice.mode = folders ? FileChoice::Mode::Folder : FileChoice::Mode::OpenFiles;
    choice.objectName = QStringLiteral("addFilesDialog");
    choice.title = folders ? tr("Add Folder") : tr("Add Files");
    choice.folder = DialogFolders::forAdding();
    if (!folders) {
        QStringList patterns;
        for (const QString &extension : media::audioFileExtensions())
            patterns.append(QStringLiteral("*.") + extension);
        choice.nameFilters = {tr("Audio files (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")};
    }
    _prompter->chooseFiles(choice, [this](const QStringList &chosen) {
        if (chosen.isEmpty())
            return;
        DialogFolders::rememberAdded(chosen);
        QList<QUrl> urls;
        for (const QString &path : chosen)
            urls.append(QUrl::fromLocalFile(path));
        addAndSelectFirst(urls);
    });
}

void PlaylistEditor::addAndSelectFirst(const QList<QUrl> &urls)
{
    addURLsThen(urls, nullptr, [this, urls](const std::optional<QUrl> &firstPlaced) {
        // Nothing placed (every file refused): the current entry stays as it was.
        if (firstPlaced) {
            const QList<PlaylistEntryPtr> &rows = playlist().filteredItems();
            for (qsizetype row = 0; row < rows.size(); ++row) {
                if (rows[row]->url() == *firstPlaced) {
                    _listening.selectRow(row);
                    break;
                }
            }
        }
        tellRefused(urls);
    });
}

void PlaylistEditor::addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before, std::function<void()> then)
{
    addURLsThen(urls, before, [then = std::move(then)](const std::optional<QUrl> &) {
        if (then)
            then();
    });
}

void PlaylistEditor::addURLsThen(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                                 std::function<void(const std::optional<QUrl> &firstPlaced)> then)
{
    auto *adder = new FileAdder(urls, this);
    // The entry to insert before is held by URL: the adds may move it.
    const std::optional<QUrl> beforeUrl = before ? std::optional<QUrl>(before->url()) : std::nullopt;
    const PlaylistPtr list = _session.playlistPtr();
    auto firstPlaced = std::make_shared<std::optional<QUrl>>();
    connect(adder, &FileAdder::entryReady, this,
            [this, list, beforeUrl, firstPlaced](const QUrl &url, const PlaylistEntryPtr &entry) {
                if (list != _session.playlistPtr())
                    return; // another session was opened meanwhile
                const PlaylistEntry *beforeEntry = nullptr;
                if (beforeUrl) {
                    const qsizetype at = list->indexOfUrl(*beforeUrl);
                    if (at >= 0)
                        beforeEntry = list->items()[at].get();
                }
                _table->addEntry(url, entry, beforeEntry);
                if (!*firstPlaced && list->indexOfUrl(url) >= 0)
                    *firstPlaced = url;
            });
    connect(adder, &FileAdder::finished, this,
            [this, adder, list, firstPlaced, then = std::move(then)](bool cancelled) {
                adder->deleteLater();
                if (list != _session.playlistPtr())
                    return;
                if (!cancelled && then)
                    then(*firstPlaced);
            });
    _prompter->showProgress(*adder);
    adder->start();
}

// Files chosen one by one that did not join the list are named; what a folder holds that is not
// audio (covers, documents) is passed over in silence.
void PlaylistEditor::tellRefused(const QList<QUrl> &urls)
{
    QStringList refused;
    QString reason;
    for (const QUrl &url : urls) {
        const QFileInfo file(url.toLocalFile());
        if (file.isDir() || playlist().indexOfUrl(url) >= 0)
            continue;
        if (refused.isEmpty()) {
            if (!file.exists())
                reason = tr("there is no such file");
            else if (!file.isReadable())
                reason = tr("it cannot be read");
            else
                reason = tr("it is not audio that Listra can play");
        }
        refused.append(file.fileName());
    }
    if (refused.isEmpty())
        return;
    QString message = tr("“%1” was not added: %2.").arg(refused.constFirst(), reason);
    if (refused.size() == 2)
        message += QLatin1Char(' ') + tr("One more file was not added either.");
    else if (refused.size() > 2)
        message += QLatin1Char(' ') + tr("%1 more files were not added either.").arg(refused.size() - 1);
    _prompter->showStatus(message);
}

bool PlaylistEditor::canRemoveItems() const
{
    return !_table->selectedRows().isEmpty();
}

void PlaylistEditor::removeItems()
{
    // The entries are the ones selected when the command was given: while the question is open
    // the selection may move (a file that ends selects the next row).
    const PlaylistPtr list = _session.playlistPtr();
    const QList<PlaylistEntryPtr> filtered = list->filteredItems();
    const QList<qsizetype> rows = _table->selectedRows();
    if (rows.isEmpty())
        return;
    QList<PlaylistEntryPtr> doomed;
    for (qsizetype row : rows)
        doomed.append(filtered[row]);
    const qsizetype nextRow = *std::max_element(rows.cbegin(), rows.cend()) + 1;
    const PlaylistEntryPtr following = nextRow < filtered.size() ? filtered[nextRow] : nullptr;
    if (!_prompter->confirm(tr("Remove items completely"), tr("Cannot be undone"), tr("OK")))
        return;
    if (list != _session.playlistPtr())
        return; // another session was opened meanwhile

    QList<PlaylistEntryPtr> kept;
    for (const PlaylistEntryPtr &entry : list->items()) {
        const bool gone = std::any_of(doomed.cbegin(), doomed.cend(),
                                      [&entry](const PlaylistEntryPtr &d) { return d->url() == entry->url(); });
        if (!gone)
            kept.append(entry);
    }
    list->setItems(std::move(kept));
    list->markChanged();
    if (following && list->indexOfUrl(following->url()) >= 0)
        _table->refreshTableSelecting({following});
    else
        _table->refreshTable();
}

// TableHost ------------------------------------------------------------------------------------

Playlist &PlaylistEditor::playlist()
{
    return _session.playlist();
}

void PlaylistEditor::selectEntry(qsizetype row)
{
    _listening.selectEntry(row);
}

} // namespace listra
