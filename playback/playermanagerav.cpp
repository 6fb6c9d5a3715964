/*
 * Supplies the sound for the shared player logic from a local file, through an AudioPlayer that is
 * replaced when another entry is loaded. loadEntry() tries the entry's url, then the place its
 * bookmark leads to, and sets the entry only once a player exists. Rate, volume and level are kept
 * here as well, so they can be set with no file open.
 */
#include "playback/playermanagerav.h"

#include "model/logger.h"
#include "playback/audioplayer.h"
#include "playback/filebookmark.h"
#include "playback/playermanagerdelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace listra {

namespace {
// With no player this still bounds setTime(): a write of 30 lands on 10 − 0.1 = 9.9.
constexpr double durationWithoutFile = 10.0;
}

PlayerManagerAV::PlayerManagerAV() = default;

PlayerManagerAV::~PlayerManagerAV()
{
    // The player holds this object as its delegate and is destroyed after this body, so the link
    // is cut first.
    if (_avplayer)
        _avplayer->setDelegate(nullptr);
}

double PlayerManagerAV::duration() const
{
    return _avplayer ? _avplayer->duration() : durationWithoutFile;
}

void PlayerManagerAV::setRate(float rate)
{
    // std::clamp hands a NaN straight through, so it is dropped here and the old rate stays.
    if (!std::isfinite(rate))
        return;
    _rate = std::clamp(rate, AudioPlayer::minimumRate, AudioPlayer::maximumRate);
    if (_avplayer)
        _avplayer->setRate(_rate);
}

void PlayerManagerAV::setVolume(float volume)
{
    _volume = clampedVolume(volume);
    if (_avplayer)
        _avplayer->setVolume(_volume);
}

void PlayerManagerAV::setLevel(float level)
{
    if (!std::isfinite(level))
        return;
    _level = std::clamp(level, 0.0f, AudioPlayer::maximumLevel);
    if (_avplayer)
        _avplayer->setLevel(_level);
}

bool PlayerManagerAV::soundRunning() const
{
    // The base class asks hasSound() before it calls this or the other sound hooks, which use
    // _avplayer without a check of their own.
    return _avplayer->isPlaying();
}

double PlayerManagerAV::soundTime() const
{
    return _avplayer->currentTime();
}

void PlayerManagerAV::moveSoundTo(double seconds)
{
    _avplayer->setCurrentTime(seconds);
}

void PlayerManagerAV::startSound()
{
    _avplayer->prepareToPlay();
    _avplayer->play();
}

void PlayerManagerAV::stopSound()
{
    _avplayer->stop();
    // In a setTime(50) at 12 seconds, this ends the played range at 12; the 50 is stored
    // afterwards.
    takeSoundPosition(_avplayer->currentTime(), !previewing());
}

void PlayerManagerAV::loadEntry(const PlaylistEntryPtr &newEntry)
{
    if (_avplayer)
        _avplayer->stop();
    setIsPlaying(false);
    // The entry stays null until a player has been made, so a failed load leaves none set.
    setLoadedEntry(nullptr);
    _openError.clear();
    _level = 1.0f;
    if (!newEntry)
        return;
    // A file that cannot be opened must not show the previous file's position.
    setDesiredTime(0);

    _avplayer = makeAudioPlayer(*newEntry);
    if (!_avplayer) {
        if (newEntry->storedBookmark()) {
            const auto found = FileBookmark::resolve(*newEntry->storedBookmark());
            if (!found) {
                newEntry->setStoredBookmark(std::nullopt);
            } else {
                newEntry->setUrl(QUrl::fromLocalFile(*found));
                // Called before the second attempt, so the new location is reported even if the
                // file there does not open.
                if (_entryLocationChanged)
                    _entryLocationChanged(newEntry);
            }
        }
        // Runs without a bookmark too; the url is then unchanged, and _openError holds the outcome
        // of this attempt.
        _avplayer = makeAudioPlayer(*newEntry);
        if (!_avplayer)
            return;
    }
    setLoadedEntry(newEntry);
    _avplayer->setRate(_rate);
}

std::unique_ptr<AudioPlayer> PlayerManagerAV::makeAudioPlayer(PlaylistEntry &newEntry)
{
    const QUrl url = newEntry.url();
    Result<std::unique_ptr<AudioPlayer>> created =
        url.isLocalFile() ? AudioPlayer::create(url.toLocalFile())
                          : Result<std::unique_ptr<AudioPlayer>>(Error{
                                QStringLiteral("The file “%1” couldn’t be opened because only local files can be played.")
                                    .arg(url.fileName())});
    if (!created) {
        const QString message = created.errorMessage();
        _openError = message;
        std::printf("%s\n", message.toLocal8Bit().constData());
        std::fflush(stdout);
        if (_logger) {
            _logger->log(message);
            _logger->log(QStringLiteral("   url: ") + url.toString());
        }
        return nullptr;
    }
    _openError.clear();
    std::unique_ptr<AudioPlayer> player = std::move(created).value();
    player->prepareToPlay();
    // Made anew at every successful open, so the bookmark follows the path that worked last.
    newEntry.setStoredBookmark(FileBookmark::create(url.toLocalFile()));
    player->setEnableRate(true);
    player->setDelegate(this);
    player->setVolume(1.0f);
    setDesiredTime(0);
    return player;
}

void PlayerManagerAV::audioPlayerDidFinishPlaying(AudioPlayer &, bool)
{
    if (delegate())
        delegate()->playerDidFinishPlaying();
}

void PlayerManagerAV::audioPlayerDecodeErrorDidOccur(AudioPlayer &, const Error &error)
{
    // Playback goes on to the end of what could be decoded; the log keeps the reason.
    if (_logger && entry()) {
        _logger->log(error.message);
        _logger->log(QStringLiteral("   url: ") + entry()->url().toString());
    }
}

} // namespace listra
