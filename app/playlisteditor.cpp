/*
 * Adds files and folders to the open session's list and removes entries from it. The menu
 * commands, the drops and the table's own adds meet in addURLsThen, which runs a FileAdder, places
 * each entry through the table as it becomes ready, then tells the status bar and calls a
 * continuation. An add or the question before a removal can outlast the session it began in, so
 * the list is held from the start and compared with the session's before it is changed. The
 * prompter, table and record editor are used without a null test, so they must be set before any
 * command runs.
 */
#include "app/playlisteditor.h"

#include "app/dialogfolders.h"
#include "app/fileadder.h"
#include "app/listeningcoordinator.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/prompter.h"
#include "app/recordeditor.h"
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
        // The patterns form one filter: extensions a and b give "*.a *.b". With the second filter
        // the user can pick other files too, and those refused are reported after the add.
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
    addURLsThen(urls, nullptr, [this](const AddOutcome &outcome) {
        // Nothing placed (every file refused): the current entry stays as it was.
        if (outcome.firstPlaced) {
            // The row is looked for among the filtered items, so a file the filter hides is not
            // found and the selection stays as it was.
            const QList<PlaylistEntryPtr> &rows = playlist().filteredItems();
            for (qsizetype row = 0; row < rows.size(); ++row) {
                if (rows[row]->url() == *outcome.firstPlaced) {
                    _listening.selectRow(row);
                    break;
                }
            }
        }
    });
}

void PlaylistEditor::addDropped(const DroppedFiles &dropped)
{
    if (!dropped.session) {
        addAndSelectFirst(dropped.files);
        return;
    }
    const QUrl session = *dropped.session;
    if (dropped.files.isEmpty()) {
        _session.openSessionFile(session);
        return;
    }
    // The session file is opened from the continuation, so the files have joined the open session
    // first. A cancelled add does not call it, and the session file is then not opened.
    addURLs(dropped.files, nullptr, [this, session](const std::optional<QUrl> &) { _session.openSessionFile(session); });
}

void PlaylistEditor::addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                             std::function<void(const std::optional<QUrl> &firstPlaced)> then)
{
    // The caller's function may be empty, but the wrapper never is, so the test for it has to be
    // made in here.
    addURLsThen(urls, before, [then = std::move(then)](const AddOutcome &outcome) {
        if (then)
            then(outcome.firstPlaced);
    });
}

void PlaylistEditor::addURLsThen(const QList<QUrl> &urls, const PlaylistEntryPtr &before,
                                 std::function<void(const AddOutcome &outcome)> then)
{
    auto *adder = new FileAdder(urls, this);
    // The entry to insert before is held by URL: the adds may move it.
    const std::optional<QUrl> beforeUrl = before ? std::optional<QUrl>(before->url()) : std::nullopt;
    // Holding the list keeps it alive during the add, so comparing pointers later tells reliably
    // whether the session still has the same one.
    const PlaylistPtr list = _session.playlistPtr();
    // Shared by the three handlers below, which outlast this call: two fill it in, the last one
    // reads it.
    auto outcome = std::make_shared<AddOutcome>();
    connect(adder, &FileAdder::entryReady, this,
            [this, list, beforeUrl, outcome](const QUrl &url, const PlaylistEntryPtr &entry) {
                if (list != _session.playlistPtr())
                    return; // another session was opened meanwhile
                const PlaylistEntry *beforeEntry = nullptr;
                if (beforeUrl) {
                    // Looked up again for each entry. With x at row 2, adding a there moves x to
                    // row 3, and the lookup for b finds 3, so b lands between a and x. Once x has
                    // left the list, the pointer stays null.
                    const qsizetype at = list->indexOfUrl(*beforeUrl);
                    if (at >= 0)
                        beforeEntry = list->items()[at].get();
                }
                // The growth of the list tells whether a row was really added.
                const qsizetype held = list->items().size();
                _table->addEntry(url, entry, beforeEntry);
                if (list->items().size() > held)
                    ++outcome->added;
                // Being in the list is enough here, even without growth, so a file that was there
                // already can be the one selected afterwards.
                if (!outcome->firstPlaced && list->indexOfUrl(url) >= 0)
                    outcome->firstPlaced = url;
            });
    connect(adder, &FileAdder::passedOver, this, [this, outcome](const QUrl &url, const QString &reason) {
        outcome->passedOver.append({url, reason});
        _listening.logger().log(tr("Not added: %1: %2").arg(url.toLocalFile(), reason));
    });
    connect(adder, &FileAdder::finished, this,
            [this, adder, urls, list, outcome, then = std::move(then)](bool cancelled) {
                // Deleted later because the adder is still sending this very signal.
                adder->deleteLater();
                // After a cancel nothing is reported and the continuation is not called; entries
                // placed until then are not taken out here.
                if (list != _session.playlistPtr() || cancelled)
                    return;
                tellOutcome(urls, *outcome);
                if (then)
                    then(*outcome);
            });
    // The progress display is attached before the start, so it is there for whatever the adder
    // sends first.
    _prompter->showProgress(*adder);
    adder->start();
}

