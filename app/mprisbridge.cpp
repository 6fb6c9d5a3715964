/*
 * Translates requests from the desktop's media controls into calls on the transport, the listening
 * and the window, and builds the state those controls display. The state is assembled afresh on
 * each call; what persists between calls is the entry last reported and its serial number, which
 * together make up the track id. A position request builds the state first, so that its id is
 * compared with an up-to-date one. Numbers from the bus are checked or clamped before they reach
 * the player or transport.
 */
#include "app/mprisbridge.h"

#include "app/listeningcoordinator.h"
#include "app/mainwindow.h"
#include "controls/transport.h"
#include "media/audioformats.h"
#include "model/playlist.h"

#include <algorithm>
#include <cmath>

namespace listra {

MprisState MprisBridge::state() const
{
    MprisState state;
    PlayerManagerAV &player = _listening.player();
    const PlaylistEntryPtr &entry = _listening.playlist().currentEntry();
    state.rate = double(_transport.rate()) / Transport::normalRate;
    state.minimumRate = double(Transport::minimumRate) / Transport::normalRate;
    state.maximumRate = double(Transport::maximumRate) / Transport::normalRate;
    state.volume = _transport.volume();
    state.canGoNext = _listening.nextRow().has_value();
    state.canGoPrevious = _listening.previousRow().has_value();
    // The rate, volume and next/previous flags are already filled in here; the rest keeps its
    // defaults. Forgetting the entry means that choosing the same one again later counts as a new
    // track: entry A, none, then A gives serials 1 and 2.
    if (!entry) {
        _trackEntry = nullptr;
        return state;
    }
    if (_trackEntry != entry.get()) {
        _trackEntry = entry.get();
        ++_trackSerial;
    }
    state.playbackStatus = player.isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
    state.trackId = QStringLiteral("/org/listra/Listra/track/%1").arg(_trackSerial);
    state.title = entry->displayTitle();
    state.url = entry->url();
    // What the loaded file's container says, once read.
    const std::shared_ptr<const LoadedTrack> &track = _listening.loadedTrack();
    // Tags and cover are taken only when loaded track, player and current entry agree, so one
    // file's artist is not shown under another's title.
    if (track && player.entry() == entry && track->audioPath == entry->url().toLocalFile()) {
        const media::TrackTags &tags = track->details.tags;
        state.artist = tags.artist;
        state.album = tags.album;
        // "3/12" is track 3.
        bool isNumber = false;
        const int number = tags.track.section(u'/', 0, 0).trimmed().toInt(&isNumber);
        if (isNumber && number > 0)
            state.trackNumber = number;
        if (track->coverPath)
            state.artUrl = QUrl::fromLocalFile(*track->coverPath);
    }
    if (player.entry() == entry && player.avplayer())
        state.lengthSeconds = player.duration();
    state.canPlay = state.canPause = state.canSeek = true;
    return state;
}

QStringList MprisBridge::supportedMimeTypes() const
{
    return media::audioMimeTypes();
}

double MprisBridge::positionSeconds() const
{
    return _listening.playlist().currentEntry() ? _listening.player().time() : 0.0;
}

void MprisBridge::raise()
{
    _window.bringToFront();
}

void MprisBridge::quit()
{
    // The window's own way out: an unsaved session is asked about first.
    _window.close();
}

void MprisBridge::play()
{
    _transport.play();
}

void MprisBridge::pause()
{
    // Pausing what is already paused would step back another second each time.
    if (_listening.player().isPlaying())
        _transport.pause();
}

void MprisBridge::playPause()
{
    _transport.playOrPause();
}

void MprisBridge::stop()
{
    // Goes through the guarded pause, so stopping while paused does nothing, and the position is
    // not reset to the start.
    pause();
}

void MprisBridge::next()
{
    if (const std::optional<qsizetype> row = _listening.nextRow())
        _listening.selectRow(*row);
}

void MprisBridge::previous()
{
    if (const std::optional<qsizetype> row = _listening.previousRow())
        _listening.selectRow(*row);
}

void MprisBridge::seekBy(double seconds)
{
    if (_listening.playlist().currentEntry() && std::isfinite(seconds))
        _listening.player().setTime(_listening.player().time() + seconds);
}

void MprisBridge::setPosition(const QString &trackId, double seconds)
{
    const MprisState now = state();
    // Written as a negated comparison so that NaN is refused along with negative positions.
    if (now.trackId.isEmpty() || trackId != now.trackId || !(seconds >= 0))
        return;
    if (now.lengthSeconds && seconds > *now.lengthSeconds)
        return;
    _listening.player().setTime(seconds);
}

void MprisBridge::setRate(double rate)
{
    // A rate of 0 is a pause by another name, which clients are to ask for as such.
    if (!(rate > 0))
        return;
    // Clamping happens while the value is still a double, because converting a huge one to int
    // would be undefined.
    const double steps = std::round(rate * Transport::normalRate);
    _transport.setRate(int(std::clamp(steps, double(Transport::minimumRate), double(Transport::maximumRate))));
}

void MprisBridge::setVolume(double volume)
{
    // std::clamp would let NaN through, as its comparisons with both limits are false.
    if (std::isnan(volume))
        return;
    _transport.setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

void MprisBridge::openUri(const QUrl &uri)
{
    if (_openFile && uri.isLocalFile())
        _openFile(uri.toLocalFile());
}

} // namespace listra
