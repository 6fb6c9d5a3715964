// Session handling of the main controller: saving, opening, new, close, the start-up restore,
// the state file, adding and removing files, and quitting.

#include "app/mainviewcontroller.h"

#include "app/addprogressdialog.h"
#include "app/fileadder.h"
#include <QLabel>
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/playlisttableview.h"
#include "controls/transportviewcontroller.h"
#include "model/appstate.h"
#include "model/preferences.h"
#include "views/timeslider.h"
#include "playback/scrubber.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

namespace listra {

namespace {

// Save As stores the session's URL under this key, or removes the key when there is no URL; Close
// removes it together with the bookmark key.
const QString lastSessionURLKey = QStringLiteral("lastSessionURL");
const QString lastSessionBookmarkKey = QStringLiteral("lastSessionBookmark");

// The Save and Open dialogs start in the folder that holds the state file, whatever folder the
// current session lies in.
QString sessionFolder()
{
    return QFileInfo(stateFileLocation()).absolutePath();
}

} // namespace

// A failure goes to the status bar at most and is not returned, so callers carry on either way.
// Code that changes _sessionURL has to do so before calling this, or the state file names the old
// session.
void MainViewController::saveState()
{
    const AppState state(_player.time(), _sessionURL, *_playlist);
    const Status saved = saveAppState(state);
    if (!saved && _statusBar)
        _statusBar->showMessage(tr("The listening position could not be saved: %1").arg(saved.errorMessage()));
}

// Saves the playlist to the URL and returns whether that worked. The error text stays in
// _lastSaveError for the question asked at quitting. A quiet failure goes to the status bar, or
// through reportError when there is no status bar.
bool MainViewController::writeSession(const QUrl &url, bool quietly)
{
    // This write covers what a pending delayed write would have saved.
    if (_sessionWrite)
        _sessionWrite->stop();
    const QString path = url.toLocalFile();
    const Status saved = _playlist->save(path);
    if (saved)
        return true;
    _lastSaveError = saved.errorMessage();
    const QString message = tr("The session “%1” could not be saved: %2").arg(path, saved.errorMessage());
    if (quietly && _statusBar)
        _statusBar->showMessage(message);
    else
        reportError(message);
    return false;
}

// Puts off a write of the named session until two seconds pass without another call. Calls at 0 s
// and 1.5 s give a single write at 3.5 s, because starting a running timer begins its interval
// again.
void MainViewController::scheduleSessionWrite()
{
    if (!_sessionURL)
        return;
    if (!_sessionWrite) {
        _sessionWrite = new QTimer(this);
        _sessionWrite->setSingleShot(true);
        // Stepping through rows finishes many listenings; one write follows them.
        _sessionWrite->setInterval(2000);
        // The URL is checked again because clearSession can reset it while the timer is running.
        connect(_sessionWrite, &QTimer::timeout, this, [this] {
            if (!_sessionURL)
                return;
            // The player holds the running position, so it is copied into the playlist just before
            // the write.
            _playlist->currentTime = _player.time();
            writeSession(*_sessionURL, true);
        });
    }
    _sessionWrite->start();
}

void MainViewController::saveSessionThen(std::function<void()> continuation)
{
    saveSessionThen(std::move(continuation), {});
}

// Runs the continuation once the session is dealt with: at once for an empty playlist, where only
// the state file is written, after the write for a named session, and from the Save dialog for an
// unnamed one. In that last case this returns before the continuation has run, so callers must put
// what depends on the save inside it.
void MainViewController::saveSessionThen(std::function<void()> continuation, std::function<void()> failed)
{
    if (_playlist->items().isEmpty()) {
        saveState();
        continuation();
        return;
    }
    if (!_sessionURL) {
        saveSessionAsThen(std::move(continuation), std::move(failed));
        return;
    }
    saveState();
    _playlist->currentTime = _player.time();
    // A session that could not be written is not thrown away by what was to follow.
    if (writeSession(*_sessionURL))
        continuation();
    else if (failed)
        failed();
}

void MainViewController::saveSessionAsThen(std::function<void()> continuation)
{
    saveSessionAsThen(std::move(continuation), {});
}

// Only opens the dialog and returns; the write, the state file and the two callbacks all follow
// from its finished signal. An empty failed callback is allowed, a continuation is required.
void MainViewController::saveSessionAsThen(std::function<void()> continuation, std::function<void()> failed)
{
    const QString folder = sessionFolder();
    auto *dialog = new QFileDialog(QWidget::window(), tr("Save Session"), folder,
                                   tr("Listra sessions (*.listra)"));
    dialog->setObjectName(QStringLiteral("saveSessionDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("listra"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, _confirmationAnswer.has_value());
    dialog->selectFile(QStringLiteral("Session.listra"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::finished, this,
            [this, dialog, continuation = std::move(continuation), failed = std::move(failed)](int result) {
                bool written = true;
                if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
                    const QUrl url = QUrl::fromLocalFile(dialog->selectedFiles().constFirst());
                    // Set before the write, so that the title and the state file name the chosen
                    // file. It stays set when the write fails.
                    _sessionURL = url;
                    updateWindowTitle();
                    _playlist->currentTime = _player.time();
                    written = writeSession(url);
                    if (written)
                        emit sessionFileUsed(url.toLocalFile());
                }
                saveState();
                // After a failed write the playlist stays dirty and the continuation does not run,
                // so nothing that would discard the session follows.
                if (!written) {
                    if (failed)
                        failed();
                    return;
                }
                _playlist->dirty = false;
                continuation();
            });
    dialog->open();
}

// Does nothing for an unnamed session, so this never brings up the Save dialog. A failed write is
// reported by writeSession and otherwise has no effect here.
void MainViewController::saveSessionIfNamed()
{
    if (!_sessionURL)
        return;
    _playlist->currentTime = _player.time();
    writeSession(*_sessionURL);
}

// Replaces the playlist object and drops the rows cached for the old one. The pointer must not be
// null. Adds still running compare their playlist with _playlist, so every replacement here also
// cuts them off.
void MainViewController::setPlaylist(PlaylistPtr playlist)
{
    _playlist = std::move(playlist);
    Preferences::shared().setSessionDirectoryPrefix(_playlist->_directoryPrefix);
    _rowCache = {};
}

void MainViewController::clearSession()
{
    _sessionURL.reset();
    updateWindowTitle();
    _playlist->setItems({});
    _playlist->currentEntry.reset();
    _playlist->dirty = true;
    if (QItemSelectionModel *selection = _tableView->selectionModel())
        selection->clearSelection();
    selectEntry(-1);
    // The entry of the closed session must not go on sounding and recording.
    if (_player.entry()) {
        _player.loadEntry(nullptr);
        _scrubber.reset();
        _timeSlider->setEntry(nullptr);
        refreshWaveform();
    }
    // A fresh object, so that adds still running for the old session are dropped.
    setPlaylist(std::make_shared<Playlist>(std::move(*_playlist)));
    refreshTable();
    // The emptied session has nothing to save, so prepareToQuit can take its short way. This comes
    // after the steps above, the first of which sets the flag.
    _playlist->dirty = false;
    emit sessionChanged();
}

void MainViewController::loadSession(const QUrl &url)
{
    loadSession(url, LoadFailure::Dialog);
}

// Returns whether the file could be read. On failure an empty playlist takes the place of the old
// one and _sessionURL is left as it was; openSessionFile has already reset it by then.
bool MainViewController::loadSession(const QUrl &url, LoadFailure report)
{
    // Read before anything changes, because the saveState at the end overwrites the file.
    const std::optional<AppState> state = readAppState();
    selectEntry(-1);
    Result<PlaylistPtr> loaded = Playlist::load(url.toLocalFile());
    if (!loaded) {
        setPlaylist(std::make_shared<Playlist>());
        refreshTable();
        const QString message =
            tr("The session “%1” could not be opened: %2").arg(url.toLocalFile(), loaded.errorMessage());
        if (report == LoadFailure::StatusBar && _statusBar)
            _statusBar->showMessage(message);
        else
            reportError(message);
        emit sessionChanged();
        return false;
    }
    setPlaylist(std::move(loaded).value());

    // The state file may be newer than the session file, so its row and time win when it names
    // this same session. If the session was saved at 40 s and the state file says 95 s, playback
    // is set to 95 s; with a state file for another session it is set to 40 s.
    if (state && state->playlistURL == std::optional<QUrl>(url) && state->currentEntryIndex) {
        const qsizetype row = qsizetype(*state->currentEntryIndex);
        // The table has to show the new playlist before one of its rows can be selected.
        _table->refreshTable();
        _table->selectRowAlone(row);
        selectEntry(row);
        _playlist->currentTime = state->currentTime;
        if (const PlaylistEntryPtr &current = _playlist->currentEntry) {
            if (state->currentTimeRangeSet) {
                current->currentTimeRangeSet = state->currentTimeRangeSet;
                if (state->zeros)
                    current->_zeros = *state->zeros;
            }
        }
    }
    // A missing index means row 0. A negative one also selects row 0, but then sessionFileUsed is
    // not emitted.
    const qint64 k = _playlist->_currentItem.value_or(0);
    const qsizetype row = k < 0 ? 0 : qsizetype(k);
    // Copied before the selection below and given to the player after it, so that selecting an
    // entry cannot change the position that is restored.
    const double t = _playlist->currentTime;
    refreshTable();
    _table->selectRowAlone(row);
    selectEntry(row);
    _player.setTime(t);
    _sessionURL = url;
    updateWindowTitle();
    if (k >= 0)
        emit sessionFileUsed(url.toLocalFile());
    // The state file names the session from now on, not only after the next change.
    saveState();
    emit sessionChanged();
    return true;
}

// The controls are configured even when there is no state to restore. A session that fails to load
// is reported in the status bar, without a dialog at start-up, and ends the restore.
void MainViewController::restoreLastSession()
{
    _transport->configureControls();
    // This copy outlives the load: loadSession writes the state file itself, so the row and time
    // used afterwards must come from here.
    const std::optional<AppState> state = readAppState();
    if (!state)
        return;
    if (state->playlistURL) {
        if (!loadSession(*state->playlistURL, LoadFailure::StatusBar))
            return;
        if (state->currentEntryIndex) {
            _table->selectRowAlone(qsizetype(*state->currentEntryIndex));
            selectEntry(qsizetype(*state->currentEntryIndex));
        }
        _player.setTime(state->currentTime);
        saveState();
    }
}

// The current session is saved first, and it is cleared only in the continuation, so a failed save
// leaves it open. Clearing before loading means that a failed load leaves an unnamed, empty
// session.
void MainViewController::openSessionFile(const QUrl &url)
{
    saveSessionThen([this, url] {
        clearSession();
        loadSession(url);
    });
}

// Menu actions ---------------------------------------------------------------------------------

void MainViewController::openSession()
{
    auto *dialog = new QFileDialog(QWidget::window(), tr("Open Session"), sessionFolder());
    dialog->setObjectName(QStringLiteral("openSessionDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Listra sessions (*.listra)"), tr("All files (*)")});
    dialog->setOption(QFileDialog::DontUseNativeDialog, _confirmationAnswer.has_value());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return;
        openSessionFile(QUrl::fromLocalFile(dialog->selectedFiles().constFirst()));
    });
    dialog->open();
}

