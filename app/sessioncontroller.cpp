#include "app/sessioncontroller.h"

#include "app/dialogfolders.h"
#include "app/listeningcontrol.h"
#include "app/prompter.h"
#include "model/applocations.h"
#include "model/appstate.h"
#include "model/preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace listra {

namespace {

const QString lastSessionURLKey = QStringLiteral("lastSessionURL");
const QString lastSessionBookmarkKey = QStringLiteral("lastSessionBookmark");

} // namespace

SessionController::SessionController(QObject *parent) : QObject(parent)
{
    // The folder texts follow this controller's session, which has no prefix of its own yet.
    Preferences::shared().setSessionDirectoryPrefix(std::nullopt);
}

SessionController::~SessionController() = default;

void SessionController::saveState()
{
    const AppState state(_listening->position(), _sessionURL, *_playlist);
    const Status saved = saveAppState(state);
    if (!saved)
        _prompter->showStatus(tr("The listening position could not be saved in “%1”: %2.")
                                  .arg(stateFilePath(), saved.errorMessage()));
}

// Writing the session file ---------------------------------------------------------------------

bool SessionController::writeSession(const QUrl &url, Report report)
{
    if (_sessionWrite)
        _sessionWrite->stop();
    const QString path = url.toLocalFile();
    const Status saved = _playlist->save(path);
    if (saved) {
        if (_sessionURL == url)
            rememberSessionFile();
        _failuresTold.remove(path);
        return true;
    }
    _lastSaveError = saved.errorMessage();
    const QString message = tr("The session “%1” could not be saved: %2").arg(path, saved.errorMessage());
    switch (report) {
    case Report::Now: _prompter->tell(message); break;
    case Report::Later: reportLater(path, message); break;
    case Report::StatusBar: _prompter->showStatus(message); break;
    }
    return false;
}

void SessionController::reportLater(const QString &path, const QString &message)
{
    _prompter->showStatus(message);
    // Every file that ends tries again; the user hears of it once, and not from inside the
    // end of a file.
    if (_failuresTold.contains(path))
        return;
    _failuresTold.insert(path);
    QTimer::singleShot(0, this, [this, message] { _prompter->tell(message); });
}

void SessionController::rememberSessionFile()
{
    _sessionFileStamp = _sessionURL ? FileStamp::of(_sessionURL->toLocalFile()) : std::nullopt;
}

bool SessionController::sessionFileChangedOnDisk() const
{
    if (!_sessionURL)
        return false;
    // A file that has gone holds nothing of anyone's to write over.
    const std::optional<FileStamp> now = FileStamp::of(_sessionURL->toLocalFile());
    return now && now != _sessionFileStamp;
}

void SessionController::writeNamedSessionUnasked(Report report)
{
    if (!_sessionURL)
        return;
    if (sessionFileChangedOnDisk()) {
        // Left for the next save the user asks for, which asks what to do.
        _playlist->markChanged();
        _prompter->showStatus(tr("The session “%1” was changed by another program; Listra did not write over it.")
                                  .arg(_sessionURL->toLocalFile()));
        return;
    }
    _playlist->setCurrentTime(_listening->position());
    writeSession(*_sessionURL, report);
}

void SessionController::scheduleSessionWrite()
{
    if (!_sessionURL)
        return;
    if (!_sessionWrite) {
        _sessionWrite = new QTimer(this);
        _sessionWrite->setSingleShot(true);
        // Stepping through rows finishes many listenings; one write follows them.
        _sessionWrite->setInterval(2000);
        connect(_sessionWrite, &QTimer::timeout, this, [this] { writeNamedSessionUnasked(Report::StatusBar); });
    }
    _sessionWrite->start();
}

