#pragma once

#include "app/listeningcontrol.h"
#include "app/listeningloop.h"
#include "app/phrasedrill.h"
#include "app/recordeditor.h"
#include "app/repetitionrecorder.h"
#include "app/trackdetailsloader.h"
#include "app/transcriptloader.h"
#include "controls/transport.h"
#include "controls/transportdelegate.h"
#include "model/logger.h"
#include "model/playlistentry.h"
#include "playback/playermanagerav.h"
#include "playback/playermanagerdelegate.h"
#include "playback/resttimer.h"
#include "waveform/phrasecache.h"

#include <QObject>
#include <QTimer>

#include <functional>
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
class StreamVolume;

// The listening in the window: the player and its scrubber, the 0.1 s tick that records what is
// heard and refreshes the position, the change of current entry, the end of a file and the way
// back into it. It holds the transport, whose commands act through it.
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
    // Our stream's volume in the sound server, which the main volume then is.
    void setStreamVolume(StreamVolume *volume) { _streamVolume = volume; }
    void setDoNotDisturb(DoNotDisturb *doNotDisturb) { _doNotDisturb = doNotDisturb; }
    // Where notes that could not be written and the phrases and the loop are reported.
    void setPrompter(Prompter *prompter) { _prompter = prompter; }
    // Makes the recorder of the listener's repetition when the drill first needs one (the
    // preference is on); without a maker the drill never records.
    using RecorderMaker = std::function<std::unique_ptr<RepetitionRecorder>()>;
    void setRecorderMaker(RecorderMaker maker) { _recorderMaker = std::move(maker); }
    // The recorder could not record the listener: the drill says so while it goes on.
    void repetitionNotRecorded(const QString &reason);

    [[nodiscard]] Transport &transport() { return _transport; }
    [[nodiscard]] Logger &logger() { return _logger; }
    [[nodiscard]] PhraseCache &phraseCache() { return _phrases; }
    [[nodiscard]] Scrubber *scrubber() const { return _scrubber.get(); }
    [[nodiscard]] ListeningLoop &loop() { return _loop; }
    [[nodiscard]] PhraseDrill &drill() { return _drill; }
    [[nodiscard]] std::optional<qsizetype> previousItem() const { return _previousItem; }
    // The row of the current entry in the filtered list (0 when there is none).
    [[nodiscard]] qsizetype rowOfCurrentEntry() const;
    // The rows the media controls' Next and Previous go to: the one after the current entry's
    // (the first while there is none) and the one before it; none at either end of the list.
    [[nodiscard]] std::optional<qsizetype> nextRow() const;
    [[nodiscard]] std::optional<qsizetype> previousRow() const;

    // What the loaded file's container says; null while it is read, or when nothing is loaded.
    [[nodiscard]] const std::shared_ptr<const LoadedTrack> &loadedTrack() const { return _details.track(); }
    // Plays the loaded file at the level its ReplayGain asks for, when the preference says so.
    void applyLevel();

    // The tick: ten times a second while sound plays, loops or drills, once a second otherwise.
    void updateElapsedTime();
    void handleEndOfFile();
    // A change of the record, its undo or its redo (RecordEditor): a current entry taken out of
    // the session is unloaded, one whose file moved is opened again at the same place, and the
    // marks, documents and stretches shown follow.
    void recordChanged(const RecordEditor::Change &change);
    // What the sound server says our stream is at (its loudest channel), when it appears and when
    // the mixer changes it; none while there is no stream of ours. Main thread.
    void streamVolumeHeard(std::optional<float> level);

    // TransportDelegate
    PlayerManagerAV &player() override { return _player; }
    Playlist &playlist() override;
    void applyVolume(float volume) override;
    void returnToPreviousEntry() override;
    void forgetPreviousEntry() override;
    void updateDisplay() override;
    void saveState() override;
    RestTimer &restTimer() override { return _restTimer; }
    void turnOnDoNotDisturb() override;
    const PhraseList *phrases() override;
    void phrasesAwaited() override;
    void setLooping(bool on) override;
    bool isLooping() const override { return _loop.isOn(); }
    void loopPhrase() override;
    void setDrilling(bool on) override;
    bool isDrilling() const override { return _drill.isOn(); }
    const QList<media::Chapter> *chapters() override;
    void chaptersMissing() override;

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
    // After every tick: what shows the listening elsewhere (the media controls) looks again.
    void ticked();