// The settings are written in the continuation, because the chosen URL is known only after the
// dialog has finished.
void MainViewController::saveAsSession()
{
    saveSessionAsThen([this] {
        QSettings settings;
        if (_sessionURL)
            settings.setValue(lastSessionURLKey, *_sessionURL);
        else
            settings.remove(lastSessionURLKey);
    });
}

void MainViewController::newSessionAction()
{
    saveSessionThen([this] { clearSession(); });
}

void MainViewController::fileCloseAction()
{
    saveSessionThen([this] { clearSession(); });
    QSettings settings;
    settings.remove(lastSessionURLKey);
    settings.remove(lastSessionBookmarkKey);
}

void MainViewController::openPressed()
{
    chooseFilesToAdd(QFileDialog::ExistingFiles, tr("Add Files"));
}

void MainViewController::addFolderPressed()
{
    chooseFilesToAdd(QFileDialog::Directory, tr("Add Folder"));
}

// The mode is a QFileDialog::FileMode passed as an int: ExistingFiles allows several files,
// Directory picks a folder and hides the files.
void MainViewController::chooseFilesToAdd(int mode, const QString &title)
{
    auto *dialog = new QFileDialog(QWidget::window(), title);
    dialog->setObjectName(QStringLiteral("addFilesDialog"));
    dialog->setFileMode(QFileDialog::FileMode(mode));
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::DontUseNativeDialog, _confirmationAnswer.has_value());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted)
            return;
        QList<QUrl> urls;
        for (const QString &path : dialog->selectedFiles())
            urls.append(QUrl::fromLocalFile(path));
        addAndSelectFirst(urls);
    });
    dialog->open();
}

