#pragma once

#include "model/playlist.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTimer;

namespace listra {

class ListeningControl;
class Prompter;

// The open session and its files: the playlist, the session file it came from, the state file
// that brings it back at the next start, and the decisions of opening, saving, closing and
// quitting, each with the work that is to follow it.
class SessionController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionController)
public:
    // How a session file that cannot be opened is reported.
    enum class LoadFailure { Dialog, StatusBar };

    explicit SessionController(QObject *parent = nullptr);
    ~SessionController() override;

    // Not owned; set before any session operation runs.
    void setListening(ListeningControl *listening) { _listening = listening; }
    void setPrompter(Prompter *prompter) { _prompter = prompter; }

    // The open session. Opening a session replaces the object, so it is asked for each time.
    [[nodiscard]] Playlist &playlist() const { return *_playlist; }
    [[nodiscard]] const PlaylistPtr &playlistPtr() const { return _playlist; }
    [[nodiscard]] const std::optional<QUrl> &sessionURL() const { return _sessionURL; }
    // The session's own folder prefix (none: the user default is in force); every folder text
    // follows it.
    void setSessionDirectoryPrefix(std::optional<QString> prefix);

    // Writes the state file: the session, the current entry and the position.
    void saveState();
    // Saves the session (asking for a file when it has none), then runs `continuation`. When the
    // file could not be written the session stays changed and `failed` runs instead; the user is
    // told why by a message, or, when there is a `failed` (which asks what to do, with the
    // reason), only in the status bar, so that nothing is said twice.
    void saveSessionThen(std::function<void()> continuation, std::function<void()> failed = {});
    void saveSessionAsThen(std::function<void()> continuation, std::function<void()> failed = {});
    void saveSessionIfNamed();
    // A finished listening (a played date, the stretches heard) reaches the named session's
    // file soon after, not only when a file plays to its end or at quit.
    void scheduleSessionWrite();

    void clearSession();
    bool loadSession(const QUrl &url, LoadFailure report = LoadFailure::Dialog);
    void restoreLastSession();
    // Opens the session file the user chose (after saving the open one); `then` runs once it
    // is open, not when the user kept the open session.
    void openSessionFile(const QUrl &url, std::function<void()> then = {});

    // The File menu's session commands.
    void openSession();
    void saveAsSession();
    void newSessionAction();
    void fileCloseAction();

    // Quitting: settles and saves what must be saved, then runs `quit`; `stay` runs instead
    // when the user chose not to quit after all.
    void prepareToQuit(std::function<void()> quit, std::function<void()> stay = {});

signals:
    // A session file was opened or saved under this path (for the recent-sessions menu).
    void sessionFileUsed(const QString &path);
    // The session now has another file, or none (the window's title).
    void sessionURLChanged();
    // Another playlist object is the session now (its filter text is its own).
    void playlistReplaced();

private:
    // Saves the session file; on failure tells the user and keeps `dirty`.
    bool writeSession(const QUrl &url, bool quietly = false);
    void setPlaylist(PlaylistPtr playlist);
    void setSessionURL(std::optional<QUrl> url);
    void askHowToQuitAfterFailedSave(std::function<void()> quit, std::function<void()> stay);

    PlaylistPtr _playlist = std::make_shared<Playlist>();
    std::optional<QUrl> _sessionURL;
    QString _lastSaveError;
    QTimer *_sessionWrite = nullptr;
    ListeningControl *_listening = nullptr;
    Prompter *_prompter = nullptr;
};

} // namespace listra