private:
    void playerTimeDidChange() override
    {
        updateDisplay();
        _loop.positionWritten();
        _drill.positionWritten();
        emit positionJumped();
    }
    void playerDidFinishPlaying() override { handleEndOfFile(); }
    void applyRecordingCheckpoint();
    void finishListeningOf(PlaylistEntry &entry);
    // The current entry's file is opened (none: the player is emptied) and shown.
    void loadCurrentEntry();
    // Another entry (or none) is loaded: its phrases are looked for, and a loop ends.
    void entryLoaded();
    void phrasesFound(const QString &audioPath);
    // The transcript of the loaded file was read (or found missing): its cues become the phrases.
    void transcriptLoaded(const QString &audioPath, const QString &problem);
    // The details of the loaded file were read: its tags, chapters, cover and level.
    void trackLoaded(const QString &audioPath);
    // Ends the loop if it is on.
    void stopLoop();
    // The loop ended, on its own or by a command: the transport and the status bar say so.
    void loopEnded();
    void startLoop(const LoopSpan &span);
    // Ends the drill if it is on.
    void stopDrill();
    // The drill ended, on its own or by a command: the transport and the status bar say so.
    void drillEnded();
    void showDrillProgress();
    [[nodiscard]] bool isLoaded(const QString &audioPath) const;
    // A report for the status bar, and the two states it shows while they last.
    void showStatus(const QString &message);
    void showEntryStatus(const QString &message);
    void showRepetitionStatus(const QString &message);
    void paceTicker();
    [[nodiscard]] float playerGain() const { return _streamVolumeInForce ? 1.0f : _transport.volume(); }

    SessionController &_session;
    ListeningDisplay *_display = nullptr;
    PlaylistTableController *_table = nullptr;
    StreamVolume *_streamVolume = nullptr;
    // While the sound server has our stream, its volume is the main volume and the player plays
    // at full scale, so that the two never multiply; without one the player's own gain is it.
    bool _streamVolumeInForce = false;
    DoNotDisturb *_doNotDisturb = nullptr;
    Prompter *_prompter = nullptr;

    PlayerManagerAV _player;
    ListeningLoop _loop{_player};
    PhraseDrill _drill{_player};
    RecorderMaker _recorderMaker;
    std::unique_ptr<RepetitionRecorder> _recorder;
    // Why the listener's repetition is not being recorded in this drill; empty while it is.
    QString _notRecorded;
    PhraseCache _phrases;
    TranscriptLoader _transcripts;
    TrackDetailsLoader _details;
    // The details of the loaded file have been read, whatever they gave.
    bool _detailsRead = false;
    // The cues of the loaded file's transcript as phrases; empty while it has none.
    PhraseList _cuePhrases;
    // A phrase command was refused for want of the phrases of the loaded file.
    bool _phrasesAwaited = false;
    std::shared_ptr<Scrubber> _scrubber;
    QTimer _ticker;
    // Finding a file's phrases decodes all of it: when the waveform's reading has not found them,
    // that waits until the user stays on the file.
    QTimer _phraseSearchDelay;
    Logger _logger;
    // The row of the entry that has just played to its end, until the listening goes on: the
    // back steps, Reset and Zero return into it.
    std::optional<qsizetype> _previousItem;
    // The break between two listenings: from a pause or the end of a file to the next Play.
    RestTimer _restTimer;
    Transport _transport{*this};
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