void MainViewController::addAndSelectFirst(const QList<QUrl> &urls)
{
    // Counted before the add starts, since the callback runs when the playlist has already grown.
    // With 12 entries, n is 12, the index just after the last old entry.
    const qsizetype n = _playlist->items().size();
    addURLs(urls, nullptr, [this, n] {
        _table->selectRowAlone(n);
        selectEntry(n);
    });
}

// Returns while the adder may still be working. Entries go into the playlist one by one as they
// become ready; the table is reloaded and the callback run at the end.
void MainViewController::addURLs(const QList<QUrl> &urls, const PlaylistEntryPtr &before, std::function<void()> then)
{
    auto *adder = new FileAdder(urls, this);
    // The entry to insert before is held by URL: the adds may move it.
    const std::optional<QUrl> beforeUrl = before ? std::optional<QUrl>(before->url()) : std::nullopt;
    // Holding the old playlist keeps its address from being used again, so the pointer comparisons
    // below reliably tell whether it was replaced.
    const PlaylistPtr playlist = _playlist;
    connect(adder, &FileAdder::entryReady, this, [this, playlist, beforeUrl](const QUrl &url, const PlaylistEntryPtr &entry) {
        if (playlist != _playlist)
            return; // another session was opened meanwhile
        const PlaylistEntry *beforeEntry = nullptr;
        // Looked up anew for each entry, because earlier adds shift the indexes. If the entry has
        // gone meanwhile, a null pointer is passed.
        if (beforeUrl) {
            const qsizetype at = _playlist->indexOfUrl(*beforeUrl);
            if (at >= 0)
                beforeEntry = _playlist->items()[at].get();
        }
        _playlist->addEntry(url, entry, beforeEntry);
    });
    connect(adder, &FileAdder::finished, this, [this, adder, playlist, then = std::move(then)](bool cancelled) {
        // Deletion is deferred because this runs inside the adder's own signal.
        adder->deleteLater();
        if (playlist != _playlist)
            return;
        _table->model().reloadAll();
        emit sessionChanged();
        // A cancelled add keeps the entries already inserted but skips the callback, which might
        // select a row that was never added.
        if (!cancelled && then)
            then();
    });
    // Created before the start, so that it exists when the adder sends its first signals.
    new AddProgressDialog(*adder, QWidget::window());
    adder->start();
}

