#include "app/listeningcoordinator.h"

#include "app/listeningdisplay.h"
#include "app/playlisttablecontroller.h"
#include "app/playlisttablemodel.h"
#include "app/prompter.h"
#include "app/sessioncontroller.h"
#include "model/formattime.h"
#include "model/playlist.h"
#include "model/preferences.h"
#include "platform/donotdisturb.h"
#include "platform/streamvolume.h"
#include "playback/audiooutput.h"
#include "playback/audioplayer.h"
#include "playback/resttimer.h"
#include "playback/scrubber.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace listra {

namespace {

constexpr int tickMilliseconds = 100;
// While nothing sounds, loops or drills: enough for the clock and the rest break, and the
// process sleeps in between.
constexpr int idleTickMilliseconds = 1000;
constexpr int phraseSearchDelayMilliseconds = 300;
// While sound runs, the state file (and with it the current listening) is written this often.
constexpr int checkpointTicks = 300;

} // namespace

ListeningCoordinator::ListeningCoordinator(SessionController &session, QObject *parent)
    : QObject(parent), _session(session)
{
    _ticker.setInterval(tickMilliseconds);
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &ListeningCoordinator::updateElapsedTime);
    _ticker.start();
    // Sound that starts (or a loop, a drill) gets the quick tick at once.
    connect(&_transport, &Transport::playerStateChanged, this, &ListeningCoordinator::paceTicker);
    connect(&_transport, &Transport::loopingChanged, this, &ListeningCoordinator::paceTicker);
    connect(&_transport, &Transport::drillingChanged, this, &ListeningCoordinator::paceTicker);

    // Long enough for a walk through the list with the arrow keys, or a start-up that restores
    // a session, not to decode every file it passes while its waveform is being read.
    _phraseSearchDelay.setSingleShot(true);
    _phraseSearchDelay.setInterval(phraseSearchDelayMilliseconds);
    connect(&_phraseSearchDelay, &QTimer::timeout, this, [this] {
        if (const PlaylistEntryPtr loaded = _player.entry())
            _phrases.request(loaded->url().toLocalFile(), readingModeForDuration(_player.duration()));
    });

    _player.setDelegate(this);
    _player.setLogger(&_logger);
    _player.setEntryLocationChangedHandler([this](const PlaylistEntryPtr &entry) {
        if (entry)
            _table->reloadEntryRow(*entry);
    });
    _logger.log(QStringLiteral("-------------------------"));

    // The loop starts again once what was handed to the output reaches its end: that runs ahead
    // of what is heard by the output's latency and, on average, half a block more.
    const auto lead = [] {
        const AudioOutput &output = AudioOutput::shared();
        return output.latencySeconds() + double(output.blockFrames()) / AudioOutput::sampleRate / 2;
    };
    _loop.setLeadSource(lead);
    _drill.setLeadSource(lead);
    connect(&_loop, &ListeningLoop::wrapped, this, [this] { _display->markLoopWrap(); });
    connect(&_loop, &ListeningLoop::ended, this, &ListeningCoordinator::loopEnded);
    connect(&_drill, &PhraseDrill::passStarted, this, &ListeningCoordinator::showDrillProgress);
    connect(&_drill, &PhraseDrill::ended, this, &ListeningCoordinator::drillEnded);
    connect(&_phrases, &PhraseCache::phrasesFound, this, &ListeningCoordinator::phrasesFound);
    connect(&_transcripts, &TranscriptLoader::loaded, this, &ListeningCoordinator::transcriptLoaded);
    connect(&_details, &TrackDetailsLoader::loaded, this, &ListeningCoordinator::trackLoaded);
    connect(&_phrases, &PhraseCache::phrasesFailed, this, [this](const QString &audioPath, const QString &reason) {
        if (!isLoaded(audioPath))
            return;
        // The file is taken as having none: the commands go to its start and end.
        if (std::exchange(_phrasesAwaited, false))
            showEntryStatus(QString());
        phrasesFound(audioPath);
        showStatus(tr("The phrases of “%1” could not be found: %2").arg(QFileInfo(audioPath).fileName(), reason));
    });
}

ListeningCoordinator::~ListeningCoordinator()
{
    _player.setDelegate(nullptr);
    _ticker.stop();
}

Playlist &ListeningCoordinator::playlist()
{
    return _session.playlist();
}

// The tick -------------------------------------------------------------------------------------