void SessionController::saveSessionThen(std::function<void()> continuation, std::function<void()> failed,
                                        std::function<void()> cancelled)
{
    // Notes whose write failed earlier are tried again before the session goes (new, open,
    // close, quit): an entry that is not current would never try them again.
    if (const Status notes = _playlist->saveAlteredNotes(); !notes) {
        _lastSaveError = notes.errorMessage();
        if (failed)
            failed();
        else
            _prompter->tell(notes.errorMessage());
        return;
    }
    if (!_sessionURL) {
        // An empty session, or one without changes, has nothing the user could lose.
        if (_playlist->items().isEmpty() || !_playlist->isDirty()) {
            saveState();
            continuation();
            return;
        }
        switch (_prompter->askToSaveChanges()) {
        case Prompter::SaveChoice::Save:
            saveSessionAsThen(std::move(continuation), std::move(failed), std::move(cancelled));
            return;
        case Prompter::SaveChoice::DontSave:
            saveState();
            continuation();
            return;
        case Prompter::SaveChoice::Cancel:
            if (cancelled)
                cancelled();
            return;
        }
        return;
    }
    if (sessionFileChangedOnDisk()) {
        switch (_prompter->askAboutChangedFile(_sessionURL->toLocalFile())) {
        case Prompter::ChangedFileChoice::SaveAnyway:
            break;
        case Prompter::ChangedFileChoice::SaveAs:
            saveSessionAsThen(std::move(continuation), std::move(failed), std::move(cancelled));
            return;
        case Prompter::ChangedFileChoice::Cancel:
            if (cancelled)
                cancelled();
            return;
        }
    }
    saveState();
    _playlist->setCurrentTime(_listening->position());
    // A session that could not be written is not thrown away by what was to follow. A `failed`
    // that asks the user says why itself: the write then only shows in the status bar. An
    // emptied session is written like any other: its entries must not come back.
    if (writeSession(*_sessionURL, failed ? Report::StatusBar : Report::Now))
        continuation();
    else if (failed)
        failed();
}

void SessionController::saveSessionAsThen(std::function<void()> continuation, std::function<void()> failed,
                                          std::function<void()> cancelled)
{
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.objectName = QStringLiteral("saveSessionDialog");
    choice.title = tr("Save Session");
    choice.folder = DialogFolders::forSessions();
    choice.nameFilters = {tr("Listra sessions (*.listra)")};
    choice.defaultSuffix = QStringLiteral("listra");
    choice.suggestedName = QStringLiteral("Session.listra");
    _prompter->chooseFiles(choice, [this, continuation = std::move(continuation), failed = std::move(failed),
                                    cancelled = std::move(cancelled)](const QStringList &chosen) {
        if (chosen.isEmpty()) {
            // Cancel: back to the window, with the session as it was.
            if (cancelled)
                cancelled();
            return;
        }
        bool written = false;
        if (const Status notes = _playlist->saveAlteredNotes(); !notes) {
            _lastSaveError = notes.errorMessage();
            if (!failed)
                _prompter->tell(notes.errorMessage());
        } else {
            const QUrl url = QUrl::fromLocalFile(chosen.constFirst());
            setSessionURL(url);
            _playlist->setCurrentTime(_listening->position());
            written = writeSession(url, failed ? Report::StatusBar : Report::Now);
        }
        saveState();
        if (!written) {
            if (failed)
                failed();
            return;
        }
        const QString path = _sessionURL->toLocalFile();
        DialogFolders::rememberSession(path);
        emit sessionFileUsed(path);
        discardRecovery();
        continuation();
    });
}

void SessionController::saveSessionIfNamed()
{
    writeNamedSessionUnasked(Report::Later);
}

bool SessionController::sessionWritePending() const
{
    return _sessionWrite && _sessionWrite->isActive();
}

void SessionController::leaveSessionThen(std::function<void()> continuation)
{
    // What was heard of the current entry belongs to this session: it is finished (and logged)
    // before the session is written and replaced.
    _listening->finishCurrentListening();
    _listening->forgetPreviousEntry();
    saveSessionThen(std::move(continuation));
}

// Changing the session -------------------------------------------------------------------------

void SessionController::setPlaylist(PlaylistPtr playlist)
{
    _playlist = std::move(playlist);
    Preferences::shared().setSessionDirectoryPrefix(_playlist->ownDirectoryPrefix());
    // What the status bar reported was about the session that has gone.
    _prompter->endStatusReport();
    _listening->sessionReplaced();
    emit playlistReplaced();
}

void SessionController::setSessionURL(std::optional<QUrl> url)
{
    _sessionURL = std::move(url);
    _sessionFileStamp.reset();
    emit sessionURLChanged();
}

void SessionController::clearSession()
{
    setSessionURL(std::nullopt);
    _playlist->clear();
    _listening->clearRowSelection();
    _listening->selectEntry(-1);
    // The entry of the closed session must not go on sounding and recording.
    _listening->unloadEntry();
    // A fresh object, so that adds still running for the old session are dropped, and one made
    // anew: the closed session's age unit and folder prefix were its own.
    setPlaylist(std::make_shared<Playlist>());
    _listening->refreshRows();
    discardRecovery();
}