// Files chosen one by one that did not join the list are named with the reason. A folder's add
// says how many files it added and how many it passed over that look like audio.
void PlaylistEditor::tellOutcome(const QList<QUrl> &urls, const AddOutcome &outcome)
{
    // One folder among the URLs is enough for the folder's wording, even when single files were
    // chosen with it.
    const bool folders = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return QFileInfo(url.toLocalFile()).isDir(); });
    const auto [firstUrl, firstReason] = outcome.passedOver.isEmpty() ? std::pair<QUrl, QString>() : outcome.passedOver.constFirst();
    const QString firstName = firstUrl.fileName();
    const qsizetype refused = outcome.passedOver.size();
    if (!folders) {
        if (refused == 0)
            return;
        // Both texts go in with one call, which replaces the placeholders in a single pass: a "%2"
        // inside a file name stays as it is.
        QString message = tr("“%1” was not added: %2.").arg(firstName, firstReason);
        // The first refused file is named already, so the rest is one less: three refused give "2
        // more files".
        if (refused == 2)
            message += QLatin1Char(' ') + tr("One more file was not added either.");
        else if (refused > 2)
            message += QLatin1Char(' ') + tr("%1 more files were not added either.").arg(refused - 1);
        _prompter->showStatus(message);
        return;
    }
    QString message = outcome.added == 0 ? tr("No files added")
                                         : outcome.added == 1 ? tr("1 file added") : tr("%1 files added").arg(outcome.added);
    // Five files added and two refused read "5 files added; 2 were not audio…", with only the
    // first refused one named.
    if (refused == 1)
        message += tr("; 1 was not audio Listra can play (“%1”: %2)").arg(firstName, firstReason);
    else if (refused > 1)
        message += tr("; %1 were not audio Listra can play (first: “%2”: %3)").arg(refused).arg(firstName, firstReason);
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
    // The selected rows count within the filtered list, so both are taken together, before the
    // question can let either change.
    const QList<PlaylistEntryPtr> filtered = list->filteredItems();
    const QList<qsizetype> rows = _table->selectedRows();
    if (rows.isEmpty())
        return;
    QList<PlaylistEntryPtr> doomed;
    for (qsizetype row : rows)
        doomed.append(filtered[row]);
    // The row after the last selected one, not the first gap: with rows 1 and 4 of six selected,
    // it is row 5. When the last row is among them, there is no following entry and nothing is
    // selected below.
    const qsizetype nextRow = *std::max_element(rows.cbegin(), rows.cend()) + 1;
    const PlaylistEntryPtr following = nextRow < filtered.size() ? filtered[nextRow] : nullptr;
    const QString question = doomed.size() == 1
        ? tr("Remove “%1” from this session?").arg(doomed.constFirst()->title())
        : tr("Remove %1 entries from this session?").arg(doomed.size());
    if (!_prompter->confirm(question, doomed.size() == 1 ? tr("The file stays on disk.") : tr("The files stay on disk."),
                            tr("Remove")))
        return;
    if (list != _session.playlistPtr())
        return; // another session was opened meanwhile
    // A removed current entry is unloaded by the listening; the entry after the removed ones
    // becomes current, as a click on it would make it.
    _edits->removeEntries(doomed);
    // The following entry may have left the list while the question was open, so it is looked for
    // again.
    if (following && list->items().contains(following))
        _table->refreshTableSelecting({following});
}

// TableHost ------------------------------------------------------------------------------------

Playlist &PlaylistEditor::playlist()
{
    // Asked of the session at each call, so the table works on the list of the session open now.
    return _session.playlist();
}

void PlaylistEditor::selectEntry(qsizetype row)
{
    _listening.selectEntry(row);
}

} // namespace listra