void ListeningCoordinator::updateElapsedTime()
{
    if (!_player.previewing() && _player.entry()) {
        AudioPlayer *audio = _player.avplayer();
        _player.entry()->record(audio ? audio->currentTime() : 0.0);
    }
    const double t = _player.time();
    const double shown = playlist().currentTime();
    if (std::isnan(t) || std::isnan(shown) || t != shown)
        updateDisplay();
    _display->refreshInfo(playlist().currentEntry(), t, _restTimer.remainingFraction());
    _display->followTranscript(t, _player.isPlaying());
    // The sound stops by itself at the end of a file or when another entry is loaded.
    if (_player.isPlaying() != _wasPlaying)
        _transport.updateState();
    applyRecordingCheckpoint();
    _loop.follow();
    _drill.follow();
    paceTicker();
    emit ticked();
}

void ListeningCoordinator::paceTicker()
{
    const int interval = _player.isPlaying() || _loop.isOn() || _drill.isOn() ? tickMilliseconds : idleTickMilliseconds;
    if (_ticker.interval() != interval)
        _ticker.start(interval);
}

void ListeningCoordinator::applyRecordingCheckpoint()
{
    const bool playing = _player.isPlaying();
    if (_wasPlaying && !playing) {
        _ticksSinceCheckpoint = 0;
        saveState();
    } else if (playing && ++_ticksSinceCheckpoint >= checkpointTicks) {
        _ticksSinceCheckpoint = 0;
        saveState();
    }
    _wasPlaying = playing;
}

void ListeningCoordinator::updateDisplay()
{
    const double t = _player.time();
    const PlaylistEntryPtr &current = playlist().currentEntry();
    _display->showPosition(current, current && _player.entry(), t);
    _table->model().reloadPlayedCell(rowOfCurrentEntry());
    playlist().setCurrentTime(t);
}

void ListeningCoordinator::saveState()
{
    _session.saveState();
}

// The current entry ----------------------------------------------------------------------------

qsizetype ListeningCoordinator::rowOfCurrentEntry() const
{
    const Playlist &list = _session.playlist();
    const PlaylistEntryPtr &current = list.currentEntry();
    if (!current)
        return 0;
    const QList<PlaylistEntryPtr> &filtered = list.filteredItems();
    // The tick asks for this ten times a second: the row found last time is tried first.
    if (_rowCache.row >= 0 && _rowCache.row < filtered.size() && _rowCache.current == current.get()
        && filtered[_rowCache.row].get() == _rowCache.found && _rowCache.urlChanges == PlaylistEntry::urlChangeCount())
        return _rowCache.row;
    const QUrl &url = current->url();
    for (qsizetype row = 0; row < filtered.size(); ++row) {
        if (filtered[row]->url() == url) {
            _rowCache = {row, current.get(), filtered[row].get(), PlaylistEntry::urlChangeCount()};
            return row;
        }
    }
    return 0;
}

void ListeningCoordinator::selectEntry(qsizetype index)
{
    Playlist &list = playlist();
    const PlaylistEntryPtr old = list.currentEntry();
    const QList<PlaylistEntryPtr> &filtered = list.filteredItems();
    const PlaylistEntryPtr next = index >= 0 && index < filtered.size() ? filtered[index] : nullptr;
    if ((!old && !next) || (old && next && old->url() == next->url())) {
        _table->revealRow(rowOfCurrentEntry());
        return;
    }
    if (old) {
        finishListeningOf(*old);
        _table->reloadEntryRow(*old);
        _session.scheduleSessionWrite();
    }
    list.setCurrentEntry(next);
    loadCurrentEntry();
    saveState();
    _table->revealRow(rowOfCurrentEntry());
}

void ListeningCoordinator::loadCurrentEntry()
{
    const PlaylistEntryPtr next = playlist().currentEntry();
    if (next)
        next->forgetDuration();
    // Before the new file opens, so that a reason it cannot be opened is what the status bar
    // says last.
    stopLoop();
    stopDrill();
    _player.loadEntry(next);
    // A file that cannot be opened shows --:--; the status bar says why while it is current.
    showEntryStatus(next && !_player.entry() ? _player.openError() : QString());
    _player.setVolume(playerGain());

    std::optional<QUrl> url;
    if (next)
        url = next->url();
    _scrubber = Scrubber::create(&_player, url, [this] { return playerGain(); });
    entryLoaded();
    _display->showEntry(next);
    updateDisplay();
    _display->showWaveformOf(_player.entry());
}