// Removes the selected entries after a confirmation and selects the one that followed them. Table
// rows count in the filtered list, so they are turned into entries before the full list is
// filtered.
void MainViewController::removeItems()
{
    if (!confirm(tr("Remove items completely"), tr("Cannot be undone"), tr("OK")))
        return;
    const qsizetype fallback = rowOfCurrentEntry();
    const QList<PlaylistEntryPtr> filtered = _playlist->filteredItems();
    const QList<qsizetype> rows = _table->selectedRows();
    QList<PlaylistEntryPtr> doomed;
    qsizetype largest = -1;
    for (qsizetype row : rows) {
        largest = std::max(largest, row);
        if (row >= 0 && row < filtered.size())
            doomed.append(filtered[row]);
    }
    // With rows 2, 3 and 5 selected the next row is 6. If the list ends before it, there is no
    // following entry and the table is only refreshed. With no selection the current row is used
    // and nothing is removed.
    const qsizetype nextRow = rows.isEmpty() ? fallback : largest + 1;
    const PlaylistEntryPtr following = nextRow >= 0 && nextRow < filtered.size() ? filtered[nextRow] : nullptr;

    QList<PlaylistEntryPtr> kept;
    for (const PlaylistEntryPtr &entry : _playlist->items()) {
        // Entries are matched by URL, so others with the same URL as a selected one go too.
        const bool gone = std::any_of(doomed.cbegin(), doomed.cend(),
                                      [&entry](const PlaylistEntryPtr &d) { return d->url() == entry->url(); });
        if (!gone)
            kept.append(entry);
    }
    _playlist->setItems(std::move(kept));
    _playlist->dirty = true;
    if (following)
        _table->refreshTableSelecting({following});
    else
        refreshTable();
    emit sessionChanged();
}