void SessionController::showSessionOf(const Playlist &playlist)
{
    const qint64 k = playlist.currentItem().value_or(0);
    const double t = playlist.currentTime();
    _listening->refreshRows();
    _listening->selectRow(k < 0 ? 0 : qsizetype(k));
    _listening->setPosition(t);
}

bool SessionController::loadSession(const QUrl &url, LoadFailure report)
{
    // A state file that cannot be read only leaves the session at its own current entry: what
    // is wrong with it is told at the start-up restore.
    const Result<std::optional<AppState>> read = readAppState();
    const std::optional<AppState> state = read ? *read : std::nullopt;
    _listening->selectEntry(-1);
    Result<PlaylistPtr> loaded = Playlist::load(url.toLocalFile());
    if (!loaded) {
        setPlaylist(std::make_shared<Playlist>());
        _listening->refreshRows();
        const QString message =
            tr("The session “%1” could not be opened: %2").arg(url.toLocalFile(), loaded.errorMessage());
        if (report == LoadFailure::StatusBar)
            _prompter->showStatus(message);
        else
            _prompter->tell(message);
        return false;
    }
    setPlaylist(std::move(loaded).value());

    if (state && state->playlistURL == std::optional<QUrl>(url) && state->currentEntryIndex) {
        const qsizetype row = qsizetype(*state->currentEntryIndex);
        _listening->refreshRows();
        _listening->selectRow(row);
        _playlist->setCurrentTime(state->currentTime);
        if (const PlaylistEntryPtr &current = _playlist->currentEntry())
            current->restoreListening(state->currentTimeRangeSet, state->zeros, state->currentListeningCounted);
    }
    showSessionOf(*_playlist);
    setSessionURL(url);
    DialogFolders::rememberSession(url.toLocalFile());
    // What was read is what a later save must not silently write over, if it changes meanwhile.
    rememberSessionFile();
    if (_playlist->currentItem().value_or(0) >= 0)
        emit sessionFileUsed(url.toLocalFile());
    // The state file names the session from now on, not only after the next change.
    saveState();
    return true;
}

void SessionController::restoreLastSession()
{
    if (restoreRecovery())
        return;
    const Result<std::optional<AppState>> read = readAppState();
    if (!read) {
        _prompter->showStatus(tr("%1; the last session was not opened again.").arg(read.errorMessage()));
        return;
    }
    const std::optional<AppState> &state = *read;
    if (!state)
        return;
    if (state->playlistURL) {
        if (!loadSession(*state->playlistURL, LoadFailure::StatusBar))
            return;
        if (state->currentEntryIndex)
            _listening->selectRow(qsizetype(*state->currentEntryIndex));
        _listening->setPosition(state->currentTime);
        saveState();
    }
}

void SessionController::openSessionFile(const QUrl &url, std::function<void()> then)
{
    leaveSessionThen([this, url, then = std::move(then)] {
        clearSession();
        loadSession(url);
        if (then)
            then();
    });
}

// The recovery file ----------------------------------------------------------------------------

bool SessionController::writeRecovery()
{
    const QString path = _recoveryPath.value_or(freeRecoveryFilePath());
    _playlist->setCurrentTime(_listening->position());
    const Status saved = _playlist->save(path);
    // Kept, not saved: the user has not chosen where it belongs yet.
    _playlist->markChanged();
    if (!saved) {
        std::fprintf(stderr, "listra: the unsaved session could not be kept in %s: %s\n", qPrintable(path),
                     qPrintable(saved.errorMessage()));
        return false;
    }
    _recoveryPath = path;
    return true;
}

bool SessionController::restoreRecovery()
{
    // The session kept last comes back; one that cannot be read goes aside, so that it does not
    // hide the others at every start, and the user is told where it is.
    QStringList said;
    const QStringList kept = recoveryFilePaths();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        Result<PlaylistPtr> loaded = Playlist::load(kept[i]);
        if (!loaded) {
            const QString aside = setRecoveryFileAside(kept[i]);
            said.append(aside.isEmpty()
                            ? tr("A session kept when Listra ended could not be opened (%1): %2")
                                  .arg(kept[i], loaded.errorMessage())
                            : tr("A session kept when Listra ended could not be opened and is set aside as %1: %2")
                                  .arg(aside, loaded.errorMessage()));
            continue;
        }
        _recoveryPath = kept[i];
        _listening->selectEntry(-1);
        setPlaylist(std::move(loaded).value());
        setSessionURL(std::nullopt);
        showSessionOf(*_playlist);
        _playlist->markChanged();
        saveState();
        said.prepend(tr("Listra ended last time before this session was saved; here it is again, untitled."));
        if (const qsizetype others = kept.size() - i - 1; others == 1)
            said.insert(1, tr("One more kept session comes back at the next start."));
        else if (others > 1)
            said.insert(1, tr("%1 more kept sessions come back at the next starts, one each time.").arg(others));
        _prompter->showStatus(said.join(u' '));
        return true;
    }
    if (!said.isEmpty())
        _prompter->showStatus(said.join(u' '));
    return false;
}