void ListeningCoordinator::recordChanged(const RecordEditor::Change &change)
{
    const PlaylistEntryPtr current = playlist().currentEntry();
    if (!current)
        return;
    if (change.removed.contains(current)) {
        // An entry no longer in the session must not go on sounding and recording.
        selectEntry(-1);
        return;
    }
    if (!change.entries.contains(current))
        return;
    if (change.parts & RecordEditor::Part::location) {
        // Its file is another one now: that one is opened, at the same place.
        const double position = _player.entry() ? _player.time() : 0.0;
        _player.pause();
        loadCurrentEntry();
        if (_player.entry())
            _player.setTime(position);
        saveState();
        return;
    }
    // Its marks, documents or stretches: the timeline, the note field and the documents show them.
    _display->showEntry(current);
    updateDisplay();
}

std::optional<qsizetype> ListeningCoordinator::nextRow() const
{
    const Playlist &list = _session.playlist();
    const qsizetype next = list.currentEntry() ? rowOfCurrentEntry() + 1 : 0;
    if (next >= list.filteredItems().size())
        return std::nullopt;
    return next;
}

std::optional<qsizetype> ListeningCoordinator::previousRow() const
{
    if (!_session.playlist().currentEntry() || rowOfCurrentEntry() == 0)
        return std::nullopt;
    return rowOfCurrentEntry() - 1;
}

void ListeningCoordinator::selectRow(qsizetype row)
{
    _table->selectRowAlone(row);
    selectEntry(row);
}

void ListeningCoordinator::refreshRows()
{
    _table->refreshTable();
}

void ListeningCoordinator::clearRowSelection()
{
    _table->clearSelection();
}

void ListeningCoordinator::finishCurrentListening()
{
    if (const PlaylistEntryPtr current = playlist().currentEntry())
        finishListeningOf(*current);
}

void ListeningCoordinator::finishListeningOf(PlaylistEntry &entry)
{
    _logger.logEntry(entry);
    const Status finished = entry.finishListening();
    if (!finished)
        showStatus(finished.errorMessage());
}

void ListeningCoordinator::unloadEntry()
{
    if (!_player.entry() && !_player.avplayer())
        return;
    stopLoop();
    stopDrill();
    _player.loadEntry(nullptr);
    showEntryStatus(QString());
    // Nothing is loaded: no position of the closed session's file stays on show.
    _player.setTime(0);
    _scrubber.reset();
    entryLoaded();
    _display->showEntryMarkers(nullptr);
    _display->showWaveformOf(nullptr);
}

// Phrases and the loop ---------------------------------------------------------------------------

void ListeningCoordinator::entryLoaded()
{
    _phrasesAwaited = false;
    const PlaylistEntryPtr loaded = _player.entry();
    _cuePhrases.clear();
    _detailsRead = false;
    _details.load(loaded ? loaded->url().toLocalFile() : QString(), _player.duration());
    _display->showTrack(loaded, nullptr);
    _transcripts.load(loaded ? loaded->url().toLocalFile() : QString());
    _display->showTranscript(nullptr, _transcripts.audioPath());
    _phrases.cancelSearchOtherThan(loaded ? loaded->url().toLocalFile() : QString());
    if (loaded && !phrases())
        _phraseSearchDelay.start();
    else
        _phraseSearchDelay.stop();
    _display->showPhrases(phrases(), _player.duration());
}

bool ListeningCoordinator::isLoaded(const QString &audioPath) const
{
    const PlaylistEntryPtr loaded = _player.entry();
    return loaded && loaded->url().toLocalFile() == audioPath;
}

void ListeningCoordinator::phrasesFound(const QString &audioPath)
{
    if (!isLoaded(audioPath))
        return;
    _display->showPhrases(phrases(), _player.duration());
    if (std::exchange(_phrasesAwaited, false)) {
        showEntryStatus(QString());
        const std::size_t count = phrases()->size();
        showStatus(count == 1 ? tr("Found 1 phrase") : tr("Found %1 phrases").arg(count));
    }
}

