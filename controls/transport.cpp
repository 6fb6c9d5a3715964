/*
 * Turns listening commands into calls on a delegate, which gives access to the player, the
 * session, the loop and the drill, while the play rate and the main volume are kept here. Commands
 * that can change the sound, the loop or the drill end in updateState. It compares what the player
 * and the delegate now report with the values last announced and emits a signal for each
 * difference, so a refused request and a loop that ended on its own are handled alike. The display
 * and the mark editor are optional, and each use checks the pointer first.
 */
#include "controls/transport.h"

#include "controls/transportdelegate.h"
#include "controls/transportdisplay.h"
#include "model/markeditor.h"
#include "model/marknavigation.h"
#include "model/playlist.h"
#include "model/textnoteset.h"
#include "playback/playermanager.h"
#include "playback/playratelimits.h"
#include "playback/resttimer.h"

#include <algorithm>
#include <cmath>

namespace listra {

namespace {

// Play jumps to the end of a file that is already playing when less than this remains.
constexpr double finishThresholdSeconds = 10.0;

// The lowest step is 23 because 23 / 45 is about 0.511, while 22 / 45 is about 0.489, below half
// speed; 90 / 45 is exactly 2. A change to normalRate moves both ends, and the build stops if
// either leaves the player's range.
static_assert(float(Transport::minimumRate) / Transport::normalRate >= PlayRateLimits::minimum);
static_assert(float(Transport::maximumRate) / Transport::normalRate <= PlayRateLimits::maximum);

} // namespace

Transport::Transport(TransportDelegate &listening, QObject *parent) : QObject(parent), _listening(listening) {}

Transport::~Transport() = default;

// Without a default case, a compiler that checks enum switches can point out a command that has no
// line here.
void Transport::run(TransportCommand command)
{
    switch (command) {
    case TransportCommand::back1: back1(); return;
    case TransportCommand::back3: back3(); return;
    case TransportCommand::fwd1: forward1(); return;
    case TransportCommand::note: note(); return;
    case TransportCommand::pause: pause(); return;
    case TransportCommand::play: play(); return;
    case TransportCommand::preview: preview(); return;
    case TransportCommand::reset: reset(); return;
    case TransportCommand::zero: zero(); return;
    case TransportCommand::volumeUp: volumeUp(); return;
    case TransportCommand::volumeDown: volumeDown(); return;
    case TransportCommand::slower: slower(); return;
    case TransportCommand::faster: faster(); return;
    case TransportCommand::phraseStart: phraseStart(); return;
    case TransportCommand::nextPhrase: nextPhrase(); return;
    case TransportCommand::previousChapter: previousChapter(); return;
    case TransportCommand::nextChapter: nextChapter(); return;
    case TransportCommand::loop: toggleLoop(); return;
    case TransportCommand::loopPhrase: loopPhrase(); return;
    case TransportCommand::drill: toggleDrill(); return;
    }
}

// Each value is stored before its signal goes out, so a slot that reads the getter sees the new
// state, and a nested call does not announce the same change twice.
void Transport::updateState()
{
    PlayerState state = PlayerState::paused;
    const PlayerManager &player = _listening.player();
    if (player.isPlaying())
        state = player.previewing() ? PlayerState::previewing : PlayerState::playing;
    if (state != _playerState) {
        _playerState = state;
        emit playerStateChanged(state);
    }
    const bool looping = _listening.isLooping();
    if (looping != _looping) {
        _looping = looping;
        emit loopingChanged(looping);
    }
    const bool drilling = _listening.isDrilling();
    if (drilling != _drilling) {
        _drilling = drilling;
        emit drillingChanged(drilling);
    }
}

void Transport::flash(const QString &imageName)
{
    if (_display)
        _display->flash(imageName);
}

// The sum is not clamped here: Back 1 at 0.4 s asks the player for -0.6 s.
void Transport::stepTime(double seconds)
{
    PlayerManager &player = _listening.player();
    player.setTime(player.time() + seconds);
}

// Moving through the file -----------------------------------------------------------------------

void Transport::back1()
{
    // Must come before the step: the ended entry comes back positioned at its end, and the second
    // is then taken off that position.
    _listening.returnToPreviousEntry();
    stepTime(-1.0);
}

void Transport::back3()
{
    _listening.returnToPreviousEntry();
    stepTime(-3.0);
}

void Transport::forward1()
{
    stepTime(1.0);
}

void Transport::reset()
{
    flash(QStringLiteral("skipbackwardNotifier"));
    _listening.returnToPreviousEntry();
    const PlaylistEntryPtr entry = _listening.playlist().currentEntry();
    if (!entry)
        return;
    PlayerManager &player = _listening.player();
    // Zeros closer than the grace time are passed over, so pressing again just after landing on
    // one reaches an earlier zero instead of the same one.
    player.setTime(zeroAtOrBefore(entry->zeros(), player.time() - markGraceSeconds));
}

// Without a current entry the result is null and nothing is announced, as no phrases are being
// looked for.
const PhraseList *Transport::phrasesOrSay()
{
    const PhraseList *phrases = _listening.phrases();
    if (!phrases && _listening.playlist().currentEntry())
        _listening.phrasesAwaited();
    return phrases;
}

void Transport::phraseStart()
{
    _listening.returnToPreviousEntry();
    if (const PhraseList *phrases = phrasesOrSay()) {
        PlayerManager &player = _listening.player();
        player.setTime(phraseStartBefore(*phrases, player.time()));
    }
}

void Transport::nextPhrase()
{
    if (const PhraseList *phrases = phrasesOrSay()) {
        PlayerManager &player = _listening.player();
        // After the last phrase there is no next start, and the position stays as it is.
        if (const std::optional<double> next = nextPhraseStart(*phrases, player.time()))
            player.setTime(*next);
    }
}

// An empty list counts as missing too, so with an entry loaded callers get either null or at least
// one chapter.
const QList<media::Chapter> *Transport::chaptersOrSay()
{
    const QList<media::Chapter> *chapters = _listening.chapters();
    if ((!chapters || chapters->isEmpty()) && _listening.playlist().currentEntry()) {
        _listening.chaptersMissing();
        return nullptr;
    }
    return chapters;
}

void Transport::previousChapter()
{
    _listening.returnToPreviousEntry();
    if (const QList<media::Chapter> *chapters = chaptersOrSay()) {
        PlayerManager &player = _listening.player();
        player.setTime(chapterStartBefore(*chapters, player.time()));
    }
}

void Transport::nextChapter()
{
    if (const QList<media::Chapter> *chapters = chaptersOrSay()) {
        PlayerManager &player = _listening.player();
        if (const std::optional<double> next = nextChapterStart(*chapters, player.time()))
            player.setTime(*next);
    }
}

// Sound ------------------------------------------------------------------------------------------

void Transport::play()
{
    // The drill ends before the player is asked whether it is playing, so the finishing test below
    // sees the state the drill left behind.
    endDrill();
    _listening.forgetPreviousEntry();
    flash(QStringLiteral("playNotifier"));
    _listening.restTimer().disarm();
    if (_display)
        _display->collapseFilesView();
    PlayerManager &player = _listening.player();
    // Pressing play near the end of a file that is playing finishes it, which moves on to the
    // next entry. The player keeps the position just short of the end.
    if (player.isPlaying() && player.duration() - player.time() < finishThresholdSeconds)
        player.setTime(player.duration());
    _listening.turnOnDoNotDisturb();
    player.start();
    updateState();
}

void Transport::pause()
{
    // Read before endDrill, which may itself change whether the player is sounding.
    const bool sounding = _listening.player().isPlaying();
    const bool drilled = endDrill();
    flash(QStringLiteral("pauseNotifier"));
    _listening.restTimer().arm();
    _listening.player().pause();
    // In one of the drill's pauses nothing sounds: there is no context to step back into.
    if (sounding || !drilled)
        stepTime(-1.0);
    updateState();
}

void Transport::playOrPause()
{
    const PlayerManager &player = _listening.player();
    // Nothing to play: no entry, or one whose file could not be opened.
    if (!player.entry() && !player.isPlaying())
        return;
    // In a drill's silent pause the player is not playing, yet the drill is still on; testing both
    // makes the key stop the drill there rather than start ordinary play.
    if (player.isPlaying() || _listening.isDrilling())
        pause();
    else
        play();
}

void Transport::preview()
{
    endDrill();
    _listening.player().preview();
    updateState();
}

// Marks ------------------------------------------------------------------------------------------

void Transport::zero()
{
    flash(QStringLiteral("zeroNotifier"));
    // Returns first so that a zero pressed just after a file ended lands in that file, at its end,
    // and not in the entry that follows.
    _listening.returnToPreviousEntry();
    const PlaylistEntryPtr entry = _listening.playlist().currentEntry();
    if (!entry)
        return;
    const double time = _listening.player().time();
    if (_marks)
        _marks->dropZero(entry, time);
    else
        entry->addZero(time);
    if (_display)
        _display->showEntryMarkers(entry);
    _listening.updateDisplay();
    _listening.saveState();
}

void Transport::note()
{
    flash(QStringLiteral("noteNotifier"));
    Playlist &session = _listening.playlist();
    const PlaylistEntryPtr entry = session.currentEntry();
    if (!entry)
        return;
    // The position is read once and used on either path, through the mark editor or straight into
    // the entry's note set.
    const double time = _listening.player().time();
    if (_marks)
        _marks->addNote(entry, time);
    else
        entry->noteSet().addNote(time);
    session.markChanged();
    if (_display)
        _display->rebuildTimeSliderMarkers();
}

// Volume and rate --------------------------------------------------------------------------------

void Transport::volumeUp()
{
    // At 0.98 a step would give 1.03, which is cut to 1.0.
    setVolume(std::min(_volume + volumeStep, 1.0f));
}

void Transport::volumeDown()
{
    setVolume(std::max(_volume - volumeStep, 0.0f));
}

void Transport::setVolume(float volume)
{
    // std::clamp would let a NaN through, and since NaN differs from every value, each later call
    // would count as a change.
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    const bool changed = volume != _volume;
    // Stored before it is applied, so if the same level is reported back through followVolume, it
    // is found equal and dropped.
    _volume = volume;
    _listening.applyVolume(volume);
    if (changed)
        emit volumeChanged(volume);
}

void Transport::followVolume(float volume)
{
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // The level is already in force outside, so applyVolume is not called: handing it back could
    // set off a round of echoes.
    if (volume == _volume)
        return;
    _volume = volume;
    emit volumeChanged(volume);
}

void Transport::faster()
{
    // One step is 1 / 45 of normal speed, about 2.2 %. At 90 the request for 91 is clamped back to
    // 90 and no signal follows.
    setRate(_rate + 1);
}

void Transport::slower()
{
    setRate(_rate - 1);
}

void Transport::normalSpeed()
{
    setRate(normalRate);
}

void Transport::setRate(int rate)
{
    rate = std::clamp(rate, minimumRate, maximumRate);
    const bool changed = rate != _rate;
    // Must be set before the player is told, because playRate() computes from it. The player gets
    // the rate even when it is unchanged.
    _rate = rate;
    _listening.player().setRate(playRate());
    if (changed)
        emit rateChanged(rate);
}

// The loop ---------------------------------------------------------------------------------------

void Transport::toggleLoop()
{
    setLooping(!_looping);
}

void Transport::setLooping(bool on)
{
    _listening.setLooping(on);
    // Refreshes _looping from the delegate, so the test below sees whether the loop was really
    // turned on; a refused request shows no picture.
    updateState();
    if (on && _looping)
        flash(QStringLiteral("loopNotifier"));
}

void Transport::loopPhrase()
{
    _listening.returnToPreviousEntry();
    if (phrasesOrSay())
        _listening.loopPhrase();
    updateState();
    if (_looping)
        flash(QStringLiteral("loopNotifier"));
}

// The drill ---------------------------------------------------------------------------------------

void Transport::toggleDrill()
{
    setDrilling(!_drilling);
}

// Turning on passes every check before the rest timer, the files view or Do Not Disturb is
// touched, so a drill refused here leaves them alone. Turning off goes straight to the delegate
// and needs neither an entry nor phrases.
void Transport::setDrilling(bool on)
{
    if (on) {
        _listening.returnToPreviousEntry();
        // The entry is tested first, so without one phrasesOrSay is not reached.
        if (!_listening.player().entry() || !phrasesOrSay()) {
            updateState();
            return;
        }
        // Like Play: the listening starts, and the break before it is over.
        _listening.forgetPreviousEntry();
        _listening.restTimer().disarm();
        if (_display)
            _display->collapseFilesView();
        _listening.turnOnDoNotDisturb();
    }
    _listening.setDrilling(on);
    updateState();
}

// Asks the delegate rather than _drilling, which holds only the last announced state. It leaves
// updateState to its callers, which run it once the player has been started, paused or set to
// preview.
bool Transport::endDrill()
{
    if (!_listening.isDrilling())
        return false;
    _listening.setDrilling(false);
    return true;
}

} // namespace listra
