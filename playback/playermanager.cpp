#include "playback/playermanager.h"

#include "playback/playermanagerdelegate.h"

#include <algorithm>
#include <cmath>

namespace listra {

namespace {
// A write lands this far before the end at the latest, so that the sound still plays a moment
// and reaches the end itself.
constexpr double endMarginSeconds = 0.1;
}

float PlayerManager::clampedVolume(float volume)
{
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

double PlayerManager::time() const
{
    if (!_suspended && hasSound() && _isPlaying)
        return soundTime();
    return _desiredTime;
}

void PlayerManager::setTime(double seconds)
{
    suspend();
    // NaN fails the comparison and lands on 0 too.
    double u = seconds >= 0 ? seconds : 0.0;
    u = std::min(u, duration() - endMarginSeconds);
    // A file shorter than the end margin would otherwise give a negative position, and with
    // it a played range before the start of the file.
    u = std::max(u, 0.0);
    _desiredTime = u;
    positionWritten();
    if (_delegate)
        _delegate->playerTimeDidChange();
    resume();
}

void PlayerManager::resume()
{
    if (!_suspended)
        return;
    _suspended = false;
    if (_isPlaying)
        play();
}

void PlayerManager::start()
{
    beginListening(false);
}

void PlayerManager::preview()
{
    beginListening(true);
}

void PlayerManager::beginListening(bool preview)
{
    _previewing = preview;
    if (_suspended)
        _isPlaying = true;
    else
        play();
}

void PlayerManager::play()
{
    if (!hasSound() || soundRunning())
        return;
    moveSoundTo(_desiredTime);
    if (!_previewing && _entry)
        _entry->beginRange(_desiredTime);
    startSound();
    _isPlaying = true;
}

void PlayerManager::pause()
{
    if (!_suspended && _isPlaying && hasSound())
        stopSound();
    _isPlaying = false;
}

void PlayerManager::suspend()
{
    if (_suspended)
        return;
    if (_isPlaying && hasSound())
        stopSound();
    _suspended = true;
}

void PlayerManager::takeSoundPosition(double seconds, bool endsPlayedRange)
{
    _desiredTime = seconds;
    if (endsPlayedRange && _entry)
        _entry->record(seconds);
}

} // namespace listra