void ListeningCoordinator::transcriptLoaded(const QString &audioPath, const QString &problem)
{
    if (!isLoaded(audioPath))
        return;
    const std::shared_ptr<const Transcript> &transcript = _transcripts.transcript();
    _display->showTranscript(transcript, audioPath);
    if (!problem.isEmpty()) {
        showStatus(problem);
        _logger.log(problem);
    } else if (transcript && transcript->flaw()) {
        const TranscriptFlaw &flaw = *transcript->flaw();
        const QString message = tr("“%1”, line %2: %3; what could be read is shown")
                                    .arg(QFileInfo(transcript->path()).fileName())
                                    .arg(flaw.line)
                                    .arg(flaw.reason);
        showStatus(message);
        _logger.log(message);
    }
    if (!transcript || transcript->isEmpty())
        return;
    // The cues are the phrases now: the pauses need not be looked for.
    _cuePhrases = transcript->phrases(_player.duration());
    _phraseSearchDelay.stop();
    _phrases.cancelSearchOtherThan(QString());
    phrasesFound(audioPath);
}

void ListeningCoordinator::trackLoaded(const QString &audioPath)
{
    if (!isLoaded(audioPath))
        return;
    _detailsRead = true;
    const PlaylistEntryPtr loaded = _player.entry();
    const std::shared_ptr<const LoadedTrack> &track = _details.track();
    if (track) {
        for (const QString &problem : track->problems)
            _logger.log(problem);
        if (loaded->tags() != track->details.tags) {
            loaded->setTags(track->details.tags);
            _table->reloadEntryRow(*loaded);
        }
    }
    applyLevel();
    _display->showTrack(loaded, track);
}

void ListeningCoordinator::applyLevel()
{
    const std::shared_ptr<const LoadedTrack> &track = _details.track();
    const bool levelled = Preferences::shared().levelsByReplayGain() && track && isLoaded(track->audioPath)
        && track->details.replayGain;
    _player.setLevel(levelled ? float(track->details.replayGain->scale()) : 1.0f);
}

const QList<media::Chapter> *ListeningCoordinator::chapters()
{
    if (!_player.entry() || !_detailsRead)
        return nullptr;
    static const QList<media::Chapter> none;
    const std::shared_ptr<const LoadedTrack> &track = _details.track();
    return track ? &track->details.chapters : &none;
}

void ListeningCoordinator::chaptersMissing()
{
    const PlaylistEntryPtr loaded = _player.entry();
    if (!loaded)
        return;
    if (!_detailsRead)
        showStatus(tr("Reading the chapters…"));
    else
        showStatus(tr("“%1” has no chapters").arg(loaded->displayTitle()));
}

void ListeningCoordinator::phrasesAwaited()
{
    // A file that cannot be opened has none to wait for; the status bar says why already.
    if (!_player.entry())
        return;
    _phrasesAwaited = true;
    showEntryStatus(tr("Finding phrases…"));
}

const PhraseList *ListeningCoordinator::phrases()
{
    if (!_cuePhrases.empty())
        return &_cuePhrases;
    const PlaylistEntryPtr loaded = _player.entry();
    return loaded ? _phrases.phrases(loaded->url().toLocalFile()) : nullptr;
}

void ListeningCoordinator::showStatus(const QString &message)
{
    if (_prompter)
        _prompter->showStatus(message);
}

void ListeningCoordinator::showEntryStatus(const QString &message)
{
    if (_prompter)
        _prompter->showLastingStatus(StatusLine::State::entry, message);
}

void ListeningCoordinator::showRepetitionStatus(const QString &message)
{
    if (_prompter)
        _prompter->showLastingStatus(StatusLine::State::repetition, message);
}

void ListeningCoordinator::stopLoop()
{
    if (!_loop.isOn())
        return;
    _loop.stop();
    loopEnded();
}

void ListeningCoordinator::loopEnded()
{
    _display->showLoop(std::nullopt);
    _transport.updateState();
    // The stretch the status bar named is no longer repeated.
    showRepetitionStatus(QString());
    showStatus(tr("Loop off"));
}

void ListeningCoordinator::startLoop(const LoopSpan &span)
{
    stopDrill();
    _loop.start(span);
    _display->showLoop(_loop.span());
    if (const std::optional<LoopSpan> kept = _loop.span())
        showRepetitionStatus(tr("Loop from %1 to %2").arg(formatTime(kept->start, 1, 1), formatTime(kept->end, 1, 1)));
}

