#pragma once

#include "model/filestamp.h"
#include "model/playlist.h"

#include <QObject>
#include <QSet>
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

    // Writes the state file: the session, the current entry and the position.
    void saveState();
    // Saves the session, then runs `continuation`. An untitled session with changes asks first
    // whether to save them (Save… opens the save dialog, Don't Save goes on without saving); a
    // named session whose file another program changed asks whether to write over it. When the
    // file could not be written the session stays changed and `failed` runs instead; the user is
    // told why by a message, or, when there is a `failed` (which asks what to do, with the
    // reason), only in the status bar, so that nothing is said twice. When the user chose Cancel
    // (in a question or the save dialog), `cancelled` runs instead.
    void saveSessionThen(std::function<void()> continuation, std::function<void()> failed = {},
                         std::function<void()> cancelled = {});
    void saveSessionAsThen(std::function<void()> continuation, std::function<void()> failed = {},
                           std::function<void()> cancelled = {});
    // A named session's file is written without asking (a file ended); a failure is told once,
    // from the event loop, and a file another program changed is left alone.
    void saveSessionIfNamed();
    // A finished listening (a played date, the stretches heard) reaches the named session's
    // file soon after, not only when a file plays to its end or at quit.
    void scheduleSessionWrite();
    // saveSessionThen before the session gives way to another (New, Open, Close, a session
    // file dropped on the list): the current entry's listening is finished and logged first.
    void leaveSessionThen(std::function<void()> continuation);

    void clearSession();
    bool loadSession(const QUrl &url, LoadFailure report = LoadFailure::Dialog);
    // At start: the session kept at an end without questions, when there is one (opened
    // untitled, with a line in the status bar), else the last session of the state file.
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
    // Quitting when nobody can be asked (a signal, the desktop's logout): the listening is
    // finished and logged, a named session and the state file are written; an untitled session
    // with changes, or one whose file cannot or must not be written now, goes to a recovery
    // file that the next start opens.
    void saveWithoutAsking();

signals:
    // A session file was opened or saved under this path (for the recent-sessions menu).
    void sessionFileUsed(const QString &path);
    // The session now has another file, or none (the window's title).
    void sessionURLChanged();
    // Another playlist object is the session now (its filter text is its own).
    void playlistReplaced();

private:
    // How a failed write of the session file reaches the user.
    enum class Report { Now, Later, StatusBar };

    // Saves the session file; on failure tells the user and keeps `dirty`.
    bool writeSession(const QUrl &url, Report report = Report::Now);
    // A write of the named session's file that nobody asked for: none when another program
    // changed it.
    void writeNamedSessionUnasked(Report report);
    // Whether another program changed the session's file since this one read or wrote it.
    [[nodiscard]] bool sessionFileChangedOnDisk() const;
    // A finished listening waits for the write scheduleSessionWrite promised.
    [[nodiscard]] bool sessionWritePending() const;
    void rememberSessionFile();
    void reportLater(const QString &path, const QString &message);
    bool writeRecovery();
    bool restoreRecovery();
    void discardRecovery();
    void showSessionOf(const Playlist &playlist);
    void setPlaylist(PlaylistPtr playlist);
    void setSessionURL(std::optional<QUrl> url);
    void askHowToQuitAfterFailedSave(std::function<void()> quit, std::function<void()> stay);

    PlaylistPtr _playlist = std::make_shared<Playlist>();
    std::optional<QUrl> _sessionURL;
    // The session file as this program last read or wrote it.
    std::optional<FileStamp> _sessionFileStamp;
    QString _lastSaveError;
    // Files whose failed writes without asking were told about; told again only after they
    // were written once more.
    QSet<QString> _failuresTold;
    // The recovery file this run opened or wrote.
    std::optional<QString> _recoveryPath;
    QTimer *_sessionWrite = nullptr;
    ListeningControl *_listening = nullptr;
    Prompter *_prompter = nullptr;
};

} // namespace listra