// Quitting -------------------------------------------------------------------------------------

void MainViewController::prepareToQuit(std::function<void()> quit, std::function<void()> stay)
{
    if (!_playlist->dirty) {
        // Nothing to save in the session, but the listening since the last state write would
        // be lost: the state file carries it to the next start.
        _player.pause();
        // Written after the pause, so that the saved time is the final one.
        saveState();
        quit();
        return;
    }
    _player.pause();
    if (const PlaylistEntryPtr current = _playlist->currentEntry) {
        // The entry is logged and its listening finished before the save, so that the session is
        // written after both.
        _logger.logEntry(*current);
        current->finishListening();
    }
    forgetPreviousEntry();
    saveSessionThen(
        [this, quit] {
            // A second request to quit then finds nothing to save.
            _playlist->dirty = false;
            quit();
        },
        [this, quit, stay] { askHowToQuitAfterFailedSave(quit, stay); });
}

// Asked after each failed save while quitting. A failed Save As leads back here, so the user can
// try another place, quit without saving or stay.
void MainViewController::askHowToQuitAfterFailedSave(std::function<void()> quit, std::function<void()> stay)
{
    const QString path = _sessionURL ? _sessionURL->toLocalFile() : tr("the session");
    QMessageBox box(QMessageBox::Warning, tr("Listra"),
                    tr("The session “%1” could not be saved.").arg(path), QMessageBox::NoButton,
                    QWidget::window());
    box.setInformativeText(_lastSaveError);
    QPushButton *saveAs = box.addButton(tr("Save As…"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(tr("Quit Without Saving"), QMessageBox::DestructiveRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(saveAs);
    // Closing the box without choosing a button counts as Cancel.
    QuitChoice choice = QuitChoice::Cancel;
    // A choice set beforehand is taken without showing the box.
    if (_quitChoice) {
        choice = *_quitChoice;
    } else {
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        if (box.clickedButton() == saveAs)
            choice = QuitChoice::SaveAs;
        else if (box.clickedButton() == discard)
            choice = QuitChoice::Discard;
    }
    switch (choice) {
    case QuitChoice::SaveAs:
        saveSessionAsThen(
            [this, quit] {
                _playlist->dirty = false;
                quit();
            },
            [this, quit, stay] { askHowToQuitAfterFailedSave(quit, stay); });
        break;
    case QuitChoice::Discard:
        quit();
        break;
    case QuitChoice::Cancel:
        if (stay)
            stay();
        break;
    }
}

} // namespace listra