void SessionController::discardRecovery()
{
    if (!_recoveryPath)
        return;
    QFile::remove(*_recoveryPath);
    _recoveryPath.reset();
}

// Menu commands --------------------------------------------------------------------------------

void SessionController::openSession()
{
    FileChoice choice;
    choice.mode = FileChoice::Mode::OpenFile;
    choice.objectName = QStringLiteral("openSessionDialog");
    choice.title = tr("Open Session");
    choice.folder = DialogFolders::forSessions();
    choice.nameFilters = {tr("Listra sessions (*.listra)"), tr("All files (*)")};
    _prompter->chooseFiles(choice, [this](const QStringList &chosen) {
        if (!chosen.isEmpty())
            openSessionFile(QUrl::fromLocalFile(chosen.constFirst()));
    });
}

void SessionController::saveAsSession()
{
    saveSessionAsThen([this] {
        QSettings settings;
        if (_sessionURL)
            settings.setValue(lastSessionURLKey, *_sessionURL);
        else
            settings.remove(lastSessionURLKey);
    });
}

void SessionController::newSessionAction()
{
    leaveSessionThen([this] { clearSession(); });
}

void SessionController::fileCloseAction()
{
    leaveSessionThen([this] {
        clearSession();
        QSettings settings;
        settings.remove(lastSessionURLKey);
        settings.remove(lastSessionBookmarkKey);
    });
}

// Quitting -------------------------------------------------------------------------------------

void SessionController::prepareToQuit(std::function<void()> quit, std::function<void()> stay)
{
    _listening->pause();
    const bool changed = _playlist->isDirty() || _playlist->hasAlteredNotes();
    if (!changed && !sessionWritePending()) {
        // Nothing to save in the session, but the listening since the last state write would
        // be lost: the state file carries it to the next start.
        saveState();
        discardRecovery();
        quit();
        return;
    }
    // A listening finished moments ago, still waiting for its write, needs only the write: the
    // current one goes on in the state file.
    if (changed) {
        _listening->finishCurrentListening();
        _listening->forgetPreviousEntry();
    }
    const auto quitting = [this, quit] {
        _playlist->setDirty(false);
        discardRecovery();
        quit();
    };
    saveSessionThen(
        quitting, [this, quit, stay] { askHowToQuitAfterFailedSave(quit, stay); },
        [stay] {
            if (stay)
                stay();
        });
}

void SessionController::askHowToQuitAfterFailedSave(std::function<void()> quit, std::function<void()> stay)
{
    const QString path = _sessionURL ? _sessionURL->toLocalFile() : tr("the session");
    switch (_prompter->askAfterFailedSave(path, _lastSaveError)) {
    case Prompter::QuitChoice::SaveAs:
        saveSessionAsThen(
            [this, quit] {
                _playlist->setDirty(false);
                quit();
            },
            [this, quit, stay] { askHowToQuitAfterFailedSave(quit, stay); },
            [stay] {
                if (stay)
                    stay();
            });
        break;
    case Prompter::QuitChoice::Discard:
        discardRecovery();
        quit();
        break;
    case Prompter::QuitChoice::Cancel:
        if (stay)
            stay();
        break;
    }
}

void SessionController::saveWithoutAsking()
{
    _listening->pause();
    const bool changed = _playlist->isDirty();
    if (!changed && !sessionWritePending()) {
        saveState();
        return;
    }
    if (changed) {
        _listening->finishCurrentListening();
        _listening->forgetPreviousEntry();
    }
    saveState();
    if (_sessionURL && !sessionFileChangedOnDisk()) {
        _playlist->setCurrentTime(_listening->position());
        if (writeSession(*_sessionURL, Report::StatusBar)) {
            discardRecovery();
            return;
        }
    }
    // Nobody can say where it goes, or its own file must not or cannot be written: kept
    // beside the state file for the next start.
    if (!_sessionURL && _playlist->items().isEmpty())
        return;
    writeRecovery();
}

} // namespace listra