void ListeningCoordinator::setLooping(bool on)
{
    const PlaylistEntryPtr current = playlist().currentEntry();
    if (on && current && _player.entry())
        startLoop(loopSpanAround(current->zeros(), phrases(), _player.time(), _player.duration()));
    else
        stopLoop();
}

void ListeningCoordinator::loopPhrase()
{
    const PhraseList *list = phrases();
    if (!list || !_player.entry())
        return;
    const std::optional<std::size_t> at = phraseIndexAt(*list, _player.time());
    if (!at) {
        showStatus(tr("No phrase to loop after the position"));
        return;
    }
    const Phrase &phrase = (*list)[*at];
    startLoop({phrase.start, phrase.end});
    // From the phrase's start, so that the first pass is whole too.
    if (_loop.isOn() && _player.time() > phrase.start + markGraceSeconds)
        _player.setTime(phrase.start);
}

void ListeningCoordinator::setDrilling(bool on)
{
    const PhraseList *list = phrases();
    if (!on || !list || !_player.entry()) {
        stopDrill();
        return;
    }
    stopLoop();
    const Preferences &preferences = Preferences::shared();
    if (preferences.drillCompare() && !_recorder && _recorderMaker)
        _recorder = _recorderMaker();
    _drill.setRecorder(preferences.drillCompare() ? _recorder.get() : nullptr);
    _notRecorded.clear();
    if (!_drill.start(*list, {preferences.drillRepeats(), preferences.drillPauseFactor()}))
        showStatus(tr("No phrase to drill after the position"));
}

void ListeningCoordinator::stopDrill()
{
    if (!_drill.isOn())
        return;
    _drill.stop();
    drillEnded();
}

void ListeningCoordinator::drillEnded()
{
    // Ended in one of its pauses, the drill leaves the listener in a break of their own.
    if (!_player.isPlaying())
        restTimer().arm();
    _transport.updateState();
    showRepetitionStatus(QString());
    showStatus(tr("Drill off"));
}

void ListeningCoordinator::showDrillProgress()
{
    _transport.updateState();
    QString progress = tr("Drill: phrase %1 of %2, pass %3 of %4")
                           .arg(_drill.phraseIndex() + 1)
                           .arg(_drill.phraseCount())
                           .arg(_drill.pass())
                           .arg(_drill.repeats());
    if (!_notRecorded.isEmpty())
        progress = tr("%1 (your repetition cannot be recorded: %2)").arg(progress, _notRecorded);
    showRepetitionStatus(progress);
}

void ListeningCoordinator::repetitionNotRecorded(const QString &reason)
{
    if (!_drill.isOn() || reason == _notRecorded)
        return;
    _notRecorded = reason;
    showDrillProgress();
}

// End of file and the previous entry -----------------------------------------------------------

void ListeningCoordinator::handleEndOfFile()
{
    _restTimer.arm();
    const qsizetype r = rowOfCurrentEntry();
    _previousItem = r;
    // A row selected besides the finished one was chosen to play next; the lowest one wins.
    QList<qsizetype> chosen = _table->selectedRows();
    chosen.removeAll(r);
    if (!chosen.isEmpty()) {
        selectRow(chosen.first());
        _transport.play();
    } else {
        selectRow(r + 1);
    }
    _session.saveSessionIfNamed();
}

void ListeningCoordinator::returnToPreviousEntry()
{
    if (!_previousItem)
        return;
    selectRow(*_previousItem);
    _player.setTime(_player.duration());
    _previousItem.reset();
}

void ListeningCoordinator::forgetPreviousEntry()
{
    if (!_previousItem)
        return;
    const qsizetype row = *_previousItem;
    _previousItem.reset();
    if (playlist().moveToHistoryIfCompleted(row))
        _table->refreshTable();
}

// Volume and the desktop -----------------------------------------------------------------------

void ListeningCoordinator::applyVolume(float volume)
{
    // Given to the stream even before there is one: it takes the level when it appears.
    if (_streamVolume)
        _streamVolume->setLevel(volume);
    _player.setVolume(playerGain());
}

void ListeningCoordinator::streamVolumeHeard(std::optional<float> level)
{
    _streamVolumeInForce = level.has_value();
    if (level)
        _transport.followVolume(*level);
    _player.setVolume(playerGain());
}

void ListeningCoordinator::turnOnDoNotDisturb()
{
    if (_doNotDisturb)
        _doNotDisturb->turnOn();
}

} // namespace listra
