#pragma once

#include "app/listeningcontrol.h"
#include "app/listeningloop.h"
#include "controls/transportdelegate.h"
#include "model/logger.h"
#include "model/playlistentry.h"
#include "playback/playermanagerav.h"
#include "playback/playermanagerdelegate.h"
#include "waveform/phrasecache.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace listra {

class DoNotDisturb;
class ListeningDisplay;
class Playlist;
class PlaylistTableController;
class Prompter;
class Scrubber;
class SessionController;
class SystemVolume;
class TransportViewController;

// The listening in the window: the player and its scrubber, the 0.1 s tick that records what is
// heard and refreshes the position, the change of current entry, the end of a file and the way
// back into it, and the main volume. The transport panel's commands act through it.
class ListeningCoordinator final : public QObject,
                                   public ListeningControl,
                                   public TransportDelegate,
                                   private PlayerManagerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListeningCoordinator)
public:
    explicit ListeningCoordinator(SessionController &session, QObject *parent = nullptr);
    ~ListeningCoordinator() override;

    // Not owned; set once while the window is put together, before the first tick.
    void setDisplay(ListeningDisplay *display) { _display = display; }
    void setTable(PlaylistTableController *table) { _table = table; }
    void setTransport(TransportViewController *transport) { _transport = transport; }
    void setSystemVolume(SystemVolume *volume) { _systemVolume = volume; }
    void setDoNotDisturb(DoNotDisturb *doNotDisturb) { _doNotDisturb = doNotDisturb; }
    // Where notes that could not be written and the phrases and the loop are reported.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }

    [[nodiscard]] Logger &logger() { return _logger; }
    [[nodiscard]] Scrubber *scrubber() const { return _scrubber.get(); }
    [[nodiscard]] ListeningLoop &loop() { return _loop; }
    [[nodiscard]] std::optional<qsizetype> previousItem() const { return prevItem; }
    // The row of the current entry in the filtered list (0 when there is none).
    [[nodiscard]] qsizetype rowOfCurrentEntry() const;

    void updateElapsedTime(); // the tick
    void handleEndOfFile();
    // Pause while sound runs, Play otherwise.
    void playOrPause();

    // TransportDelegate
    PlayerManagerAV &player() override { return _player; }
    Playlist &playlist() override;
    float volume() const override { return _volume; }
    void setVolume(float volume) override { _volume = volume; }
    void applyVolume() override;
    void returnToPreviousEntry() override;
    void forgetPreviousEntry() override;
    void collapseFilesView() override;
    void updateDisplay() override;
    void saveState() override;
    NotifierView *notifierView() override;
    RestTimer &restTimer() override;
    void rebuildTimeSliderMarkers() override;
    void showEntryMarkers(const PlaylistEntryPtr &entry) override;
    void turnOnDoNotDisturb() override;
    const PhraseList *phrases() override;
    void phrasesAwaited() override;
    void setLooping(bool on) override;

    // ListeningControl
    void selectEntry(qsizetype index) override;
    void selectRow(qsizetype row) override;
    void refreshRows() override;
    void clearRowSelection() override;
    double position() const override { return _player.time(); }
    void setPosition(double seconds) override { _player.setTime(seconds); }
    void pause() override { _player.pause(); }
    void finishCurrentListening() override;
    void unloadEntry() override;
    void sessionReplaced() override { _rowCache = {}; }

signals:
    // The position was moved (a step, a jump on the time slider), not played to.
    void positionJumped();
    // The entry just made current has no file that opens; the message names it and says why.
    void entryCouldNotBeOpened(const QString &message);

private:
    void playerTimeDidChange() override
    {
        updateDisplay();
        _loop.positionWritten();
        emit positionJumped();
    }
    void playerDidFinishPlaying() override { handleEndOfFile(); }
    void applyRecordingCheckpoint();
    void finishListeningOf(PlaylistEntry &entry);
    // Another entry (or none) is loaded: its phrases are looked for, and a loop ends.
    void entryLoaded();
    void phrasesFound(const QString &audioPath);
    // Ends the loop if it is on.
    void stopLoop();
    // The loop ended, on its own or by a command: the panel and the status bar say so.
    void loopEnded();
    [[nodiscard]] bool isLoaded(const QString &audioPath) const;
    void showStatus(const QString &message);

    SessionController &_session;
    ListeningDisplay *_display = nullptr;
    PlaylistTableController *_table = nullptr;
    TransportViewController *_transport = nullptr;
    SystemVolume *_systemVolume = nullptr;
    DoNotDisturb *_doNotDisturb = nullptr;
    Prompter *_prompter = nullptr;

    PlayerManagerAV _player;
    ListeningLoop _loop{_player};
    PhraseCache _phrases;
    // A phrase command was refused for want of the phrases of the loaded file.
    bool _phrasesAwaited = false;
    std::shared_ptr<Scrubber> _scrubber;
    QTimer _ticker;
    // Finding a file's phrases decodes all of it: it waits until the user stays on the file.
    QTimer _phraseSearchDelay;
    Logger _logger;
    std::optional<qsizetype> prevItem;
    float _volume = 0.5f;
    // Listening is written to the state file at every stop of the sound and every 30 s of it.
    bool _wasPlaying = false;
    int _ticksSinceCheckpoint = 0;
    struct RowCache {
        qsizetype row = -1;
        const PlaylistEntry *current = nullptr;
        const PlaylistEntry *found = nullptr;
        quint64 urlChanges = 0;
    };
    mutable RowCache _rowCache;
};

} // namespace listra
