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
constexpr double durationWithoutFile = 10.0;
constexpr double endMargin = 0.1;
}

PlayerManagerAV::PlayerManagerAV() = default;

PlayerManagerAV::~PlayerManagerAV()
{
    if (_avplayer)
        _avplayer->setDelegate(nullptr);
}

double PlayerManagerAV::time() const
{
    if (!_suspended && _avplayer && _isPlaying)
        return _avplayer->currentTime();
    return _desiredTime;
}

void PlayerManagerAV::setTime(double seconds)
{
    suspend();
    // NaN fails the comparison and lands on 0 too.
    double u = seconds >= 0 ? seconds : 0.0;
    u = std::min(u, (_avplayer ? _avplayer->duration() : durationWithoutFile) - endMargin);
    // A file shorter than the end margin would otherwise give a negative position, and with
    // it a played range before the start of the file.
    u = std::max(u, 0.0);
    _desiredTime = u;
    if (_delegate)
        _delegate->playerTimeDidChange();
    resume();
}

void PlayerManagerAV::resume()
{
    if (!_suspended)
        return;
    _suspended = false;
    if (_isPlaying)
        play();
}

double PlayerManagerAV::duration() const
{
    return _avplayer ? _avplayer->duration() : durationWithoutFile;
}

float PlayerManagerAV::rate() const
{
    return _avplayer ? _avplayer->rate() : 1.0f;
}

void PlayerManagerAV::setRate(float rate)
{
    if (_avplayer)
        _avplayer->setRate(rate);
}

void PlayerManagerAV::setVolume(float volume)
{
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (_avplayer)
        _avplayer->setVolume(_volume);
}

void PlayerManagerAV::start()
{
    _previewing = false;
    if (_suspended)
        _isPlaying = true;
    else
        play();
}

void PlayerManagerAV::preview()
{
    _previewing = true;
    if (!_suspended)
        play();
    else
        _isPlaying = true;
}

void PlayerManagerAV::play()
{
    if (!_avplayer || _avplayer->isPlaying())
        return;
    _avplayer->setCurrentTime(_desiredTime);
    if (!_previewing && _entry)
        _entry->beginRange(_desiredTime);
    _avplayer->prepareToPlay();
    _avplayer->play();
    _isPlaying = true;
}

void PlayerManagerAV::stopAndRecord()
{
    _avplayer->stop();
    _desiredTime = _avplayer->currentTime();
    if (!_previewing && _entry)
        _entry->record(_avplayer->currentTime());
}

void PlayerManagerAV::pause()
{
    if (!_suspended && _isPlaying && _avplayer)
        stopAndRecord();
    _isPlaying = false;
}

void PlayerManagerAV::suspend()
{
    if (_suspended)
        return;
    if (_isPlaying && _avplayer)
        stopAndRecord();
    _suspended = true;
}

void PlayerManagerAV::loadEntry(const PlaylistEntryPtr &newEntry)
{
    if (_avplayer)
        _avplayer->stop();
    _isPlaying = false;
    _entry.reset();
    const float keptRate = rate();
    if (!newEntry)
        return;

    _avplayer = makeAudioPlayer(*newEntry);
    if (!_avplayer) {
        if (newEntry->storedBookmark()) {
            const auto found = FileBookmark::resolve(*newEntry->storedBookmark());
            if (!found) {
                newEntry->setStoredBookmark(std::nullopt);
            } else {
                newEntry->setUrl(QUrl::fromLocalFile(*found));
                if (_entryLocationChanged)
                    _entryLocationChanged(newEntry);
            }
        }
        _avplayer = makeAudioPlayer(*newEntry);
        if (!_avplayer)
            return;
    }
    _entry = newEntry;
    _avplayer->setRate(keptRate);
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
        std::printf("%s\n", message.toLocal8Bit().constData());
        std::fflush(stdout);
        if (_logger) {
            _logger->log(message);
            _logger->log(QStringLiteral("   url: ") + url.toString());
        }
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> player = std::move(created).value();
    player->prepareToPlay();
    newEntry.setStoredBookmark(FileBookmark::create(url.toLocalFile()));
    player->setEnableRate(true);
    player->setDelegate(this);
    player->setVolume(1.0f);
    _desiredTime = 0;
    return player;
}

void PlayerManagerAV::audioPlayerDidFinishPlaying(AudioPlayer &, bool)
{
    if (_delegate)
        _delegate->playerDidFinishPlaying();
}

void PlayerManagerAV::audioPlayerDecodeErrorDidOccur(AudioPlayer &, const Error &error)
{
    // Playback goes on to the end of what could be decoded; the log keeps the reason.
    if (_logger && _entry) {
        _logger->log(error.message);
        _logger->log(QStringLiteral("   url: ") + _entry->url().toString());
    }
}

} // namespace listra
